// The tutorial's nine-phase script: messages, tips, way points, targets, hints and orders, one frame at a time.
#include "Game/GameHUD/HudHighlight.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/HudTutorialTips.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeTutorial.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/Input/InputBindings.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/TutorialTipCatalog.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HudMap.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Vector3.h"
#include "SDK/utils/Debug.h"

#include <cstdio>

namespace tutorial_script
{
constexpr const char* kWaypointEffect = "way_point.psc";
constexpr int kWaypointText = 1405;
constexpr int kObjectiveKill = 1;
constexpr int kObjectiveGo = 4;
// Distances in world units, measured in the ground plane from the player's tank.
constexpr float kFirstPointReach = 10.0f;
constexpr float kMortarPointReach = 15.0f;
constexpr float kGroupPointReach = 20.0f;
// Unlike the reaches above, this one is taken between the mortar's target point and enemy 4, still
// in the ground plane.
constexpr float kMortarAimReach = 7.0f;
// Orders of the attacking groups: attack and retreat radii (world units), going for the target.
constexpr float kAttackRadius = 100.0f;
constexpr float kRetreatRadius = 50.0f;
constexpr float kPlayerLife = 400.0f;
constexpr float kLineUpPenetrationFactor = 0.001f;
constexpr float kRestorePenetrationFactor = 500.0f;
// Besides the fire key, the menus' accept and back (keys and pad buttons bound to them) close an open tip, and
// so do these entries of the virtual pad.
constexpr int kTipCloseActions[] = {51, 52};
constexpr int kTipClosePadInputs[] = {64, 63, 48};
// The drive keys: forward, back, left, right.
constexpr int kDriveActions[] = {1, 2, 3, 4};

// Reacts to a release, not a press, so a key held down when the tip opens closes it only once it
// is let go. Action ids are checked on both keyboard and pad; the virtual pad's entries are input
// numbers and go straight to the pad check.
bool TipCloseReleased()
{
    for (int action : kTipCloseActions)
        if (KeyReleasedForAction(action) || PadButtonReleasedForAction(action))
            return true;
    for (int input : kTipClosePadInputs)
        if (PadButtonReleased(input))
            return true;
    return false;
}
} // namespace tutorial_script

using namespace tutorial_script;

const char16_t* GameModeTutorial::TutorialText(int index) { return StrMgr::GetTextByIndex(index); }

// --- the script's operations ------------------------------------------------------------------------------------

void GameModeTutorial::ShowTutorialMessage(int textIndex, float seconds)
{
    TankHUD* hud = Hud();
    if (hud && hud->messageQueue)
        hud->messageQueue->ShowMessage(TutorialText(textIndex), seconds, true, false);
}

// Builds the text in a local buffer of TEXT_UNITS units: the base text is copied first and the
// distance appended after it. Both loops stop one unit early to leave room for the closing zero,
// so an overlong text is cut, never overrun. A missing base text leaves just the distance.
void GameModeTutorial::ShowWaypointHint(const char* pointName)
{
    TankHUD* hud = Hud();
    if (!hud || !hud->messageQueue)
        return;
    // The way-point text, then how far the point still is.
    char16_t text[HudMessageQueue::TEXT_UNITS];
    const char16_t* base = TutorialText(kWaypointText);
    int n = 0;
    while (base && base[n] && n < HudMessageQueue::TEXT_UNITS - 1)
    {
        text[n] = base[n];
        ++n;
    }
    char distance[32] = "";
    const float metres = DistanceToPoint(pointName);
    // DistanceToPoint answers 1e30 when it can't measure, which this limit filters out. Adding a
    // half before the cut to int rounds to the nearest metre: 42.6 becomes 43.1 and shows as " (43
    // m)".
    if (metres < 1e6f) // no tank or no such point: the text alone
        std::snprintf(distance, sizeof(distance), " (%d m)", int(metres + 0.5f));
    for (int i = 0; distance[i] && n < HudMessageQueue::TEXT_UNITS - 1; ++i)
        text[n++] = char16_t(distance[i]);
    text[n] = 0;
    hud->messageQueue->ShowMessage(text, 10.0f, true, false);
}

void GameModeTutorial::GiveControlsBack(TankObject* tank)
{
    if (!tank)
        return;
    tank->SetInputEnabled(true);
    // Enabling stops the tank, and a drive key held since before gives no new press: the tank would stand
    // under it until the key is pressed again. The held keys are announced once more to the player's tank.
    if (!m_controls || tank != GetPlayerObject())
        return;
    // Queued as Begin actions, so the tank receives them like fresh presses. A drive key that is
    // not down adds nothing.
    for (int action : kDriveActions)
        if (KeyDownForAction(action))
            m_controls->pending.Add(new GameAction(static_cast<GameActionId>(action), GameActionState::Begin));
}

