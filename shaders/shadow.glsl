// Shadow casters: depth only, from the object rows (4 parameters), instance attributes or the
// procedural instance matrices; skinned, palette and generic-bone meshes read `bones`.
#if defined(USE_SKIN) || defined(USE_PALETTE) || defined(USE_BONES) || defined(USE_PROC_INST)
uniform vec4 bones[MAX_BONES * 3];
#endif
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec3 att_pos;
in vec2 att_uv0;
in vec4 att_inst0;
in vec4 att_inst1;
in vec4 att_inst2;
in vec4 att_boneI;
in vec4 att_boneW;
#ifdef USE_VGENERIC
in vec4 att_nor; // the palette slot rides in its fourth byte
#endif
vec3 ShadowBone(int bone, vec4 p)
{
#if defined(USE_SKIN) || defined(USE_PALETTE) || defined(USE_BONES) || defined(USE_PROC_INST)
    int b = bone * 3;
    return vec3(dot(bones[b], p), dot(bones[b + 1], p), dot(bones[b + 2], p));
#else
    return p.xyz;
#endif
}
void main()
{
    vec4 p = vec4(att_pos, 1.0);
#if defined(USE_SKIN)
    vec3 sp = vec3(0.0);
    for (int i = 0; i < 4; ++i)
        sp += att_boneW[i] * ShadowBone(int(att_boneI[i]), p);
    p = vec4(sp, 1.0);
#elif defined(USE_VGENERIC)
    p = vec4(ShadowBone(GenericBone(att_nor.w), p), 1.0);
#elif defined(USE_PALETTE) || defined(USE_BONES)
    p = vec4(ShadowBone(int(att_boneI.x), p), 1.0);
#endif
#if defined(USE_PROC_INST)
    vec3 world = ShadowBone(gl_InstanceID, p);
#elif defined(USE_INST)
    vec3 world = TransformRows(att_inst0, att_inst1, att_inst2, p);
#elif NUM_PARAM >= 3
    vec3 world = TransformRows(param[0], param[1], param[2], p);
#else
    vec3 world = p.xyz;
#endif
    gl_Position = ProjectWorld(world);
    v_uv = att_uv0;
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main()
{
#ifdef USE_TEX
    if (texture(tex0, v_uv).a < 0.25)
        discard;
#endif
    FragColor = vec4(gl_FragCoord.z);
}
#endif
