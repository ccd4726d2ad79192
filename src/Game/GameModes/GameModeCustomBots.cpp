// Computer tanks of a custom match: their human-looking names, the common recipe every mode's set-up builds
// them by (class, level range, AI action and difficulty), the local player's tank definition, and the fixed
// builds of the brawl match types.
#include "Game/GameModes/GameModeCustom.h"

#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/Statistics.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudButton.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>

namespace
{
// Any distinct given names serve.
const char* const kCustomBotFirstNames[CUSTOM_BOT_NAME_COUNT] = {
    "Anna",  "Boris",  "Clara", "Dmitri", "Elena",  "Felix",  "Greta",  "Hugo",   "Irina", "Jonas",
    "Katja", "Lukas",  "Marta", "Nikolai", "Olga",  "Pavel",  "Quinn",  "Rosa",   "Stefan", "Tanja",
    "Ulrich", "Vera",  "Walter", "Xenia", "Yuri",   "Zofia",  "Anton",  "Bianca", "Conrad", "Dora",
    "Emil",  "Frida",  "Gustav", "Hanna", "Igor",   "Julia",  "Karl",   "Lena",   "Milan",  "Nora",
};
// The phone suffix twice: it is drawn half the time.
const char* const kCustomBotSuffixes[CUSTOM_BOT_SUFFIX_COUNT] = {"'s Ipad", "'s Iphone", " macOS", "'s Iphone"};

constexpr int kPlayerFallbackClass = 0; // no class preferred: any valid build
constexpr int kBrawlCardLevel = 60;
constexpr int kBrawlCardQuality = 4;
constexpr int kBrawlPaintSeed = 1000;
constexpr int kBrawlPaintColours = 5;

// One row of a build: a card name and how many copies of it go in. Lists of these rows carry no
// length, so each must close with a null name.
struct CustomBrawlCard
{
    const char* name;
    int count;
};

// Ties one match type to its card list and to the single colour its tanks are painted in.
struct CustomBrawlBuild
{
    int type;
    const CustomBrawlCard* cards; // ends with a null name
    uint8_t red, green, blue;
};

// The counts expand to separate cards: this list adds 19 of them, 11 single ones and then 3 + 3 +
// 2 modifiers.
const CustomBrawlCard kBrawlRockets[] = {
    {"Scout_Class", 1}, {"XTA_Body", 1}, {"XTA_Tracks_0", 1}, {"T00_Engine_V12_FLC3", 1}, {"T00_Turret", 1},
    {"T00_Gun_02_r_4", 1}, {"Remove_Life_50_percent", 1}, {"PL01_radar", 1}, {"CHL_radar2", 1},
    {"2A7_fixed2", 1}, {"Set_BulletLerp_16", 1}, {"Remove_Damage_50_percent", 3},
    {"Add_splash_damage_100_percent", 3}, {"Remove_Reload_Time_50_percent", 2}, {nullptr, 0}};
const CustomBrawlCard kBrawlMachineGun[] = {
    {"Scout_Class", 1}, {"XTA_Body", 1}, {"XTA_Tracks_0", 1}, {"T00_Engine_V12_FLC3", 1}, {"XTA_Turret", 1},
    {"XTA_Gun_mg", 1}, {"PL01_radar", 1}, {"CHL_radar2", 1}, {"2A7_fixed2", 1},
    {"Add_Penetration_15_percent", 5}, {"Remove_Life_50_percent", 2}, {"Remove_Life_25_percent", 1},
    {"Set_Reload_Time_at_1_second", 1}, {nullptr, 0}};
// Stands in for the player's own build, and is used only when BuildBrawlStack gets no player
// stack.
const CustomBrawlCard kBrawlSpeedBase[] = {
    {"Scout_Class", 1}, {"XTA_Body", 1}, {"XTA_Tracks_0", 1}, {"T00_Engine_V12_FLC3", 1}, {"XTA_Turret", 1},
    {"XTA_Gun_mg", 1}, {"2A7_grenadeT", 1}, {"PL01_radar", 1}, {"CHL_radar2", 1}, {"2A7_fixed2", 1},
    {nullptr, 0}};
// Goes on top of either speed build, the player's own or the base list, and adds 5 + 1 = 6 cards.
const CustomBrawlCard kBrawlSpeedExtra[] = {{"Add_Speed_10_percent", 5}, {"Add_Rotation_Speed_50_percent", 1},
                                            {nullptr, 0}};
const CustomBrawlCard kBrawlArtillery[] = {
    {"Heavy_Class", 1}, {"XTA_Body", 1}, {"XTA_Tracks_0", 1}, {"T00_Engine_V12_FLC3", 1}, {"T44_Turret_a", 1},
    {"XTA_Gun_0_2", 1}, {"2A7_grenadeT", 1}, {"PL01_radar", 1}, {"CHL_radar2", 1}, {"2A7_fixed2", 2},
    {"Remove_Life_50_percent", 1}, {"Add_Armor_50_percent", 5}, {"Remove_Damage_50_percent", 3},
    {"Add_splash_damage_100_percent", 4}, {"Add_splash_range_100_percent", 1}, {"Add_Accuracy_100_percent", 1},
    {"Add_LockDist_100_percent", 1}, {"Remove_Reload_Time_50_percent", 3}, {nullptr, 0}};
const CustomBrawlCard kBrawlStealth[] = {
    {"Scout_Class", 1}, {"XTA_Body", 1}, {"XTA_Tracks_0", 1}, {"T00_Engine_V12_FLC3", 1}, {"XTA_Turret", 1},
    {"XTA_Gun_0_2", 1}, {"2A7_grenadeT", 1}, {"PL01_radar", 1}, {"CHL_radar2", 1}, {"2A7_fixed2", 1},
    {"Set_Stealth_at_10", 1}, {"Remove_Detection_50_percent", 3}, {nullptr, 0}};
const CustomBrawlCard kBrawlSniper[] = {
    {"Medium_Class", 1}, {"XTA_Body", 1}, {"XTA_Tracks_0", 1}, {"T00_Engine_V12_FLC3", 1}, {"XTA_Turret", 1},
    {"XTA_Gun_0_2", 1}, {"PL01_radar", 1}, {"CHL_radar2", 1}, {"2A7_fixed2", 2},
    {"Add_Accuracy_100_percent", 2}, {"Add_BulletSpeed_100_percent", 2}, {"Add_LockDist_100_percent", 1},
    {nullptr, 0}};

// BuildBrawlStack looks its type up here and returns null for a type without a row, so a new brawl
// type needs an entry as well as a card list.
const CustomBrawlBuild kBrawlBuilds[] = {
    {BRAWL_ROCKETS, kBrawlRockets, 255, 69, 0},      {BRAWL_MACHINE_GUN, kBrawlMachineGun, 95, 158, 160},
    {BRAWL_SPEED, kBrawlSpeedBase, 252, 217, 5},     {BRAWL_ARTILLERY, kBrawlArtillery, 255, 140, 0},
    {BRAWL_STEALTH, kBrawlStealth, 105, 105, 105},   {BRAWL_SNIPER, kBrawlSniper, 0, 0, 0},
};

// Adds every copy as its own card at level 60 and quality 4. The walk stops only at the null name,
// so a list without that end row would be read past its end.
void CustomAddBrawlCards(StackCfg& stack, const CustomBrawlCard* cards)
{
    for (; cards->name; ++cards)
        for (int i = 0; i < cards->count; ++i)
            stack.AddCardByName(cards->name, kBrawlCardLevel, kBrawlCardQuality);
}
} // namespace

