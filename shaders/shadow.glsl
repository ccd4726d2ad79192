// Shadow casters: depth only, from the object rows (4 parameters), instance attributes or the
// procedural instance matrices; skinned, palette and generic-bone meshes read `bones`.
// Instanced casters are the forest's near trees (instance layout 28: three rotation-and-scale rows, then the
// tree's place); USE_FOLIAGE sways the crowns like the lit program (parameter 0.x the forest time). Forest
// billboards (USE_PROC_INST with USE_BILLBOARD) take the tree (x, y, z, variant + 0.25) from att_inst0 and
// the card size and atlas cell from the variant's record B in `bones`; parameter 0.x is the squared radius
// around the camera inside which the near meshes cast instead.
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
in vec4 att_inst3;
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
    vec2 uvShift = vec2(0.0);
    bool dropped = false;
#if defined(USE_PROC_INST) && defined(USE_BILLBOARD)
    int row = int(att_inst0.w) * 3;
    vec3 world = ForestCardWorld(att_inst0.xyz, att_pos, bones[row], bones[row + 1], bones[row + 2], uvShift);
#if NUM_PARAM > 0
    vec3 fromCamera = att_inst0.xyz - frame.camPos.xyz;
    dropped = dot(fromCamera, fromCamera) < param[0].x;
#endif
#elif defined(USE_PROC_INST)
    vec3 world = ShadowBone(gl_InstanceID, p);
#elif defined(USE_INST)
#if defined(USE_MAT) && NUM_PARAM >= 3
    p = vec4(TransformRows(param[0], param[1], param[2], p), 1.0);
#endif
    vec3 world = RotateRows(att_inst0, att_inst1, att_inst2, p.xyz) + att_inst3.xyz;
#if defined(USE_FOLIAGE) && NUM_PARAM > 0
    world.xz += sin(world.zx * 0.3 + param[0].x) * 0.05 * att_pos.y;
#endif
#elif NUM_PARAM >= 3
    vec3 world = TransformRows(param[0], param[1], param[2], p);
#else
    vec3 world = p.xyz;
#endif
    // A dropped instance's four corners all lie outside the clip volume: its strip is discarded whole.
    gl_Position = dropped ? vec4(2.0, 2.0, 2.0, 1.0) : ProjectWorld(world);
    v_uv = att_uv0 + uvShift;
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
