// Separable blurs of tex0 along parameter 0.xy (one texel step): GAUSS n or BOX n taps, or KAWASE.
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
    vec2 texel = param[0].xy;
#if defined(KAWASE)
    float o = param[0].z + 0.5;
    FragColor = 0.25 * (texture(tex0, v_uv + texel * vec2(o, o)) + texture(tex0, v_uv + texel * vec2(-o, o)) +
                        texture(tex0, v_uv + texel * vec2(o, -o)) + texture(tex0, v_uv + texel * vec2(-o, -o)));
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
        sum += texture(tex0, v_uv + texel * x) * w;
        weights += w;
    }
    FragColor = sum / weights;
#endif
}
#endif