void GameModeTutorial::ClearTutorialMessage()
{
    TankHUD* hud = Hud();
    if (hud && hud->messageQueue)
        hud->messageQueue->Clear();
}

// While m_tipOpen is set, Update does not call RunPhase, so the phase timer stands still and the
// step after a ShowTip runs only once the tip is closed. m_tipPending is left alone here; CloseTip
// clears it, and phase 3 uses that to tell "tip still to come" from "tip has been read".
void GameModeTutorial::ShowTip(int id)
{
    TutorialTipCatalog* catalog = GetTutorialTipCatalog();
    catalog->Build();
    GetHudTutorialTips()->ShowTip(catalog->Find(id));
    m_tipOpen = true;
    m_tipTime = 0.0f;
}

// Reached from a touch request or a key release, both in Update. Clearing m_tipPending is what
// lets phase 3 go past its tip branches; without it the same tip would open again on the next
// frame.
void GameModeTutorial::CloseTip()
{
    m_tipPending = false;
    m_tipClosed = true;
    m_tipTime = 0.0f;
    m_tipOpen = false;
    m_closeRequest = false;
    if (HudTutorialTips* panel = FindHudTutorialTips())
        panel->closing = true;
}

// On false, out is left untouched, so callers must test the result before using the position.
bool GameModeTutorial::PointPosition(const char* name, Vector3& out) const
{
    BaseDef* point = m_mapEditor ? m_mapEditor->FindDef(name) : nullptr;
    if (!point)
        return false;
    out = point->GetPosition();
    return true;
}

// With no tank or no such point the answer is 1e30, larger than any reach, so a "has arrived" test
// fails instead of passing by accident.
float GameModeTutorial::DistanceToPoint(const char* name) const
{
    Vector3 point;
    if (!m_playerTank || !PointPosition(name, point))
        return 1e30f;
    return Vector3::DistanceXZ(m_playerTank->GetPosition(), point);
}

// Null for a missing object, an object without an actor, or an actor whose controller is of
// another kind. Callers give their orders only when this returns something.
NavigatorAIController* GameModeTutorial::NavigatorOf(GameObject* object) const
{
    GameActor* actor = object ? object->GetActor() : nullptr;
    return actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
}

bool GameModeTutorial::IsDestroyed(int enemy) const
{
    // An enemy whose map point was missing never stands in the way of the script.
    TankObject* tank = GetEnemy(enemy);
    // Zero life counts as destroyed even while the object's state still says alive, so the script
    // does not wait for the state to change.
    return !tank || tank->GetState() != GAMEOBJECT_ALIVE || tank->GetLife() <= 0.0f;
}

// The point is looked up before the old way point goes, so an unknown name changes nothing.
// Otherwise any current way point is removed first, and its ClearObjectives call takes marked
// targets along: place the way point first, then call MarkTarget, as the phases do.
void GameModeTutorial::PlaceWaypoint(const char* pointName)
{
    Vector3 position;
    if (!PointPosition(pointName, position))
        return;
    RemoveWaypoint();
    ObjectDef* definition = new ObjectDef();
    definition->SetName("tutorial_way_point");
    definition->SetPosition(position);
    if (m_mapEditor)
        m_mapEditor->AddDef(definition);
    CreateObject(definition, nullptr);
    // Kept because the definition is the only link back to the marker object that CreateObject
    // made; RemoveWaypoint asks it for that object.
    m_waypointDef = definition;
    GameObjective* objective = new GameObjective();
    objective->SetName("Objective1");
    objective->SetText(nullptr, kWaypointText);
    objective->SetVisible(true);
    objective->SetType(kObjectiveGo);
    objective->SetTarget(definition);
    PConfig* config = PCfgMgr::GetConfig(kWaypointEffect);
    // Without the effect's configuration the way point still works as an objective, just with
    // nothing drawn by the particle system.
    if (config)
    {
        if (!m_waypointEffect)
        {
            m_waypointEffect = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
            AddEffect(m_waypointEffect);
        }
        m_waypointEffect->SetPosition(position.x, position.y, position.z);
        m_waypointEffect->Restart();
    }
    AddObjective(objective);
    m_waypoint = objective;
}

