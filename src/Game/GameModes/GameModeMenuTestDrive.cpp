// The hangar's test drive: the selected build as a drivable tank on the first spot, a tank camera and a
// match HUD, and target tanks at the map's assembly target spots.
#include "Game/GameModes/GameModeMenu.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/GarageMenuFrames.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hangar_drive_detail
{
// Upper bounds on the number of targets; fewer stand when the map has fewer target spots.
constexpr int kTargetLimit = 5;
constexpr int kLowTierTargetLimit = 3;
constexpr int kMaxRebuildTargets = 10;
constexpr int kTargetTeam = 1;
constexpr int kTeamRelation = 2;
const char* const kTargetClasses[4] = {"Scout", "Light", "Medium", "Heavy"};
// The first build and a rebuild have separate flags, so a missing-spots report from one does not
// silence the report from the other.
bool g_noTargetSpotsReported = false;
bool g_noTargetSpotsOnRebuildReported = false;
} // namespace hangar_drive_detail

// The fraction is dropped before the clamp: 12.7 gives 12, while 0.4 becomes 0 and is then raised
// to 1.
int GameModeMenu::TargetLevel(float averageLevel)
{
    return std::clamp(static_cast<int>(averageLevel), 1, 100);
}

// The second modulo keeps negative indices inside the table: -1 % 4 is -1, plus 4 is 3, which
// gives "Heavy". An index of 5 wraps to 1 and gives "Light".
const char* GameModeMenu::TargetClassName(int index)
{
    return hangar_drive_detail::kTargetClasses[((index % 4) + 4) % 4];
}

// The tier is tested first, so at tier 1 even twelve test stacks give three targets. Below that, 4
// stacks still give five targets, 8 give eight and 12 stop at ten.
int GameModeMenu::RebuildTargetLimit(int testStacks, int tier)
{
    using namespace hangar_drive_detail;
    if (tier >= 1)
        return kLowTierTargetLimit;
    if (testStacks < 6)
        return kTargetLimit;
    if (testStacks < 10)
        return testStacks;
    return kMaxRebuildTargets;
}

// Later sources override earlier ones: the stack picked by id or, failing that, the one selected
// in the settings, then the menu target's build, then the test garage's entry. A source without a
// stack leaves the previous choice standing. The result can be null, so callers have to check it.
StackCfg* GameModeMenu::TestDriveStack()
{
    KelvoInventory& inventory = KelvoInventory::Get();
    StackCfg* stack = m_selectedStackId != kNoStack ? inventory.FindStack(m_selectedStackId, true) : nullptr;
    if (!stack)
        stack = GetSettings().GetSelectedStack();
    if (m_menuTargetSet && m_menuTarget && m_menuTarget->GetStackCfg())
        stack = m_menuTarget->GetStackCfg();
    if (testGarage)
        if (StackCfg* test = inventory.GetTestStack(GetTestGarageMenuFrame()->selectedIndex))
            stack = test;
    return stack;
}

// Pause also asks this, so a build whose slot check returns 0 blocks leaving a drive as well.
bool GameModeMenu::CanTestDrive()
{
    StackCfg* stack = TestDriveStack();
    return stack && stack->CheckSlots() != 0;
}

// The caller owns the new HUD and has to install it with SwapHud; nothing here touches m_testHud.
TankHUD* GameModeMenu::NewTestDriveHud()
{
    TankHUD* hud = new TankHUD();
    hud->Build();
    if (HudObject* chat = hud->FindElement("chat0"))
        chat->Hide();
    hud->ApplyElementMask(hud->elementMask, false);
    return hud;
}

void GameModeMenu::PrepareTestDrive()
{
    m_testDrive = false;
    m_menuTargetSet = false;
    // A camera or HUD that the mode is using at this moment is spared, since m_camera or m_hud
    // would otherwise point at freed memory.
    if (m_testCamera && m_testCamera != static_cast<GameCamera*>(m_camera))
        delete m_testCamera;
    if (m_testHud && static_cast<GameHUD*>(m_testHud) != m_hud)
        delete m_testHud;
    m_testDef = nullptr;
    m_testTank = nullptr;
    m_testCamera = new TankCamera();
    m_testHud = NewTestDriveHud();
    // The test HUD is installed just while the targets are created and is taken off again
    // afterwards; SetTestDrive installs it for the drive itself.
    SwapHud(m_testHud);
    CreateTargets();
    SwapHud(nullptr);
}

