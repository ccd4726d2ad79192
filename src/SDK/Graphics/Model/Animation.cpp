/*
 * Poses a tree of limbs from keyframe tracks and turns the result into the matrices used for
 * skinning. A posing call samples tracks at a time and writes each limb's local matrix;
 * UpdateBonePalette then walks the tree from the roots, so world matrices and palette entries stay
 * at the old pose until it runs. PoseLimbs and BlendPoses read tracks through the limbs' slots and
 * need LinkClipTracks first, while ApplyClip and PlayClip follow each track's own limb pointer. A
 * sample time of -1 means "no usable keys" throughout. The last part keeps named frame ranges and
 * maps seconds to frames.
 */
#include "SDK/Graphics/Model/Animation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/Debug.h"
#include "SDK/Graphics/Model/PodScene.h"

Limb::~Limb()
{
    // Only the name is freed here. Tracks reached through the limb belong to their clip, which
    // deletes them.
    delete[] name;
}

Limb* Limb::FindByName(const char* text)
{
    return FindByNameDepth(text, 0);
}

Limb* Limb::FindByNameDepth(const char* text, int depth)
{
    // The depth limit ends the recursion if the child links form a loop.
    if (!text || depth > 256)
        return nullptr;
    if (name && std::strcmp(name, text) == 0)
        return this;
    for (int i = 0; i < childCount; ++i)
        if (Limb* found = children[i]->FindByNameDepth(text, depth + 1))
            return found;
    return nullptr;
}

bool Limb::AddChild(Limb* child)
{
    if (!child || childCount >= LIMB_MAX_CHILDREN)
        return false;
    // The child is not removed from an earlier parent's list; LimbUpdateWorld reports such a limb
    // when it reaches it through the old parent.
    children[childCount++] = child;
    child->parent = this;
    child->parentIndex = id;
    std::printf("Added \"%s\" to \"%s\"\n", child->name ? child->name : "", name ? name : "");
    return true;
}

void AnimTrack::Sample(float t, AnimSample& out) const
{
    // One key is not enough: such a track yields time -1, and the posing methods then fall back to
    // the bind matrix.
    if (keyCount < 2 || !keys)
    {
        out.time = -1.0f;
        return;
    }
    int pair = -1;
    // Both ends are inclusive and the first match wins, so a time exactly on an inner key resolves
    // to the earlier pair with a factor of 1.
    for (int i = 0; i + 1 < keyCount; ++i)
        if (keys[i].time <= t && t <= keys[i + 1].time)
        {
            pair = i;
            break;
        }
    const AnimKey* use = nullptr;
    // No pair holds t, for example past the last key, so the last key is taken whole.
    if (pair < 0)
        use = &keys[keyCount - 1];
    else if (keys[pair].time == keys[pair + 1].time)
    {
        std::printf("Invalid keyframes detected! Time is equal!\n");
        // Taking the later key whole avoids the division by a zero time span below.
        use = &keys[pair + 1];
    }
    if (use)
    {
        out.position = use->position;
        out.scale = use->scale;
        out.rotation = use->rotation;
        out.time = t;
        return;
    }
    const AnimKey& a = keys[pair];
    const AnimKey& b = keys[pair + 1];
    // Keys at 2 and 6 with t = 3 give f = 0.25, so a position going from 10 to 20 comes out as
    // 12.5.
    const float f = (t - a.time) / (b.time - a.time);
    out.rotation = Quaternion::Slerp(a.rotation, b.rotation, f);
    if (f <= 0.0f)
        out.position = a.position, out.scale = a.scale;
    else if (f >= 1.0f)
        out.position = b.position, out.scale = b.scale;
    else
    {
        out.position = a.position + (b.position - a.position) * f;
        out.scale = a.scale + (b.scale - a.scale) * f;
    }
    out.time = t;
}

AnimClip::~AnimClip()
{
    delete[] name;
    // Limb slots filled by LinkClipTracks point at these same tracks, so limbs must not be posed
    // from this clip's slot once it is gone.
    for (int i = 0; i < trackCount && i < CLIP_MAX_TRACKS; ++i)
        delete tracks[i];
}

void AnimClip::SetName(const char* text)
{
    // The old name goes before the copy is made, so text must not point into it.
    delete[] name;
    name = ModelCopyText(text);
}

Skin::~Skin()
{
    // One array per vertex: vertexCount must still be the count the influences were allocated
    // with.
    if (influences)
        for (int v = 0; v < vertexCount; ++v)
            delete[] influences[v];
    delete[] influences;
    delete[] influenceCounts;
    if (stream)
        delete[] stream->data;
    delete stream;
}

