#pragma once
// Wrecks of destroyed vehicles, airplanes and ships as managed effects. A gibs effect takes a prepared
// gibs model (one piece per mesh); its pieces ride with the wreck or fly off as free pieces that spin and
// fall (integrated here, not in the physics world), while fire, explosion, wave, splash and foam particle
// systems start at the right moments. Made by CreateGibs, launched once, then handed to AddEffect: the
// effect manager updates it, draws it in pass bit 1 and deletes it once it is no longer alive.
//
// A named particle configuration that is missing skips that effect only.
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class Model;
class SoundSource3D;

enum GibsKind : int
{
    GIBS_KIND_PLAIN = 0,
    GIBS_KIND_PLANE_AIR = 1,
    GIBS_KIND_PLANE_GROUND = 2,
    GIBS_KIND_VEHICLE = 3,
    GIBS_KIND_SHIP = 4,
};

class Gibs : public IEffect, public PSystemParent
{
public:
    struct Piece
    {
        uint8_t attached = 0;
        float detachTime = -1.0f; // seconds until an attached piece breaks free; negative: never by the timer
        Vector3 velocity;
        Vector3 spin; // radians per second about x, y, z
        Matrix transform;
    };

    // The model must not be null; one piece per mesh.
    explicit Gibs(Model* model);
    // Detaches every effect attached to the wreck.
    ~Gibs() override;

    void Update(float dt) override;
    void Render() override;
    bool IsAlive() override { return alive != 0; }
    bool IsVisible() override { return true; }
    int GetEffectType() override { return 2; }
    int GetRenderPasses() override { return 1; }
    virtual void Launch(const Matrix& world, const Vector3& velocity, const Vector3& scale, int variant);
    void GetParentTransform(Matrix& out, PSystem* key) override;

    Model* GetModel() const { return model; }
    int GetPieceCount() const { return pieceCount; }
    Piece& GetPiece(int i) { return pieces[i]; }
    float GetAge() const { return age; }
    float GetGravity() const { return gravity; }
    const Matrix& GetWorldTransform() const { return world; }
    const Vector3& GetScale() const { return scale; }

protected:
    // The base launch and update, which the subclasses call first or in the middle of their own.
    void BaseLaunch(const Matrix& w, const Vector3& velocity, const Vector3& s);
    void BaseUpdate(float dt);

    Model* model = nullptr;
    Piece* pieces = nullptr;
    int pieceCount = 0;
    float age = -1.0f; // seconds since launch; negative before
    uint8_t alive = 1;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Matrix world;
    float gravity = -0.5f; // units per second squared, for free pieces
};

class VehicleGibs : public Gibs
{
public:
    explicit VehicleGibs(Model* m) : Gibs(m) {}
    void Launch(const Matrix& w, const Vector3& velocity, const Vector3& s, int variant) override;
};

class PlaneGroundGibs : public Gibs
{
public:
    explicit PlaneGroundGibs(Model* m) : Gibs(m) { gravity = -100.0f; }
    // Variant 1: the explosion on the ground; any other: into a building.
    void Launch(const Matrix& w, const Vector3& velocity, const Vector3& s, int variant) override;
};

class PlaneAirGibs : public Gibs
{
public:
    explicit PlaneAirGibs(Model* m) : Gibs(m) { gravity = -100.0f; }
    ~PlaneAirGibs() override;
    void Update(float dt) override;
    void Launch(const Matrix& w, const Vector3& velocity, const Vector3& s, int variant) override;
    // The trail dies elsewhere (the manager's clear): forget it.
    void OnPSystemDeath(PSystem* system) override;

    float GetAirTime() const { return airTime; }
    PSystem* GetTrail() const { return trail; }

private:
    float airTime = 0.0f; // seconds
    float speed = 0.0f;
    PSystem* trail = nullptr;
    float pitchRate = 0.0f; // radians per second
    float rollRate = 0.0f;
    float sizeFactor = 1.0f;
    bool exploded = false;
};

class ShipGibs : public Gibs
{
public:
    struct ExplosionPoint
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float delay = 0.0f; // seconds
    };
    explicit ShipGibs(Model* m) : Gibs(m) { gravity = -600.0f; }
    ~ShipGibs() override;
    void Update(float dt) override;
    void Launch(const Matrix& w, const Vector3& velocity, const Vector3& s, int variant) override;

    int GetExplosionPointCount() const { return explosionCount; }
    float GetMainTimer() const { return mainTimer; }
    // The spin magnitude floor of a piece: clamp(200 / (bounding radius x scale.x) + 1, 2, 10); a radius
    // of 0 takes the ceiling.
    static float SpinFloor(float boundingRadius, float scaleX);

private:
    void StartWave(const Vector3& offset, const Vector3& direction);
    float ModelSize() const;

    float mainTimer = 0.0f; // seconds
    float speed = 0.0f;
    float pitchRate = 0.0f, rollRate = 0.0f;
    float pitch = 0.0f, roll = 0.0f;
    float sinkSpeed = 0.0f;
    ExplosionPoint points[5];
    int explosionCount = 0;
    Matrix hull;
    float shakePhase = 0.0f, shakeAmount = 0.0f, shakeAmplitude = 0.1f;
    SoundSource3D* sounds[2] = {};
};

// A new gibs of the kind (GibsKind) over "data/models/<base>.glm", or null when the kind is unknown or the
// model does not load. The base is the file's name without folders and extension; with the flag "_ful" in
// it becomes "_gibs" (the rest dropped), or "_gibs" is appended when it has no "_ful".
Gibs* CreateGibs(int kind, const char* modelFileName, bool useGibsVariant);
// The model name CreateGibs loads ("data/models/tank_gibs.glm"), empty for a name that does not fit.
void MakeGibsModelName(const char* modelFileName, bool useGibsVariant, char out[256]);
// The console's "gibs <kind> <model>": a gibs launched 30 units before the scene camera and handed over.
const char* ConsoleLaunchGibs(int kind, const char* modelFileName);
