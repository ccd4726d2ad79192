// The device's own programs: plain, textured, coloured, lit, normal-mapped, camouflaged, skinned,
// palette-skinned and instanced variants. Colour = last parameter; with 4 or more parameters the
// object matrix rows are parameters 0..2, instanced variants take the rotation rows from att_inst0..2
// and the translation from att_inst3 (instance layout 28).
#if defined(USE_SKIN) || defined(USE_PALETTE)
uniform vec4 bones[MAX_BONES * 3];
#endif

VARYING vec4 v_col;
VARYING vec2 v_uv;
VARYING vec2 v_uv1;
VARYING vec3 v_nor;
VARYING vec3 v_tan;

#ifdef VERT_SHADER
in vec3 att_pos;
in vec3 att_nor;
in vec4 att_col;
in vec2 att_uv0;
in vec2 att_uv1;
in vec3 att_tan;
in vec4 att_inst0;
in vec4 att_inst1;
in vec4 att_inst2;
in vec3 att_inst3;
in vec4 att_boneI;
in vec4 att_boneW;

vec3 BoneTransform(int bone, vec4 p)
{
#if defined(USE_SKIN) || defined(USE_PALETTE)
    int b = bone * 3;
    return vec3(dot(bones[b], p), dot(bones[b + 1], p), dot(bones[b + 2], p));
#else
    return p.xyz;
#endif
}

void main()
{
    vec4 p = vec4(att_pos, 1.0);
    vec3 n = att_nor;
#if defined(USE_SKIN)
    vec3 skinned = vec3(0.0);
    vec3 skinnedN = vec3(0.0);
    for (int i = 0; i < 4; ++i)
    {
        int bone = int(att_boneI[i]);
        skinned += att_boneW[i] * BoneTransform(bone, p);
        skinnedN += att_boneW[i] * (BoneTransform(bone, vec4(n, 0.0)));
    }
    p = vec4(skinned, 1.0);
    n = skinnedN;
#elif defined(USE_PALETTE)
    int bone = int(att_boneI.x);
    p = vec4(BoneTransform(bone, p), 1.0);
    n = BoneTransform(bone, vec4(n, 0.0));
#endif
#if defined(USE_INST)
    // Instance layout 28: three rotation rows, then the translation.
    vec3 world = RotateRows(att_inst0, att_inst1, att_inst2, p.xyz) + att_inst3;
    n = RotateRows(att_inst0, att_inst1, att_inst2, n);
#elif NUM_PARAM >= 4
    vec3 world = TransformRows(param[0], param[1], param[2], p);
    n = RotateRows(param[0], param[1], param[2], n);
#else
    vec3 world = p.xyz;
#endif
    gl_Position = ProjectWorld(world);
#ifdef USE_COLOR
    v_col = att_col;
#else
    v_col = vec4(1.0);
#endif
    v_uv = att_uv0;
    v_uv1 = att_uv1;
    v_nor = n;
    v_tan = att_tan;
}

#else

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
out vec4 FragColor;

void main()
{
    vec4 c = v_col;
#if NUM_PARAM > 0
    c *= param[NUM_PARAM - 1];
#endif
#ifdef USE_TEX
    c *= texture(tex0, v_uv);
#endif
#ifdef USE_DUAL_TEX
    c *= texture(tex1, v_uv1);
#endif
#ifdef USE_NORMAL
    vec3 n = normalize(v_nor);
#ifdef USE_TS
    vec3 t = normalize(v_tan - n * dot(n, v_tan));
    vec3 b = cross(n, t);
    vec3 tn = texture(tex2, v_uv).USE_NMAP.xyz * 2.0 - 1.0;
    n = normalize(tn.x * t + tn.y * b + tn.z * n);
#endif
#ifdef LOW_VER
    c.rgb *= 0.5 + 0.5 * max(n.y, 0.0);
#else
    c.rgb *= SunLightUnit(n, 1.0);
#endif
#endif
#if defined(USE_CAMO) && NUM_PARAM >= 2
    c.rgb = mix(c.rgb, param[NUM_PARAM - 2].rgb, texture(tex3, v_uv * 4.0).r * param[NUM_PARAM - 2].a);
#endif
    FragColor = c;
}
#endif
