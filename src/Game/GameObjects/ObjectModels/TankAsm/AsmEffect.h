#pragma once
// AsmEffect: the particle emitters of one effect family on one tank part (damage smoke/fire/sparks, engine
// exhaust, track dust). Each emitter hangs from a marker of the part's model, follows the part (and its mesh
// node), and gets a particle system when its kind's rules queue it. The effect is the systems' parent.
#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class Model;
class PConfig;
class TankAsmPart;

// The console's "effects" switch: every damage emitter runs at once (off at start).
extern bool DebugEffectsFlag;

enum AsmEffectKind : int
{
    kAsmEffectBase = 0,
    kAsmEffectDamage = 1,
    kAsmEffectTracks = 2,
    kAsmEffectExhaust = 3,
};

// Emitter roles of the damage effect.
constexpr int kAsmDamageSparks = 0;
constexpr int kAsmDamageSmoke = 1;
constexpr int kAsmDamageFire = 2;

class AsmEffect : public PSystemParent
{
public:
    struct EffData
    {
        Matrix transform = Matrix::Identity;
        Matrix offset = Matrix::Identity;
        Vector3 position;
        Vector3 axis{0.0f, 1.0f, 0.0f};
        AsmMesh* node = nullptr;
        PSystem* system = nullptr;
        PConfig* config = nullptr;
        const char* name = nullptr;
        int number = 0;
        uint8_t look = 0;
        uint8_t level = 0;
        bool wanted = false;
        bool started = false;
        uint8_t mode = 0;
        // The emission strength the kind's rules ask of the running system (1 = as configured).
        float particleFactor = 1.0f;
    };

    explicit AsmEffect(TankAsmPart* owner);
    ~AsmEffect() override;
    AsmEffect(const AsmEffect&) = delete;
    AsmEffect& operator=(const AsmEffect&) = delete;

    void OnPSystemDeath(PSystem* system) override;
    void GetParentTransform(Matrix& out, PSystem* system) override;

    // One emitter per marker mesh of model whose name contains pattern and whose parent mesh is an intact or
    // damaged level-0 variant of one of nodes; then the emitter list is shuffled. True when the effect has any.
    virtual bool AddEmittersAtNodes(Model* model, const Array<AsmMesh*>& nodes, const char* pattern,
                                    const char* effectFile, int number, uint8_t mode, const Vector3& position,
                                    const Vector3& axis);
    virtual EffData* AddEmitter(const Matrix& offset, const char* effectFile, int number, uint8_t mode,
                                const Vector3& position, const Vector3& axis);
    virtual void UpdateEmitters();
    virtual void Update();
    virtual void ResetLook();
    virtual void Clear();
    virtual bool Hook9() { return false; }
    virtual bool Notify(int, int) { return false; }
    virtual bool HandleEvent(int event, float value);
    virtual void OnMeshDamage(uint8_t newLook, AsmMesh* node);
    virtual void SetActive(bool on);
    virtual void SetLod(int) {}
    virtual void SetLevel(uint8_t newLevel);

    void AddToQueue(EffData* emitter);
    void RemoveEmitter(EffData* emitter);
    void QueueCurrent();
    // Keeps the emitters of at most n randomly chosen markers and deletes the rest; the number kept.
    int LimitEmitterNodes(int n);
    void SortByNumber();

    // The role of a marker's emitter when the caller gives none (negative number): the last character when
    // it is a digit, else the one before a four-character suffix ("_dmg") when that is a digit, else number.
    static int NumberFromMarkerName(const char* name, int number);

    int GetKind() const { return kind; }
    const Array<EffData*>& GetEmitters() const { return emitters; }
    const Array<EffData*>& GetQueue() const { return queue; }
    TankAsmPart* GetPart() const { return part; }

    void* tank = nullptr;

protected:
    void StopEmitter(EffData* emitter);
    bool IsRunning(const EffData* emitter) const { return emitter->system != nullptr; }

    TankAsmPart* part;
    Array<EffData*> emitters; // owned
    Array<EffData*> queue;
    int kind = kAsmEffectBase;
    uint8_t level = 0;
    uint8_t look = 0;
    uint8_t currentLevel = 0;
    uint8_t shown = 0;
};

class AsmEffectDamage : public AsmEffect
{
public:
    explicit AsmEffectDamage(TankAsmPart* owner);
    void Update() override;
    bool HandleEvent(int event, float value) override;
    void OnMeshDamage(uint8_t newLook, AsmMesh* node) override;

    // The rules step alone (the per-frame Update runs the base step first).
    void ApplyHealthRules();

    float smokeThreshold;
    float fireThreshold;
    float health = 0.0f;
    float maxLife = 0.0f;
    // The part is a turret: every marker shows damage at once.
    bool turretPart = false;
};

// What the track surface effect reads of the tank each frame: the four track contact groups (0 and 1 the
// left track's front and rear, 2 and 3 the right's), whether each touches anything, the surface kind under it,
// its height (contact point y plus the track ground offset) and whether it touches the map's water body;
// the body's velocity and facing; whether the view hides the tank's own dust (the driver's zoom view).
struct AsmTrackGround
{
    bool contact[4] = {};
    int surface[4] = {-1, -1, -1, -1};
    float height[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool onWaterBody[4] = {};
    Vector3 velocity;
    Vector3 forward{0.0f, 0.0f, -1.0f};
    bool hidden = false;
};

// The tracks' dust (one emitter per surface kind and side) and bow waves: each frame the emitter of the
// ground under each track is chosen, placed behind the track (in front when reversing) and emits only while
// the track touches the ground and the tank is faster than dustSpeed.
class AsmEffectTracks : public AsmEffect
{
public:
    // The tracks part's effect; effects[i] names the dust of surface kind i (null or empty: none). A part with
    // a skirt gets only the bow waves.
    AsmEffectTracks(TankAsmPart* tracks, const char* const effects[12], bool skirt);
    // The base step, then the ground the tank's hook reports (nothing without a hook or a tank).
    void Update() override;
    // 8: the average speed (its size) sets speed; every other event is ignored. Answers false.
    bool HandleEvent(int event, float value) override;
    // The choice, placement and emission for one frame of ground state.
    void ApplyGround(const AsmTrackGround& ground);

    // The tank object's hook: fills the ground state of its tank; false when it cannot.
    static bool (*groundSource)(void* tank, AsmTrackGround& out);

    float speed = 0.0f;
    float dustSpeed = 3.0f;
    EffData* current[2] = {};
    EffData* bowWave[2] = {};
    EffData* dust[2][12] = {};
    // Where the belts sit (their local translation) and the tracks' ground offset and z half size.
    Vector3 beltPosition[2];
    float groundOffset = 0.0f;
    float halfLength = 0.0f;

private:
    void ChooseSide(int side, const AsmTrackGround& ground);
};

class AsmEffectExhaust : public AsmEffect
{
public:
    explicit AsmEffectExhaust(TankAsmPart* owner);
    void Update() override;
    void ResetLook() override;
    bool HandleEvent(int event, float value) override;
    void OnMeshDamage(uint8_t newLook, AsmMesh* node) override;

    // The emission strength and time factor for the current engine state.
    float CurrentParticleFactor() const;
    float CurrentTimeFactor() const;

    int tankClass = 0;
    float classFactor = 0.0f;
    float idleFactor = 0.0f;
    float speed = 0.0f;
    float maxValue = 0.0f;
    float value = 0.0f;
};