// --- names --------------------------------------------------------------------------------------------------

void GameModeCustom::InitBotNames()
{
    // Both lists are appended to without being cleared, so this is to run once per mode: a second
    // call would enter each name twice.
    for (const char* name : kCustomBotFirstNames)
        m_botFirstNames.Add(String(name));
    for (const char* suffix : kCustomBotSuffixes)
        m_botNameSuffixes.Add(String(suffix));
    // Has to follow the filling of the first names, because the queue is built from a copy of that
    // list.
    ShuffleBotNames();
}

// Draws names without replacement from a scratch copy until it is empty, so the queue holds each
// entry of m_botFirstNames exactly once and the list itself stays whole for the next refill.
void GameModeCustom::ShuffleBotNames()
{
    Array<String> pool;
    for (const String& name : m_botFirstNames)
        pool.Add(name);
    m_botNameQueue.Clear();
    while (pool.Length() > 0)
    {
        // The upper 32 bits of the draw, reduced to an index from 0 to Length() - 1. The loop
        // condition keeps the divisor above zero.
        const int index = int((GlobalRandom().NextU64() >> 32) % uint64_t(pool.Length()));
        m_botNameQueue.Add(pool[index]);
        pool.RemoveAt(index);
    }
}

// Hands out names from the end of the queue and refills it once it has run dry. No first name
// comes back before the whole queue is used up; after a refill, names already on the field can
// appear again.
String GameModeCustom::PopBotName()
{
    if (m_botNameQueue.Length() == 0)
        ShuffleBotNames();
    // Still empty after a shuffle means that there are no first names at all, as before
    // InitBotNames, so a plain fallback is returned instead of indexing an empty array.
    if (m_botNameQueue.Length() == 0)
        return String("Bot");
    // Copied out before RemoveAt, which drops the entry from the queue.
    String name = m_botNameQueue[m_botNameQueue.Length() - 1];
    m_botNameQueue.RemoveAt(m_botNameQueue.Length() - 1);
    return name;
}