// Does nothing without a current way point, so it can be called freely and marked targets then
// survive. With one, the objectives are cleared as a whole, not just the way point's own.
void GameModeTutorial::RemoveWaypoint()
{
    if (!m_waypoint)
        return;
    GameObject* marker = m_waypointDef ? m_waypointDef->GetObject() : nullptr;
    ClearObjectives();
    m_waypoint = nullptr;
    if (marker)
    {
        // The marker is taken out of the mode and released by everything that refers to it before
        // it is deleted; deleting it first would leave those references dangling.
        RemoveObject(marker);
        ReleaseObjectEverywhere(marker);
        delete marker;
    }
    m_waypointDef = nullptr;
    // Effects are removed by their configuration, not by pointer. The effect manager owns the
    // system, so m_waypointEffect has to be forgotten here, and the next PlaceWaypoint creates a
    // new one.
    if (PConfig* config = PCfgMgr::GetConfig(kWaypointEffect))
        RemoveEffectsWithKey(config);
    m_waypointEffect = nullptr;
}

// Adds a kill objective that stays invisible, unlike the way point's. A null object or one without
// a definition is ignored, so callers may pass an enemy whose map point was missing.
void GameModeTutorial::MarkTarget(GameObject* object)
{
    ObjectDef* definition = object ? object->GetDefinition() : nullptr;
    if (!definition)
        return;
    GameObjective* objective = new GameObjective();
    objective->SetName("Objective1");
    objective->SetVisible(false);
    objective->SetType(kObjectiveKill);
    objective->SetTarget(definition);
    AddObjective(objective);
}

void GameModeTutorial::HideControlWidgets()
{
    TankHUD* hud = Hud();
    if (!hud)
        return;
    if (hud->statusDial)
        hud->statusDial->shown = false;
    if (hud->lifeBar)
        hud->lifeBar->Hide();
    if (hud->miniMap)
        hud->miniMap->Hide();
    hud->controls->HideAll();
}

void GameModeTutorial::SetPhase(int phase, int step, float timer)
{
    // Must come first: SetPhaseNow zeroes the step and the timer, which would wipe out the values
    // given here.
    SetPhaseNow(phase);
    m_step = step;
    m_timer = timer;
}

// Only the step and the phase timer start afresh. The hint clock, m_hintDue, m_tipPending and the
// unlocked weapons carry over into the new phase, so a phase can begin with a hint already due.
void GameModeTutorial::SetPhaseNow(int phase)
{
    m_phase = phase;
    m_step = 0;
    m_timer = 0.0f;
    if (m_logPhases)
        DebugLog("\nTutorial phase %d starts at %.2f s", phase, double(m_runTime));
}

// Restarts the hint clock. Call it each time a reminder goes out; otherwise m_hintDue stays set
// and the reminder repeats every frame.
void GameModeTutorial::HintShown()
{
    m_hintTime = 0.0f;
    m_hintRunning = true;
    m_hintDue = false;
}

// Only ever sets m_hintDue; HintShown takes it back. Until the first HintShown no hint falls due
// by time, though the phases also set m_hintDue themselves to open their next step without
// waiting.
void GameModeTutorial::UpdateHint(float interval)
{
    if (m_hintRunning && m_hintTime > interval)
        m_hintDue = true;
}

// --- the frame ------------------------------------------------------------------------------------------------

void GameModeTutorial::Update()
{
    const float dt = FrameTime;
    if (m_tipOpen)
    {
        m_tipTime += dt;
        if (m_closeRequest)
            CloseTip();
    }
    // The hint clock also runs while a tip is open, unlike the phase timer, so a reminder may be
    // due as soon as the tip closes.
    if (m_hintRunning)
        m_hintTime += dt;
    GameModeCampaign::Update();
    if (HudTutorialTips* panel = FindHudTutorialTips())
        panel->Update();
    // Tested after the panel's update and before the phase machine, so a tip closed here lets the
    // script go on in the same frame.
    if (m_tipOpen && TipCloseReleased())
        CloseTip();
    if (m_highlight)
        m_highlight->Update(false);
    // Once the match is over, or before the player's side has been built, the widgets above still
    // update but the script stands still.
    if (m_matchState == MATCH_STATE_OVER || m_playerTanks.Length() == 0)
        return;
    m_runTime += dt;
    if (!m_tipOpen)
        RunPhase();
}