void GameModeMenu::DeleteTargets()
{
    // Works from the end of both lists, and takes a tank and a definition out of them before
    // freeing either, so the lists do not hold freed pointers. The tank is deleted before the
    // definition taken with it.
    while (m_targetTanks.Length() > 0)
    {
        TankObject* tank = m_targetTanks[m_targetTanks.Length() - 1];
        m_targetTanks.Remove(tank);
        TankDef* def = m_targetTankDefs.Length() > 0 ? m_targetTankDefs[m_targetTankDefs.Length() - 1] : nullptr;
        if (def)
            m_targetTankDefs.Remove(def);
        RemoveObject(tank);
        delete tank;
        if (def)
        {
            UnregisterDef(def);
            delete def;
        }
    }
    // Definitions whose object was never made.
    for (TankDef* def : m_targetTankDefs)
    {
        UnregisterDef(def);
        delete def;
    }
    m_targetTankDefs.Clear();
}

// Appends to the target lists without clearing them, so a rebuild has to call DeleteTargets first.
// The count is the smaller of the limit and the number of spots, and the finished targets are left
// disabled until RespawnTargets.
void GameModeMenu::MakeTargets(int limit, bool rebuild)
{
    using namespace hangar_drive_detail;
    if (m_teams)
        m_teams->SetAllRelations(kTeamRelation);
    KelvoInventory& inventory = KelvoInventory::Get();
    StackCfg* selected = GetSettings().GetSelectedStack();
    // Generated builds follow the level of the player's selected stack; without a selected stack
    // they get level 1.
    const int level = TargetLevel(selected ? selected->GetAverageLevel() : 1.0f);
    if (m_targetDefs.Length() == 0)
    {
        bool& once = rebuild ? g_noTargetSpotsOnRebuildReported : g_noTargetSpotsReported;
        if (!once)
            ReportAssert("ASSERT FAILED", "Expression: targetTanksGaragePositions.Length()", __FILE__,
                         rebuild ? 1306 : 1061, &once);
        once = true;
    }
    for (int i = 0; i < m_targetDefs.Length() && i < limit; ++i)
    {
        ObjectDef* spot = m_targetDefs[i];
        const int k = i % 4;
        // The player's own stacks serve as targets just on a rebuild from the test garage.
        // SetTestDrive therefore clears testGarage after its rebuild, not before.
        StackCfg* build = rebuild && testGarage ? inventory.GetStack(i) : inventory.GetTestStack(i);
        StackCfg* generated = nullptr;
        // A target past the stacks takes a generated build.
        if (!build)
            build = generated = CreateGeneratedStack(uint32_t(i + 1), level, level, 1, 1, k + 1);
        TankDef* def = new TankDef();
        char name[128];
        // This is the fallback name, such as "Light_5" for i = 5. TestStackTargetName replaces it
        // for an inventory build, and leaves it as it is when it fails.
        std::snprintf(name, sizeof(name), "%s_%d", TargetClassName(i), i);
        if (!generated)
            TestStackTargetName(build, name, sizeof(name));
        def->SetName(name);
        def->actorId = -1;
        def->engineSound = false;
        def->team = kTargetTeam;
        def->SetPosition(spot->GetPosition());
        def->SetRotation(spot->GetRotation());
        if (build)
            def->SetStack(build);
        // For an inventory build this pointer is null and the delete does nothing, so stacks
        // belonging to the inventory are not freed here.
        delete generated;
        const bool registered = RegisterDef(def);
        // Listed before the object is created, so that DeleteTargets can free the definition even
        // when no tank comes of it.
        m_targetTankDefs.Add(def);
        (void)registered;
        GameObject* object = CreateObject(def, nullptr);
        TankObject* tank = object ? object->AsTank() : nullptr;
        if (!tank)
            continue;
        // Targets stand where the hangar put them: no off-map return for them. They are computer tanks whose
        // AI is switched off, so they neither drive nor shoot.
        tank->offMapCheck = false;
        if (GameAI* ai = tank->GetActor() ? tank->GetActor()->GetAI() : nullptr)
            ai->SetEnabled(false);
        m_targetTanks.Add(tank);
    }
    DisableTargets();
}

