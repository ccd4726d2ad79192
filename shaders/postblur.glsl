// POST_BLUR: a four-tap blur of tex0, parameter 0.xy the texel step, parameter 1.x the strength.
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
    vec2 t = param[0].xy * param[1].x;
    FragColor = 0.25 * (texture(tex0, v_uv + vec2(t.x, t.y)) + texture(tex0, v_uv - vec2(t.x, t.y)) +
                        texture(tex0, v_uv + vec2(t.x, -t.y)) + texture(tex0, v_uv - vec2(t.x, -t.y)));
}
#endif
