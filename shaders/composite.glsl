// Full-screen lighting composites of the deferred path. Inputs: tex0 albedo + sun visibility, tex1
// normal, tex2 depth, tex3 light buffer (USE_LIGHT_BUF), tex4 light map (USE_LM), tex5 SSAO, tex6
// reflections (USE_SSR), tex7 shadow map (USE_CSM, 4 taps with USE_PCF4). FULL_SCREEN composites light
// the opaque (or USE_VEGETATION) pixels, WATER the water surface, SKY the sky (GODRAYS adds shafts).
// TONEMAP maps to display range here because no post pass follows; USE_RAIN darkens and wets.
// DEBUG_MAP n shows one input. Parameters: sun colour, ambient, fog colour and range, then extras.
#ifdef USE_CSM
uniform CsmBlock csm;
#endif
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
uniform sampler2D tex3;
uniform sampler2D tex4;
uniform sampler2D tex5;
uniform sampler2D tex6;
uniform sampler2D tex7;
out vec4 FragColor;

float CompositeShadow(vec2 uv, float depth)
{
#ifdef USE_CSM
    vec4 p = vec4(uv * 2.0 - 1.0, depth, 1.0);
    vec4 cascade[3];
    if (depth < CSM_DIST0)
    {
        cascade[0] = csm.prjMat0[0]; cascade[1] = csm.prjMat0[1]; cascade[2] = csm.prjMat0[2];
    }
    else
    {
        cascade[0] = csm.prjMat1[0]; cascade[1] = csm.prjMat1[1]; cascade[2] = csm.prjMat1[2];
    }
    vec3 sc = vec3(dot(cascade[0], p), dot(cascade[1], p), dot(cascade[2], p)) * 0.5 + 0.5;
#ifdef USE_PCF4
    vec2 texel = 1.0 / vec2(textureSize(tex7, 0));
    float lit = 0.0;
    lit += step(sc.z - 0.002, texture(tex7, sc.xy + texel * vec2(-0.5, -0.5)).r);
    lit += step(sc.z - 0.002, texture(tex7, sc.xy + texel * vec2(0.5, -0.5)).r);
    lit += step(sc.z - 0.002, texture(tex7, sc.xy + texel * vec2(-0.5, 0.5)).r);
    lit += step(sc.z - 0.002, texture(tex7, sc.xy + texel * vec2(0.5, 0.5)).r);
    return depth > CSM_DISTN ? 1.0 : lit * 0.25;
#else
    return depth > CSM_DISTN ? 1.0 : step(sc.z - 0.002, texture(tex7, sc.xy).r);
#endif
#else
    return 1.0;
#endif
}

void main()
{
    vec4 albedo = texture(tex0, v_uv);
    vec3 n = texture(tex1, v_uv).xyz * 2.0 - 1.0;
    float depth = texture(tex2, v_uv).r;
    float dist = LinearizeDepth(depth);
    vec3 c;
#if defined(DEBUG_MAP)
    vec4 maps[7];
    maps[0] = albedo;
    maps[1] = vec4(n * 0.5 + 0.5, 1.0);
    maps[2] = vec4(vec3(dist / GAME_ZFAR), 1.0);
    maps[3] = texture(tex3, v_uv);
    maps[4] = texture(tex4, v_uv);
    maps[5] = texture(tex5, v_uv);
    maps[6] = vec4(vec3(CompositeShadow(v_uv, depth)), 1.0);
    FragColor = maps[DEBUG_MAP];
#else
#if defined(SKY)
    c = albedo.rgb;
#ifdef GODRAYS
    vec2 toSun = param[4].xy - v_uv;
    float shafts = 0.0;
    for (int i = 0; i < 8; ++i)
        shafts += step(0.9999, texture(tex2, v_uv + toSun * (float(i) / 8.0)).r);
    c += param[0].rgb * shafts * 0.05;
#endif
#else
    float sun = max(dot(n, normalize(-scene.sunDir.xyz + vec3(0.0, 1e-4, 0.0))), 0.0);
#if defined(USE_LM)
    float shadow = texture(tex4, v_uv).r;
#else
    float shadow = CompositeShadow(v_uv, depth) * albedo.a;
#endif
    vec3 light = param[0].rgb * sun * shadow + param[1].rgb;
#ifdef USE_SSAO
    light *= texture(tex5, v_uv).r;
#endif
#ifdef USE_LIGHT_BUF
    light += texture(tex3, v_uv).rgb;
#endif
#ifdef USE_VEGETATION
    light = mix(light, param[1].rgb + param[0].rgb * 0.5, 0.3);
#endif
    c = albedo.rgb * light;
#ifdef WATER
    c = mix(c, param[6].rgb, clamp(dist * param[7].x, 0.0, 1.0));
#endif
#ifdef USE_SSR
    c += texture(tex6, v_uv).rgb * param[5].x;
#endif
#endif
#ifdef USE_RAIN
    c *= 0.8;
#endif
    c = mix(c, param[2].rgb, clamp((dist - param[3].x) * param[3].y, 0.0, 1.0));
#ifdef TONEMAP
    c = ToneMap(c);
#endif
    FragColor = vec4(c, 1.0);
#endif
}
#endif
