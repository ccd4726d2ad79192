/*
 * Builds the tutorial's match on top of the campaign mode and holds its rules for controls, slow
 * motion, winning and losing. Set-up turns tables of card names into stacks, puts the stacks into
 * tank definitions placed at named map points, and spawns tanks from them; tanks and definitions
 * are kept in arrays that share an index. The phase, the open tip and the unlock flags decide
 * which controls reach the campaign mode. Slow motion is stored in the debugger, outside this
 * object, so winning, losing, unloading and destruction each set the speed back to 1.
 */
#include "Game/GameModes/GameModeTutorial.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "Game/GameHUD/HudHighlight.h"
#include "Game/GameHUD/HudTutorialTips.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/Unlocks.h"
#include "Game/Screens/TutorialTipCatalog.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <cstdio>

namespace tutorial_setup
{
// The builds of the player's side: each tank's own cards, then the accessories all four share.
const char* const kPlayerCards0[] = {"3A8_Body",   "3A8_Tracks_0",    "T00_Engine_V10_RPT", "3A8_Turret",
                                     "3A8_Gun_1_0", "Ballistics_chip", "Ballistics_chip",    "VCT_grenade1"};
const char* const kPlayerCards1[] = {"T90_Body_a",  "T90_Tracks_0", "T00_Engine_V6_ARC", "T90_Turret",
                                     "T90_Gun_0_0", "Auto_loader2", "Auto_loader2",      "T00_mine1"};
const char* const kPlayerCards2[] = {"ABR_Body",   "ACV_Tracks_0", "T00_Engine_V12_FLC3",
                                     "ABR_Turret", "ABR_Gun_0_0",  "T00_mine2"};
const char* const kPlayerCards3[] = {"MKV_Body",    "MKV_Tracks_0",    "T00_Engine_V10_HWK",
                                     "T02_Gun_r_2", "Ballistics_chip", "Ballistics_chip"};
const char* const kSharedCards[] = {"CER_radar2",  "T00_acc11",   "CER_fixed1",  "2A7_radar4",  "Body_Armor3",
                                    "Body_Armor3", "Engine_chip", "Engine_chip", "Turret_chip", "Turret_chip"};
// Enemy 0 has its accessories in its own table, so it is built without the shared list.
const char* const kEnemy0Cards[] = {"T90_Body_a",  "T90_Tracks_0", "T00_Engine_V6_ARC", "T90_Turret",  "T90_Gun_0_0",
                                    "Auto_loader2", "Auto_loader2", "T00_mine1",         "CER_radar2",  "T00_acc11",
                                    "CER_fixed1",   "2A7_radar4",   "Body_Armor3",       "Body_Armor3", "Engine_chip",
                                    "Engine_chip",  "Turret_Armor3", "Turret_Armor3"};
// Pairs a table with its length, since the tables differ in size. The counts are written by hand:
// change one together with its table, or the loop in MakeCardStack reads past the end or drops
// cards.
struct CardList
{
    const char* const* names;
    int count;
};
const CardList kPlayerCardLists[TUTORIAL_PLAYER_TANKS] = {{kPlayerCards0, 8}, {kPlayerCards1, 8}, {kPlayerCards2, 6},
                                                          {kPlayerCards3, 6}};
constexpr int kPlayerTankClass = 3;
constexpr int kEnemy0TankClass = 7;
constexpr int kEnemyTankClass = 3;
constexpr float kComputerSkill = 0.4f;
// BuildEnemyTank halves this right after setting it, so the advancing enemies come out of it with
// 50.
constexpr float kEnemyFullLife = 100.0f;
constexpr float kEnemy4Life = 75.0f;

// Enemies that start by following their default order; the rest guard where they stand.
bool EnemyAdvances(int n) { return n == 0 || n == 4 || n == 5 || n == 6; }
} // namespace tutorial_setup

GameModeTutorial::GameModeTutorial()
{
    SetMatchKind(KELVO_KIND_TUTORIAL);
    padCurrent.inputType = TUTORIAL_BINDING_SET;
    // Owned by the mode: the destructor deletes it, and RenderHud draws it.
    m_highlight = new HudHighlight();
    TutorialTipCatalog* catalog = GetTutorialTipCatalog();
    catalog->Build();
}

