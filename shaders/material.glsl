// The renderer's material programs (forward with USE_FORWARD, otherwise written to the G-buffer):
// terrain, water, materials, instanced, skinned, palette and generic-bone meshes, grass, foliage,
// billboards and tank tracks. Object rows are parameters 0..2 for non-instanced meshes with 3 or more
// parameters; instanced meshes take them from att_inst0..2, procedural instances from `bones`.
#if defined(USE_SKIN) || defined(USE_PALETTE) || defined(USE_BONES) || defined(USE_PROC_INST)
#define MAT_HAS_BONES
uniform vec4 bones[MAX_BONES * 3];
#endif
#ifdef USE_CSM
uniform CsmBlock csm;
#ifndef VERT_SHADER
uniform sampler2D tex9;
uniform sampler2D tex10;
#endif
#endif

VARYING vec4 v_col;
VARYING vec2 v_uv;
VARYING vec3 v_nor;
VARYING vec3 v_tan;
VARYING vec3 v_world;
VARYING float v_fade;

#ifdef VERT_SHADER
#ifdef USE_GRASS
// Grass cards: (x, height, z, u) in half floats.
in vec4 att_pos;
#else
in vec3 att_pos;
#endif
#ifdef USE_VGENERIC
// Packed generic vertices: unsigned normalised bytes, the palette slot in the normal's fourth byte.
in vec4 att_nor;
in vec4 att_tan;
#else
in vec3 att_nor;
in vec3 att_tan;
#endif
in vec4 att_col;
in vec2 att_uv0;
in vec4 att_inst0;
in vec4 att_inst1;
in vec4 att_inst2;
in vec4 att_inst3;
in vec4 att_boneI;
in vec4 att_boneW;

vec3 MatBone(int bone, vec4 p)
{
#ifdef MAT_HAS_BONES
    int b = bone * 3;
    return vec3(dot(bones[b], p), dot(bones[b + 1], p), dot(bones[b + 2], p));
#else
    return p.xyz;
#endif
}

