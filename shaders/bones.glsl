// Generic vertices moved by one bone each (the palette slot rides in the normal's fourth byte), projected
// by parameters 0..3 (rows of the view-projection, or of view-projection times an object transform) and lit
// by the sun; colour = last parameter.
uniform vec4 bones[MAX_BONES * 3];
VARYING vec2 v_uv;
VARYING vec3 v_nor;
#ifdef VERT_SHADER
in vec3 att_pos;
in vec4 att_nor;
in vec2 att_uv0;
void main()
{
    int b = GenericBone(att_nor.w) * 3;
    vec4 p = vec4(att_pos, 1.0);
    vec4 world = vec4(dot(bones[b], p), dot(bones[b + 1], p), dot(bones[b + 2], p), 1.0);
    vec3 n = UnpackGenericUnit(att_nor.xyz);
    v_nor = vec3(dot(bones[b].xyz, n), dot(bones[b + 1].xyz, n), dot(bones[b + 2].xyz, n));
    v_uv = att_uv0;
    gl_Position = vec4(dot(param[0], world), dot(param[1], world), dot(param[2], world), dot(param[3], world));
}
#else
out vec4 FragColor;
void main()
{
    FragColor = param[NUM_PARAM - 1] * vec4(vec3(SunLight(v_nor)), 1.0);
}
#endif
