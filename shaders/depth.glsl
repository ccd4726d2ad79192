// Depth-derived passes over the full-screen triangle. LINEAR_DEPTH writes the view distance / GAME_ZFAR.
// DEPTH VIEW writes, at half resolution: red the god-ray mask (GODRAYS_MASK: 1 where the sky shows), green
// the linear depth, blue the cloud shadow (CLOUDS_SHADOW, tex1 the cloud texture scrolled by the phase),
// alpha the ambient occlusion (USE_SSAO with the SSAO_* constants); with USE_SSR the second target gets
// the reflected colour (tex4 the last lit image, tex2 the sky's second buffer, tex3 normals).
// Parameters: 0..2 the corner rays (forward; w = view axis times camera height / 4500), 3 (cloud phase,
// 4500 / water scale, width / 2, height / 2); USE_SSR adds 4..6 the camera rotation rows (w: 1 / size,
// its square, phase - 0.5), 7 the projection terms, 8 (sun radiance, 1 - horizon transmittance), 9..11
// the reprojection rows (w: 0.7 / sun colour), 12 (1.5 x sun colour).
VARYING vec2 v_uv;
VARYING vec3 v_ray;
#ifdef VERT_SHADER
in vec3 att_pos;
void main()
{
    v_uv = att_pos.xy * 0.5 + 0.5;
#if NUM_PARAM >= 3
    v_ray = param[CornerIndex(att_pos.z)].xyz;
#else
    v_ray = vec3(0.0, 0.0, -1.0);
#endif
    gl_Position = vec4(att_pos.xy, 0.0, 1.0);
}
#else
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
uniform sampler2D tex4;
out vec4 FragColor;
#ifdef USE_SSR
out vec4 FragColor2;
#endif
void main()
{
    float d = texture(tex0, v_uv).r;
    float dist = LinearizeDepth(d);
#if defined(LINEAR_DEPTH)
    FragColor = vec4(dist / GAME_ZFAR);
#else
    vec4 outValue = vec4(0.0, dist / GAME_ZFAR, 1.0, 1.0);
    vec3 dir = normalize(v_ray);
#ifdef GODRAYS_MASK
    outValue.r = step(0.9999, d);
#endif
#ifdef CLOUDS_SHADOW
    // The cloud layer over the ground point, scrolled by the phase; the water scale sets its size.
    vec3 ground = frame.camPos.xyz + dir * dist;
    vec2 cloudUv = ground.xz / max(param[3].y, 1.0) + vec2(param[3].x);
    outValue.b = 1.0 - 0.3 * texture(tex1, cloudUv).r * step(d, 0.9999);
#endif
#ifdef USE_SSAO
    vec2 texel = 0.5 / max(param[3].zw, vec2(1.0));
    float occlusion = 0.0;
    float radius = SSAO_SCALE / max(dist, 1.0);
    for (int i = 0; i < 8; ++i)
    {
        float a = float(i) * 0.7853982;
        vec2 offset = vec2(cos(a), sin(a)) * radius * texel * (1.0 + float(i & 1));
        float other = LinearizeDepth(texture(tex0, v_uv + offset).r);
        float diff = (dist - other) * SSAO_BIAS;
        occlusion += (diff > SSAO_MAXZ0 && diff < SSAO_MAXZ1) ? SSAO_INC * 32.0 : 0.0;
    }
    float fade = clamp(1.0 - dist / SSAO_MAXZD, 0.0, 1.0);
    outValue.a = dist > SSAO_MAX_DIST ? 1.0 : 1.0 - clamp(occlusion / SSAO_DIV, 0.0, 1.0) * fade;
#endif
    FragColor = outValue;
#ifdef USE_SSR
    // Reflect the view ray about the normal and walk it in clip space; a hit takes the last lit image.
    vec3 n = normalize(texture(tex3, v_uv).xyz * 2.0 - 1.0);
    vec3 start = frame.camPos.xyz + dir * dist;
    vec3 r = reflect(dir, n);
    vec3 colour = texture(tex2, vec2(atan(r.x, r.z) * 0.1591549 + 0.5, clamp(r.y, 0.0, 1.0))).rgb * param[8].w;
    for (int i = 1; i <= 8; ++i)
    {
        vec4 p = ProjectWorld(start + r * (float(i * i) * 2.0));
        if (p.w <= 0.0)
            break;
        vec2 uv = p.xy / p.w * 0.5 + 0.5;
        if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
            break;
        float sceneDist = LinearizeDepth(texture(tex0, uv).r);
        if (sceneDist < p.w - 0.5)
        {
            vec3 prev = vec3(dot(param[9].xyz, vec3(uv, 1.0)), dot(param[10].xyz, vec3(uv, 1.0)), dot(param[11].xyz, vec3(uv, 1.0)));
            vec2 prevUv = abs(prev.z) > 1e-6 ? prev.xy / prev.z : uv;
            colour = texture(tex4, clamp(prevUv, 0.0, 1.0)).rgb;
            break;
        }
    }
    FragColor2 = vec4(colour * vec3(param[9].w, param[10].w, param[11].w) * param[12].rgb, 1.0);
#endif
#endif
}
#endif
