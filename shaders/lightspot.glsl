// Light spots: additive glows at world positions. Parameter 0: colour; 1: position and radius; 2: the
// direction and cone; 3: a flicker phase. Each variant reads the parameters it has.
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec3 att_pos;
in vec2 att_uv0;
void main()
{
    v_uv = att_uv0;
#if NUM_PARAM >= 2
    gl_Position = ProjectWorld(param[1].xyz + att_pos * param[1].w);
#else
    gl_Position = ProjectWorld(att_pos);
#endif
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main()
{
    float falloff = texture(tex0, v_uv).r;
#if NUM_PARAM >= 3
    falloff *= clamp(param[2].w, 0.0, 1.0);
#endif
#if NUM_PARAM >= 4
    falloff *= 0.8 + 0.2 * sin(param[3].x);
#endif
    FragColor = param[0] * falloff;
}
#endif