// Joins a queued first name and a random suffix, for example "Clara" and "'s Ipad". Suffixes are
// drawn with replacement, so many tanks can share one; only the first names are kept from
// repeating.
String GameModeCustom::MakeBotName()
{
    String name = PopBotName();
    if (m_botNameSuffixes.Length() > 0)
    {
        const int index = int((GlobalRandom().NextU64() >> 32) % uint64_t(m_botNameSuffixes.Length()));
        name.Append(m_botNameSuffixes[index]);
    }
    return name;
}

// --- classes --------------------------------------------------------------------------------------------------

int GameModeCustom::FreeForAllTankClass(int draw)
{
    // The limits are cumulative, so their order matters and each class gets the width of its band.
    // For draws of 0 to 99 that is 10 for class 1, 15 for class 2, 10 for class 5, 15 for class 3,
    // 10 for class 6, 16 for class 4, 15 for class 0 and the last 9 for class 7. A draw of 60
    // fails "< 60", passes "< 76" and gives class 4.
    if (draw < 10)
        return 1;
    if (draw < 25)
        return 2;
    if (draw < 35)
        return 5;
    if (draw < 50)
        return 3;
    if (draw < 60)
        return 6;
    if (draw < 76)
        return 4;
    if (draw < 91)
        return 0;
    return 7;
}

// Lists classes for count - 1 tanks, the remaining one being the player's. Difficulty trades light
// tanks for class 4. With count 14 and difficulty 1, third is 4, q is 2 and light is 2: two of
// class 1 or 2, four of class 3, six of class 4 and one of class 0. At difficulty 0 the split is
// 4, 4, 4 and 1.
void GameModeCustom::CaptureBaseTankClasses(int count, float difficulty, Array<int>& classes)
{
    classes.Clear();
    const int third = count / 3;
    // Rounded up, so any difficulty above zero moves at least one tank: 0.3 gives 1 and 0.6 gives
    // 2.
    const int q = int(std::ceil(2.0f * difficulty));
    // Small matches would go negative: count 3 at difficulty 1 has third 1 and q 2. A negative
    // value would also pull down the limits of the classes below.
    const int light = std::max(third - q, 0);
    // A count of 0 or 1 leaves the list empty.
    for (int i = 0; i < count - 1; ++i)
    {
        if (i < light)
            classes.Add((GlobalRandom().NextU64() >> 32) % 4 == 0 ? 1 : 2); // class 1 a quarter of the time
        else if (i < light + third)
            classes.Add(3);
        else if (i < light + third + third + q)
            classes.Add(4);
        else
            classes.Add(0);
    }
}

