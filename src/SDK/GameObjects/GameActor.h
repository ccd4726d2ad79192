#pragma once
// A player or AI actor controlling one game object. As the player's actor it is the last listener of the
// game mode's controls and hands each action to its object's control handler. It owns its object's AI and
// controller, and queues actions for the object.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/Input/ControlsListener.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"

#include <cstdint>

class ActorDef;
class GameObject;
class GameScore;

constexpr int ACTOR_NAME_UNITS = 66; // 65 units and the terminator

class GameActor : public ControlsListener, public MessageSystemListener
{
public:
    // Registers for every message of the current game mode.
    GameActor();
    // Deletes the AI, the controller and the score; runs the pending actions and leaves the messages.
    ~GameActor() override;
    GameActor(const GameActor&) = delete;
    GameActor& operator=(const GameActor&) = delete;

    // Refused (false) without an object and while the game mode's camera is in its play view (mode 4);
    // otherwise the object's answer.
    virtual bool OnAction(GameAction& action);
    bool OnControl(GameAction& action) override { return OnAction(action); }
    // Once per fixed step: nothing unless the object is enabled and alive.
    virtual void Update();
    virtual void SetObject(GameObject* object, bool keepScore = false);
    // The same AI again changes nothing; the old one is deleted.
    virtual void SetAI(GameAI* ai);
    virtual void SetAIAndController(GameAI* ai, AIController* controller);
    virtual void SetController(AIController* controller);
    virtual void PushAction(GameAction* action); // owned from here
    virtual void QueueAction(GameAction* action) { PushAction(action); }
    virtual void OnObjectDisabled(GameObject* object);
    virtual bool ExecuteAction(GameAction& action);
    // Pending actions from the last to the first, each run while there is an object and deleted.
    virtual void FlushActions();
    virtual int GetTeamId();
    // A score from the mode's scoring manager, once, for an actor with an object.
    virtual void RegisterScore();
    virtual bool IsPlayerActor();
    virtual bool HasAI() { return m_ai != nullptr; }
    virtual bool HasAIWithUid() { return HasAI() && m_uid > 0; }
    virtual bool IsRemote() { return m_kind == ACTOR_KIND_REMOTE; }
    virtual bool IsUnassignedRemote() { return IsRemote() && m_networkByte == 255; }
    virtual uint8_t Toggle() { return m_toggle = m_toggle ? 0 : 1; }
    void OnMessage(Message* message) override;

    GameObject* GetObject() const { return m_object; }
    GameAI* GetAI() const { return m_ai; }
    AIController* GetController() const { return m_controller; }
    // The actor's score record (owned by the mode's scoring manager); none outside a scored match.
    GameScore* GetScore() const { return m_score; }
    void SetScore(GameScore* score) { m_score = score; }
    int32_t GetKind() const { return m_kind; }
    // Tells the object of the change.
    void SetKind(int32_t kind);
    uint8_t GetNetworkByte() const { return m_networkByte; }
    void SetNetworkByte(uint8_t v) { m_networkByte = v; }
    uint8_t GetToggle() const { return m_toggle; }
    void SetToggle(uint8_t v) { m_toggle = v; }
    int32_t GetRank() const { return m_rank; }
    int32_t GetActorValue() const { return m_actorValue; }
    int32_t GetActorValueB() const { return m_actorValueB; }
    int64_t GetUid() const { return m_uid; }
    void SetRank(int32_t rank) { m_rank = rank; }
    void SetActorValueB(int32_t value) { m_actorValueB = value; }
    void SetUid(int64_t uid) { m_uid = uid; }
    // A player's network identity beside the user id: the group (brigade) and squad (platoon) the player
    // plays in, 0 none, and the language of the player's client.
    int64_t GetGroupId() const { return m_groupId; }
    void SetGroupId(int64_t id) { m_groupId = id; }
    int32_t GetSquadId() const { return m_squadId; }
    void SetSquadId(int32_t id) { m_squadId = id; }
    uint32_t GetLanguageIndex() const { return m_languageIndex; }
    void SetLanguageIndex(uint32_t index) { m_languageIndex = index; }
    // Raised each time a returning player takes the tank over from the computer that stood in for it;
    // travels with the tank's weapon state so that the guest knows its tank was handed back.
    uint8_t GetTakeOverCounter() const { return m_takeOverCounter; }
    void SetTakeOverCounter(uint8_t count) { m_takeOverCounter = count; }
    // A joining guest is not ready until its client says it has loaded the match; the host's waiting
    // room does not count it until then. Every other actor is ready from the start.
    bool IsReady() const { return m_ready != 0; }
    void SetReady(bool ready) { m_ready = ready ? 1 : 0; }
    int32_t GetAIValue(int i) const { return i >= 0 && i < 3 ? m_aiValues[i] : 0; }
    const char16_t* GetName() const { return m_name; }
    // Cut at 65 units.
    void SetName(const char16_t* name);
    int GetPendingActionCount() const { return m_pending.Length(); }
    // The object's definition is an actor definition with bit 0 of its flags set.
    bool HasFlaggedActorDef() const;
    // Kind, rank, values, uid and AI values from an actor definition.
    void ApplyDefinition(const ActorDef& def);
    // A muted actor's chat lines are not shown.
    bool IsMuted() const { return m_muted; }
    void SetMuted(bool on) { m_muted = on; }
    // The player's option bits, as the game mode hands them to the object.
    uint32_t GetOptions() const { return m_options; }
    void SetOptions(uint32_t bits) { m_options = bits; }
    // Whether the camera's yaw offset returns at full rate behind this actor's tank.
    bool cameraReturn = true;

private:
    GameObject* m_object = nullptr;
    GameAI* m_ai = nullptr;
    AIController* m_controller = nullptr;
    GameScore* m_score = nullptr;
    uint8_t m_toggle = 0;
    uint8_t m_networkByte = 0;
    int32_t m_rank = 0;
    int32_t m_actorValue = 0;
    int32_t m_actorValueB = 1500;
    int32_t m_kind = ACTOR_KIND_AI;
    char16_t m_name[ACTOR_NAME_UNITS] = u"Actor";
    int64_t m_uid = 0;
    int64_t m_groupId = 0;
    int32_t m_squadId = 0;
    uint32_t m_languageIndex = 0;
    uint8_t m_takeOverCounter = 0;
    uint8_t m_ready = 1;
    int32_t m_aiValues[3] = {};
    Array<GameAction*> m_pending;
    bool m_muted = false;
    uint32_t m_options = 0;
};
