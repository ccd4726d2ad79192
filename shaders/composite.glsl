// The deferred lighting composites, drawn as the full-screen triangle at the far plane (only pixels the
// geometry covered pass the "greater" depth test; the sky composite takes the rest).
// Textures: tex0 albedo with the material's sun term in alpha, tex1 normals, tex2 depth, tex3 the light
// buffer (USE_LIGHT_BUF: cleared to the sun colour, point and spot lights added), tex6 reflections
// (USE_SSR), tex7 the depth-effects target (ambient occlusion in alpha; god rays in red for the sky),
// tex9 and tex10 the near and far shadow maps (USE_CSM), tex5 the sky texture (SKY), tex11 the water's
// reflection (WATER).
// Parameters of FULL_SCREEN: 0..2 the corner rays (pointing back toward the camera; w = the view's z
// axis), 3 (rain intensity, 1 - rain, tuning scalar, lighting constant), 4 (w / 2, 1 / w, lighting value,
// 1 / shadow-map width), 5 the tuning vector. WATER: 0..3 the water terms, 4 (view axis, phase),
// 5..7 as 3..5. SKY: 0..2 rays (w: cloud phase - 0.5, tuning scalar, -), 3 (sun colour, 1), 4 tuning
// vector. USE_LM: no sun shadows (the material's term stands). TONEMAP: mapped to display range here.
#ifdef USE_CSM
uniform CsmBlock csm;
#endif
VARYING vec2 v_uv;
VARYING vec3 v_ray;
#ifdef VERT_SHADER
in vec3 att_pos;
void main()
{
#ifdef WATER
    // The water mesh is placed at (param[0].x, 0, param[0].y) of the position-scale vector and raised by
    // the wave (amplitude in param[0].w).
    vec3 world = att_pos + vec3(param[0].x, 0.0, param[0].y);
    world.y += WaterWave(world.xz, param[0].w);
    v_uv = vec2(0.0);
    v_ray = world - frame.camPos.xyz;
    gl_Position = ProjectWorld(world);
#else
    v_uv = att_pos.xy * 0.5 + 0.5;
    v_ray = param[CornerIndex(att_pos.z)].xyz;
    gl_Position = vec4(att_pos.xy, 1.0, 1.0);
#endif
}
#else
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
uniform sampler2D tex6;
uniform sampler2D tex7;
uniform sampler2D tex9;
uniform sampler2D tex10;
#ifdef WATER
uniform sampler2D tex11;
#endif
#ifdef SKY
uniform sampler2D tex5;
#endif
out vec4 FragColor;

#ifndef SKY
#ifdef WATER
#define P_RAIN param[5]
#define P_TARGET param[6]
#define P_TUNE param[7]
#else
#define P_RAIN param[3]
#define P_TARGET param[4]
#define P_TUNE param[5]
#endif

float CompositeShadow(vec3 world, float dist)
{
#ifdef USE_CSM
    // The matrices already map into the maps' texture space. Past the near slice the far map (unit 10).
    vec4 w = vec4(world, 1.0);
    vec3 sc = vec3(dot(csm.prjMat0[0], w), dot(csm.prjMat0[1], w), dot(csm.prjMat0[2], w));
    bool inNear = dist < 38.0 && all(greaterThan(sc.xy, vec2(0.0))) && all(lessThan(sc.xy, vec2(1.0)));
    if (!inNear)
    {
        sc = vec3(dot(csm.prjMat1[0], w), dot(csm.prjMat1[1], w), dot(csm.prjMat1[2], w));
        if (dist > 200.0 || any(lessThan(sc.xy, vec2(0.0))) || any(greaterThan(sc.xy, vec2(1.0))))
            return 1.0;
        return step(sc.z - 0.002, texture(tex10, sc.xy).r);
    }
#ifdef USE_PCF4
    vec2 texel = vec2(P_TARGET.w);
    float lit = 0.0;
    lit += step(sc.z - 0.002, texture(tex9, sc.xy + texel * vec2(-0.5, -0.5)).r);
    lit += step(sc.z - 0.002, texture(tex9, sc.xy + texel * vec2(0.5, -0.5)).r);
    lit += step(sc.z - 0.002, texture(tex9, sc.xy + texel * vec2(-0.5, 0.5)).r);
    lit += step(sc.z - 0.002, texture(tex9, sc.xy + texel * vec2(0.5, 0.5)).r);
    return lit * 0.25;
#else
    return step(sc.z - 0.002, texture(tex9, sc.xy).r);
#endif
#else
    return 1.0;
#endif
}

vec3 CompositeFog(vec3 c, vec3 toPoint)
{
    float s = length(toPoint);
    vec3 dir = s > 0.0 ? toPoint / s : vec3(0.0, 0.0, -1.0);
    float t = FogTransmittance(s, dir.y);
    vec4 range = scene.asParam[4];
    float linearFog = clamp(s * range.x + range.y, 0.0, 1.0) * range.z;
    vec3 fogColor = SkyColor(vec3(dir.x, max(dir.y, 0.02), dir.z));
    c = mix(fogColor, c, t);
    return mix(c, fogColor, linearFog);
}