void GameModeTutorial::RunPhase()
{
    // Advanced before the phase runs, so each phase sees a timer that includes this frame. A phase
    // change made below takes effect on the next frame. The phases do not run in numerical order:
    // 6 leads to 8, and 8 to the closing phase 7; phase 4 may also fall back to 3.
    m_timer += FrameTime;
    switch (m_phase)
    {
    case 0: RunPhase0(); break;
    case 1: RunPhase1(); break;
    case 2: RunPhase2(); break;
    case 3: RunPhase3(); break;
    case 4: RunPhase4(); break;
    case 5: RunPhase5(); break;
    case 6: RunPhase6(); break;
    case 7: RunPhase7(); break;
    case 8: RunPhase8(); break;
    default: break;
    }
}

// Introduction: three messages, then the allies drive to their first points.
void GameModeTutorial::RunPhase0()
{
    // The timer is not reset between the messages, so the limits add up from the phase's start: 10
    // s of text and a 0.5 s gap give 10.5, the second message the same again to 21, and the 5 s
    // message ends the phase at 26.5.
    if (m_step == 0)
    {
        ShowTutorialMessage(1393, 10.0f);
        m_step = 1;
    }
    else if (m_step == 1 && m_timer > 10.5f)
    {
        ShowTutorialMessage(1394, 10.0f);
        m_step = 2;
    }
    else if (m_step == 2 && m_timer > 21.0f)
    {
        ShowTutorialMessage(1395, 5.0f);
        m_step = 3;
    }
    // Repeated every frame of the phase, so a widget that something else shows meanwhile
    // disappears again.
    HideControlWidgets();
    if (m_step == 3 && m_timer > 26.5f)
    {
        for (int k = 1; k < TUTORIAL_PLAYER_TANKS; ++k)
            if (NavigatorAIController* navigator = NavigatorOf(GetAlly(k)))
            {
                char point[32];
                // Point names count from 1 while the tanks count from 0: ally 1 drives to
                // "player_init2", ally 3 to "player_init4". An ally without a navigator or a point
                // stays where it is, and the phase moves on all the same.
                std::snprintf(point, sizeof(point), "player_init%i", k + 1);
                Vector3 position;
                if (PointPosition(point, position))
                    navigator->MoveTo(position, -1.0f);
            }
        SetPhaseNow(1);
    }
}

// Taking control: the controls tip, then the first way point.
void GameModeTutorial::RunPhase1()
{
    UpdateHint(m_step >= 3 ? 27.0f : 16.0f);
    TankObject* tank = m_playerTank;
    if (m_step == 0)
    {
        // Without a player tank the step is not advanced, so this is tried again each frame.
        if (!tank)
            return;
        tank->SetInputEnabled(true);
        ShowTip(35);
        if (GameActor* actor = tank->GetActor())
            SetPlayerActor(actor);
        if (m_playerDefs.Length() > 0 && m_playerDefs[0])
            m_playerDefs[0]->actorId = 0;
        tank->SetInputEnabled(false);
        HideControlWidgets();
        m_step = 1;
        m_tipPending = true;
        // Makes step 1 ready at once. Its one-second wait effectively starts when the tip closes,
        // since the phase timer is held until then.
        m_hintDue = true;
        tank->StopMovement();
    }
    else if (m_step == 1 && m_timer > 1.0f && m_hintDue)
    {
        GiveControlsBack(tank);
        ShowTutorialMessage(1423, 10.0f);
        // The timer is set, not reset, to fit the limits below. From 11, step 2's limit of 21 is
        // 10 s away, but it also needs the hint, due 16 s after HintShown, so the later of the two
        // decides. Step 3 then starts from 21 and ends 4 s later, past 25.
        m_timer = 11.0f;
        m_step = 2;
        HintShown();
    }
    else if (m_step == 2 && m_timer > 21.0f && m_hintDue)
    {
        ShowTutorialMessage(1426, 10.0f);
        PlaceWaypoint("player_init1");
        m_timer = 21.0f;
        m_step = 3;
        HintShown();
    }
    else if (m_step == 3 && m_timer > 25.0f)
        SetPhaseNow(2);
}