GameModeTutorial::~GameModeTutorial()
{
    delete m_highlight;
    m_highlight = nullptr;
    // The panel is looked up each time because it may not exist, and it is asked to close through
    // a flag instead of being deleted here.
    if (HudTutorialTips* panel = FindHudTutorialTips())
        panel->closing = true;
    // The world's speed belongs to the match: an unfinished tutorial leaves it as it found it.
    SetTimeMultiplier(1.0f);
}

void GameModeTutorial::Unload()
{
    // A tutorial left in its slow-motion step must not leave the next match slowed down.
    SetTimeMultiplier(1.0f);
    // Nothing is deleted here. The pointers are dropped before the base unloads the match, so that
    // none of them is used afterwards.
    m_waypoint = nullptr;
    m_waypointDef = nullptr;
    m_waypointEffect = nullptr;
    m_playerTank = nullptr;
    m_playerTanks.Clear();
    m_playerDefs.Clear();
    m_enemyTanks.Clear();
    m_enemyDefs.Clear();
    GameModeCampaign::Unload();
}

float GameModeTutorial::GetTimeMultiplier() const
{
    const GameModeDebugger* debugger = GetDebugger();
    // Without a debugger the speed reads as 1 and SetTimeMultiplier has no effect.
    return debugger ? debugger->timeScale : 1.0f;
}

void GameModeTutorial::SetTimeMultiplier(float value)
{
    // The hold slows the world inside each step alone: scaled into the frame step too, 0.0001 would leave no
    // fixed step to run, and with them would stop the tutorial's own clock and the player's controls, while
    // the player's shot is what ends the hold. Back at full speed the debugger is as the tutorial found it.
    if (GameModeDebugger* debugger = GetDebugger())
    {
        debugger->timeScale = value;
        debugger->scalesFrameStep = value == 1.0f;
    }
}

TankObject* GameModeTutorial::GetAlly(int index) const
{
    // Index 0 is the player's own tank. Null stands for an index out of range as well as for a
    // tank that could not be spawned.
    return index >= 0 && index < m_playerTanks.Length() ? m_playerTanks[index] : nullptr;
}

TankObject* GameModeTutorial::GetEnemy(int index) const
{
    // The index is the enemy's fixed number; a slot whose map point is missing gives null, so
    // callers test each result.
    return index >= 0 && index < m_enemyTanks.Length() ? m_enemyTanks[index] : nullptr;
}

TankHUD* GameModeTutorial::Hud() const { return GetTankHud(); }

// --- set-up -------------------------------------------------------------------------------------------------

StackCfg* GameModeTutorial::MakeCardStack(const char* const* names, int count, const char* const* shared,
                                          int sharedCount, int tankClass)
{
    // The caller owns the returned stack and has to delete it.
    StackCfg* stack = new StackCfg();
    auto add = [stack](const char* const* list, int n) {
        // A name without card data is skipped silently, so the stack can hold fewer cards than the
        // table.
        for (int i = 0; i < n; ++i)
            if (CardDataCfg* data = FindCardData(list[i]))
                stack->cards.PushItem(NewCardCfg(data->id, 1, 1));
    };
    add(names, count);
    // The shared list may be null as long as its count is 0, because the loop then never reads it.
    add(shared, sharedCount);
    if (Array<CardDataCfg*>* classes = GetClassCardData())
    {
        // One class card is enough: the first whose subtype matches is added and the search ends.
        for (int i = 0; i < classes->Length(); ++i)
            if ((*classes)[i]->subtype == tankClass)
            {
                stack->cards.PushItem(NewCardCfg((*classes)[i]->id, 1, 1));
                break;
            }
        delete classes;
    }
    return stack;
}

TankDef* GameModeTutorial::NewTankDefAt(const char* pointName, bool& pointFound)
{
    TankDef* definition = new TankDef();
    // The qualified name runs ActorDef's own Clear, even if TankDef has an override.
    definition->ActorDef::Clear();
    // The definition is registered before the point is looked up, so it stays registered when the
    // point is missing; pointFound tells the caller.
    if (m_mapEditor)
        m_mapEditor->AddDef(definition);
    BaseDef* point = m_mapEditor ? m_mapEditor->FindDef(pointName) : nullptr;
    pointFound = point != nullptr;
    if (point)
    {
        definition->SetPosition(point->GetPosition());
        Vector3 rotation = point->GetRotation();
        rotation.x = WrapAngle(rotation.x);
        rotation.y = WrapAngle(rotation.y);
        rotation.z = WrapAngle(rotation.z);
        definition->SetRotation(rotation);
    }
    return definition;
}