// --- definitions -----------------------------------------------------------------------------------------------

int GameModeCustom::GetPlayerCardLevel()
{
    StackCfg* stack = GetSettings().GetSelectedStack();
    const float average = stack ? stack->GetAverageLevel() : 1.0f;
    // A build without a weighted card has no average (NaN): it counts as the lowest level, like no build. Its
    // conversion to int is undefined, and came out as the most negative int, which the computer tanks' range
    // below and above it turned into level 100 builds.
    if (!std::isfinite(average))
        return 1;
    // Clamped while still a float, so the conversion is always in range; the fraction is cut off,
    // 37.8 giving 37.
    return int(std::clamp(average, 1.0f, 100.0f));
}

int GameModeCustom::GetPlayerLevel() { return GetSettings().statistics.GetPlayerLevel(nullptr); }

// The definition is handed to the map editor or to m_ownedTankDefs before it is returned, so
// callers fill it in but must not delete it.
TankDef* GameModeCustom::NewRegisteredTankDef()
{
    TankDef* definition = new TankDef();
    // The qualified name runs the ActorDef reset itself, whatever TankDef may override. It must
    // precede every other setting, or it would wipe them.
    definition->ActorDef::Clear();
    // The actor's reset turns the marker flags off; a tank of the match is marked like every tank.
    definition->showOnHud = definition->showOnMap = true;
    // With a map its editor keeps the definition; a match made without one owns it itself.
    if (m_mapEditor)
        m_mapEditor->AddDef(definition);
    else
        m_ownedTankDefs.Add(definition);
    return definition;
}

// Clamps both ends to 1..100, so callers can pass a range around the player's level without
// checking it: 0 to 3 becomes 1 to 3, and 99 to 102 becomes 99 to 100.
void GameModeCustom::SetGeneratedStack(TankDef* definition, int minLevel, int maxLevel, int tankClass)
{
    StackCfg* generated =
        CreateGeneratedStack(0, std::clamp(minLevel, 1, 100), std::clamp(maxLevel, 1, 100), 1, 1, tankClass);
    definition->SetStack(generated);
    // The generated stack belongs to this method, so it is freed here, and only after SetStack has
    // been given it.
    delete generated;
}

// Returns a registered definition with no team or position yet; SpawnTeamTank sets both before the
// tank is created.
TankDef* GameModeCustom::CreateComputerTankDef(int tankClass, int minLevel, int maxLevel, int aiAction,
                                               float aiDifficulty, int rank)
{
    TankDef* definition = NewRegisteredTankDef();
    SetGeneratedStack(definition, minLevel, maxLevel, tankClass);
    const String name = MakeBotName();
    definition->SetName(name.c_str());
    definition->defaultAiAction = aiAction;
    definition->aiDifficulty = aiDifficulty;
    // Computer tanks share the id -1, while CreatePlayerTankDef gives the local player 0.
    definition->actorId = -1;
    definition->rank = rank;
    return definition;
}

// Builds the player's definition and carries its paint over to the paint of the side it joins.
TankDef* GameModeCustom::CreateTeamPlayerTankDef(int side)
{
    TankDef* definition = CreatePlayerTankDef();
    const StackCfg* stack = definition->GetStack();
    // A build without paint, a side other than 0 or 1, or a side with no paint object skips only
    // the copy; the definition is returned all the same.
    if (stack && stack->GetPaint() && side >= 0 && side < 2 && m_teamPaints[side])
        m_teamPaints[side]->CopyFrom(*stack->GetPaint());
    return definition;
}