// Driving to the way point and lining up on the first target.
void GameModeTutorial::RunPhase2()
{
    UpdateHint(15.0f);
    TankObject* tank = m_playerTank;
    TankObject* enemy0 = GetEnemy(0);
    if (m_step == 0)
    {
        if (m_timer > 15.0f)
        {
            ShowTutorialMessage(kWaypointText, 10.0f);
            m_timer = 0.0f;
        }
        if (DistanceToPoint("player_init1") < kFirstPointReach)
        {
            // The old message and way point go before enemy 0 is marked: RemoveWaypoint clears the
            // objectives and would drop the new target too.
            ClearTutorialMessage();
            RemoveWaypoint();
            m_step = 1;
            if (tank && enemy0)
                tank->centrePoint = enemy0->GetPosition();
            MarkTarget(enemy0);
            m_hintDue = true;
        }
    }
    else if (m_step == 1)
    {
        // Waits until the camera is out of the play view; with no camera the step passes straight
        // away. m_hintDue was set on arrival, so no extra delay is added.
        if ((!m_camera || m_camera->mode != CAMERA_MODE_PLAY_VIEW) && m_hintDue)
        {
            ClearTutorialMessage();
            ShowTutorialMessage(1435, 10.0f);
            // Changes the gun's configuration in place, so a second pass would cut it again;
            // moving on to step 2 in this same branch keeps it to one. A gun of 150 mm is left
            // with 0.15 mm.
            if (tank && tank->mainGun && tank->mainGun->GetConfig())
                tank->mainGun->GetConfig()->penetration_mm *= kLineUpPenetrationFactor;
            m_timer = 0.0f;
            HintShown();
            m_step = 2;
        }
    }
    else if (m_step == 2)
    {
        TankHUD* hud = Hud();
        if (hud && hud->tankCrosshair && hud->tankCrosshair->GetCrosshairTarget())
        {
            ClearTutorialMessage();
            ShowTutorialMessage(1400, 15.0f);
            // The world stays almost still until the player's shot in phase 3 restores full speed
            // through OnTutorialEvent. The pending tip set below is the first thing phase 3 shows.
            SetTimeMultiplier(TUTORIAL_SLOW_MOTION);
            GiveControlsBack(tank);
            SetPhaseNow(3);
            m_tipPending = true;
        }
    }
}

// Firing at the first target, then the way to the mortar position.
void GameModeTutorial::RunPhase3()
{
    UpdateHint(m_step == 0 ? 15.5f : (m_step == 1 ? 20.5f : 15.0f));
    TankObject* tank = m_playerTank;
    TankObject* enemy0 = GetEnemy(0);
    TankObject* enemy4 = GetEnemy(4);
    TankHUD* hud = Hud();
    const bool fullSpeed = GetTimeMultiplier() == 1.0f;
    if (m_step == 0 && m_timer > 15.5f)
    {
        // Two passes: the first opens the tip, and after it is closed m_tipPending is clear and
        // the second unlocks firing. The timer is still past 15.5 by then and m_hintDue was set
        // with the tip, so there is no further wait.
        if (m_tipPending)
        {
            ShowTip(29);
            m_hintDue = true;
            if (tank)
                tank->StopMovement();
        }
        else if (m_hintDue)
        {
            HintShown();
            ShowTutorialMessage(1432, 10.0f);
            if (tank)
            {
                tank->StopFiring();
                tank->EnableWeapons();
                tank->SetLife(kPlayerLife);
            }
            m_fireUnlocked = true;
            // Enemy 0 can be hurt only from here on, together with the player's fire lock coming
            // off.
            if (enemy0)
                enemy0->SetInvulnerable(false);
            if (hud)
            {
                hud->controls->ShowFireButtons(true);
                if (hud->lifeBar)
                    hud->lifeBar->Show();
            }
            m_step = 1;
            m_timer = 0.0f;
            m_tipPending = true;
        }
    }
    else if (m_step == 1 && fullSpeed)
    {
        const bool enemy0Alive = enemy0 && !IsDestroyed(0);
        if (m_tipPending && m_timer > 10.5f)
        {
            ShowTip(25);
            if (tank)
                tank->StopMovement();
        }
        else if (enemy0Alive && m_hintDue && m_timer > 11.0f)
        {
            m_step = 2;
            ShowTutorialMessage(1412, 10.0f);
            if (tank && tank->mainGun && tank->mainGun->GetConfig())
                tank->mainGun->GetConfig()->penetration_mm *= kRestorePenetrationFactor;
            m_timer = 0.0f;
        }
        else if (m_timer > 2.0f && !enemy0Alive)
            m_step = 2;
    }
    else if (m_step == 2)
    {
        // Phase 4 sends the player back here with SetPhase(3, 2, 10.5f). The next frame's time
        // takes the timer just over the limit, and enemy 0 is already destroyed, so the mortar way
        // point is placed again at once.
        if (IsDestroyed(0) && m_timer > 10.5f)
        {
            ShowTutorialMessage(kWaypointText, 10.0f);
            m_step = 3;
            PlaceWaypoint("mortar_pos");
            if (enemy4)
            {
                EnableObject(enemy4);
                MarkTarget(enemy4);
                // Enemy 4 cannot be hurt until the player reaches the mortar position; the switch
                // to phase 4 lifts this.
                enemy4->SetInvulnerable(true);
            }
            HintShown();
        }
    }
    else if (m_step == 3)
    {
        m_mortarUnlocked = true;
        if (tank)
            tank->mortarLocked = false;
        if (DistanceToPoint("mortar_pos") < kMortarPointReach)
        {
            RemoveWaypoint();
            SetPhaseNow(4);
            if (enemy4)
                enemy4->SetInvulnerable(false);
        }
        else if (m_hintDue)
        {
            ShowWaypointHint("mortar_pos");
            HintShown();
            if (enemy4)
                enemy4->SetInvulnerable(true);
        }
    }
}

