// Blends tex1 over tex0: BLEND_MIX (parameter 0.x the amount), BLEND_MUL, BLEND_ADD (parameter 1 a tint),
// BLEND_SCREEN, BLEND_OVERLAY.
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
uniform sampler2D tex1;
out vec4 FragColor;
void main()
{
    vec4 a = texture(tex0, v_uv);
    vec4 b = texture(tex1, v_uv);
#if defined(BLEND_MIX)
    FragColor = mix(a, b, param[0].x);
#elif defined(BLEND_MUL)
    FragColor = a * mix(vec4(1.0), b, param[0].x);
#elif defined(BLEND_ADD)
    FragColor = a + b * param[0].x * param[1];
#elif defined(BLEND_SCREEN)
    FragColor = vec4(1.0) - (vec4(1.0) - a) * (vec4(1.0) - b);
#else
    vec3 low = 2.0 * a.rgb * b.rgb;
    vec3 high = vec3(1.0) - 2.0 * (vec3(1.0) - a.rgb) * (vec3(1.0) - b.rgb);
    FragColor = vec4(mix(low, high, step(0.5, a.rgb)), a.a);
#endif
}
#endif