void main()
{
    vec4 p = vec4(att_pos.xyz, 1.0);
#ifdef USE_VGENERIC
    vec3 n = UnpackGenericUnit(att_nor.xyz);
    vec3 t = UnpackGenericUnit(att_tan.xyz);
#else
    vec3 n = att_nor;
    vec3 t = att_tan;
#endif
    v_col = vec4(1.0);
    v_fade = 1.0;
#if defined(USE_SKIN)
    vec3 sp = vec3(0.0);
    vec3 sn = vec3(0.0);
    for (int i = 0; i < 4; ++i)
    {
        sp += att_boneW[i] * MatBone(int(att_boneI[i]), p);
        sn += att_boneW[i] * MatBone(int(att_boneI[i]), vec4(n, 0.0));
    }
    p = vec4(sp, 1.0);
    n = sn;
#elif defined(USE_PALETTE) || defined(USE_BONES)
    // One bone per vertex: generic vertices carry it as their palette slot, palette meshes in att_boneI.x.
#ifdef USE_VGENERIC
    int bone = GenericBone(att_nor.w);
#else
    int bone = int(att_boneI.x);
#endif
    p = vec4(MatBone(bone, p), 1.0);
    n = MatBone(bone, vec4(n, 0.0));
    t = MatBone(bone, vec4(t, 0.0));
#endif
    vec2 uvShift = vec2(0.0);
#if defined(USE_PROC_INST) && defined(USE_BILLBOARD)
    // Forest billboards: att_inst0 is the tree (x, y, z, variant + 0.25); the variant's record B is in `bones`
    // (its group of cards is chosen by yaw).
    int row = int(att_inst0.w) * 3;
    vec3 world = ForestCardWorld(att_inst0.xyz, att_pos.xyz, bones[row], bones[row + 1], bones[row + 2], uvShift);
#elif defined(USE_PROC_INST)
    int row = gl_InstanceID * 3;
    vec3 world = vec3(dot(bones[row], p), dot(bones[row + 1], p), dot(bones[row + 2], p));
#elif defined(USE_ENV_INST)
    // Environment copies: the model's own transform (parameters 0..2 with USE_MAT, the boats' sway), then
    // the copy's rotation rows and position (instance layout 29).
#if NUM_PARAM >= 3
    vec3 local = TransformRows(param[0], param[1], param[2], p);
    n = RotateRows(param[0], param[1], param[2], n);
    t = RotateRows(param[0], param[1], param[2], t);
#else
    vec3 local = p.xyz;
#endif
    vec3 world = RotateRows(att_inst0, att_inst1, att_inst2, local) + att_inst3.xyz;
    n = RotateRows(att_inst0, att_inst1, att_inst2, n);
    t = RotateRows(att_inst0, att_inst1, att_inst2, t);
#elif defined(USE_INST) && defined(USE_FOLIAGE)
    // Forest near trees (instance layout 28): the variant's rotation and scale rows, then the tree's place.
    vec3 world = RotateRows(att_inst0, att_inst1, att_inst2, p.xyz) + att_inst3.xyz;
    n = RotateRows(att_inst0, att_inst1, att_inst2, n);
#elif defined(USE_INST)
    vec3 world = TransformRows(att_inst0, att_inst1, att_inst2, p);
    n = RotateRows(att_inst0, att_inst1, att_inst2, n);
    t = RotateRows(att_inst0, att_inst1, att_inst2, t);
    v_col = vec4(att_inst3.xyz, 1.0);
#elif defined(USE_WATER)
    // The sea: the mesh placed at (param[0].x, 0, param[0].y), raised by the wave (amplitude param[0].w).
    vec3 world = p.xyz + vec3(param[0].x, 0.0, param[0].y);
    world.y += WaterWave(world.xz, param[0].w);
#elif defined(USE_GRASS)
    // Grass tufts (instance layout 20): three crossed cards at the tuft's place, as wide as the first size
    // factor and as tall as the second; the tops lean with the wind (parameter 0.x). The instance carries
    // the terrain normal (bytes n * 127 + 127) and the tuft kind x 10, which tints the flowering kinds.
    float grassWidth = att_inst1.x * 1.6;
    float grassHeight = att_inst1.y * 1.2;
    vec3 world = att_inst0.xyz + vec3(att_pos.x * grassWidth * 0.5, att_pos.y * grassHeight, att_pos.z * grassWidth * 0.5);
#if NUM_PARAM > 0
    world.xz += sin(att_inst0.zx * 0.15 + vec2(param[0].x * 20.0, param[0].x * 17.0)) * 0.3 * att_pos.y * grassHeight;
#endif
    n = normalize(att_inst2.xyz * (255.0 / 127.0) - 1.0);
    float grassKind = floor(att_inst2.w * 255.0 / 10.0 + 0.5);
    vec4 grassTint = grassKind > 2.5 ? (grassKind > 3.5 ? vec4(1.2, 0.8, 0.8, 1.0) : vec4(1.2, 1.2, 0.7, 1.0)) : vec4(1.0);
    vec2 grassUv = vec2(att_pos.w, 1.0 - att_pos.y);
#elif NUM_PARAM >= 3 && !defined(USE_TERRAIN)
    vec3 world = TransformRows(param[0], param[1], param[2], p);
    n = RotateRows(param[0], param[1], param[2], n);
    t = RotateRows(param[0], param[1], param[2], t);
#else
    vec3 world = p.xyz;
#endif
#ifdef USE_FLAG_ANIM
    world.y += sin(world.x * 0.7 + frame.camPos.w * 3.0) * 0.15 * att_uv0.x;
#endif
#if defined(USE_GRASS) || defined(USE_FOLIAGE)
#if NUM_PARAM > 0
    world.xz += sin(world.zx * 0.3 + param[0].x) * 0.05 * att_pos.y;
#endif
#if defined(USE_GRASS)
    v_col = grassTint;
#elif !defined(USE_INST)
    v_col *= att_col;
#endif
#endif
#ifdef USE_BILLBOARD
    // Billboards face the camera around the vertical axis.
    vec3 toCam = normalize(vec3(frame.camPos.x - world.x, 0.0, frame.camPos.z - world.z) + vec3(1e-4, 0.0, 0.0));
    n = toCam;
#endif
#if defined(USE_FOREST_BLEND) && NUM_PARAM > 0
    // The near band [g - f, g]: billboards fade in over it (parameter (-1/f, g/f, g - f, sector)), full trees
    // fade out (parameter (time, 1/f, -(g - f)/f, 0)).
    float forestDistance = distance(world, frame.camPos.xyz);
#if defined(USE_BILLBOARD)
    v_fade = clamp(1.0 - (param[0].y + forestDistance * param[0].x), 0.0, 1.0);
#else
    v_fade = 1.0 - clamp(forestDistance * param[0].y + param[0].z, 0.0, 1.0);
#endif
#elif defined(USE_FOREST_BLEND)
    v_fade = clamp(distance(world, frame.camPos.xyz) * 0.01, 0.0, 1.0);
#endif
    gl_Position = ProjectWorld(world);
    v_world = world;
    v_nor = n;
    v_tan = t;
    v_uv = att_uv0 + uvShift;
#ifdef USE_GRASS
    v_uv = grassUv;
#endif
#if defined(USE_TRACKS) && NUM_PARAM >= 4
    v_uv += param[3].xy;
#endif
#if defined(USE_TERRAIN) && NUM_PARAM >= 2
    // Terrain parameters: 0 = uv scale and offset, 1 = detail scale and blend.
    v_uv = world.xz * param[0].xy + param[0].zw;
    v_fade = param[1].y;
#elif defined(USE_TERRAIN_LOW)
    v_uv = world.xz * 0.05;
#endif
}