vec3 CompositeFinish(vec3 c)
{
#ifdef USE_RAIN
    c *= mix(1.0, 0.75, P_RAIN.x);
#endif
#ifdef TONEMAP
    c = FilmicToneMap(c, P_TUNE, P_RAIN.z);
#endif
    return c;
}
#endif

void main()
{
#if defined(SKY)
    vec3 dir = normalize(-v_ray);
    // The sky texture's cloud layer sits on unit 5 here (0 to 2 hold the geometry targets).
    vec3 c = SkyClouds(SkyColor(dir), dir, tex5, param[0].w, param[3].rgb);
#ifdef GODRAYS
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(tex2, 0));
    c += param[3].rgb * texture(tex7, uv).r * 0.5;
#endif
#ifdef TONEMAP
    c = FilmicToneMap(c, param[4], param[1].w);
#endif
    FragColor = vec4(c, 1.0);
#elif defined(WATER)
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(tex2, 0));
    vec3 toPoint = v_ray;
    vec3 n = normalize(vec3(sin(v_ray.x * 0.2 + param[1].y) * 0.05, 1.0, cos(v_ray.z * 0.2 + param[1].y) * 0.05));
    vec3 base = vec3(0.1, 0.25, 0.3);
    float sun = max(dot(n, normalize(scene.sunDir.xyz)), 0.0);
    vec3 light = scene.asParam[0].rgb * sun * P_RAIN.w * 0.25 + scene.asParam[1].rgb * 0.5;
#ifdef USE_LIGHT_BUF
    light += max(texture(tex3, uv).rgb - scene.asParam[0].rgb, vec3(0.0));
#endif
    vec3 reflected = SkyColor(reflect(normalize(toPoint), n));
    // The mirrored scene of the reflection pass (unit 11) where there is one: it lands at the same screen
    // point as the surface, nudged by the waves.
    if (textureSize(tex11, 0).x > 1)
        reflected = texture(tex11, clamp(uv + n.xz * 0.02, vec2(0.001), vec2(0.999))).rgb;
    float fresnel = 0.02 + 0.98 * pow(1.0 - clamp(dot(-normalize(toPoint), n), 0.0, 1.0), 5.0);
    vec3 c = mix(base * light, reflected, fresnel);
    FragColor = vec4(CompositeFinish(CompositeFog(c, toPoint)), 1.0);
#else
    vec4 albedo = texture(tex0, v_uv);
    vec3 n = normalize(texture(tex1, v_uv).xyz * 2.0 - 1.0);
    float depth = texture(tex2, v_uv).r;
    float dist = LinearizeDepth(depth);
    // Position from depth: back along the corner ray to the view distance.
    vec3 backAxis = vec3(param[0].w, param[1].w, param[2].w);
    float along = dot(v_ray, backAxis);
    vec3 toPoint = abs(along) > 1e-6 ? -v_ray * (dist / along) : vec3(0.0);
    vec3 world = frame.camPos.xyz + toPoint;
    float sunTerm = albedo.a;
#if defined(DEBUG_MAP)
    vec4 maps[7];
    maps[0] = albedo;
    maps[1] = vec4(n * 0.5 + 0.5, 1.0);
    maps[2] = vec4(vec3(dist / GAME_ZFAR), 1.0);
    maps[3] = texture(tex3, v_uv);
    maps[4] = vec4(vec3(sunTerm), 1.0);
    maps[5] = texture(tex7, v_uv);
    maps[6] = vec4(vec3(CompositeShadow(world, dist)), 1.0);
    FragColor = maps[DEBUG_MAP];
#else
#ifndef USE_LM
    // The shadow takes the sun's direct part only, as the material programs do.
    sunTerm = min(sunTerm, SUN_FLOOR) + max(sunTerm - SUN_FLOOR, 0.0) * CompositeShadow(world, dist);
#endif
    // The sun colour normalised by the lighting constant (its largest channel becomes 1).
    vec3 sunLight = scene.asParam[0].rgb * (P_RAIN.w * 0.25) * P_TARGET.z;
    vec3 ambient = (scene.asParam[1].rgb * 0.35 + vec3(0.03, 0.035, 0.045)) * (0.6 + 0.4 * n.y);
#ifdef USE_VEGETATION
    // Leaves pass light through: the back-lit side keeps part of the sun.
    sunTerm = max(sunTerm, 0.5);
#endif
#ifdef USE_SSAO
    ambient *= texture(tex7, v_uv).a;
#endif
    vec3 light = sunLight * sunTerm + ambient;
#ifdef USE_LIGHT_BUF
    light += max(texture(tex3, v_uv).rgb - scene.asParam[0].rgb, vec3(0.0));
#endif
    vec3 c = albedo.rgb * light;
#ifdef USE_SSR
    c += texture(tex6, v_uv).rgb * 0.15;
#endif
    FragColor = vec4(CompositeFinish(CompositeFog(c, toPoint)), 1.0);
#endif
#endif
}
#endif
