/*
 * Decides each step whether an object's outline is lit and in which colour, and passes the result
 * to the model of a tank. Modules act on one another: the player's module takes back the flags of
 * its last list, gathers new candidates and sets the flag on their modules, while each tank's
 * module shows its own flag in its own Update. The colours are worked out once and kept until a
 * Reset; the look flags, set from the crosshair's predictions, choose among them. Enable and
 * disable messages drop flags and list entries between steps.
 */
#include "SDK/GameObjects/OutlineObjectModule.h"

#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectPointingModule.h"

#include <cmath>

namespace
{
constexpr float kHighlightHalfAngle = 0.08726646f; // 5 degrees in radians, at the default view angle
// Predicted damage smaller than this counts as none, for the sum as well as for the direct hit
// alone.
constexpr float kNoDamage = 0.01f;
} // namespace

OutlineObjectModule::OutlineObjectModule()
{
    if (GameMode* mode = GetCurrentGameMode())
    {
        mode->GetMessageSystem().AddListenerFor(this, MESSAGE_CATEGORY_GAMEMODE, Message_ObjectEnabled().GetMessageId());
        mode->GetMessageSystem().AddListenerFor(this, MESSAGE_CATEGORY_GAMEMODE, Message_ObjectDisabled().GetMessageId());
    }
}

// The listener base takes back both registrations.
OutlineObjectModule::~OutlineObjectModule() = default;

void OutlineObjectModule::OnMessage(Message* message)
{
    if (!message)
        return;
    // The id is compared before the cast, because the static_cast is valid only for a message of
    // that very type.
    if (message->GetUniqueId() == Message_ObjectEnabled().GetUniqueId())
    {
        if (static_cast<Message_ObjectEnabled*>(message)->object == m_owner)
            m_highlighted = false;
    }
    else if (message->GetUniqueId() == Message_ObjectDisabled().GetUniqueId())
    {
        GameObject* object = static_cast<Message_ObjectDisabled*>(message)->object;
        // When a player-controlled object is disabled, each listening module drops its own flag,
        // whichever object it belongs to, so the highlight does not outlast the player.
        if (object && (object == m_owner || object->IsPlayerControlled()))
            m_highlighted = false;
        m_highlightList.Remove(object);
    }
}

void OutlineObjectModule::Reset()
{
    m_invulnerableLook = m_splashOnlyLook = m_noDamageLook = false;
    m_highlighted = false;
    m_isPlayer = false;
    // Colours B and D keep their old values here; clearing this flag makes the next Update work
    // them out again. The owner, the highlight list and the definition class stay as they are.
    m_coloursResolved = false;
    m_playerMode = false;
    m_crosshair = nullptr;
    m_mayHighlight = true;
    m_colourA = kColourInvulnerable;
    m_colourC = kColourNoDamage;
}

Color OutlineObjectModule::GetOutlineColour() const
{
    if (m_invulnerableLook)
        return m_colourA;
    // Tested before splash only, because SetLooksFromDamage leaves an earlier splash-only flag
    // standing when it finds no damage.
    if (m_noDamageLook)
        return m_colourC;
    if (m_splashOnlyLook)
        return m_colourB;
    return m_colourD;
}

// Needs an owner, which ResolveColours checks first. Besides a declared enemy, a neutral player
// sees every team other than 0 as hostile; with no player actor, team 1 is hostile; a neutral
// owner is hostile to any player.
bool OutlineObjectModule::LooksHostile() const
{
    GameMode* mode = GetCurrentGameMode();
    GameActor* player = mode ? mode->GetPlayerActor() : nullptr;
    GameObject* playerObject = player ? player->GetObject() : nullptr;
    const int team = m_owner->GetTeamId();
    if (playerObject && playerObject->IsEnemy(m_owner))
        return true;
    if (playerObject && playerObject->GetTeamId() == TEAM_NEUTRAL && team != 0)
        return true;
    if (!player && team == 1)
        return true;
    return team == TEAM_NEUTRAL;
}

void OutlineObjectModule::ResolveColours()
{
    if (m_coloursResolved)
        return;
    if (m_owner)
    {
        if (LooksHostile())
        {
            m_colourD = kColourHostile;
            m_colourB = kColourHostileSplash;
            m_mayHighlight = true;
        }
        else
        {
            m_colourD = kColourFriendly;
            m_colourB = kColourFriendlySplash;
            // A friendly object can be lit only while it is an objective, as read at this moment;
            // Update passes over modules without this flag.
            m_mayHighlight = m_owner->IsObjectiveTarget();
        }
        if (m_owner->AsTank())
            m_owner->SetModelOutlineLook(m_colourD, 0.0f);
    }
    m_coloursResolved = true;
}

