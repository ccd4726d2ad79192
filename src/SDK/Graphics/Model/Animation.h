#pragma once
// Skeleton data of a model: limbs, keyframe clips and their tracks, skins that bind vertices to limbs, and
// named frame ranges of POD node animation.
#include <cstdint>

#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"


struct Mesh;
struct AnimTrack;
class GpuProgram;

constexpr int LIMB_MAX_CHILDREN = 32;
constexpr int LIMB_MAX_CLIP_SLOTS = 32;
constexpr int CLIP_MAX_TRACKS = 64;

struct AnimKey
{
    Vector3 position;
    Vector3 scale;
    Quaternion rotation;
    float time = 0.0f; // seconds from the clip start
};
static_assert(sizeof(AnimKey) == 44);

struct AnimSample
{
    Vector3 position;
    Vector3 scale{1, 1, 1};
    Quaternion rotation;
    float time = -1.0f; // -1: invalid sample
};

struct Limb
{
    Limb() = default;
    ~Limb();
    Limb(const Limb&) = delete;
    Limb& operator=(const Limb&) = delete;

    // This limb or the first match in its subtree (depth first).
    Limb* FindByName(const char* text);
    Limb* FindByNameDepth(const char* text, int depth);
    // Appends a child; false (nothing changed) when the child table is full.
    bool AddChild(Limb* child);

    char* name = nullptr;
    int32_t id = -1;
    int32_t boneIndex = 0;
    int32_t meshIndex = -1;
    int32_t parentIndex = -1;
    int32_t index = 0;
    Limb* parent = nullptr;
    Limb* children[LIMB_MAX_CHILDREN] = {};
    AnimTrack* tracks[LIMB_MAX_CLIP_SLOTS] = {};
    int32_t childCount = 0;
    Vector3 offsetDefault{0, 0, 0};
    Vector3 scaleDefault{1, 1, 1};
    Quaternion rotationDefault;
    Matrix bindLocal;
    Matrix local;
    Matrix world;
    Matrix inverseBind;
    Vector3* positionOffset = nullptr;
    Vector3* scaleOverride = nullptr;
    Quaternion* rotationOverride = nullptr;
};

struct AnimTrack
{
    AnimTrack() = default;
    ~AnimTrack() { delete[] keys; }
    AnimTrack(const AnimTrack&) = delete;
    AnimTrack& operator=(const AnimTrack&) = delete;

    // The pose at time t (seconds from the clip start); out.time is -1 for fewer than two keys.
    void Sample(float t, AnimSample& out) const;

    Limb* limb = nullptr;
    int32_t limbId = -1;
    AnimKey* keys = nullptr;
    int32_t keyCount = 0;
};

struct AnimClip
{
    AnimClip() = default;
    ~AnimClip();
    AnimClip(const AnimClip&) = delete;
    AnimClip& operator=(const AnimClip&) = delete;

    void SetName(const char* text);

    char* name = nullptr;
    AnimTrack* tracks[CLIP_MAX_TRACKS] = {};
    int32_t trackCount = 0;
    float start = 0.0f;
    float length = 0.0f;
    int32_t valueA = 0;
    int32_t valueB = 0;
    int32_t index = 0;
};

struct SkinInfluence
{
    float weight = 0.0f;
    int32_t valueC = 0;
    Limb* limb = nullptr;
    int32_t limbId = 0;
};

struct SkinStream
{
    uint8_t* data = nullptr;  // CPU stream (20 bytes a vertex), owned until uploaded
    uintptr_t offset = 0;     // the CPU stream, then the byte offset in the model's vertex buffer
    Matrix3x4* palette = nullptr;
    int32_t boneCount = 0;
};

constexpr uint32_t SKIN_STREAM_STRIDE = 20;

struct Skin
{
    Skin() = default;
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    Mesh* mesh = nullptr;
    int32_t meshIndex = 0;
    int32_t vertexCount = 0;
    int32_t* influenceCounts = nullptr;     // per vertex
    SkinInfluence** influences = nullptr;   // per vertex: influenceCounts[v] records
    SkinStream* stream = nullptr;

    // Draws the skinned mesh (vertex type 3) with its bone palette through the skinned program.
    void Draw(const Matrix& matrix) const;
    // Draws with a given program and palette: made current through the renderer (viaRenderer) or bound by
    // the device. The stream's bone count is clamped to paletteCount; nothing is drawn without a palette.
    void DrawWithProgram(GpuProgram* program, bool viaRenderer, const Matrix& matrix, const Matrix3x4* bones,
                         int paletteCount) const;
    // Position only, with the renderer's flat skinned program (present with cascaded shadows only).
    void DrawFlat(const Matrix& matrix, const Matrix3x4* bones, int paletteCount) const;
};

struct AnimInfo
{
    float startFrame = 0.0f;
    float endFrame = 1.0f;
    int32_t index = 0;
    float fps = 30.0f;
    float duration = 0.0f;
    char name[256] = "idle";
};

// A stack of at most 128 animation ids.
class AnimIdStack
{
  public:
    static constexpr int kCapacity = 128;
    bool Push(int32_t id);
    bool Contains(int32_t id) const { return Find(id) >= 0; }
    int Find(int32_t id) const;
    int Count() const { return m_count; }
    void Clear() { m_count = 0; }

  private:
    int32_t m_ids[kCapacity] = {};
    int m_count = 0;
};

// A limb's local transform from a pose: translation(position) x rotation with its axes scaled by scale.
Matrix ComposeLimbLocal(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
// A limb's rest local with the caller's overrides (any may be null): the position moves the translation
// along the rest axes, the scale multiplies the axes, the rotation turns the result (local x rotation).
Matrix ApplyLimbRestOverrides(const Matrix& rest, const Vector3* position, const Vector3* scale,
                              const Quaternion* rotation);

// The 3x4 palette entry of a matrix: row r takes elements r, r+4, r+8, r+12.
void MatrixToMatrix3x4(const Matrix& m, Matrix3x4& out);
// world x inverseBind reduced to a palette entry.
void MultiplyToMatrix3x4(const Matrix& world, const Matrix& inverseBind, Matrix3x4& out);