TankObject* GameModeTutorial::SpawnTutorialTank(TankDef* definition)
{
    GameObject* object = CreateObject(definition, nullptr);
    // Null covers both a failed creation and an object that is not a tank.
    TankObject* tank = object ? object->AsTank() : nullptr;
    if (!tank)
        return nullptr;
    tank->ResetAim();
    return tank;
}

TankObject* GameModeTutorial::BuildPlayerTank(int index)
{
    using namespace tutorial_setup;
    StackCfg* stack = MakeCardStack(kPlayerCardLists[index].names, kPlayerCardLists[index].count, kSharedCards,
                                    int(sizeof(kSharedCards) / sizeof(kSharedCards[0])), kPlayerTankClass);
    char point[32];
    // Map points count from 1 while the index counts from 0: index 0 uses "player_spawn1".
    std::snprintf(point, sizeof(point), "player_spawn%i", index + 1);
    bool found = false;
    TankDef* definition = NewTankDefAt(point, found);
    // With the point missing, the definition gets no name, team or stack, yet it is still listed
    // and spawned below, which keeps the indexes of both arrays in step.
    if (found)
    {
        if (index == 0)
            definition->wideName = GetSettings().options.playerName;
        else
            definition->SetName("allied_tank");
        definition->actorId = -1;
        definition->team = 0;
        definition->defaultAiAction = 1;
        definition->aiDifficulty = m_setupSettings.difficulty;
        stack->AddDefaultCards();
        definition->SetStack(stack);
    }
    // The stack was made before the point was looked up, so it has to be deleted on both paths.
    delete stack;
    m_playerDefs.Add(definition);
    TankObject* tank = SpawnTutorialTank(definition);
    // A null is stored too; leaving it out would shift the numbers of the later allies.
    m_playerTanks.Add(tank);
    if (!tank)
        return nullptr;
    tank->SetInvulnerable(true);
    if (index == 0)
    {
        if (m_camera)
            m_camera->SetTargetObject(tank);
    }
    else if (NavigatorAIController* navigator = NavigatorOf(tank))
    {
        // The buffer is reused for the meeting point: index 1 heads for "players_meet_pos2". If
        // the map lacks that point, no move is ordered.
        std::snprintf(point, sizeof(point), "players_meet_pos%i", index + 1);
        Vector3 meet;
        if (PointPosition(point, meet))
            navigator->MoveTo(meet, -1.0f);
    }
    return tank;
}

TankObject* GameModeTutorial::BuildEnemyTank(int n)
{
    using namespace tutorial_setup;
    char point[32];
    std::snprintf(point, sizeof(point), "enemy_spawn%i", n + 1);
    // Tested before NewTankDefAt, which would register a definition even for a missing point. The
    // slot for this number then stays null in both arrays.
    if (!m_mapEditor || !m_mapEditor->FindDef(point))
        return nullptr;
    bool found = false;
    TankDef* definition = NewTankDefAt(point, found);
    definition->SetName("enemy_tank");
    definition->actorId = -1;
    definition->team = 1;
    definition->defaultAiAction = EnemyAdvances(n) ? 1 : 0;
    definition->aiDifficulty = m_setupSettings.difficulty;
    StackCfg* stack = nullptr;
    if (n == 0)
    {
        stack = MakeCardStack(kEnemy0Cards, int(sizeof(kEnemy0Cards) / sizeof(kEnemy0Cards[0])), nullptr, 0,
                              kEnemy0TankClass);
        stack->AddDefaultCards();
    }
    else
    {
        // Dividing by 2 to the power of 64 scales the draw to the range 0 to 1, then to a seed
        // from 0 to 99999: a draw of half the range gives 49999.
        const uint32_t seed = uint32_t(double(GlobalRandom().NextU64()) / 18446744073709551616.0 * 99999.0);
        stack = CreateGeneratedStack(seed, 1, 1, 0, 0, kEnemyTankClass);
        // An empty stack stands in for a failed generation, so the check and SetStack below always
        // have an object to work on.
        if (!stack)
            stack = new StackCfg();
    }
    // A wrong build is still built (the tank makes do); the log says so.
    if (!stack->CheckSlots())
        DebugLog("\nbreak-wrong stack");
    definition->SetStack(stack);
    delete stack;
    TankObject* tank = SpawnTutorialTank(definition);
    if (tank && EnemyAdvances(n))
        tank->SetLife(kEnemyFullLife);
    // This has to follow the full-life line above: enemies 0, 4, 5 and 6 go from 100 to 50, the
    // others lose half of the life they spawned with, and enemy 11 keeps all of its life.
    if (tank && n != 11)
        tank->SetLife(tank->GetLife() * 0.5f);
    // Enemies 8 to 10 are created now but stay switched off.
    if (tank && n >= 8 && n <= 10)
        tank->SetEnabled(false);
    // Writes straight into the slot, so SetupMatch must have filled the array before the first
    // call. The definition is kept even if the tank failed to spawn.
    m_enemyDefs[n] = definition;
    return tank;
}