void OutlineObjectModule::ClearHighlights()
{
    for (GameObject* object : m_highlightList)
        if (OutlineObjectModule* module = object->GetOutlineModule())
            module->m_highlighted = false;
}

void OutlineObjectModule::SetLooksFromDamage(float hitDamage, float splashDamage, bool invulnerable)
{
    // Hit 0 with splash 30 gives the splash-only look, hit 40 with splash 10 gives neither look,
    // and 0 with 0 gives the no-damage look.
    m_noDamageLook = std::fabs(hitDamage + splashDamage) < kNoDamage;
    if (!m_noDamageLook)
        m_splashOnlyLook = splashDamage > 0.0f && std::fabs(hitDamage) < kNoDamage;
    m_invulnerableLook = invulnerable;
}

void OutlineObjectModule::CollectCandidates()
{
    GameMode* mode = GetCurrentGameMode();
    // Not checked for null here: Update returns early when the owner has no pointing module.
    ObjectPointingModule* pointing = m_owner->GetPointingModule();
    if (m_playerMode || !mode || m_highlightDefClass < 0)
        m_highlightList.Clear();
    else
    {
        Vector3 origin;
        pointing->GetOrigin(origin);
        // The cone scales with the view angle: the default keeps 5 degrees, half the default gives
        // 2.5. The volume test takes the cosine of the result.
        const float halfAngle = pointing->GetViewAngle() / POINTING_DEFAULT_VIEW_ANGLE * kHighlightHalfAngle;
        mode->CollectObjectsInVolume(m_highlightList, origin, pointing->GetDirection(), -1, std::cos(halfAngle),
                                     m_owner->GetOutlineRange(), m_highlightDefClass, false, false);
    }
    // Spawn objects follow those of the cone, so the cone's objects draw on the budget first. An
    // object listed twice would use up two places.
    if (mode)
        for (GameObject* object : mode->GetSpawnObjects())
            if (!m_highlightList.Contains(object))
                m_highlightList.Add(object);
}

void OutlineObjectModule::Update()
{
    if (!m_owner || !m_owner->GetPointingModule())
        return;
    ResolveColours();
    // Only ever set here: the module goes on acting as the player's until Reset, even if control
    // of the owner ends.
    if (m_owner->IsPlayerControlled())
        m_isPlayer = true;
    // Read afresh each step, so that a replaced HUD is never reached through an old pointer.
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    m_crosshair = m_playerMode && hud ? hud->GetTankCrosshair() : nullptr;

    if (m_isPlayer)
    {
        // Has to work on the last step's list, before CollectCandidates changes it, or objects
        // that left the cone would stay lit. It also runs for a dead owner, which puts its
        // highlights out.
        ClearHighlights();
        if (m_owner->IsEnabledAndAlive())
        {
            CollectCandidates();
            int budget = OUTLINE_HIGHLIGHT_BUDGET;
            GameObject* target = m_crosshair ? m_crosshair->GetCrosshairTarget() : nullptr;
            if (target && !m_highlightList.Contains(target))
            {
                // The target is appended last, so after five others have been lit the sixth place
                // is still there for it.
                budget = OUTLINE_HIGHLIGHT_BUDGET + 1;
                m_highlightList.Add(target);
                if (OutlineObjectModule* module = target->GetOutlineModule())
                    module->SetLooksFromDamage(m_crosshair->GetPredictedHitDamage(),
                                               m_crosshair->GetPredictedSplashDamage(), target->IsInvulnerable());
            }
            GameObjectStealth* stealth = m_owner->GetStealth();
            for (GameObject* object : m_highlightList)
            {
                if (budget <= 0)
                    break;
                OutlineObjectModule* module = object->GetOutlineModule();
                // An owner without detection of its own sees everything it points at.
                if (!module || !module->m_mayHighlight || (stealth && !stealth->IsDetected(object)))
                    continue;
                module->m_highlighted = true;
                // Only objects really lit are charged: of 8 listed with 4 undetected, the other 4
                // are all lit and one place is left over.
                --budget;
            }
        }
    }

    // Not limited to the player's module. A flag given out by that module shows in the same step
    // if this one updates later, otherwise in the next.
    if (m_owner->AsTank())
    {
        if (!m_owner->IsVisible() || !m_owner->IsEnabledAndAlive())
            m_highlighted = false;
        m_owner->SetModelHighlighted(m_highlighted);
        m_owner->SetModelOutlineLook(GetOutlineColour(), 0.0f);
    }
}
