#pragma once
// One car of a train driven along a map path. Only the engine moves: every step it advances its distance
// (speed towards the target speed by the acceleration, the distance wrapping once past the path's end) and
// places itself and each of its carts' objects on the path, one behind the other. A car's body is a
// kinematic box that pushes nothing itself; contacts do the pushing. Derailing (destruction, a script) is
// one-way and takes the whole train: every car gets a dynamic body and falls.
//
// A cart hands damage to its engine, so the train is destroyed as one.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Physics/CollisionBits.h"

class PSystem;

class TrainDef;
class TrainModelBase;

class TrainObject : public GameObject
{
public:
    static constexpr uint16_t kRailGroup = kCollisionProps;
    static constexpr uint16_t kRailMask = uint16_t(kCollisionTopBit | kCollisionRays | kCollisionSolids);
    static constexpr uint16_t kDerailedGroup = kCollisionVehicles;
    static constexpr uint16_t kDerailedMask = kCollisionEverything;
    // What an engine does to a tank or land vehicle it runs into.
    static constexpr float kRunDownDamage = 100.0f;

    explicit TrainObject(TrainDef* def);
    ~TrainObject() override;

    bool IsUnit() override { return true; }
    // Pushes a map object away from the contact; an engine runs tanks and land vehicles down; then the game
    // mode charges the contact.
    void OnCollisionBegin(PhysicsCollisionInfo& info) override;
    void Init() override;
    // The normal model and, from "<model>_dmg.POD" when that file exists, the damaged one.
    void CreateModel() override;
    void CreatePhysics() override;
    void Render(int pass) override;
    void Update() override;
    void OnDestroyed(int arg) override;
    void Reset() override;
    void ApplyDamage(float amount) override;
    bool WriteSnapshot(DataBuffer& buffer) override;
    bool ReadSnapshot(DataBuffer& buffer) override;
    // The train's state travels as its snapshot: with every update that is not a partial one, and as the
    // full state, which an engine asks for once its last one is more than a second old.
    void WriteUpdate(DataBuffer& buffer, int flags) override;
    void ReadUpdate(DataBuffer& buffer, int flags) override;
    void WriteFullState(DataBuffer& buffer, bool& written) override;
    bool NeedsFullState() override;
    void ReadFullState(DataBuffer& buffer) override { ReadSnapshot(buffer); }

    // Advances the train by dt seconds (speed, distance) and, for an engine with a path, places the cars.
    void Step(float dt);
    // The shared train sounds of an alive engine at squared camera distance d: the whistle when the camera
    // comes inside 50 (only with the loop present; moved along otherwise), the loop started when it comes
    // inside 330 and moved along while inside, paused once when it leaves. Nothing while d is unchanged.
    // Update runs it with the camera distance; d is remembered for the next call.
    void UpdateSounds(float distanceSq);
    bool IsFarSoundOn() const { return m_farSoundOn; }
    // An engine's smoke from its "fx_smoke" part: the trail above 5 m/s, the standing plume at 5 or
    // below, neither while the train is out of view. Systems whose configuration is missing stay null.
    PSystem* GetTrailSmoke() const { return m_trailSmoke; }
    PSystem* GetStandingSmoke() const { return m_standingSmoke; }
    void UpdateSmoke();
    void OnPSystemDeath(PSystem* system) override;
    // Leaves the rails with the whole train; nothing when already derailed.
    void Derail();
    // Distance := the path spline's length × fraction.
    void SetPathFraction(float fraction);
    void SetAcceleration(float a) { m_acceleration = a; }

    TrainDef* GetTrainDef() const { return m_train; }
    TrainObject* GetEngine() const { return m_engine; }
    float GetDistance() const { return m_distance; }
    float GetAcceleration() const { return m_acceleration; }
    bool IsDerailed() const { return m_derailed; }
    bool IsForward() const { return m_forward; }
    TrainModelBase* GetCurrentModel() const { return m_current; }
    TrainModelBase* GetDamagedModel() const { return m_damaged; }
    // Installs one of the two models as the one drawn.
    void SetCurrentModel(TrainModelBase* model);

private:
    // The cart's object (none when it has not spawned or is not a train).
    static TrainObject* ObjectOf(TrainDef* def);
    // The dynamic body that replaces the kinematic one (the old body is kept until the next step).
    void BuildDerailedBody();
    // A particle effect at the car (nothing without its configuration).
    void SpawnGroundExplosion(const char* name);
    // Stops and forgets both smoke systems (the effect manager deletes them once their particles are gone).
    void StopSmoke();

    TrainDef* m_train = nullptr;
    TrainObject* m_engine = nullptr;
    bool m_forward = true;
    float m_acceleration = 0.0f;
    float m_distance = 0.0f;
    bool m_derailed = false;
    PhysicsBody* m_oldBody = nullptr;
    TrainModelBase* m_normal = nullptr;  // owned
    TrainModelBase* m_damaged = nullptr; // owned
    TrainModelBase* m_current = nullptr;
    float m_lastFullState = 0.0f; // seconds
    // Squared camera distance of the last update; "far away" at start so a train first seen nearby sounds.
    float m_prevCameraDistanceSq = kFarAway;
    bool m_farSoundOn = false;
    PSystem* m_trailSmoke = nullptr;    // owned by the effect manager
    PSystem* m_standingSmoke = nullptr; // owned by the effect manager
    static constexpr float kFarAway = 3.0e38f;
};