bool AnimIdStack::Push(int32_t id)
{
    if (m_count >= kCapacity)
    {
        std::printf("Too many animations!");
        return false;
    }
    m_ids[m_count++] = id;
    return true;
}

int AnimIdStack::Find(int32_t id) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_ids[i] == id)
            return i;
    return -1;
}

// Builds translation * rotation * scale in column-major order: each axis column is multiplied by
// its own scale factor, and the translation sits in elements 12 to 14, untouched by the scale.
Matrix ComposeLimbLocal(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    Matrix m = Quaternion::ToMatrix(rotation);
    for (int k = 0; k < 4; ++k)
    {
        m.m[k] *= scale.x;
        m.m[4 + k] *= scale.y;
        m.m[8 + k] *= scale.z;
    }
    m.m[12] = position.x;
    m.m[13] = position.y;
    m.m[14] = position.z;
    return m;
}

// Yields rest * translation * scale * rotation, each part optional. The offset runs along the rest
// matrix's own axes, so it must be applied before those columns are scaled: with an x axis of
// length 2, an offset of 1 in x moves the limb by 2. LimbApplySample differs, adding the offset
// directly to the sampled position.
Matrix ApplyLimbRestOverrides(const Matrix& rest, const Vector3* p, const Vector3* s, const Quaternion* q)
{
    Matrix l = rest;
    if (p)
        for (int k = 0; k < 4; ++k)
            l.m[12 + k] += p->x * l.m[k] + p->y * l.m[4 + k] + p->z * l.m[8 + k];
    if (s)
        for (int k = 0; k < 4; ++k)
        {
            l.m[k] *= s->x;
            l.m[4 + k] *= s->y;
            l.m[8 + k] *= s->z;
        }
    if (q)
        l = Matrix::Multiply(l, Quaternion::ToMatrix(*q));
    return l;
}

// Transposes column-major storage into three rows and drops the fourth row, so the translation
// lands in out.m[3], out.m[7] and out.m[11].
void MatrixToMatrix3x4(const Matrix& m, Matrix3x4& out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r * 4 + c] = m.m[r + 4 * c];
}

void MultiplyToMatrix3x4(const Matrix& world, const Matrix& inverseBind, Matrix3x4& out)
{
    // The inverse bind matrix acts first, taking a bind-pose vertex into limb space; the world
    // matrix then carries it to the present pose.
    MatrixToMatrix3x4(Matrix::Multiply(world, inverseBind), out);
}

// ---------------------------------------------------------------------------------------------------------
// Model: clips, limbs and posing

AnimClip* Model::FindClip(const char* clipName)
{
    if (!clipName)
        return nullptr;
    for (AnimClip* c : clips)
        if (c->name && std::strcmp(c->name, clipName) == 0)
            return c;
    return nullptr;
}

bool Model::LinkClipTracks()
{
    bool all = true;
    for (Limb* limb : limbs)
        for (AnimClip* clip : clips)
        {
            // A limb keeps one track slot per clip; clips past the slots drive nothing.
            if (clip->index < 0 || clip->index >= LIMB_MAX_CLIP_SLOTS)
            {
                all = false;
                continue;
            }
            // Matches by limb pointer without stopping, so if a clip has two tracks for one limb
            // the later one takes the slot.
            for (int t = 0; t < clip->trackCount; ++t)
                if (clip->tracks[t] && clip->tracks[t]->limb == limb)
                    limb->tracks[clip->index] = clip->tracks[t];
        }
    // Repeats the upper bound check so that a surplus clip is still reported when the model has no
    // limbs.
    for (AnimClip* clip : clips)
        if (clip->index >= LIMB_MAX_CLIP_SLOTS)
            all = false;
    return all;
}