// Returns false and leaves the buffer untouched when the body card has no name, the class is
// outside 1..7 or the buffer is unusable. A name that is too long is cut to fit by snprintf.
bool GameModeMenu::TestStackTargetName(StackCfg* stack, char* name, size_t size)
{
    const CardCfg* body = stack ? stack->GetFirstBodyCard() : nullptr;
    const char* bodyName = body && body->cardData ? body->cardData->name : nullptr;
    const int tankClass = stack ? stack->GetTankClass() : 0;
    if (!bodyName || !bodyName[0] || tankClass < 1 || tankClass > 7 || !name || size == 0)
        return false;
    std::snprintf(name, size, "%s_%s", bodyName, GetTankClassName(tankClass));
    return true;
}

void GameModeMenu::CreateTargets()
{
    using namespace hangar_drive_detail;
    MakeTargets(g_GraphicsInfo.qualityTier >= 1 ? kLowTierTargetLimit : kTargetLimit, false);
}

void GameModeMenu::RebuildTargets()
{
    // The old targets have to go first, because MakeTargets adds to the same lists.
    DeleteTargets();
    MakeTargets(RebuildTargetLimit(KelvoInventory::Get().GetTestStackCount(), g_GraphicsInfo.qualityTier), true);
}

void GameModeMenu::RespawnTargets()
{
    // Each target goes back, without delay, to the place kept in its definition, wherever it stood
    // before. A tank without a definition would go to the default position with no rotation.
    for (TankObject* tank : m_targetTanks)
    {
        ObjectDef* def = tank->GetDefinition();
        const Vector3 position = def ? def->GetPosition() : Vector3();
        const Quaternion orientation = def ? def->GetOrientation() : Quaternion::Identity;
        RespawnObject(tank, 0.0f, &position, &orientation);
    }
}

void GameModeMenu::DisableTargets()
{
    for (TankObject* tank : m_targetTanks)
        DisableObject(tank);
}

void GameModeMenu::CreateTestTank()
{
    // At most one test tank exists, so the previous tank and its definition go before a new build
    // is looked up. With no build, the drive has no tank and m_testTank stays null.
    RemoveTestTank();
    StackCfg* build = TestDriveStack();
    if (!build)
        return;
    Vector3 position = m_spotPositions[0];
    Vector3 rotation = m_spotRotations[0];
    // The first hangar spot is the default; a menu target hands over its own place, so the test
    // tank starts where that target stood.
    if (m_menuTargetSet && m_menuTarget && m_menuTarget->GetDefinition())
    {
        position = m_menuTarget->GetDefinition()->GetPosition();
        rotation = m_menuTarget->GetDefinition()->GetRotation();
    }
    m_testDef = new TankDef();
    m_testDefOwned = !RegisterDef(m_testDef);
    m_testDef->SetNameWide(GetSettings().options.GetPlayerDisplayName());
    m_testDef->actorId = 0;
    m_testDef->team = 0;
    m_testDef->SetPosition(position);
    m_testDef->SetRotation(rotation);
    m_testDef->SetStack(build);
    m_testDef->actorValue = static_cast<int32_t>(GetPlayerOptionBits());
    GameObject* object = CreateObject(m_testDef, nullptr);
    m_testTank = object ? object->AsTank() : nullptr;
    // The definition stays in m_testDef after a failed creation, and RemoveTestTank frees it
    // later.
    if (!m_testTank)
        return;
    m_testTank->SetInvulnerable(true);
    m_testTank->ResetAim();
}

void GameModeMenu::RemoveTestTank()
{
    if (m_testTank)
    {
        m_testTank->StopSoundsAndEffects();
        // The player actor is cleared while the tank still exists, since the check has to compare
        // it with the actor's object and the actor must not outlive its tank as the player.
        if (m_playerActor && m_playerActor->GetObject() == m_testTank)
            SetPlayerActor(nullptr);
        RemoveObject(m_testTank);
        delete m_testTank;
        m_testTank = nullptr;
    }
    if (m_testDef)
    {
        UnregisterDef(m_testDef);
        delete m_testDef;
        m_testDef = nullptr;
    }
}