// The mortar: into mortar mode, aim at enemy 4, destroy it.
void GameModeTutorial::RunPhase4()
{
    TankObject* tank = m_playerTank;
    TankObject* enemy4 = GetEnemy(4);
    TankHUD* hud = Hud();
    const bool mortarMode = tank && tank->IsMortarMode();
    const bool enemy4Down = IsDestroyed(4);
    if (m_step == 0)
    {
        ClearTutorialMessage();
        ShowTutorialMessage(1443, 10.0f);
        if (hud)
        {
            hud->controls->mortarButton->Show();
            hud->controls->mortarButton->StartBlinking();
        }
        m_step = 1;
    }
    else if (m_step == 1)
    {
        if (mortarMode)
        {
            if (hud)
                hud->controls->mortarButton->StopBlinking();
            ClearTutorialMessage();
            ShowTutorialMessage(1444, 10.0f);
            m_step = 2;
            // Both fallback limits count from here, the moment mortar mode was entered: more than
            // 15 s in step 2 and more than 20 s in step 3, which does not restart the timer.
            m_timer = 0.0f;
        }
    }
    else if (m_step == 2)
    {
        if (!enemy4Down)
        {
            MortarGun* mortar = tank && tank->mortarGun ? static_cast<MortarGun*>(tank->mortarGun) : nullptr;
            if (mortar && enemy4 && Vector3::DistanceXZ(mortar->targetPoint, enemy4->GetPosition()) < kMortarAimReach)
            {
                ClearTutorialMessage();
                ShowTutorialMessage(1447, 10.0f);
                m_step = 3;
            }
            else if (!mortarMode && m_timer > 15.0f)
                SetPhase(3, 2, 10.5f);
        }
        else
            m_step = 3;
    }
    else if (m_step == 3)
    {
        // Destroying enemy 4 from outside mortar mode goes straight on; from inside it, the last
        // branch first shows a message and step 4 waits until the player leaves the mode.
        if (enemy4Down && !mortarMode)
            m_step = 4;
        else if (!enemy4Down && !mortarMode && m_timer > 20.0f)
            SetPhase(3, 2, 10.5f);
        else if (mortarMode && enemy4Down)
        {
            ClearTutorialMessage();
            ShowTutorialMessage(1445, 10.0f);
            m_step = 4;
        }
    }
    else if (m_step == 4 && !mortarMode && enemy4Down)
    {
        if (hud)
            hud->controls->mortarButton->StopBlinking();
        SetPhaseNow(5);
    }
}

// Ammunition, then the first group of two.
void GameModeTutorial::RunPhase5()
{
    UpdateHint(15.0f);
    TankObject* tank = m_playerTank;
    TankHUD* hud = Hud();
    HudAmmoSelector* selector = hud ? hud->controls->ammoSelector : nullptr;
    const bool groupDown = IsDestroyed(5) && IsDestroyed(6);
    if (m_step == 0)
    {
        ClearTutorialMessage();
        ShowTutorialMessage(1438, 8.0f);
        m_step = 1;
        if (selector)
        {
            selector->Show();
            selector->SetSelectedById(2);
            selector->SendSelection(2);
        }
    }
    else if (m_step == 1)
    {
        // Repeated each frame so the selector cannot be used until the tip has been read; step 2
        // enables it again.
        if (selector)
            selector->enabled = false;
        if (m_timer > 9.0f)
        {
            if (tank)
                tank->StopMovement();
            ShowTip(31);
            m_step = 2;
            if (selector)
                selector->state = 3;
            // Input stays off while the tip is open. Step 2 cannot run before the tip closes, so
            // it is the place that hands the controls back.
            if (tank)
                tank->SetInputEnabled(false);
        }
    }
    else if (m_step == 2)
    {
        GiveControlsBack(tank);
        if (selector)
            selector->enabled = true;
        ShowTutorialMessage(1414, 10.0f);
        m_step = 3;
        // Placed before the two enemies are marked, because replacing a way point clears all
        // objectives.
        PlaceWaypoint("kill_enemies");
        const int group[] = {5, 6};
        for (int n : group)
            if (TankObject* enemy = GetEnemy(n))
            {
                EnableObject(enemy);
                MarkTarget(enemy);
            }
    }
    else if (m_step == 3)
    {
        if (DistanceToPoint("kill_enemies") < kGroupPointReach)
        {
            RemoveWaypoint();
            // If both enemies were destroyed on the way, the order to attack them is left out and
            // step 4 ends the phase on the next frame.
            if (!groupDown)
            {
                ClearTutorialMessage();
                ShowTutorialMessage(1679, 10.0f);
            }
            m_step = 4;
            HintShown();
        }
        else if (m_hintDue)
        {
            ShowWaypointHint("kill_enemies");
            HintShown();
        }
    }
    else if (m_step == 4)
    {
        if (groupDown)
            SetPhaseNow(6);
        else if (m_hintDue)
        {
            ClearTutorialMessage();
            ShowTutorialMessage(1679, 10.0f);
            HintShown();
        }
    }
}