// The order is fixed: ResetDefPosition may turn the tank according to its team and position, as
// capture the base does, so both are set before it, and the object is created last from the
// finished definition.
void GameModeCustom::SpawnTeamTank(TankDef* definition, int team)
{
    definition->SetTeam(team);
    Vector3 position;
    PickSpawnPosition(team, position);
    definition->SetPosition(position);
    ResetDefPosition(definition);
    SpawnTankFromDef(definition);
}

TankDef* GameModeCustom::CreatePlayerTankDef()
{
    TankDef* definition = NewRegisteredTankDef();
    definition->actorId = 0;
    // The player's name, level and language, then the selected build.
    definition->ApplyMatchConfig();
    // A match started without the player's inventory (a start straight into a map) has no selected build:
    // the player gets a generated build at the card level, so there is a tank to drive.
    if (!definition->GetStack() || definition->GetStack()->IsEmpty())
    {
        // The same level serves as both ends of the range, so the fallback build has no spread
        // around the player's level.
        const int level = GetPlayerCardLevel();
        SetGeneratedStack(definition, level, level, kPlayerFallbackClass);
    }
    return definition;
}

// Returns null when no object could be created. A computer tank is only created; the local
// player's tank is also made known to the mode as the player actor.
GameObject* GameModeCustom::SpawnTankFromDef(TankDef* definition)
{
    GameObject* tank = CreateObject(definition, nullptr);
    if (!tank)
        return nullptr;
    GameActor* actor = tank->GetActor();
    if (actor && actor->GetKind() == ACTOR_KIND_LOCAL_PLAYER)
        SetPlayerActor(actor);
    return tank;
}

// Does nothing until a player object exists, so it is called after the tanks are spawned. With
// keepVehicles set only the camera moves; otherwise the tank also becomes both the saved tank and
// the current vehicle.
void GameModeCustom::FollowPlayerTank(bool keepVehicles)
{
    GameObject* player = GetPlayerObject();
    if (!player)
        return;
    if (m_camera)
    {
        m_camera->SetTargetObject(player);
        m_camera->SetMode(CAMERA_MODE_DRIVING);
    }
    if (!keepVehicles)
    {
        m_savedTank = player;
        m_currentVehicle = player;
    }
}

// --- brawl builds ------------------------------------------------------------------------------------------------

StackCfg* GameModeCustom::BuildBrawlStack(const StackCfg* playerStack)
{
    // The returned stack is new and the caller's to free; a type outside kBrawlBuilds gives null
    // before anything is allocated.
    const int type = m_setupSettings.onlineType;
    const CustomBrawlBuild* build = nullptr;
    for (const CustomBrawlBuild& candidate : kBrawlBuilds)
        if (candidate.type == type)
            build = &candidate;
    if (!build)
        return nullptr;
    StackCfg* stack = new StackCfg();
    // Speed is the one type that keeps the player's own cards. Their levels are redrawn with 60 as
    // both ends of the range, the level the fixed lists use.
    if (type == BRAWL_SPEED && playerStack)
    {
        stack->Assign(playerStack);
        stack->RandomizeLevels(kBrawlCardLevel, kBrawlCardLevel);
    }
    else
        CustomAddBrawlCards(*stack, build->cards);
    // Outside the branch above on purpose: the speed cards are added to the player's build and to
    // the base list alike.
    if (type == BRAWL_SPEED)
        CustomAddBrawlCards(*stack, kBrawlSpeedExtra);
    PaintScheme* paint = PaintScheme::CreateRandom(kBrawlPaintSeed);
    // The random scheme keeps its other properties while up to five colours become the build's one
    // colour; m_colorCount bounds the loop for schemes with fewer.
    for (int i = 0; i < kBrawlPaintColours && i < paint->m_colorCount; ++i)
        paint->SetColor(i, build->red, build->green, build->blue);
    // The mode owns the brawl paint, so the one from an earlier call is freed before its pointer
    // is replaced. Pointers to the old paint are invalid from here on.
    delete m_brawlPaint;
    m_brawlPaint = paint;
    stack->ApplyPaint(*m_brawlPaint);
    stack->AddDefaultCards();
    return stack;
}
