#pragma once
// AsmDeath: what happens to a tank part when the tank is destroyed: an explosion and smoke at the part, and
// either a throw (the part flies off as a physics body for a few seconds, then disappears) or a tumble (the
// part keeps turning by small angles). AsmDeathTracks knocks the road wheels askew instead.
#include "SDK/DataStructures/Array.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Matrix.h"

class PConfig;
class PhysicsBody;
class PhysicsShape;
class TankAsmPart;
class AsmMesh;

class AsmDeath : public PSystemParent
{
public:
    struct Slot
    {
        AsmDeath* owner = nullptr;
        PConfig* config = nullptr;
        PSystem* system = nullptr;
        bool armed = false;
        float sizeFactor = 1.0f;
        bool attached = false;
        bool enabled = true;
    };

    AsmDeath() = default;
    ~AsmDeath() override;
    AsmDeath(const AsmDeath&) = delete;
    AsmDeath& operator=(const AsmDeath&) = delete;

    void OnPSystemDeath(PSystem* system) override;
    void GetParentTransform(Matrix& out, PSystem* system) override;

    virtual void Init(TankAsmPart* owner);
    virtual void Start();
    virtual void SyncTransform();
    virtual void Launch();
    virtual void FireSlot(int index);
    // dt: the frame's time step in seconds.
    virtual void Update(float dt);
    virtual void Release();
    virtual void RemovePhysicsBody();
    virtual void Reset();
    virtual void SetActive(bool on);

    bool active = false;
    bool dying = false;
    bool physics = false;
    float life = 4.0f;
    float lifeTime = 4.0f;
    PhysicsBody* body = nullptr;
    PhysicsShape* shape = nullptr; // owned only when ownsShape (the part keeps its own shape)
    bool ownsShape = false;
    Matrix transform = Matrix::Identity;
    TankAsmPart* part = nullptr;
    float impulseScale = 1.0f;
    float torqueScale = 1.0f;
    bool wideCollision = false;
    bool shown = false;
    float spinX = 0.0f; // degrees
    float spinZ = 0.0f;
    Slot slots[3];

protected:
    void StopSlot(Slot& slot);
};

// Mixes rows a and b of m by the angle (radians): the rotation about the axis that is neither.
void AsmRotateRows(Matrix& m, int a, int b, float radians);

class AsmDeathTracks : public AsmDeath
{
public:
    struct TrackData
    {
        Matrix matrix;
        AsmMesh* node = nullptr;
        float angleY = 0.0f;
        float angleZ = 0.0f;
    };

    ~AsmDeathTracks() override;

    // A knocked-off road wheel: a "wheel_" node that is not a logic wheel ("wheel_logic").
    static bool IsDeathWheelName(const char* name);
    // Collects a wheel with a copy of its extra matrix (the tracks part hands over its road wheels).
    void AddWheel(AsmMesh* node, const Matrix& extra);

    void Init(TankAsmPart* owner) override;
    void Start() override;
    void SyncTransform() override {}
    void Launch() override {}
    void FireSlot(int) override {}
    // While active: the saved (tilted) matrices become the wheel nodes' extra matrices.
    void Update(float dt) override;
    void Release() override {}
    void RemovePhysicsBody() override {}
    void Reset() override;

    const Array<TrackData*>& GetWheels() const { return wheels; }

private:
    Array<TrackData*> wheels; // owned
};
