#pragma once
// Sprite particle systems for menu effects. A particle is one module of the level sheet (sprite 20) that
// flies, turns, spins, scales and changes colour along its keyframes; a system emits particles at a rate
// for a time. Subclasses decide how a particle starts (EmitParticle). Every live system is in one global
// list that the screen updates (UpdateAll) and draws by layer (DrawAll) once a frame. A stopped system
// keeps drawing its particles until the last one dies; the next UpdateAll then deletes it.
//
// Timing: emission reads GetTimeSeconds, ages and durations advance by FrameTime. At most 20 emissions per
// update whatever the gap. Keyframes are read clamped to the first and last, and two keyframes at the same
// time do not divide. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector2.h"

#include <cstdint>

class CSprite;

class SpriteSystemParticle
{
public:
    struct TFrameData
    {
        uint8_t color[4] = {255, 255, 255, 255};
        float speedFactor = 0.0f;
        Vector2 scale{1.0f, 1.0f};
        float turnRate = 0.0f; // radians per second
        float spin = 0.0f;     // radians per second
        float time = 0.0f;     // seconds from the particle's birth
    };

    static constexpr int kSpriteId = 20;

    SpriteSystemParticle() = default;
    ~SpriteSystemParticle();
    SpriteSystemParticle(const SpriteSystemParticle&) = delete;
    SpriteSystemParticle& operator=(const SpriteSystemParticle&) = delete;

    void Init(int module, const Vector2& position, const Vector2& velocity, float lifetime, float rotation);
    // Keyframes are appended in increasing time.
    void AddKeyframe(const uint8_t color[4], float scaleX, float scaleY, float turnRate, float spin, float time,
                     float speedFactor);
    void Update();
    void Draw();
    static TFrameData Interpolate(const TFrameData& from, const TFrameData& to, float fraction);

    CSprite* sprite = nullptr;
    int32_t module = 0;
    Vector2 position{0.0f, 0.0f};
    Vector2 velocity{0.0f, 0.0f};
    float rotation = 0.0f; // radians
    float heading = 0.0f;  // radians
    float age = 0.0f;      // seconds
    float lifetime = 1.0f; // seconds
    uint8_t color[4] = {255, 255, 255, 255};
    float speedFactor = 0.0f;
    Vector2 scale{1.0f, 1.0f};
    float turnRate = 0.0f;
    float spin = 0.0f;
    float spare = 0.0f;
    Array<TFrameData*> keyframes; // owned
    bool dead = false;
};

class SpriteFXPSystem
{
public:
    static constexpr int kMaxEmissionsPerUpdate = 20;

    explicit SpriteFXPSystem(const int32_t params[4]);
    // Leaves the global list (the others keep their order) and deletes the remaining particles.
    virtual ~SpriteFXPSystem();
    SpriteFXPSystem(const SpriteFXPSystem&) = delete;
    SpriteFXPSystem& operator=(const SpriteFXPSystem&) = delete;

    // Creates one particle, sets it and its keyframes up and appends it to `particles`.
    virtual void EmitParticle() = 0;
    virtual void Update();
    virtual void Stop() { stopped = true; }

    void DrawParticles();

    // The global list.
    static void UpdateAll();
    static void DrawAll(uint8_t layer);
    static int GetCount();
    static SpriteFXPSystem* GetAt(int index);
    static void RemoveAt(int index);
    static void Register(SpriteFXPSystem* system);
    // Deletes every registered system (tests, shutdown).
    static void DeleteAll();

    int32_t params[4] = {};
    bool stopped = false;
    float lastEmission = 0.0f; // GetTimeSeconds of the last emission
    int32_t rate = 1;          // particles per second
    float elapsed = 0.0f;      // seconds
    float duration = 0.0f;     // seconds; 0 = unlimited
    int32_t maxEmissions = kMaxEmissionsPerUpdate;
    Array<SpriteSystemParticle*> particles; // owned
    uint8_t layer = 1;
};