void GameModeTutorial::SetupMatch()
{
    using namespace tutorial_setup;
    if (m_playerActor && m_camera)
        if (GameObject* player = GetPlayerObject())
            m_camera->SetTargetObject(player);
    if (m_teams)
        m_teams->SetAllRelations(2);
    HideChatButton();
    m_playerTanks.Clear();
    m_playerDefs.Clear();
    for (int i = 0; i < TUTORIAL_PLAYER_TANKS; ++i)
        BuildPlayerTank(i);
    // The entry itself can be null after a failed spawn, which is why the pointer is tested again
    // below.
    m_playerTank = m_playerTanks.Length() ? m_playerTanks[0] : nullptr;
    if (m_playerTank)
    {
        m_playerTank->DisableWeapons();
        m_playerTank->mortarLocked = true;
    }
    HideControlWidgets();
    // Every enemy keeps its own number: a missing map point leaves its slot empty.
    m_enemyTanks.Clear();
    m_enemyDefs.Clear();
    // All slots are made before any enemy is built, because BuildEnemyTank stores its definition
    // by index.
    for (int n = 0; n < TUTORIAL_ENEMY_TANKS; ++n)
    {
        m_enemyTanks.Add(nullptr);
        m_enemyDefs.Add(nullptr);
    }
    for (int n = 0; n < TUTORIAL_ENEMY_TANKS; ++n)
        m_enemyTanks[n] = BuildEnemyTank(n);
    if (TankObject* enemy0 = GetEnemy(0))
        enemy0->SetInvulnerable(true);
    // Replaces the 50 that BuildEnemyTank left on enemy 4, so this line must come after the loop.
    if (TankObject* enemy4 = GetEnemy(4))
        enemy4->SetLife(kEnemy4Life);
    // Together with 8 to 10, already switched off, this leaves enemies 0 to 3 and 7 of the first
    // twelve in play at the start.
    const int startHidden[] = {11, 4, 5, 6};
    for (int n : startHidden)
        if (TankObject* enemy = GetEnemy(n))
            DisableObject(enemy);
    if (TankObject* enemy0 = GetEnemy(0))
        enemy0->SetEnabled(true);
    m_phase = m_step = 0;
    m_timer = 0.0f;
    if (HudTutorialTips* panel = FindHudTutorialTips())
        panel->closing = true;
}

// --- controls -------------------------------------------------------------------------------------------------

bool GameModeTutorial::IsControlAllowed(int action)
{
    // Ammunition switching stays locked until phase 4; OnControl applies the same limit to the
    // action itself, so change both together.
    if (action == TUTORIAL_ACTION_NEXT_AMMO && m_phase < 4)
        return false;
    return GameModeCampaign::IsControlAllowed(action);
}

