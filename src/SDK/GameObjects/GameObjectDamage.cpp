// Life, damage, kill credit, explosions nearby and invulnerability of game objects.
#include "SDK/GameObjects/GameObject.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/HitInfo.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/GameObjects/ObjectStatisticsHooks.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/VoiceLines.h"

#include <cmath>

namespace
{
// One table shared by the whole program and changed through GetObjectStatisticsHooks. Every call
// made here tests its hook for null first, so a program may install some hooks and leave the
// others empty.
ObjectStatisticsHooks g_statisticsHooks;

GameScore* ScoreOf(GameObject* object)
{
    // Each link may be missing: no object, an object without an actor, or an actor without a
    // score. Callers therefore test the result and simply credit nobody.
    GameActor* actor = object ? object->GetActor() : nullptr;
    return actor ? actor->GetScore() : nullptr;
}

// The object is dereferenced without a test, so callers pass one they know to exist. Without a
// getBuildId hook the id is 0.
int BuildIdOf(GameObject* object)
{
    const ObjectStatisticsHooks& hooks = g_statisticsHooks;
    return hooks.getBuildId ? hooks.getBuildId(object->GetStackCfg()) : 0;
}

constexpr float NEARBY_EXPLOSION_RANGE = 16.0f;
constexpr float EXPLOSION_STATE_SECONDS = 5.0f;
constexpr int VOICE_CATEGORY_KILLED_BY = 3;
constexpr int VOICE_CATEGORY_OWN_DEATH = 17;
constexpr float VOICE_DELAY = 4.0f;
// How long the camera's mode-9 record watches the killer before it goes back to the player by itself
// (seconds); its approach time and approach duration stay at FollowObject's 1.5 s.
constexpr float KILLER_VIEW_SECONDS = 10.0f;
} // namespace

ObjectStatisticsHooks& GetObjectStatisticsHooks() { return g_statisticsHooks; }
void ResetObjectStatisticsHooks() { g_statisticsHooks = ObjectStatisticsHooks{}; }

// --- HitInfo ------------------------------------------------------------------------------------------------

void HitInfo::Write(DataBuffer& buffer) const
{
    // The record is four bytes: kind, a 16-bit attacker id and flags. Read must take the same
    // fields in the same order.
    buffer.WriteUInt8(kind);
    const int id = attacker ? attacker->GetId() : -1;
    // 0xFFFF is the mark for no attacker, so an id of 65535 or more, or a negative one, is sent as
    // that mark instead of being cut to 16 bits and naming some other object.
    buffer.WriteUInt16(id >= 0 && id < 0xFFFF ? static_cast<uint16_t>(id) : 0xFFFF);
    buffer.WriteUInt8(flags);
}

void HitInfo::Read(DataBuffer& buffer)
{
    kind = buffer.ReadUInt8();
    const uint16_t id = buffer.ReadUInt16();
    // All fields are taken from the buffer before the attacker is looked up, so the buffer stands
    // at the right place for its next reader even when there is no game mode or no such object.
    flags = buffer.ReadUInt8();
    attacker = nullptr;
    GameMode* mode = GetCurrentGameMode();
    if (id != 0xFFFF && mode)
        attacker = mode->FindEntryById(id);
}

// --- life ---------------------------------------------------------------------------------------------------

void GameObject::Heal(float amount)
{
    // Life is capped at m_maxLife: with 90 of 100, healing 25 gives 100. The hit log still
    // receives the full amount, negated to tell healing from damage.
    m_life = std::fmin(m_life + amount, m_maxLife);
    if (m_hitsInformation)
        m_hitsInformation->AddDamageInfo(-amount, nullptr, m_life);
}

float GameObject::GetDamageScore(GameObject* /*victim*/, float amount, bool killed)
{
    // The blow that kills counts double. 100 points that kill score 200, or 20 in a mode that
    // reduces damage scores.
    float score = amount * (killed ? 2.0f : 1.0f);
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->ReducesDamageScore())
        score *= 0.1f;
    return score;
}

// The mode debugger's switches: the player's object, or every other one, takes no damage.
static bool IsShieldedByDebugger(GameObject* object)
{
    GameMode* mode = GetCurrentGameMode();
    GameModeDebugger* debugger = mode ? mode->GetDebugger() : nullptr;
    if (!debugger)
        return false;
    // Exactly one of the two switches applies to an object, chosen by whether it is the mode's
    // player object.
    return object == mode->GetPlayerObject() ? debugger->playerInvulnerable : debugger->othersInvulnerable;
}

