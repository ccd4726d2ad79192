// Glow passes: MASK keeps what is brighter than parameter 0.x, COLOR tints by parameter 0, plain scales.
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec4 att_pos;
in vec2 att_uv0;
void main()
{
    v_uv = att_uv0;
    gl_Position = vec4(att_pos.xy, 0.0, 1.0);
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main()
{
    vec4 c = texture(tex0, v_uv);
#if defined(MASK)
    FragColor = c * step(param[0].x, max(c.r, max(c.g, c.b)));
#elif defined(COLOR)
    FragColor = c * param[0];
#else
    FragColor = c * param[0].x;
#endif
}
#endif