// Helping the allies: the second group attacks ally 3, zoom, then the player takes over ally 3.
void GameModeTutorial::RunPhase6()
{
    TankHUD* hud = Hud();
    HudAmmoSelector* selector = hud ? hud->controls->ammoSelector : nullptr;
    TankObject* ally3 = GetAlly(3);
    if (m_step == 0)
    {
        // Phase 5 ends only when this already holds; the test matters when SetPhase puts the
        // script here directly.
        if (!(IsDestroyed(5) && IsDestroyed(6)))
            return;
        ClearTutorialMessage();
        m_step = 1;
        m_timer = 0.0f;
        ShowTutorialMessage(1417, 9.0f);
        PlaceWaypoint("help1");
        for (int n = 1; n <= 3; ++n)
            if (TankObject* enemy = GetEnemy(n))
            {
                // The enemies are sent to the place where ally 3 stands at this moment, not after
                // the ally itself.
                if (NavigatorAIController* navigator = NavigatorOf(enemy); navigator && ally3)
                    navigator->MoveToAggr(ally3->GetPosition(), kAttackRadius, kRetreatRadius, true, -1.0f);
                MarkTarget(enemy);
            }
    }
    else if (m_step == 1 && m_timer > 7.5f)
    {
        ShowTutorialMessage(1446, 10.0f);
        m_step = 2;
        if (selector)
        {
            selector->enabled = true;
            selector->state = 1;
            selector->SetSelectedById(1);
            selector->SendSelection(1);
        }
        if (hud)
        {
            hud->controls->zoomButton->Show();
            hud->controls->zoomButton->StartBlinking();
        }
    }
    else if (m_step == 2)
    {
        // Zooming in is the lesson, but destroying enemies 2 and 3 without it also counts, so the
        // player cannot get stuck here.
        const bool zoomed = m_camera && m_camera->specialView;
        if (zoomed || (IsDestroyed(2) && IsDestroyed(3)))
        {
            if (hud)
                hud->controls->zoomButton->StopBlinking();
            m_step = 3;
            if (selector)
                selector->state = 3;
        }
    }
    else if (m_step == 3)
    {
        if (IsDestroyed(1) && IsDestroyed(2) && IsDestroyed(3))
        {
            RemoveWaypoint();
            ShowTutorialMessage(1421, 10.0f);
            m_step = 4;
            m_timer = 0.0f;
        }
    }
    else if (m_step == 4 && m_timer > 7.0f && IsDestroyed(1) && IsDestroyed(2) && IsDestroyed(3))
    {
        // Kept before m_playerTank changes, so the tank being left can still be stopped.
        TankObject* former = m_playerTank;
        if (ally3)
        {
            SwitchPlayerTo(ally3, false);
            if (former)
                former->StopMovement();
            if (GameActor* actor = ally3->GetActor())
                actor->SetName(GetSettings().options.playerName);
            if (m_playerDefs.Length() > 3 && m_playerDefs[3])
                m_playerDefs[3]->actorId = 0;
            // From here on the distances, the final attack orders and the check for the player's
            // tank refer to ally 3. Without an ally 3 the player keeps the old tank and the script
            // continues.
            m_playerTank = ally3;
        }
        ShowTutorialMessage(1415, 7.0f);
        // Phase 8, the battle, comes before phase 7, the closing words.
        SetPhaseNow(8);
    }
}