void GameObject::ApplyDamage(float amount)
{
    // A NaN or infinite amount would poison life and every score it reaches.
    if (!std::isfinite(amount))
        return;
    const float previous = GetLife();
    // Scores are based on the life really taken, not on the overkill. With 30 life and a hit of
    // 50, dealt is 30 while m_life falls to -20, and the killing factor then makes the attacker's
    // base score 60.
    const float dealt = std::fmin(amount, previous);
    GameObject* attacker = m_attacker;
    if (!IsInvulnerable() && !IsShieldedByDebugger(this))
    {
        // The full amount is taken off, so life can end below zero; the kill test below therefore
        // uses <= 0. No state changes here: that is the work of SetStateFromHit.
        m_life -= amount;
        if (dealt > 0.0f)
        {
            const bool killed = m_life <= 0.0f;
            if (GameScore* score = ScoreOf(attacker))
            {
                // A score was found through the attacker, so it cannot be null in this block.
                const float value = attacker->GetDamageScore(this, dealt, killed);
                score->AddValue(7, value);
                const ObjectStatisticsHooks& hooks = g_statisticsHooks;
                if (IsPlayerControlled())
                {
                    if (hooks.addWeaponDamageReceived)
                        hooks.addWeaponDamageReceived(BuildIdOf(this), static_cast<int>(value));
                }
                else if (attacker->IsPlayerControlled() && hooks.addWeaponDamageDone)
                    hooks.addWeaponDamageDone(BuildIdOf(attacker), static_cast<int>(value));
            }
            // Whoever detected the victim earns a share of its own, unless it is also the
            // attacker, who has been credited already.
            GameObject* spotter = GetDetectedBy();
            if (attacker && spotter && spotter != attacker)
                if (GameScore* score = ScoreOf(spotter))
                    score->AddValue(8, spotter->GetDamageScore(this, dealt, killed));
            if (GameScore* score = ScoreOf(this))
                score->AddValue(6, FilterDamage(attacker, dealt));
        }
    }
    // This runs for shielded and invulnerable objects too, with the amount asked for and the life
    // that is left.
    if (m_hitsInformation)
        m_hitsInformation->AddDamageInfo(amount, attacker, m_life);
}

void GameObject::SetStateFromHit(int32_t state, const HitInfo* hit)
{
    // Must be read before SetState overwrites it. It lets the kill credit below run once, on the
    // step from alive to destroyed or wreck; a later change from destroyed to wreck adds nothing.
    const bool wasAlive = (GetState() & 0xFF) == GAMEOBJECT_ALIVE;
    SetState(state);
    GameMode* mode = GetCurrentGameMode();
    GameActor* playerActor = mode ? mode->GetPlayerActor() : nullptr;
    const bool isPlayerActor = m_actor && m_actor == playerActor;
    if ((state == GAMEOBJECT_DESTROYED || state == GAMEOBJECT_WRECK) && wasAlive)
    {
        if (hit)
        {
            GameObject* killer = hit->attacker;
            const ObjectStatisticsHooks& hooks = g_statisticsHooks;
            // Weapon statistics count fights between a player and a non-player: a kill here, a
            // death below. Two player-controlled objects, or two others, record neither.
            if (!IsPlayerControlled() && killer && killer->IsPlayerControlled() && killer->GetStackCfg())
            {
                if (hooks.addWeaponKill)
                    hooks.addWeaponKill(BuildIdOf(killer));
            }
            if (IsPlayerControlled() && killer && !killer->IsPlayerControlled() && m_stack && hooks.addWeaponDeath)
                hooks.addWeaponDeath(BuildIdOf(this));
            if (hit->IsScored())
            {
                GameScoringManager* manager = mode ? mode->GetScoringManager() : nullptr;
                // The manager's flag is set for the score calls below and then put back, so that
                // scoring done after this hit sees the value it had before.
                const bool savedFlag = manager && manager->GetSecondFlag();
                if (manager)
                    manager->SetSecondFlag(hit->GetBonusFlag());
                if (GameScore* score = ScoreOf(this))
                {
                    // The victim's entry 1 goes up by one whoever did it. Without a killer, or
                    // with one of team 126, its entry 0 also drops by one.
                    score->AddCountFor(1, killer, 1);
                    if (!killer)
                        score->AddCountFor(0, nullptr, -1);
                    else if (killer->GetTeamId() == 126)
                        score->AddCountFor(0, nullptr, -1);
                }
                if (GameScore* score = ScoreOf(killer))
                    score->AddCountFor(0, this, 1);
                if (manager)
                    manager->SetSecondFlag(savedFlag);
            }
            if (mode)
                mode->OnObjectHit(this, killer);
            // The player watches who destroyed it (itself when nothing did) until it comes back.
            if (isPlayerActor && ShowsKillerOnDeath())
                if (GameCamera* camera = mode ? mode->GetCamera() : nullptr)
                    camera->FollowObject(killer ? killer : this, KILLER_VIEW_SECONDS);
            if (killer && m_killVoice)
                PlayRandomVoiceLine(VOICE_CATEGORY_KILLED_BY, killer, 1.0f, 0, VOICE_DELAY);
        }
        // Outside the hit test on purpose of the flow: the player's own death is voiced even when
        // no hit came with the state.
        if (isPlayerActor)
            PlayRandomVoiceLine(VOICE_CATEGORY_OWN_DEATH, nullptr, 1.0f, 0, VOICE_DELAY);
    }
    // The listener is told of every state passed in, not just of deaths, and after scores and mode
    // have been updated.
    if (mode && mode->GetGameListener())
        mode->GetGameListener()->OnObjectStateChanged(this, state, hit, true);
}