#else

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
uniform sampler2D tex7;
out vec4 FragColor;
#ifndef USE_FORWARD
out vec4 FragColor2;
#endif

float MatShadow(vec3 world)
{
#ifdef USE_CSM
    vec4 w = vec4(world, 1.0);
    vec3 c0 = vec3(dot(csm.prjMat0[0], w), dot(csm.prjMat0[1], w), dot(csm.prjMat0[2], w));
    vec3 c1 = vec3(dot(csm.prjMat1[0], w), dot(csm.prjMat1[1], w), dot(csm.prjMat1[2], w));
    float viewDepth = gl_FragCoord.z;
    // The matrices already map into the maps' texture space; the near map on unit 9, the far one on 10.
    bool nearMap = viewDepth < CSM_DIST0;
    vec3 sc = nearMap ? c0 : c1;
    if (viewDepth > CSM_DISTN)
        return 1.0;
    float stored = nearMap ? texture(tex9, sc.xy).r : texture(tex10, sc.xy).r;
    return sc.z - 0.002 > stored ? 0.0 : 1.0;
#else
    return 1.0;
#endif
}

void main()
{
    vec4 c = v_col;
#ifdef USE_TEX
    c *= texture(tex0, v_uv);
#endif
#ifdef USE_GRASS
    // The grass texture, darkened by the terrain's lightmap on unit 1 where there is one (parameter 0.y the
    // lightmap's scale, 0.zw its offset over the world's x and z).
    c *= texture(tex0, v_uv);
#if NUM_PARAM > 0
    if (param[0].y > 0.0)
        c.rgb *= texture(tex1, v_world.xz * param[0].y + param[0].zw).rgb;
#endif
    if (c.a < DISCARD_VAL)
        discard;
#endif
#if defined(USE_TERRAIN) && NUM_PARAM >= 2
    // Colour map times light map over the whole grid; the first detail texture (unit 2) repeats by its
    // scale (parameter 1.x) and is blended in when present (parameter 1.y). A grey light map of the colour
    // map's size can ride in its alpha (USE_TERRAIN_PACKED): one lookup, the same filter weights, the same
    // product.
#ifdef USE_TERRAIN_PACKED
    vec4 colourAndLight = texture(tex0, v_uv);
    vec3 ground = colourAndLight.rgb * colourAndLight.a;
#else
    vec3 ground = texture(tex0, v_uv).rgb * texture(tex1, v_uv).rgb;
#endif
    vec3 detail = texture(tex2, v_world.xz * param[1].x).rgb * 2.0;
    c.rgb *= mix(ground, ground * detail, clamp(v_fade, 0.0, 1.0));
#elif defined(USE_TERRAIN) || defined(USE_TERRAIN_LOW)
    c *= texture(tex0, v_uv);
#endif
#if defined(USE_EMISSIVE) && defined(USE_ENV_INST) && !defined(USE_MAT) && NUM_PARAM == 1
    // An environment lamp: the colour of this moment (steady, blinking, pulsing or the light's own).
    c *= param[0];
#endif
#if defined(USE_MAT) && !defined(USE_INST) && NUM_PARAM >= 4
    c.rgb *= param[NUM_PARAM - 1].rgb;
#elif defined(USE_MAT) && defined(USE_INST) && !defined(USE_ENV_INST) && NUM_PARAM > 0
    // (The environment's transformed copies hold their model's rows in the parameters, not a colour.)
    c.rgb *= param[0].rgb;
#endif
#ifdef USE_FOREST_BLEND
    // Faded before the alpha test: the forest's meshes and billboards hand over by cut-out, not by blending.
    c.a *= v_fade;
#endif
#if defined(USE_TEX) && (defined(USE_GRASS) || defined(USE_FOLIAGE) || defined(USE_BILLBOARD) || defined(USE_BLEND))
    if (c.a < DISCARD_VAL)
        discard;
#endif
#ifdef USE_FOREST_BLEND
    // What passes the cut-out is solid: the forest draws opaque, so the target keeps full alpha there (the
    // leaves' filtered alpha left the crowns see-through in frames read back, which showed them washed out).
    c.a = 1.0;
#endif
    vec3 n = normalize(v_nor);
#ifdef USE_TS
    vec3 t = normalize(v_tan - n * dot(n, v_tan));
    vec3 b = cross(n, t);
    vec3 tn = texture(tex2, v_uv).USE_NMAP.xyz * 2.0 - 1.0;
    n = normalize(tn.x * t + tn.y * b + tn.z * n);
#endif
#ifdef USE_CAMO
    // The tank's paint on unit 3 (its camouflage, or black for a burnt-out tank) over the parts' texture.
    c.rgb *= texture(tex3, v_uv * 3.0).rgb * 2.0;
#endif
#ifdef USE_WATER
    vec3 waterN = vec3(0.0, 1.0, 0.0);
#if defined(USE_WATER_HI)
    waterN = normalize(vec3(sin(v_world.x * 0.2 + frame.camPos.w), 8.0, cos(v_world.z * 0.2 + frame.camPos.w)));
#elif defined(USE_WATER_MED)
    waterN = normalize(vec3(sin(v_world.x * 0.2), 8.0, 0.0));
#endif
    n = waterN;
    c = vec4(0.1, 0.25, 0.3, 0.8);
#endif
    float light = 1.0;
#if defined(USE_NORMAL) || defined(USE_WATER) || defined(USE_TS)
#ifdef USE_FORWARD
    light = SunLightUnit(n, MatShadow(v_world));
#else
    // The lighting composite shadows the direct part above the floor from the depth (filtered at the tiers
    // that ask for it) and, without sun shadows, leaves it as it is: the G-buffer keeps it unshadowed.
    light = SunLightUnit(n, 1.0);
#endif
#endif
#ifdef USE_METALLIC
    vec3 viewDir = normalize(frame.camPos.xyz - v_world);
    light += pow(max(dot(reflect(-viewDir, n), vec3(0.0, 1.0, 0.0)), 0.0), 16.0) * 0.5;
#endif
#ifdef USE_FORWARD
    vec3 lit = c.rgb * light;
#ifdef USE_WATER
    // The sky, or the mirrored scene of the reflection pass (unit 3) where there is one, by the Fresnel term.
    vec3 toEye = normalize(frame.camPos.xyz - v_world);
    float fresnel = 0.1 + 0.9 * pow(1.0 - clamp(dot(toEye, n), 0.0, 1.0), 4.0);
    vec3 reflected = SkyColor(reflect(-toEye, n));
    if (textureSize(tex3, 0).x > 1)
    {
        vec4 cp = ProjectWorld(v_world);
        vec2 uv = cp.xy / cp.w * 0.5 + 0.5 + n.xz * 0.02;
        reflected = texture(tex3, clamp(uv, vec2(0.001), vec2(0.999))).rgb;
    }
    lit = mix(lit, reflected, fresnel);
#endif
#ifdef USE_EMISSIVE
    lit += c.rgb * c.a;
#endif
    FragColor = vec4(lit, c.a);
#else
    FragColor = vec4(c.rgb, light);
#ifdef USE_EMISSIVE
    FragColor2 = vec4(n * 0.5 + 0.5, 1.0);
#else
    FragColor2 = vec4(n * 0.5 + 0.5, 0.0);
#endif
#endif
}
#endif
