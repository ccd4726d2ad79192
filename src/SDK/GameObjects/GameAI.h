#pragma once
// The two brains an actor may own: GameAI (navigation and targeting) and AIController (a timed decision
// maker). The bases only keep their links and timing; the navigator AIs derive from them.
#include <cstdint>

class AirplaneAI;
class DataBuffer;
class GameActor;
class GameObject;
class GameAction;

// Who drives an object.
enum ActorKind : int32_t
{
    ACTOR_KIND_LOCAL_PLAYER = 0,
    ACTOR_KIND_AI = 1,
    ACTOR_KIND_REMOTE = 2,
};

// The kind an actor definition's "actor_ID" makes: below 0 computer-controlled, 0..254 the local player,
// above 254 a remote player.
ActorKind ActorKindFromActorId(int32_t actorId);

constexpr int GAME_AI_STATE_BYTES = 4 + 1 + 4 + 2;
static_assert(GAME_AI_STATE_BYTES == 11);
constexpr int AI_CONTROLLER_STATE_BYTES = 4 + 4 + 4 + 4 + 2;
static_assert(AI_CONTROLLER_STATE_BYTES == 18);

class GameAI
{
public:
    explicit GameAI(int32_t mode) : m_mode(mode) {}
    virtual void Reset() {}
    // Kept in [0, 1]; NaN stores 0.
    virtual void SetDifficulty(float x);
    virtual ~GameAI();
    virtual void Update() {}
    virtual void DebugDraw() {}
    virtual int32_t GetMode() { return m_mode; }
    virtual void QueueAction(GameAction* action);
    virtual void OnObjectRemoved(GameObject* /*object*/) {}
    virtual void OnObjectStateChanged(int32_t /*state*/) {}
    // The airplane path brain behind this AI, or null.
    virtual AirplaneAI* AsAirplaneAI() { return nullptr; }
    virtual void ResetAI() { Reset(); }
    virtual void OnAttackedBy(GameObject* /*attacker*/) {}
    virtual void SetObject(GameObject* object) { m_object = object; }
    virtual void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
    virtual bool IsEnabled() { return m_enabled != 0; }
    // Snapshot block (GAME_AI_STATE_BYTES): mode, enabled, difficulty, the actor's object as a link index.
    virtual bool WriteState(DataBuffer& buffer);
    // The object field is filled when the links are resolved.
    virtual bool ReadState(DataBuffer& buffer);
    // Actor = the read object's actor (kept when no object was read).
    virtual bool RelinkAfterRead();

    GameObject* GetObject() const;
    GameActor* GetActor() const { return m_actor; }
    void SetActor(GameActor* actor) { m_actor = actor; }
    float GetDifficulty() const { return m_difficulty; }

private:
    GameActor* m_actor = nullptr;
    uint8_t m_enabled = 1;
    int32_t m_mode;
    GameObject* m_object = nullptr;
    float m_difficulty = 0.5f;
};

class AIController
{
public:
    // The random extra is drawn from the global generator.
    AIController();
    // A link still pending into this controller is dropped.
    virtual ~AIController();
    virtual void OnAttached() {}
    virtual void RequestThink() {}
    virtual void OnObjectRemoved(GameObject* /*object*/) {}
    // The decision step of subclasses.
    virtual void Think() {}
    // Thinks once the timer reaches the interval plus the random extra, with an object to drive.
    virtual void Update();
    virtual void DebugDraw() {}
    // Snapshot block (AI_CONTROLLER_STATE_BYTES): spare int, think timer, interval, random extra, the
    // actor's object as a link index; the relink takes the read object's actor.
    virtual bool WriteState(DataBuffer& buffer);
    virtual bool ReadState(DataBuffer& buffer);
    virtual bool RelinkAfterRead();

    void ThinkNow();
    GameObject* GetObject() const;
    GameAI* GetActorAI() const;
    bool IsThinkDue() const { return m_thinkTimer >= m_thinkInterval + m_randomExtra; }
    GameActor* GetActor() const { return m_actor; }
    void SetActor(GameActor* actor) { m_actor = actor; }
    float GetThinkTimer() const { return m_thinkTimer; }
    float GetThinkInterval() const { return m_thinkInterval; }
    void SetThinkInterval(float seconds) { m_thinkInterval = seconds; }
    float GetRandomExtra() const { return m_randomExtra; }
    int32_t GetSpareInt() const { return m_spareInt; }

private:
    static float DrawExtra();

    GameActor* m_actor = nullptr;
    GameObject* m_object = nullptr;
    float m_thinkTimer = 0.0f;
    float m_thinkInterval = 3.0f;
    float m_randomExtra;
    int32_t m_spareInt = 0;
};