void GameModeMenu::SetTestDrive(bool on)
{
    if (on == m_testDrive)
        return;
    if (on)
    {
        // The first drive makes the camera and HUD; later drives use them again.
        if (!m_testCamera || !m_testHud)
            PrepareTestDrive();
        if (m_menuTargetSet && m_menuTarget)
            DisableObject(m_menuTarget);
        CopyMapEnvironment();
        // The rebuild and CreateTestTank below both read testGarage, so it keeps its value until
        // the end of this branch.
        RebuildTargets();
        RemoveShownTank();
        m_testDrive = true;
        SwapCamera(m_testCamera);
        m_testCamera->UpdateMatrices();
        m_testHud->renderEnabled = true;
        SwapHud(m_testHud);
        CreateTestTank();
        m_resetDone = true;
        m_testCamera->SetMode(CAMERA_MODE_DRIVING);
        // The target is null when no tank could be made; the HUD owner and player actor are then
        // left alone too.
        m_testCamera->SetTargetObject(m_testTank);
        if (m_menuCamera)
            m_testCamera->StartTransitionFrom(m_menuCamera->position, &m_menuCamera->orientation);
        if (m_testTank)
        {
            m_testHud->SetOwner(m_testTank);
            SetPlayerActor(m_testTank->GetActor());
        }
        m_testHud->renderEnabled = false;
        // RebuildTargets left the targets disabled, so they are respawned at their spots here,
        // after the player's tank is in place.
        RespawnTargets();
        testGarage = false;
        return;
    }
    m_resetDone = false;
    // The tank goes while m_testDrive is still true; the menu camera and the normal HUD come back
    // after the shown tank is refreshed.
    RemoveTestTank();
    RefreshShownTank(true);
    m_testDrive = false;
    SwapCamera(m_menuCamera);
    SwapHud(nullptr);
    SetPlayerActor(nullptr);
    if (m_menuTargetSet && m_menuTarget)
        EnableObject(m_menuTarget);
    DisableTargets();
}

void GameModeMenu::Pause()
{
    if (!m_testDrive)
        return;
    // While this mode is the current one, a drive whose build no longer passes CanTestDrive is not
    // ended from here.
    if (GetCurrentGameMode() == this && !CanTestDrive())
        return;
    MenuScreen::GetInstance()->returnRequested = true;
    SetTestDrive(false);
}

// Outside a drive the base class's impact handling is skipped, and the impact just shows its
// effect.
void GameModeMenu::OnProjectileImpact(ImpactRecord& impact)
{
    if (m_testDrive)
        GameModeKelvo::OnProjectileImpact(impact);
    else
        SpawnImpactEffect(impact);
}

void GameModeMenu::RebuildTestDriveHud()
{
    // No drive prepared yet: the next one makes its HUD at the size then.
    if (!m_testHud)
        return;
    // The owner, element mask and mode are read before the old HUD is deleted, and are put on the
    // new one below.
    GameObject* owner = nullptr;
    uint32_t mask = 0;
    uint8_t modeValue = 0;
    const bool wasInstalled = m_testHud && m_hud == m_testHud;
    if (m_testHud)
    {
        owner = m_testHud->GetOwner();
        mask = m_testHud->elementMask;
        modeValue = m_testHud->modeByte;
        // An installed HUD is taken off first, so that m_hud does not point at the deleted object.
        if (wasInstalled)
            SwapHud(nullptr);
        delete m_testHud;
    }
    m_testHud = NewTestDriveHud();
    if (m_testDrive)
    {
        m_testHud->renderEnabled = true;
        SwapHud(m_testHud);
    }
    if (owner)
        m_testHud->SetOwner(owner);
    m_testHud->SetMode(modeValue);
    // The saved mask comes last and replaces the one NewTestDriveHud applied, so elements keep the
    // visibility they had before the rebuild.
    m_testHud->ApplyElementMask(mask, false);
    RebuildTargets();
    RespawnTargets();
}
