// Generic vertices moved by one bone each (the bone index rides in att_boneI.x); colour = last parameter.
uniform vec4 bones[MAX_BONES * 3];
VARYING vec2 v_uv;
VARYING vec3 v_nor;
#ifdef VERT_SHADER
in vec3 att_pos;
in vec3 att_nor;
in vec2 att_uv0;
in vec4 att_boneI;
void main()
{
    int b = int(att_boneI.x) * 3;
    vec4 p = vec4(att_pos, 1.0);
    vec3 world = vec3(dot(bones[b], p), dot(bones[b + 1], p), dot(bones[b + 2], p));
    v_nor = vec3(dot(bones[b].xyz, att_nor), dot(bones[b + 1].xyz, att_nor), dot(bones[b + 2].xyz, att_nor));
    v_uv = att_uv0;
    gl_Position = ProjectWorld(world);
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main()
{
    FragColor = texture(tex0, v_uv) * param[NUM_PARAM - 1] * vec4(vec3(SunLight(v_nor)), 1.0);
}
#endif