// --- explosions and aim -------------------------------------------------------------------------------------

void GameObject::OnNearbyExplosion(const Vector3& point)
{
    // Squared distances are compared, which saves the root: the limit is 16 * 16 = 256, and a
    // point exactly 16 away still counts.
    const Vector3 d = point - m_position;
    const float distSq = d.x * d.x + d.y * d.y + d.z * d.z;
    if (distSq > NEARBY_EXPLOSION_RANGE * NEARBY_EXPLOSION_RANGE)
        return;
    // A state that is still running keeps its value and just has its time renewed to the full 5
    // seconds; an expired one starts again at 1.
    if (m_explosionState == 0 || m_explosionTimer <= 0.0f)
        m_explosionState = 1;
    m_explosionTimer = EXPLOSION_STATE_SECONDS;
}

float GameObject::GetAimAngles(const Vector3& point, int& side)
{
    const BoundingBox& box = GetLocalBounds();
    // The point is brought into the object's own space and measured from the middle of its box, so
    // the angle does not depend on where the object stands or how it is turned.
    const Vector3 v = GetInverseTransform().TransformPoint(point) - box.GetCenter();
    const float pi = 3.14159265358979f;
    // The angle is 0 along local +z and grows towards +x. The steps below bring it into the range
    // above -pi up to pi, so that -pi and pi, the same direction, give one value.
    float h = std::fmod(std::atan2(v.x, v.z), 2.0f * pi);
    if (h > pi)
        h -= 2.0f * pi;
    else if (h <= -pi)
        h += 2.0f * pi;
    const Vector3 size = box.GetSize();
    // Half the angle that the +z end of the box fills, narrowed to nine tenths. A box 3 wide and 6
    // long gives atan(0.5), about 26.6 degrees, so g is about 23.9.
    const float g = 0.9f * std::atan((size.x * 0.5f) / (size.z * 0.5f));
    // With g at 23.9 degrees, 4 is the +z end up to 23.9 either way, 1 the +x flank up to 156.1, 2
    // the -x flank, and 3 the rest around -z. On a shared border the earlier test wins.
    if (h >= -g && h <= g)
        side = 4;
    else if (h >= g && h <= pi - g)
        side = 1;
    else if (h >= -(pi - g) && h <= -g)
        side = 2;
    else
        side = 3;
    return h;
}

// --- invulnerability ----------------------------------------------------------------------------------------

void GameObject::SetInvulnerableFor(float seconds)
{
    // A new time replaces the one still running, even if it is shorter.
    m_invulnerabilityTimer = seconds;
    SetInvulnerable(true);
}

void GameObject::ClearInvulnerableTimer()
{
    m_invulnerabilityTimer = 0.0f;
    SetInvulnerable(false);
}

void GameObject::UpdateInvulnerability()
{
    // A timer at zero means that no timed protection is running. Leaving here keeps
    // invulnerability that was switched on without a timer from being cleared in the next frame.
    if (m_invulnerabilityTimer <= 0.0f)
        return;
    m_invulnerabilityTimer -= FrameTime;
    if (m_invulnerabilityTimer <= 0.0f)
        ClearInvulnerableTimer();
}
