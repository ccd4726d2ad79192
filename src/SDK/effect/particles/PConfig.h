#pragma once
// Particle effect files (".psc" under "data/FX/"): a PConfig holds system-wide settings and its emitters
// (PGroup); each animated particle property of a group is a PAnimComponent with its PKeyFrames. Read and
// written with the text serializer; shared read-only by every system made from them (PCfgMgr owns them).
#include <cstdint>

#include "SDK/DataStructures/SArray.h"
#include "SDK/Strings/String.h"
#include "SDK/math/Color.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"
#include "SDK/serializer/Serializable.h"

class DataBuffer;
class File;

// What a component drives.
enum TPKType
{
    TPK_SIZE = 0,
    TPK_ASPECT = 1,
    TPK_ROTATION_SPEED = 2, // radians per second
    TPK_SPEED = 3,          // units per second
    TPK_CHILD_INTERVAL = 4, // seconds
    TPK_COLOR = 5,
    TPK_PARAM_B = 6,
    TPK_PARAM_A = 7,
    TPK_MASK_ROTATION_SPEED = 8, // radians per second
    TPK_COUNT = 11,
};

// Key slots of one particle's track store: every track of a particle together must fit.
constexpr int MAX_ANIM_COMPONENT_KEYFRAMES = 16;
constexpr int PARTICLE_KEY_SLOTS = TPK_COUNT * MAX_ANIM_COMPONENT_KEYFRAMES; // 176

enum PBlend
{
    PBLEND_ADDI = 0, // additive
    PBLEND_ADAL = 1, // additive weighted by alpha
    PBLEND_BLND = 2, // alpha blended
    PBLEND_NORM = 3, // premultiplied alpha
};

enum PQuadType
{
    PTYPE_CAM = 0,
    PTYPE_VER = 1,
    PTYPE_HRZ = 2,
    PTYPE_HTR = 3,
    PTYPE_ARROW = 4,
};

enum PSizeAnchor
{
    PANCHOR_MIDDLE = 0,
    PANCHOR_TOP = 1,
    PANCHOR_BOTTOM = 2,
};

enum PHazeType
{
    PHAZE_AUTO = 0,
    PHAZE_FORCED = 1,
    PHAZE_DISABLED = 2,
};

class PKeyFrame : public Serializable
{
  public:
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "PKeyFrame"; }
    Serializable* CreateInstance() override { return new PKeyFrame(); }

    float time = 0.0f; // 0 at birth, 1 at death
    float floatValMin = 0.0f;
    float floatValMax = 0.0f;
    Color colorMin{255, 255, 255, 255};
    Color colorMax{255, 255, 255, 255};
};

class PAnimComponent : public Serializable
{
  public:
    PAnimComponent();
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "PAnimComponent"; }
    Serializable* CreateInstance() override { return new PAnimComponent(); }
    // Deep copy, the default key included.
    bool CopyFrom(const Serializable& other) override;

    // Stable ordering by time.
    void SortKeyFrames();
    // Removes every key frame whose time equals its successor's.
    void DropDuplicateTimes();
    // Drops middle key frames that a straight line through their neighbours reproduces within 0.06
    // (colour keys only for a repeated time); the first and the last stay.
    void ThinKeyFrames();
    // Removes the key frame at index.
    void RemoveKeyFrame(int index);

    int32_t type = 0;
    PKeyFrame defaultVals;
    SArray<PKeyFrame> keyFrames;
};

class PGroup : public Serializable
{
  public:
    PGroup();
    ~PGroup() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "PGroup"; }
    Serializable* CreateInstance() override { return new PGroup(); }
    // Deep copy of every key, the name and the components with their key frames.
    bool CopyFrom(const Serializable& other) override;

    void Reset();
    void ComputeEmitBasis();
    void IndexComponents();
    void SetName(const char* text);

    bool enabled = true;
    int32_t blend = PBLEND_BLND;
    int32_t type = PTYPE_CAM;
    int32_t animIdMin = 0;
    int32_t animIdMax = 0;
    float animTime = 1.0f; // seconds per cycle
    int32_t animLightMap = 0;
    int32_t maskIndex = 0;
    float lifeMax = 1.0f; // seconds
    float lifeMin = 1.0f;
    float spawnInterval = 0.0f; // seconds
    float spawnDelay = 0.0f;    // seconds
    int32_t countMin = 1;
    int32_t countMax = 1;
    float rotStartMin = 0.0f; // degrees
    float rotStartMax = 0.0f;
    float maskRotStartMin = 0.0f; // degrees
    float maskRotStartMax = 0.0f;
    float angleMin = 0.0f; // degrees
    float angleMax = 90.0f;
    bool distributeUniform = false;
    Vector3 emitDir{0.0f, 1.0f, 0.0f};
    bool alignToNormal = true;
    Vector3 posMin;
    Vector3 posMax;
    Vector3 gravity;
    bool gravityInOwnerSpace = false;
    int32_t pairGrp = -1;
    int32_t childGrp = -1;
    int32_t childGrp2 = -1;
    int32_t maxChildCountGrp1 = 0;
    int32_t maxChildCountGrp2 = 0;
    bool capAlpha = false;
    bool inheritDirection = false;
    bool inheritFixedParent = true;
    float priority = 1.0f;
    char* name = nullptr;
    SArray<PAnimComponent> animComponents;
    int32_t sizeAnchor = PANCHOR_MIDDLE;
    int32_t hazeType = PHAZE_AUTO;
    float hazeFactor = 1.0f;

    // Derived at load.
    Matrix emitBasis = Matrix::Identity;
    PAnimComponent* components[TPK_COUNT] = {};
};

class PConfig : public Serializable
{
  public:
    PConfig() = default;
    ~PConfig() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "PConfig"; }
    Serializable* CreateInstance() override { return new PConfig(); }

    void Reset();
    // Defaults, the text form, then the derived data of every group. Invalid data is dropped and
    // reported (see the source). True when the text read without error.
    bool Load(File* file);
    // The same from text in memory (tests, tools).
    bool LoadFromText(const char* text, int length);
    // The text form, as the files are written.
    bool Write(DataBuffer* buffer);
    // Makes a loaded configuration consistent: derived data, groups without animation time removed,
    // component types, group indices and key frames beyond the particle store dropped.
    void FinishLoad();
    int GroupCount() const { return groups.Length(); }
    PGroup* GetGroup(int i) const { return i >= 0 && i < groups.Length() ? groups.items[i] : nullptr; }

    float sizeScale = 1.0f;
    float timeScale = 1.0f;
    float timeSkip = 0.0f; // seconds
    int32_t soundID = -1;
    float soundDelay = 0.0f; // seconds
    bool soundLoop = false;
    bool foggy = true;
    bool occludeScreen = false;
    float debrisWater = -1.0f;
    float debrisOil = -1.0f;
    float debrisDistance = 25.0f; // units
    SArray<PGroup> groups;
    bool lightningEnabled = false;
    float lightningRange = 100.0f;

    bool loaded = false;
    String name;
    // What FinishLoad dropped (tests, reports).
    int droppedItems = 0;
};

// The emit basis of a direction: rows u (elements 0, 4, 8), the normalised direction n (1, 5, 9) and u x n
// (2, 6, 10) of an identity matrix, u = (0, 0, -1) when |n.y| > 0.75, else (0, 1, 0).
void BuildEmitBasis(const Vector3& direction, Matrix& out);

// Registers the four classes as serializer prototypes (once).
void RegisterParticleConfigClasses();
