/*
 * Joins a game object to whoever drives it: input, an AI with its controller, or a remote player.
 * The actor owns both brains and deletes one when another replaces it, while the object is only
 * linked, each side pointing at the other. Each step runs the controller, then the AI, then the
 * object's own AI step. Actions reach the object's control handler either at once or from a queue
 * that FlushActions empties. The brains find their object through the actor, so without an object
 * they have nothing to drive.
 */
#include "SDK/GameObjects/GameActor.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <cmath>

ActorKind ActorKindFromActorId(int32_t actorId)
{
    if (actorId < 0)
        return ACTOR_KIND_AI;
    return actorId <= 254 ? ACTOR_KIND_LOCAL_PLAYER : ACTOR_KIND_REMOTE;
}

// --- GameAI -------------------------------------------------------------------------------------------------

void GameAI::SetDifficulty(float x)
{
    // NaN fails both tests and would otherwise be stored.
    m_difficulty = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

GameAI::~GameAI()
{
    DebugPrint(DEBUG_PRINT_INFO, "destroy targetai");
    // The linker writes m_object when it resolves links, so one still pending would be written
    // into freed memory.
    ObjectLinker::DropLinksInto(&m_object, sizeof m_object);
}

// Takes ownership: without an actor the action is deleted here, so the caller must not touch it
// afterwards.
void GameAI::QueueAction(GameAction* action)
{
    if (m_actor)
        m_actor->QueueAction(action);
    else
        delete action;
}

GameObject* GameAI::GetObject() const { return m_actor ? m_actor->GetObject() : nullptr; }

// --- AIController -------------------------------------------------------------------------------------------

float AIController::DrawExtra() { return static_cast<float>(static_cast<double>(GlobalRandom().NextU64()) / 18446744073709551616.0); }

// The extra lies between 0 and 1, so with the default interval of 3 the first think falls due
// after 3 to 4 seconds.
AIController::AIController() : m_randomExtra(DrawExtra()) {}

AIController::~AIController() { ObjectLinker::DropLinksInto(&m_object, sizeof m_object); }

// The timer keeps growing without an object, so an overdue think runs in the first update that
// finds one. Time beyond the due moment is dropped, not carried over.
void AIController::Update()
{
    m_thinkTimer += FrameTime;
    if (IsThinkDue() && GetObject())
    {
        Think();
        m_thinkTimer = 0.0f;
        m_randomExtra = DrawExtra();
    }
}

// Restarts the wait as a timed think does, so a forced think is not followed at once by a
// scheduled one. Without an object the timer is left alone.
void AIController::ThinkNow()
{
    if (!GetObject())
        return;
    Think();
    m_thinkTimer = 0.0f;
    m_randomExtra = DrawExtra();
}

GameObject* AIController::GetObject() const { return m_actor ? m_actor->GetObject() : nullptr; }
GameAI* AIController::GetActorAI() const { return m_actor ? m_actor->GetAI() : nullptr; }

// --- GameActor ----------------------------------------------------------------------------------------------

GameActor::GameActor()
{
    if (GameMode* mode = GetCurrentGameMode())
        mode->GetMessageSystem().AddListener(this);
}

GameActor::~GameActor()
{
    delete m_ai;
    m_ai = nullptr;
    delete m_controller;
    m_controller = nullptr;
    // The score record stays with the scoring manager; it must not point back at a deleted actor.
    if (m_score)
        m_score->SetOwner(nullptr);
    m_score = nullptr;
    // Must run while m_object is still set, or the queued actions would be deleted unexecuted.
    // Both brains are already null here.
    FlushActions();
    // Neither the match, its scores nor the object may keep a link to an actor that is gone.
    if (GameMode* mode = GetCurrentGameMode())
    {
        mode->RemoveActor(this);
        mode->GetScoringManager()->ForgetOwner(this);
    }
    // The object may have passed to another actor meanwhile, whose link must survive.
    if (m_object && m_object->GetActor() == this)
        m_object->SetActor(nullptr);
    m_object = nullptr;
}

bool GameActor::OnAction(GameAction& action)
{
    if (!m_object)
        return false;
    GameMode* mode = GetCurrentGameMode();
    // This camera mode holds back live input only; ExecuteAction has no such test, so queued
    // actions still get through.
    if (mode && mode->GetCamera() && mode->GetCamera()->mode == CAMERA_MODE_PLAY_VIEW)
        return false;
    return m_object->HandleControlEvent(action);
}

void GameActor::Update()
{
    // A dead or disabled object also stops the controller's think timer, which resumes where it
    // stood.
    if (!m_object || !m_object->IsEnabled() || m_object->GetState() != GAMEOBJECT_ALIVE)
        return;
    if (m_controller)
        m_controller->Update();
    if (m_ai)
        m_ai->Update();
    if (m_ai && m_controller)
        m_object->UpdateAI();
    // A remote player's view is refreshed once a step, which fills the step's sighting cache; the targets
    // themselves are not needed here.
    if (m_kind == ACTOR_KIND_REMOTE)
    {
        GameMode* mode = GetCurrentGameMode();
        if (GameObjectSighting* sighting = mode ? mode->GetSighting() : nullptr)
        {
            Array<GameObjectSighting::ResultInfo> seen;
            sighting->FindVisibleTargets(m_object, 100, seen);
        }
    }
}

void GameActor::SetObject(GameObject* object, bool keepScore)
{
    GameObject* old = m_object;
    m_object = object;
    // The object left behind is driven by no one now: it must not keep a link to this actor.
    if (old && old != object && old->GetActor() == this)
        old->SetActor(nullptr);
    // Needs m_object already stored, because RegisterScore does nothing without an object.
    if (object && object != old && object->KeepsActorScore() && !keepScore)
        RegisterScore();
    if (!object)
        return;
    if (object->GetActor() != this)
        object->SetActor(this);
    if (m_ai)
        m_ai->SetDifficulty(ActorDef::AiSkillOf(object->GetDefinition(), m_ai->GetDifficulty()));
    object->UpdateWeaponSounds();
    // No kind has the value -1, so the object can tell a new driver from a change made by SetKind.
    object->OnActorKindChanged(m_kind, -1);
}

void GameActor::SetAI(GameAI* ai)
{
    // Setting the same AI again must stop here, or the delete below would destroy the one being
    // kept.
    if (ai == m_ai)
        return;
    delete m_ai;
    m_ai = ai;
    if (!ai)
        return;
    ai->SetActor(this);
    if (m_object)
    {
        ai->SetObject(m_object);
        ai->SetDifficulty(ActorDef::AiSkillOf(m_object->GetDefinition(), ai->GetDifficulty()));
    }
}

void GameActor::SetAIAndController(GameAI* ai, AIController* controller)
{
    SetAI(ai);
    SetController(controller);
}

// Takes ownership; null just removes the current controller. The actor is set before OnAttached so
// that the controller can already reach its object there.
void GameActor::SetController(AIController* controller)
{
    if (controller == m_controller)
        return;
    delete m_controller;
    m_controller = controller;
    if (controller)
    {
        controller->SetActor(this);
        controller->OnAttached();
    }
}

void GameActor::PushAction(GameAction* action)
{
    if (action)
        m_pending.Add(action);
}

// Called for whichever object was disabled, not just this actor's own, so the brains can let go of
// it.
void GameActor::OnObjectDisabled(GameObject* object)
{
    if (m_controller)
        m_controller->OnObjectRemoved(object);
    if (m_ai)
        m_ai->OnObjectRemoved(object);
}

bool GameActor::ExecuteAction(GameAction& action) { return m_object && m_object->HandleControlEvent(action); }

void GameActor::FlushActions()
{
    // Runs from the newest action to the oldest: of A, B and C pushed in that order, C is executed
    // first.
    for (int i = m_pending.Length() - 1; i >= 0; --i)
    {
        GameAction* action = m_pending[i];
        if (m_object)
            ExecuteAction(*action);
        delete action;
    }
    m_pending.Clear();
}

int GameActor::GetTeamId() { return m_object ? m_object->GetTeamId() : -1; }

void GameActor::RegisterScore()
{
    // An actor that already has a score record keeps it, so repeated calls add no second one.
    GameMode* mode = GetCurrentGameMode();
    if (!m_score && m_object && mode)
        mode->GetScoringManager()->AddScore(this);
}

bool GameActor::IsPlayerActor()
{
    GameMode* mode = GetCurrentGameMode();
    return mode && mode->GetPlayerActor() == this;
}

void GameActor::OnMessage(Message* message)
{
    // The matching id is what makes the downcast valid, so it has to be tested first.
    if (message && message->GetUniqueId() == Message_ObjectDisabled().GetUniqueId())
        OnObjectDisabled(static_cast<Message_ObjectDisabled*>(message)->object);
}

void GameActor::SetKind(int32_t kind)
{
    const int32_t old = m_kind;
    // Stored before the calls, so an object that asks its actor sees the new kind. Going from
    // local player to AI reports (1, 0).
    m_kind = kind;
    if (m_object)
    {
        m_object->UpdateWeaponSounds();
        m_object->OnActorKindChanged(kind, old);
    }
}

void GameActor::SetName(const char16_t* name)
{
    WStrCopyN(m_name, name, ACTOR_NAME_UNITS);
}

bool GameActor::HasFlaggedActorDef() const
{
    ObjectDef* def = m_object ? m_object->GetDefinition() : nullptr;
    ActorDef* actorDef = def ? def->AsActorDef() : nullptr;
    return actorDef && (actorDef->flags & 1) != 0;
}

void GameActor::ApplyDefinition(const ActorDef& def)
{
    // Written directly, without SetKind, so an object already linked is not told; one linked later
    // hears the kind from SetObject. An actorId of 255 gives a remote player.
    m_kind = ActorKindFromActorId(def.actorId);
    m_rank = def.rank;
    m_actorValue = def.actorValue;
    m_actorValueB = def.actorValueB;
    m_uid = def.uid;
    m_groupId = def.groupId;
    m_squadId = def.squadId;
    m_languageIndex = static_cast<uint32_t>(def.languageIndex);
    for (int i = 0; i < 3; ++i)
        m_aiValues[i] = def.aiValues[i];
}