void Model::BuildSkinStreams()
{
    for (Skin* skin : skins)
    {
        if (!skin->stream)
            skin->stream = new SkinStream();
        SkinStream& s = *skin->stream;
        // The buffer is allocated once and rewritten on later calls, so vertexCount must not grow
        // in between.
        if (!s.data)
        {
            s.data = new uint8_t[size_t(skin->vertexCount) * SKIN_STREAM_STRIDE];
            s.offset = reinterpret_cast<uintptr_t>(s.data);
        }
        int highest = -1;
        for (int v = 0; v < skin->vertexCount; ++v)
        {
            uint8_t idx[4] = {0, 0, 0, 0};
            float w[4] = {0, 0, 0, 0};
            // Influences past the fourth are dropped and the remaining weights are not rescaled;
            // unused places keep index 0 and weight 0.
            const int n = skin->influenceCounts[v] < 4 ? skin->influenceCounts[v] : 4;
            for (int k = 0; k < n; ++k)
            {
                const SkinInfluence& inf = skin->influences[v][k];
                // An influence without a limb counts as bone 0. Indices are stored in one byte, so
                // they must stay below 256.
                const int li = inf.limb ? inf.limb->index : 0;
                idx[k] = static_cast<uint8_t>(li);
                w[k] = inf.weight;
                if (li > highest)
                    highest = li;
            }
            uint8_t* rec = s.data + size_t(v) * SKIN_STREAM_STRIDE;
            // Each record holds four index bytes followed by four float weights, 20 bytes in all.
            std::memcpy(rec, idx, 4);
            std::memcpy(rec + 4, w, 16);
        }
        // Highest index used plus one, not the number of distinct bones: limbs 2 and 7 give 8, and
        // no influences give 0.
        s.boneCount = highest + 1;
        s.palette = bonePalette;
    }
}

namespace
{
void LimbApplySample(Limb& limb, const AnimSample& s)
{
    Vector3 p = s.position;
    Vector3 sc = s.scale;
    Quaternion q = s.rotation;
    if (limb.positionOffset)
        p = p + *limb.positionOffset;
    if (limb.scaleOverride)
        sc = Vector3{sc.x * limb.scaleOverride->x, sc.y * limb.scaleOverride->y, sc.z * limb.scaleOverride->z};
    if (limb.rotationOverride)
        q = Quaternion::Multiply(q, *limb.rotationOverride);
    limb.local = ComposeLimbLocal(p, q, sc);
}

// Parents are finished before their children, since each world matrix is the parent's world times
// the limb's local. A limb whose index is outside the palette still gets its world matrix and
// passes it on.
void LimbUpdateWorld(Limb* limb, const Matrix* parentWorld, Matrix3x4* palette, int paletteCount, int depth)
{
    if (depth > 256)
        return;
    limb->world = parentWorld ? Matrix::Multiply(*parentWorld, limb->local) : limb->local;
    if (palette && limb->index >= 0 && limb->index < paletteCount)
        MultiplyToMatrix3x4(limb->world, limb->inverseBind, palette[limb->index]);
    for (int i = 0; i < limb->childCount; ++i)
    {
        Limb* c = limb->children[i];
        if (c->parent != limb)
            std::printf("Inconsistent limb connection!\n");
        LimbUpdateWorld(c, &limb->world, palette, paletteCount, depth + 1);
    }
}
} // namespace

void Model::ApplyClip(const AnimClip* clip, float time)
{
    if (!clip)
        return;
    // Only limbs named by a track are written; the others keep the local matrix of an earlier
    // pose.
    for (int t = 0; t < clip->trackCount; ++t)
    {
        const AnimTrack* track = clip->tracks[t];
        if (!track || !track->limb)
            continue;
        AnimSample s;
        if (track->keyCount > 0)
            track->Sample(time, s);
        if (s.time != -1.0f)
            LimbApplySample(*track->limb, s);
        else
            track->limb->local = track->limb->bindLocal;
    }
}

void Model::PlayClip(float time, int clipIndex)
{
    if (clips.IsEmpty() || clipIndex < 0 || clipIndex >= clips.Length())
        return;
    const AnimClip* clip = clips[clipIndex];
    // A time at or past the length jumps to the start rather than wrapping: with length 2 and
    // start 0, a time of 2.5 plays 0, not 0.5.
    if (time >= clip->length)
        time = clip->start;
    ApplyClip(clip, time);
}

void Model::PoseLimbs(float time, int slot)
{
    if (slot < 0 || slot >= LIMB_MAX_CLIP_SLOTS)
        return;
    for (Limb* limb : limbs)
    {
        // A track with too few keys gives the plain bind matrix, whereas a limb with no track gets
        // the bind matrix with its overrides applied.
        if (AnimTrack* track = limb->tracks[slot])
        {
            AnimSample s;
            track->Sample(time, s);
            if (s.time != -1.0f)
                LimbApplySample(*limb, s);
            else
                limb->local = limb->bindLocal;
            continue;
        }
        limb->local = ApplyLimbRestOverrides(limb->bindLocal, limb->positionOffset, limb->scaleOverride,
                                             limb->rotationOverride);
    }
}