bool GameModeTutorial::OnControl(GameAction& action)
{
    const bool released = action.state == GameActionState::End;
    // Skipping a cinematic goes round the tip and the locks, so it works at any point.
    if (action.id == CAMPAIGN_ACTION_SKIP_CINEMATIC)
        return GameModeCampaign::OnControl(action);
    // The open tip comes first: with the locks first, the fire key could never close a tip shown while fire
    // is still locked (the controls tip and the penetration tip are).
    if (m_tipOpen)
    {
        // Closing the tip does not use up the release: it runs on into the checks below and is
        // refused there while fire is still locked. Every other action, the press of fire
        // included, is swallowed while the tip is open.
        if (action.id == TUTORIAL_ACTION_FIRE && released)
            CloseTip();
        else
        {
            action.handled = true;
            return true;
        }
    }
    // Just the release is refused; the press still reaches the campaign mode.
    if (released && action.id == TUTORIAL_ACTION_FIRE && !m_fireUnlocked)
        return false;
    if (released && action.id == TUTORIAL_ACTION_MORTAR && !m_mortarUnlocked)
        return false;
    // Marked as handled for press and release alike, unlike the fire and mortar locks above.
    if (action.id == TUTORIAL_ACTION_NEXT_AMMO && m_phase < 4)
    {
        action.handled = true;
        return true;
    }
    return GameModeCampaign::OnControl(action);
}

void GameModeTutorial::OnTouchDown(int pointerId, int x, int y)
{
    GameModeCampaign::OnTouchDown(pointerId, x, y);
    // The touch only leaves a request, and not before the tip has been open for more than one
    // second, so a tap made as it appears does not dismiss it.
    if (m_tipOpen && m_tipTime > 1.0f)
        m_closeRequest = true;
}

void GameModeTutorial::OnTutorialEvent(GameObject* object, int /*value*/)
{
    // The null test is needed: without a player tank, a null object would compare equal to it. In
    // phase 3 the event from the player's tank ends the slow motion and the pulsing fire button.
    if (m_phase != 3 || !object || object != m_playerTank)
        return;
    SetTimeMultiplier(1.0f);
    if (TankHUD* hud = Hud())
        hud->controls->StopFirePulse();
}

// --- losing and winning -----------------------------------------------------------------------------------

void GameModeTutorial::ApplyLossRule(GameObject* object)
{
    // Once the match is over a later loss is ignored, so a finished tutorial cannot turn from won
    // to lost.
    if (!object || object != m_playerTank || m_matchState == MATCH_STATE_OVER)
        return;
    SetTimeMultiplier(1.0f);
    // The result is set before the state, so that it is already in place when the match switches
    // to over.
    SetResult(KELVO_RESULT_LOST, -1, -1);
    SetMatchState(MATCH_STATE_OVER);
}

void GameModeTutorial::CompleteTutorial()
{
    SetTimeMultiplier(1.0f);
    SetResult(KELVO_RESULT_WON, 3, -1);
    SetMatchState(MATCH_STATE_OVER);
    // Set a second time so that the win with 3 stands whatever the state change did to the result.
    SetResult(KELVO_RESULT_WON, 3, -1);
    // The tutorial's own slot is its place in the missions list, whatever campaign id it carries.
    const int k = GetMapConfig().index;
    Unlocks& unlocks = GetSettings().unlocks;
    // A stored value of 4 or more is left alone, so playing again never lowers it: 2 becomes 4, 5
    // stays 5.
    if (k < 0 || k >= UNLOCK_MISSION_COUNT || unlocks.missionUnlocks[k] < 4)
        unlocks.SetMissionUnlock(k, 4);
    ReportEvent(23);
    if (HudTutorialTips* panel = FindHudTutorialTips())
        panel->closing = true;
}

// --- drawing ------------------------------------------------------------------------------------------------------

void GameModeTutorial::RenderHud()
{
    GameModeCampaign::RenderHud();
    TankHUD* hud = Hud();
    // The highlight needs at least one entry in the damage indicator and a timer above 19 and up
    // to 26 seconds: at 19.0 it is not drawn, at 26.0 it still is.
    if (m_phase == 8 && m_step == 3 && hud && hud->damageIndicator &&
        hud->damageIndicator->GetEntries().Length() > 0 && m_timer > 19.0f && m_timer <= 26.0f && m_highlight)
        m_highlight->Render();
    // Drawn last, so the tip lies over the campaign HUD and the highlight.
    HudTutorialTips* panel = FindHudTutorialTips();
    if (panel && panel->shown && panel->visible && panel->showing)
        panel->DrawTip();
}
