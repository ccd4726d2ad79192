// Blurs of tex0 over the full-screen triangle. GAUSS n / BOX n: n taps along parameter 0.xy (one texel
// step). KAWASE: one Kawase step, four taps at +-parameter 0.xy (the offset already in texture units).
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec3 att_pos;
void main()
{
    v_uv = att_pos.xy * 0.5 + 0.5;
    gl_Position = vec4(att_pos.xy, ScreenQuadDepth(att_pos.z), 1.0);
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main()
{
    vec2 offs = param[0].xy;
#if defined(KAWASE)
    FragColor = 0.25 * (texture(tex0, v_uv + vec2(offs.x, offs.y)) + texture(tex0, v_uv + vec2(-offs.x, offs.y)) +
                        texture(tex0, v_uv + vec2(offs.x, -offs.y)) + texture(tex0, v_uv + vec2(-offs.x, -offs.y)));
#else
#if defined(GAUSS)
    const int taps = GAUSS;
#else
    const int taps = BOX;
#endif
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = 0; i < taps; ++i)
    {
        float x = float(i - taps / 2);
#if defined(GAUSS)
        float w = exp(-x * x / float(taps));
#else
        float w = 1.0;
#endif
        sum += texture(tex0, v_uv + offs * x) * w;
        weights += w;
    }
    FragColor = sum / weights;
#endif
}
#endif