void Model::BlendPoses(float timeA, int slotA, int slotB, float timeB, float weight)
{
    if (slotA < 0 || slotA >= LIMB_MAX_CLIP_SLOTS || slotB < 0 || slotB >= LIMB_MAX_CLIP_SLOTS)
        return;
    for (Limb* limb : limbs)
    {
        AnimSample a, b;
        if (limb->tracks[slotA])
            limb->tracks[slotA]->Sample(timeA, a);
        if (limb->tracks[slotB])
            limb->tracks[slotB]->Sample(timeB, b);
        // With only one usable sample that pose is taken whole and the weight is ignored.
        const bool va = a.time != -1.0f, vb = b.time != -1.0f;
        if (va && vb)
        {
            AnimSample r = a;
            r.rotation = Quaternion::Slerp(a.rotation, b.rotation, weight);
            // Position and scale stop at the two poses for weights outside 0 to 1; the rotation
            // receives the weight as given.
            if (weight >= 1.0f)
                r.position = b.position, r.scale = b.scale;
            else if (weight > 0.0f)
            {
                r.position = a.position + (b.position - a.position) * weight;
                r.scale = a.scale + (b.scale - a.scale) * weight;
            }
            LimbApplySample(*limb, r);
        }
        else if (va)
            LimbApplySample(*limb, a);
        else if (vb)
            LimbApplySample(*limb, b);
        else
            limb->local = limb->bindLocal;
    }
}

void Model::UpdateBonePalette()
{
    // Palette entries are indexed by limb index, so bonePalette needs room for as many matrices as
    // there are limbs.
    for (Limb* root : rootLimbs)
        LimbUpdateWorld(root, nullptr, bonePalette, limbs.Length(), 0);
}

Limb* Model::FindLimb(const char* limbName)
{
    if (!limbName)
        return nullptr;
    for (Limb* l : limbs)
        if (l->name && std::strcmp(l->name, limbName) == 0)
            return l;
    return nullptr;
}

Limb* Model::GetLimb(int index)
{
    return index >= 0 && index < limbs.Length() ? limbs[index] : nullptr;
}

Limb* Model::FindLimbById(int meshIdx)
{
    // The search compares meshIndex, not the id that AddChild copies into parentIndex.
    for (Limb* l : limbs)
        if (l->meshIndex == meshIdx)
            return l;
    return nullptr;
}

Matrix Model::GetLimbMatrix(const char* limbName)
{
    Limb* l = FindLimb(limbName);
    // This is the world matrix from the last UpdateBonePalette; an unknown name gives the
    // identity.
    return l ? l->world : Matrix::Identity;
}

// ---------------------------------------------------------------------------------------------------------
// POD frame ranges

void Model::AddAnimation(const char* rangeName, float startFrame, float endFrame, float fps)
{
    AnimInfo* a = new AnimInfo();
    a->startFrame = startFrame;
    a->endFrame = endFrame;
    a->fps = fps;
    a->index = animations.Length();
    // Frames 30 to 90 at 30 fps last 2 seconds; a rate of 0 gives duration 0 instead of dividing
    // by it.
    a->duration = fps != 0.0f ? (endFrame - startFrame) / fps : 0.0f;
    std::snprintf(a->name, sizeof(a->name), "%s", rangeName ? rangeName : "");
    animations.Add(a);
}

void Model::ClearAnimations()
{
    for (AnimInfo* a : animations)
        delete a;
    animations.Free();
}

void Model::ResetAnimations()
{
    // Replaces all ranges with one covering the whole scene. Without a scene it has no frames, so
    // its duration is 0.
    ClearAnimations();
    const float frames = podScene ? float(podScene->numFrame) : 0.0f;
    const float fps = podScene ? float(podScene->fps) : 30.0f;
    AddAnimation("idle", 0.0f, frames, fps);
}

// Returns an absolute, fractional frame. For frames 10 to 40 at 30 fps, looping at 2.5 seconds
// wraps to 0.5 and gives 25. Without looping the result stops at endFrame - 1, here 39.
float Model::GetAnimationFrame(float time, int rangeIndex, bool loop) const
{
    if (rangeIndex < 0 || rangeIndex >= animations.Length())
        return 0.0f;
    const AnimInfo& a = *animations[rangeIndex];
    if (loop)
    {
        // Also keeps a zero duration away from fmod, which would return NaN.
        if (a.duration <= 0.0f)
            return a.startFrame;
        if (time >= a.duration)
            time = std::fmod(time, a.duration);
        const float frame = a.fps * time + a.startFrame;
        // Results within the last frame of the range restart it: in the 10 to 40 example, 39.4
        // becomes 10.
        return frame > a.endFrame - 1.0f ? a.startFrame : frame;
    }
    const float frame = a.fps * time + a.startFrame;
    return frame < a.endFrame - 1.0f ? frame : a.endFrame - 1.0f;
}
