// Depth-derived passes. DEPTH VIEW: view distance and the masks of later passes (GODRAYS_MASK sky mask,
// CLOUDS_SHADOW cloud shadows from tex1, USE_SSAO ambient occlusion with the SSAO_* constants, USE_SSR
// reflection rays with parameters 4..12). LINEAR_DEPTH writes the linear distance alone.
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
uniform sampler2D tex2;
out vec4 FragColor;
void main()
{
    float d = texture(tex0, v_uv).r;
    float dist = LinearizeDepth(d);
#if defined(LINEAR_DEPTH)
    FragColor = vec4(dist / GAME_ZFAR);
#else
    vec4 outValue = vec4(dist / GAME_ZFAR, 1.0, 1.0, 1.0);
#ifdef GODRAYS_MASK
    outValue.g = step(0.9999, d);
#endif
#ifdef CLOUDS_SHADOW
    outValue.b = texture(tex1, v_uv * param[0].xy + param[0].zw).r;
#endif
#ifdef USE_SSAO
    float occlusion = 0.0;
    float scale = SSAO_SCALE / max(dist, 1.0);
    for (float i = 0.0; i < 1.0; i += SSAO_INC * 32.0)
    {
        vec2 offset = vec2(cos(i * 40.0), sin(i * 40.0)) * scale * param[1].xy;
        float other = LinearizeDepth(texture(tex0, v_uv + offset).r);
        float diff = dist - other;
        occlusion += (diff > SSAO_MAXZ0 && diff < SSAO_MAXZ1 * SSAO_BIAS) ? 1.0 : 0.0;
    }
    outValue.a = dist > SSAO_MAX_DIST ? 1.0 : 1.0 - occlusion / (SSAO_DIV * 8.0) * clamp(1.0 - dist / SSAO_MAXZD, 0.0, 1.0);
#endif
#ifdef USE_SSR
    vec3 n = texture(tex2, v_uv).xyz * 2.0 - 1.0;
    vec2 ray = reflect(vec3(0.0, 0.0, -1.0), n).xy * param[4].x;
    float hit = 0.0;
    for (int i = 1; i <= 8; ++i)
    {
        vec2 uv = v_uv + ray * float(i) * param[5].x;
        hit = max(hit, step(LinearizeDepth(texture(tex0, uv).r), dist - param[12].x));
    }
    outValue.a *= 1.0 - hit * param[6].x;
#endif
    FragColor = outValue;
#endif
}
#endif
