#pragma once
// AnimalObject: an AnimatedObject whose animations and pace come from a state machine configured by a
// state-animation configuration: standing, walking, running (raising dust), a short action and swimming.
// It flees from explosions of the last second and from land vehicles that come within 20 units, swims
// where the ground drops below height 0, and tilts to the slope of the ground it walks on. It belongs to
// the neutral team. Random values come from the global generator, in the order the rules below draw them.
#include "SDK/GameObjects/AnimatedObject.h"

class AnimalObjectDef;
class StateAnimationCfg;
struct StateNameEntry;

enum AnimalState : int32_t
{
    ANIMAL_STANDING = 0,
    ANIMAL_WALKING = 1,
    ANIMAL_RUNNING = 2,
    ANIMAL_ACTION = 3,
    ANIMAL_SWIMMING = 4,
    ANIMAL_STATE_COUNT = 5,
};

class AnimalObject : public AnimatedObject
{
public:
    static constexpr int kNeutralTeam = 126;
    static constexpr float kScareRadiusSq = 4.0f;        // squared world units: this close, always run
    static constexpr float kVehicleScareRadiusSq = 400.0f; // squared world units
    static constexpr float kExplosionMaxAge = 1.0f;       // seconds
    static constexpr float kSwimDepth = -1.2f;            // world units: height a swimmer sinks or rises to
    static constexpr float kSwimPitchDegrees = -2.0f;
    static constexpr float kDustInterval = 0.1f;          // seconds
    static constexpr float kDustAhead = 3.0f;             // world units along the forward axis
    static constexpr float kDustScale = 0.45f * 0.7f;

    // Draws the first animation time and the starting state (walking one time in four, else standing),
    // finds the configuration and has the definition load the model it names.
    explicit AnimalObject(AnimalObjectDef* def);

    void Update() override;
    void Init() override;
    void CreateModel() override;
    void CreatePhysics() override;

    // Flee from something at squared distance distanceSq.
    void Scare(float distanceSq);
    // Into the water (refused while swimming or when the configuration has no swimming entries).
    void EnterWater();
    // Out of the water, walking for 15 s (only while swimming).
    void LeaveWater();
    // Timer ran out: the next state by the current one's row.
    void ChooseNextState();

    StateAnimationCfg* GetStateConfig() const { return m_config; }
    int32_t GetAnimalState() const { return m_animalState; }
    int32_t GetPreviousState() const { return m_previousState; }
    int32_t GetCurrentAnimation() const { return m_currentAnimation; }
    int32_t GetEntryIndex(int state) const { return state >= 0 && state < ANIMAL_STATE_COUNT ? m_entryIndex[state] : 0; }
    float GetBlendWeight() const { return m_blendWeight; }
    float GetCurrentTime() const { return m_currentTime; }
    float GetPreviousTime() const { return m_previousTime; }
    float GetStateTimer() const { return m_stateTimer; }
    float GetTargetSpeed() const { return m_targetSpeed; }
    float GetDustTimer() const { return m_dustTimer; }
    // Tests and scripted scenes set a state directly (no start rule).
    void SetAnimalState(int32_t state, float timer)
    {
        m_animalState = state;
        m_stateTimer = timer;
    }
    void SetLodLevel(int32_t level) { m_lodLevel = level; }

    // The state names the configuration's packs are matched against, by id; ended by a null name.
    static const StateNameEntry* GetStateNames();

private:
    // The entry of the new state is chosen, the blend restarts and the new animation starts at its start.
    void StartState();
    // A state whose entry is not repeatable lasts at most its animation's play length.
    void CutTimerToAnimation();
    int32_t EntryAnimation(int state) const;
    void CheckDanger();
    void UpdateAnimation(float dt);
    void SpawnDust(float dt);
    void AlignToSlope(float dt);

    StateAnimationCfg* m_config = nullptr; // not owned
    int32_t m_currentAnimation = 0;
    int32_t m_animalState = ANIMAL_STANDING;
    int32_t m_previousState = ANIMAL_STANDING;
    float m_blendWeight = 0.0f;  // 1 at a state change (the previous animation), 0 the new one
    float m_currentTime = 0.0f;  // seconds in the current animation
    float m_previousTime = 0.0f; // seconds in the previous state's animation
    float m_stateTimer = 3.0f;   // seconds left in the state
    float m_targetSpeed = 0.0f;
    float m_dustTimer = 0.0f;    // seconds
    int32_t m_entryIndex[ANIMAL_STATE_COUNT] = {};
    Vector3 m_lastPosition;
    Matrix m_pathRotation; // the heading the path gives, before the slope
};