// Closing words, then the tutorial is complete.
void GameModeTutorial::RunPhase7()
{
    // Phase 8 shows its last message for 10 s just as it enters this phase with the timer at zero,
    // so the message can run out before the match ends.
    if (m_timer > 10.5f)
        CompleteTutorial();
}

// The final battle: four enemies, then enemy 11 at its post.
void GameModeTutorial::RunPhase8()
{
    UpdateHint(20.0f);
    TankHUD* hud = Hud();
    const bool indicatorActive = hud && hud->damageIndicator && hud->damageIndicator->GetEntries().Length() > 0;
    auto frameIndicator = [&]() {
        if (!m_highlight || !hud || !hud->damageIndicator)
            return;
        const HudObject* indicator = hud->damageIndicator;
        // The frame is twice the indicator's size and shares its centre. With absX 100, rectX 10
        // and rectW 80, the centre lies at 150 and the frame is 160 wide.
        const float w = float(indicator->rectW) * 2.0f, h = float(indicator->rectH) * 2.0f;
        m_highlight->MoveTo(indicator->absX + float(indicator->rectX) + float(indicator->rectW) / 2.0f,
                            indicator->absY + float(indicator->rectY) + float(indicator->rectH) / 2.0f, w, h,
                            float(ScreenWidth), float(ScreenHeight));
    };
    // Missing enemies count as destroyed, so the total can always reach the 4 that step 3 asks
    // for.
    int groupDown = 0;
    for (int n = 7; n <= 10; ++n)
        groupDown += IsDestroyed(n) ? 1 : 0;
    if (m_step == 0 && m_timer > 8.0f)
    {
        ShowTutorialMessage(1404, 10.0f);
        m_step = 1;
        m_timer = 0.0f;
    }
    else if (m_step == 1 && m_timer > 11.0f)
    {
        ShowTutorialMessage(1411, 7.0f);
        for (int n = 7; n <= 10; ++n)
            if (TankObject* enemy = GetEnemy(n))
            {
                enemy->SetEnabled(true);
                if (NavigatorAIController* navigator = NavigatorOf(enemy))
                    navigator->AttackTargetAggr(m_playerTank, kAttackRadius, kRetreatRadius, true, -1.0f);
                MarkTarget(enemy);
            }
        m_step = 2;
    }
    else if (m_step == 2 && indicatorActive && m_timer > 19.0f)
    {
        ShowTutorialMessage(1680, 10.0f);
        m_step = 3;
        HintShown();
        frameIndicator();
    }
    else if (m_step == 3)
    {
        if (groupDown == 4)
        {
            // Starts at 0 because the tank the player left in phase 6 is now one of the allies;
            // the tank being driven is skipped.
            for (int i = 0; i < TUTORIAL_PLAYER_TANKS; ++i)
            {
                TankObject* ally = GetAlly(i);
                if (!ally || ally == m_playerTank)
                    continue;
                if (NavigatorAIController* navigator = NavigatorOf(ally))
                {
                    char point[32];
                    // The 2 belongs to the name and the tank's number follows it: tank 0 goes to
                    // "players_meet_pos21", tank 1 to "players_meet_pos22".
                    std::snprintf(point, sizeof(point), "players_meet_pos2%i", i + 1);
                    Vector3 position;
                    if (PointPosition(point, position))
                        navigator->MoveTo(position, -1.0f);
                }
            }
            PlaceWaypoint("enemy_spawn12");
            m_step = 4;
            ShowTutorialMessage(1418, 15.0f);
            if (TankObject* enemy11 = GetEnemy(11))
            {
                enemy11->SetInvulnerable(false);
                EnableObject(enemy11);
                MarkTarget(enemy11);
                enemy11->SetEnabled(true);
                if (NavigatorAIController* navigator = NavigatorOf(enemy11))
                    navigator->AttackTargetAggr(m_playerTank, kAttackRadius, kRetreatRadius, true, -1.0f);
            }
        }
        else
        {
            if (m_hintDue)
            {
                ShowTutorialMessage(1411, 7.0f);
                HintShown();
            }
            // The frame follows the indicator each frame until 29 s. If step 3 begins later than
            // that, it is set only once, on entry.
            if (m_timer > 19.0f && m_timer < 29.0f)
                frameIndicator();
        }
    }
    else if (m_step == 4 && IsDestroyed(11))
    {
        // Also reached when enemy 11's map point is missing, since IsDestroyed is then true.
        RemoveWaypoint();
        ShowTutorialMessage(1416, 10.0f);
        SetPhaseNow(7);
    }
}
