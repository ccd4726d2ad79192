// The tank object: its tables, its build-up from the sample match's player slot on the hills map, and its
// life (dying, wreck, respawn, lost tanks); the tank's hit record and the tank player.
#include "RecordingSounds.h"
#include "TankFixture.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/TankObjectHitsInformation.h"
#include "Game/GameObjects/TankPlayer.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Statistics.h"
#include "SDK/GameMap/MapEditor.h"
#include "Game/Configs/WeaponParams.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/utils/AutoPitch.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/SoundServices.h"
#include "utils/LogCapture.h"
#include <algorithm>
#include "support/GameScriptActionsOnce.h"

#include <cstring>
#include <memory>
#include <string>
#include <fstream>
#include <iterator>
#include <vector>

// The kind picks the row of icons and the class the place in it: class 3 gives 94 for kind 1 and
// 87 for kind 0. The player's 183 replaces the icon for kind 1 alone, so a player of kind 0 and
// class 3 keeps 87. Classes outside the table, such as -1 and 8, fall back to 85.
TEST(TankTables, MapIconsByClassKindAndPlayer)
{
    const struct
    {
        int tankClass, kind;
        bool player;
        int icon;
    } rows[] = {
        {0, 0, false, 85}, {0, 1, false, 85}, {1, 1, false, 92}, {1, 0, false, 85}, {2, 1, false, 93},
        {2, 0, false, 86}, {3, 1, false, 94},  {3, 0, false, 87}, {4, 1, false, 95}, {4, 0, false, 88},
        {5, 1, false, 96}, {6, 1, false, 96},  {6, 0, false, 89}, {7, 1, false, 98}, {7, 0, false, 91},
        {8, 1, false, 85}, {-1, 0, false, 85}, {3, 1, true, 183}, {3, 0, true, 87},  {0, 1, true, 183},
    };
    for (const auto& r : rows)
        EXPECT_EQ(TankMapIcon(r.tankClass, r.kind, r.player), r.icon) << r.tankClass << " " << r.kind;
}

// With the second argument true the class does not matter for the layers: even class 0 gets the
// hover files. With it false the class sets the layer count, and the classes without layers, 0 and
// 8, still report the volume 0.45.
TEST(TankTables, EngineSoundsAndMuzzleFlashesByClass)
{
    EXPECT_EQ(TankEngineSoundsFor(3, true).count, 3);
    EXPECT_FLOAT_EQ(TankEngineSoundsFor(3, true).volume, 0.7f);
    EXPECT_STREQ(TankEngineSoundsFor(0, true).layers[2].file, "data/sounds/objects/engine_hov_high.wav");
    const struct
    {
        int tankClass, layers;
    } sets[] = {{0, 0}, {1, 3}, {2, 3}, {3, 2}, {4, 3}, {5, 3}, {6, 2}, {7, 3}, {8, 0}};
    for (const auto& s : sets)
    {
        EXPECT_EQ(TankEngineSoundsFor(s.tankClass, false).count, s.layers) << s.tankClass;
        EXPECT_FLOAT_EQ(TankEngineSoundsFor(s.tankClass, false).volume, 0.45f);
    }
    // A computer's tank shows one effect for both views, while a human's has its own for the
    // sight. The class changes the human cannon's flash (3 against 4) and the machine gun's scale
    // (0.5 for class 1, 0.75 for class 3); a class past the table, 9, takes scale 1.
    const struct
    {
        int tankClass;
        bool machineGun, human;
        const char* flash;
        const char* zoom;
        float scale;
    } flashes[] = {
        {4, false, false, "tankmuzzle.psc", "tankmuzzle.psc", 1.0f}, // a computer's cannon
        {1, true, false, "m_gun.psc", "m_gun.psc", 0.5f},
        {4, false, true, "tankmuzzle_mine2_big.psc", "tankmuzzle_mine.psc", 1.0f},
        {3, false, true, "tankmuzzle_mine2.psc", "tankmuzzle_mine.psc", 1.0f},
        {3, true, true, "m_gun.psc", "tankmuzzle_mgun_zoom.psc", 0.75f},
        {0, false, true, nullptr, "tankmuzzle_mine.psc", 1.0f}, // no class card: no class effect
        {9, true, true, "m_gun.psc", "tankmuzzle_mgun_zoom.psc", 1.0f},
    };
    for (const auto& f : flashes)
    {
        const TankMuzzleEffects e = TankMuzzleEffectsFor(f.tankClass, f.machineGun, f.human);
        // A std::string cannot be built from a null pointer, so a missing flash becomes "-" on
        // both sides and the row without a class effect can be compared like the others.
        EXPECT_EQ(e.flash ? std::string(e.flash) : "-", f.flash ? std::string(f.flash) : "-") << f.tankClass;
        EXPECT_STREQ(e.zoomFlash, f.zoom);
        EXPECT_FLOAT_EQ(e.scale, f.scale);
    }
}

// There are seven kinds but six icons: kinds 0 to 5 map to 161 to 166, kind 6 has none, and kind
// 7, one past the end, is asked for to show that it gives -1 as well.
TEST(TankHitsInformation, SevenKindsAtFactorOneWithTheirIcons)
{
    TankObjectHitsInformation info;
    EXPECT_EQ(info.GetCriticalCount(), 7);
    EXPECT_EQ(info.GetDisplayCount(), 7);
    for (int kind = 0; kind < 7; ++kind)
        EXPECT_FLOAT_EQ(info.GetCritical(static_cast<int8_t>(kind)), 1.0f);
    const int icons[] = {161, 162, 163, 164, 165, 166, -1, -1};
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ(info.GetCriticalIcon(kind), icons[kind]);
    // The record keeps the owner twice, as a plain object and as a tank. Giving it an object that
    // is no tank must clear the tank pointer, or the record would go on pointing at the previous
    // owner.
    TankObject tank;
    info.SetOwner(&tank);
    EXPECT_EQ(info.tank, &tank);
    GameObject plain;
    info.SetOwner(&plain);
    EXPECT_EQ(info.tank, nullptr);
    EXPECT_EQ(info.GetOwner(), &plain);
}

// The same steering action is sent through both kinds of actor with the camera in the play view:
// the engine's actor refuses it and leaves the steering at zero, the tank player passes it on and
// the steering goes to 1.
TEST(TankPlayerActor, TheTankGetsItsControlsAlsoInThePlayView)
{
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    mode->SetCamera(new GameCamera());
    mode->GetCamera()->SetMode(CAMERA_MODE_PLAY_VIEW);
    ASSERT_EQ(mode->GetCamera()->mode, CAMERA_MODE_PLAY_VIEW);
    TankObject tank;
    GameAction right(4, GameActionState::Begin);
    GameActor engineActor;
    engineActor.SetObject(&tank);
    EXPECT_FALSE(engineActor.OnControl(right));
    EXPECT_EQ(tank.steerInput, 0.0f);
    TankPlayer player;
    EXPECT_FALSE(player.OnControl(right)); // no tank yet
    player.SetObject(&tank);
    EXPECT_TRUE(player.OnControl(right));
    EXPECT_EQ(tank.steerInput, 1.0f);
    // Both actors let go of the tank, which lives on this test's stack, before the game mode is
    // taken down.
    engineActor.SetObject(nullptr);
    player.SetObject(nullptr);
    SetCurrentGameMode(nullptr);
}

// The sample match's player slot, read from the generated map, made into a tank on the hills map.
class TankObjectTest : public HillsFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before anything is built on the base's world.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        std::ifstream file(root + "data/maps/edt/sample_match.edt", std::ios::binary);
        ASSERT_TRUE(file.good());
        // The extra parentheses round the first iterator keep this a variable; without them C++
        // would read the line as the declaration of a function.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        document = std::make_unique<MapDocument>();
        document->SetMapName("sample_match");
        DataBuffer in(bytes.data(), static_cast<int>(bytes.size()));
        UseGameScriptActions();
        ASSERT_TRUE(document->Read(in));
        ASSERT_NE(document->definitions, nullptr);
        // The cast gives null both when the name is not in the map and when it belongs to another
        // kind of definition, so the one check below covers both.
        slot = dynamic_cast<TankDef*>(document->definitions->FindObjectDef("player_001"));
        ASSERT_NE(slot, nullptr) << "the player's slot is a tank definition";
        // The slot is moved from its place in the match to the plateau at x 0 and z 0, which is
        // where the tests' position checks expect the tank.
        slot->SetPosition(Vector3(0.0f, kPlateauHeight, 0.0f));
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr); // the objects go before the definitions
        // The builds and the document own the definitions the tanks were made from, so they can go
        // once the mode's tanks are gone; the card and component tables are cleared after the last
        // definition.
        builds.clear();
        document.reset();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        HillsFixture::TearDown();
    }
    // A definition like the slot's carrying another sample build; none when its file is missing.
    TankDef* DefinitionOf(const char* name)
    {
        // A build is one line of text, so a single getline reads all of it; it fails alike for a
        // missing and for an empty file.
        std::ifstream file(root + "data/configs/samples/" + name + ".stack");
        std::string text;
        if (!std::getline(file, text))
            return nullptr;
        // The fixture keeps the definition until TearDown. The returned pointer stays good while
        // more builds are added, since the vector moves its unique_ptrs and not the definitions
        // they hold.
        builds.push_back(std::make_unique<TankDef>());
        builds.back()->SetPosition(slot->GetPosition());
        builds.back()->GetStack()->FromText(text.c_str());
        return builds.back().get();
    }
    // Makes a tank in the order the tests rely on: the actor id goes into the definition before
    // the tank is constructed from it, and the body enters the physics world after Create. The id
    // is written into the shared definition, so a second tank from the same one changes it there
    // too. An id of -1 makes a computer's tank.
    TankObject* MakeTank(int actorId, TankDef* def = nullptr)
    {
        def = def ? def : slot;
        def->actorId = actorId;
        auto* tank = new TankObject(def);
        tank->Create();
        mode->AddObject(tank);
        tank->AddToPhysicsWorld(nullptr);
        return tank;
    }
    // Moves this one tank and the physics world, 24 steps to the second. The mode's other objects
    // are not updated, so a wreck made on the way does not age here.
    void Steps(TankObject* tank, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            FrameTime = kTankStep;
            tank->Update();
            World()->Step(false);
        }
    }

    std::unique_ptr<MapDocument> document;
    std::vector<std::unique_ptr<TankDef>> builds;
    // Borrowed from the document, which owns it; it is good until the document is reset.
    TankDef* slot = nullptr;
};

TEST_F(TankObjectTest, TheSampleSlotGetsModelBodyAndWeaponsOfItsMediumBuild)
{
    TankObject* tank = MakeTank(0);
    EXPECT_EQ(std::string(tank->GetConfigName()), tank->GetStackCfg()->GetName());
    EXPECT_EQ(tank->tankClass, 3); // ClassMedium
    ASSERT_NE(tank->model, nullptr);
    ASSERT_NE(tank->model->GetRoot(), nullptr);
    ASSERT_NE(tank->physicsTank, nullptr);
    EXPECT_EQ(tank->GetPhysicsBody(), tank->physicsTank->GetChassis());
    EXPECT_EQ(tank->GetVehicle(), tank->physicsTank);
    EXPECT_EQ(tank->physicsTank->GetWheelCount(), 4);
    ASSERT_NE(tank->mainGun, nullptr);
    EXPECT_NE(tank->mainGun->AsProjectileGun(), nullptr);
    // Slot 0 answers with the main gun and slot 1 with the secondary, whichever kind the build
    // has; here that is the mortar, so there is no mine layer.
    EXPECT_EQ(tank->FindWeaponInSlot(0), tank->mainGun);
    EXPECT_NE(tank->mortarGun, nullptr); // the build's secondary is a mortar
    EXPECT_EQ(tank->mineLayer, nullptr);
    EXPECT_EQ(tank->FindWeaponInSlot(1), tank->mortarGun);
    ASSERT_NE(tank->hitsInfo, nullptr);
    EXPECT_EQ(tank->GetHitsInformation(), tank->hitsInfo);
    EXPECT_EQ(tank->model->GetRoot()->GetLodBias(), 0);
    EXPECT_FLOAT_EQ(tank->GetLife(), tank->GetMaxLife());
    EXPECT_GT(tank->GetMaxLife(), 1.0f);
    // Body and turret bounds; the body settles on its tracks.
    EXPECT_GT(tank->GetLocalBounds().GetSize().x, 0.5f);
    // Two seconds of physics. A body that fell through the ground or was thrown off it would be
    // out of the 2 m band round the plateau by then.
    Steps(tank, 48);
    EXPECT_EQ(tank->physicsTank->GetWheelCount(), 4);
    EXPECT_NEAR(tank->GetPosition().y, kPlateauHeight, 2.0f);
    EXPECT_FALSE(tank->IsOffMapTooLong());
}

// A build without a turret on a hull that needs one makes no tank (it stood at the world's origin without
// physics): it is refused with the reason in the log and the tank gets a generated build, on the ground.
TEST_F(TankObjectTest, ABuildWithoutItsTurretIsRefusedForTheFallbackBuild)
{
    // This is the slot's own build and not a copy, so the tank made below gets the changed one.
    // SetUp reads the map anew for each test, which keeps the change from the others.
    StackCfg* stack = slot->GetStack();
    ASSERT_EQ(stack->WhyNoTank(), nullptr);
    // The loop runs from the end because removing a card shortens the list: going forward, the
    // card after a removed one would be stepped over.
    for (int i = stack->cards.Length() - 1; i >= 0; --i)
        if (stack->cards.items[i]->cardData && stack->cards.items[i]->cardData->type == CARD_TURRET)
            stack->RemoveCard(stack->cards.items[i]);
    // WhyNoTank gives null for a build that can make a tank and otherwise the reason in words, the
    // same words the log line below has to carry.
    ASSERT_STREQ(stack->WhyNoTank(), "it has no turret and its hull needs one");
    // The capture has to stand before the tank is made, since the refusal is logged while that
    // happens.
    LogCapture log;
    TankObject* tank = MakeTank(0);
    EXPECT_NE(log.Text().find("cannot make a tank (it has no turret and its hull needs one): the fallback build is used"),
              std::string::npos)
        << log.Text();
    ASSERT_NE(tank->GetStackCfg(), nullptr);
    EXPECT_EQ(tank->GetStackCfg()->WhyNoTank(), nullptr);
    ASSERT_NE(tank->model, nullptr);
    EXPECT_NE(tank->model->GetTurret(), nullptr);
    ASSERT_NE(tank->physicsTank, nullptr);
    Steps(tank, 48);
    EXPECT_NEAR(tank->GetPosition().x, slot->GetPosition().x, 2.0f) << "at its place, not the world's origin";
    EXPECT_NEAR(tank->GetPosition().y, kPlateauHeight, 2.0f);
}

TEST_F(TankObjectTest, AComputerTankDrawsWithLessDetailAndHasNoTracksSound)
{
    // With id -1 the tank has no actor. Its model then gets a detail bias of 1, where the tank
    // with actor id 0 in the test of the sample slot has 0.
    TankObject* tank = MakeTank(-1);
    ASSERT_NE(tank->model, nullptr);
    EXPECT_EQ(tank->model->GetRoot()->GetLodBias(), 1);
    EXPECT_EQ(tank->tracksSound, nullptr);
    EXPECT_FALSE(tank->HasActorId());
}

// Hovering is apart from the class: the hover build is class 3, the same as the medium one. It
// shows in the trails, which are missing on both sides for a hover tank and present on both for
// the tracked ones.
TEST_F(TankObjectTest, HoverTracksLeaveNoMarksAndSplashNoWater)
{
    const struct
    {
        const char* build;
        bool hover;
        int tankClass;
    } rows[] = {{"sample_hover", true, 3}, {"sample_light", false, 2}, {"sample_heavy", false, 4}};
    for (const auto& r : rows)
    {
        TankDef* def = DefinitionOf(r.build);
        ASSERT_NE(def, nullptr) << r.build;
        TankObject* tank = MakeTank(0, def);
        ASSERT_NE(tank->model, nullptr) << r.build;
        EXPECT_EQ(tank->IsHover(), r.hover) << r.build;
        EXPECT_EQ(tank->tankClass, r.tankClass) << r.build;
        EXPECT_EQ(tank->trackTrails[0] == nullptr, r.hover) << r.build;
        EXPECT_EQ(tank->trackTrails[1] == nullptr, r.hover) << r.build;
        EXPECT_EQ(tank->physicsTank->GetWheelCount(), 4) << r.build;
        ASSERT_NE(tank->mainGun, nullptr) << r.build;
        EXPECT_EQ(tank->mineLayer != nullptr, std::string(r.build) == "sample_heavy");
        EXPECT_EQ(tank->mortarGun, nullptr);
    }
}

TEST_F(TankObjectTest, AHoverSkirtOnTheSeaIsInWaterUntilItLeavesIt)
{
    // A point of the hills whose ground lies well under the sea plane.
    Vector3 sea(1e9f, 0.0f, 0.0f);
    // Looks over a 20 m grid for the first point with ground below -5. The break leaves the inner
    // loop alone; the outer one stops because x is then no longer the 1e9 that stands for nothing
    // found.
    for (float x = -480.0f; x <= 480.0f && sea.x > 1e8f; x += 20.0f)
        for (float z = -480.0f; z <= 480.0f; z += 20.0f)
            if (terrain->GetHeight(x, z) < -5.0f)
            {
                sea = Vector3(x, 0.0f, z);
                break;
            }
    ASSERT_LT(sea.x, 1e8f) << "the hills map has no sea";
    const auto step = [&](TankObject* tank, int n) {
        for (int i = 0; i < n; ++i)
        {
            FrameTime = kTankStep;
            tank->Update();
            mode->StepPhysics(0);
        }
    };
    const struct
    {
        const char* build;
        bool inWater;
    } rows[] = {{"sample_hover", true}, {"sample_light", false}};
    // Each tank stays in the mode after its row, so the next is set down 30 m further along: the
    // hover tank at z 0, the light one at z 30.
    float plateauZ = 0.0f;
    for (const auto& r : rows)
    {
        TankDef* def = DefinitionOf(r.build);
        ASSERT_NE(def, nullptr) << r.build;
        def->SetPosition(sea);
        TankObject* tank = MakeTank(-1, def);
        // One second on the same point of the sea for both builds. Only the hover tank may report
        // water there, so the flag follows the running gear and not the place alone.
        step(tank, 24);
        EXPECT_EQ(tank->inWater, r.inWater) << r.build;
        tank->SetPosition(Vector3(0.0f, kPlateauHeight, plateauZ)); // up on the plateau, apart from the others
        plateauZ += 30.0f;
        step(tank, 24);
        EXPECT_FALSE(tank->inWater) << r.build;
    }
}

TEST_F(TankObjectTest, DyingOnceThenAWreckNamedAfterTheBuild)
{
    TankObject* tank = MakeTank(0);
    tank->SetState(GAMEOBJECT_DESTROYED);
    EXPECT_FLOAT_EQ(tank->GetDyingTimer(), TANK_DYING_TIME);
    Steps(tank, 48); // two seconds
    tank->SetState(GAMEOBJECT_DESTROYED); // the timer does not start again
    // The 48 steps took two seconds off the timer. Had the second call started it again, it would
    // read the full dying time.
    EXPECT_NEAR(tank->GetDyingTimer(), TANK_DYING_TIME - 2.0f, 1e-3f);
    // Counts the hulls in the mode's own list by their type; each successful cast adds one.
    auto wrecks = [&] {
        int n = 0;
        for (GameObject* o : mode->GetObjects())
            n += dynamic_cast<DeathTankObject*>(o) != nullptr;
        return n;
    };
    // These make 95 steps, about 3.96 s, and the two after the checks 97, about 4.04 s. The change
    // to a wreck is bracketed so that rounding in the step on which the time runs out does not
    // matter.
    Steps(tank, 47);
    EXPECT_EQ(tank->GetState(), GAMEOBJECT_DESTROYED);
    EXPECT_EQ(wrecks(), 0);
    Steps(tank, 2);
    EXPECT_EQ(tank->GetState(), GAMEOBJECT_WRECK);
    ASSERT_EQ(wrecks(), 1);
    for (GameObject* o : mode->GetObjects())
        if (auto* hull = dynamic_cast<DeathTankObject*>(o))
        {
            EXPECT_EQ(std::string(hull->GetDeathTankDef()->GetName()),
                      std::string(tank->GetStackCfg()->GetName()) + "_death");
        }
    // A respawned tank is whole again, its lost cards back; its next death leaves a second wreck.
    StackCfg* build = tank->GetStackCfg();
    // The mortar card is switched off by hand, as a lost one would be, and the life set to zero,
    // so that the checks after the respawn can pass only if it restored both.
    CardCfg* mortar = build->GetSecondaryWeaponCard();
    ASSERT_NE(mortar, nullptr);
    build->SetCardEnabled(mortar, false);
    EXPECT_FALSE(mortar->enabled);
    tank->SetLife(0.0f);
    tank->Respawn();
    EXPECT_TRUE(mortar->enabled);
    EXPECT_EQ(tank->GetState(), GAMEOBJECT_ALIVE);
    EXPECT_FLOAT_EQ(tank->GetLife(), tank->GetMaxLife());
    // Setting the wreck state directly skips the dying time and makes the hull at once. The first
    // hull is still in the list, hence two.
    tank->SetState(GAMEOBJECT_WRECK);
    EXPECT_EQ(wrecks(), 2);
}

TEST_F(TankObjectTest, UpsideDownForEightSecondsIsLostButNeverBelowTheFloor)
{
    TankObject* tank = MakeTank(-1);
    Steps(tank, 24);
    // Half a turn about z points the tank's up axis at the ground. The body is set 1 m above the
    // plateau so that it is upside down but not off the map.
    Matrix flipped = Matrix::MakeRotationZ(3.14159265f);
    flipped.SetTranslation(Vector3(0.0f, kPlateauHeight + 1.0f, 0.0f));
    tank->SetTransform(flipped);
    tank->SetPosition(flipped.GetTranslation());
    // The time is handed to the check directly, with no physics between, so the tank cannot roll
    // back. Eight times 1.0 is exactly 8 in a float and the limit has to be passed, not reached;
    // the further 0.1 s does that.
    for (int s = 0; s < 8; ++s)
        tank->CheckOffMap(1.0f);
    EXPECT_FALSE(tank->IsOffMapTooLong()); // exactly 8 s is not yet too long
    tank->CheckOffMap(0.1f);
    EXPECT_TRUE(tank->IsOffMapTooLong());
    // Without this the second half would begin with 8.1 s on the timer and be lost at once.
    tank->ResetOffMapTimer();
    // Placing stands a tank on the ground; below the floor it can only fall, so its body is put there.
    flipped.SetTranslation(Vector3(0.0f, -25.0f, 0.0f));
    tank->physicsTank->SetTransform(flipped);
    // Brings the body's new place into the tank object; before it, GetPosition would still tell of
    // the plateau.
    tank->UpdateMovement(false);
    ASSERT_LT(tank->GetPosition().y, -20.0f);
    // Twenty seconds, well past the eight that lose a tank above the floor, and still upside down:
    // below the floor the time is not held against it.
    for (int s = 0; s < 20; ++s)
        tank->CheckOffMap(1.0f);
    EXPECT_FALSE(tank->IsOffMapTooLong());
}

TEST_F(TankObjectTest, DisablingOrEnablingHidesUntilTheNextVisibilityUpdate)
{
    TankObject* tank = MakeTank(0);
    // Both directions hide the tank, enabling too: it is not shown until a visibility update has
    // chosen its detail again.
    for (bool on : {true, false})
    {
        tank->SetEnabled(on);
        EXPECT_EQ(tank->GetLodLevel(), LOD_HIDDEN);
        EXPECT_EQ(tank->IsEnabled(), on);
    }
    // The controls are held at 1 first, so a sum of zero shows that switching the input off lets
    // them go instead of leaving the tank driving on.
    tank->steerInput = tank->throttleInput = tank->yawInput = 1.0f;
    tank->SetInputEnabled(false);
    EXPECT_EQ(tank->steerInput + tank->throttleInput + tank->yawInput, 0.0f);
}

TEST_F(TankObjectTest, TheMainGunCarriesTheBuildsAmmunitionPartAndFlashAndSwitchesByKeys)
{
    TankObject* tank = MakeTank(0);
    ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    ASSERT_NE(gun, nullptr);
    const WeaponParams* primary = tank->GetStackCfg()->GetPrimaryWeaponParams();
    ASSERT_NE(primary, nullptr);
    ASSERT_EQ(gun->ammoTypes.Length(), primary->projectiles.Length());
    // With a single shell the pick and the wrap below would both stay at index 0 and prove
    // nothing.
    ASSERT_GE(gun->ammoTypes.Length(), 2) << "the sample gun has more than one shell";
    for (int i = 0; i < gun->ammoTypes.Length(); ++i)
        EXPECT_EQ(gun->ammoTypes[i], primary->projectiles[i]);
    EXPECT_EQ(gun->GetSelectedAmmoIndex(), 0);
    EXPECT_EQ(gun->shotsInClip, gun->GetClipSize()) << "it starts loaded";
    EXPECT_EQ(gun->gunPart, tank->model->GetGun());
    ASSERT_NE(gun->gunPart, nullptr);
    // A medium tank's own flash and the sight's flash; the build's files exist in the generated data.
    const TankMuzzleEffects flash = TankMuzzleEffectsFor(tank->tankClass, gun->automatic, true);
    ASSERT_NE(gun->GetEffectConfig(), nullptr);
    EXPECT_EQ(gun->GetEffectConfig(), PCfgMgr::GetConfig(flash.flash));
    EXPECT_EQ(gun->GetSecondEffectConfig(), PCfgMgr::GetConfig(flash.zoomFlash));
    EXPECT_FLOAT_EQ(gun->GetEffectScale(), flash.scale);

    // The pick key names an entry; the next key steps on and wraps; both empty the clip for a reload.
    const int last = gun->ammoTypes.Length() - 1;
    GameActionInt pick(58, GameActionState::End, last);
    tank->HandleControlEvent(pick);
    EXPECT_EQ(gun->GetSelectedAmmoIndex(), last);
    EXPECT_EQ(gun->shotsInClip, 0);
    GameAction next(57, GameActionState::End);
    tank->HandleControlEvent(next);
    EXPECT_EQ(gun->GetSelectedAmmoIndex(), 0);
    // One past the last entry. The selection stays at 0, where clamping the index would have moved
    // it to the last shell.
    GameActionInt past(58, GameActionState::End, last + 1);
    tank->HandleControlEvent(past);
    EXPECT_EQ(gun->GetSelectedAmmoIndex(), 0);
}


TEST_F(TankObjectTest, TheSampleBuildDrivesOnItsCardsRunningGear)
{
    // The build's engine and tracks cards give the running gear (power, suspension, brakes, grip): summed
    // placeholder values once left a tank sitting on its belly with 10 horsepower.
    TankObject* tank = MakeTank(0);
    ASSERT_NE(tank->params, nullptr);
    EXPECT_FLOAT_EQ(tank->params->power_hp(), 600.0f);
    EXPECT_FLOAT_EQ(tank->params->suspForce(), 6000.0f);
    Steps(tank, 48);
    const Vector3 start = tank->GetPosition();
    float topSpeed = 0.0f;
    // Five seconds at full throttle. The tank's own steps have to stand round the world's: the
    // drive is applied before it and the body's result taken over after it.
    for (int i = 0; i < 24 * 5; ++i)
    {
        FrameTime = kTankStep;
        tank->throttleInput = 1.0f;
        tank->Update();
        tank->PrePhysicsUpdate(kTankStep);
        World()->Step(false);
        tank->PostPhysicsUpdate(kTankStep);
        topSpeed = std::max(topSpeed, tank->physicsTank->GetForwardSpeed());
    }
    EXPECT_GT((tank->GetPosition() - start).Length(), 30.0f);
    // The tolerance works both ways: the tank has to reach its rated speed within the five seconds
    // and must not run past it.
    EXPECT_NEAR(topSpeed, tank->params->maxSpeed_mpers(), 1.0f);
}

namespace
{
// Remembers which samples were asked for; the engine layers are those named "/engine_".
using EngineSoundRecorder = RecordingSoundServices;
} // namespace

TEST_F(TankObjectTest, TheEngineSoundFollowsTheBuildsClassAndTheEngineSpeed)
{
    EngineSoundRecorder recorder;
    // The recorder has to be in place before a tank is made, since the engine's samples are asked
    // for while the tank is built.
    SetSoundServices(&recorder);
    const struct
    {
        const char* build;
        bool engineSound;
        int layers;
        float volume;
        int gearCount;
    } rows[] = {{"sample_medium", true, 2, 0.45f, 4},
                {"sample_heavy", true, 3, 0.45f, 4},
                {"sample_hover", true, 3, 0.7f, 1}, // a hover drive has a single ratio
                {"sample_light", false, 0, 0.0f, 4}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.build);
        recorder.samples.clear();
        TankDef* def = DefinitionOf(r.build);
        ASSERT_NE(def, nullptr);
        // The definition's flag goes before the class: the light build is class 2, which has three
        // layers in the table, yet with the flag off no sample is asked for and no engine sound is
        // made.
        def->engineSound = r.engineSound;
        TankObject* tank = MakeTank(-1, def);
        EXPECT_EQ(recorder.CountSamples("/engine_"), r.layers);
        ASSERT_EQ(tank->engineSound != nullptr, r.engineSound);
        ASSERT_NE(tank->params, nullptr);
        EXPECT_EQ(tank->params->gearCount, r.gearCount);
        if (!tank->engineSound)
            continue;
        ASSERT_EQ(tank->engineSound->GetLayerCount(), r.layers);
        EXPECT_FLOAT_EQ(tank->engineSound->volume, r.volume);
        // The cast holds because the recorder is the sound service here and made this source.
        auto* lowest = static_cast<EngineSoundRecorder::Source*>(tank->engineSound->GetLayer(0)->source);
        EXPECT_FLOAT_EQ(lowest->minDistance, 15.0f);

        // Idling close by, the lowest layer plays at its own pitch; far off, every layer pauses.
        tank->physicsTank->SetEngineState(750.0f, 1.0f, 1.0f);
        // The distance is kept squared and set by hand, as no camera is moved in this test: 20 m
        // away and then 120 m.
        tank->cameraDistanceSq = 20.0f * 20.0f;
        tank->UpdateEngineSound();
        EXPECT_TRUE(lowest->playing);
        EXPECT_NEAR(lowest->pitch, 1.0f, 1e-5f);
        tank->cameraDistanceSq = 120.0f * 120.0f;
        tank->UpdateEngineSound();
        EXPECT_FALSE(lowest->playing);
    }
    // The tanks go before the recorder that made their sources.
    SetCurrentGameMode(nullptr);
    // The recorder is a local and ends before TearDown runs, so the mode had to go here; the
    // fixture's pointer must not outlive it.
    mode = nullptr;
    SetSoundServices(nullptr);
}

TEST_F(TankObjectTest, TheBuildsStatisticsCountTimeInUseAndDistanceWhenItHasAnEntry)
{
    Statistics stats;
    stats.context.fixedFrameStep = kTankStep;
    AchievementServices services;
    services.statistics = &stats;
    SetAchievementServices(services);
    TankObject* tank = MakeTank(-1);
    ASSERT_NE(tank->GetStackCfg(), nullptr);
    const int32_t id = static_cast<int32_t>(tank->GetStackCfg()->m_dbId);
    Steps(tank, 3); // no entry yet: nothing is kept
    EXPECT_EQ(stats.GetWeaponStatsCount(), 0);

    // No bytes are parsed: the call is made for the entry it creates under the build's id. The
    // values are then zeroed by hand so that the sums below start from nothing.
    stats.ParseWeaponStats(nullptr, 0, id);
    Weapon_Stats* entry = stats.FindWeaponStats(id);
    ASSERT_NE(entry, nullptr);
    entry->usedTime = 0.0f;
    entry->distanceMoved = 0.0f;
    tank->renderPosition = Vector3(0.0f, kPlateauHeight, 0.0f);
    // Marks the last position as unknown. Otherwise the jump from where the steps above left the
    // tank would be counted as distance driven.
    tank->statsPosValid = false;
    tank->UpdateBuildStatistics(); // the first report only takes the position
    EXPECT_FLOAT_EQ(entry->distanceMoved, 0.0f);
    tank->renderPosition = Vector3(3.0f, kPlateauHeight, 4.0f);
    tank->UpdateBuildStatistics();
    // The move of 3 along x and 4 along z is 5 m. The time counts both reports, one fixed step
    // each, although the first added no distance.
    EXPECT_NEAR(entry->distanceMoved, 5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(entry->usedTime, 2.0f * kTankStep);
    // The services point at this test's local statistics, so they are replaced before those end.
    SetAchievementServices(AchievementServices());
}

TEST_F(TankObjectTest, AnOutsideDriverSteersAndTheTurretSwingsBackOverTheHull)
{
    TankObject* tank = MakeTank(0);
    tank->drivenFromOutside = true;
    tank->outsideSteer = 0.5f;
    tank->outsideThrottle = 1.0f;
    const Vector3 hull = -tank->GetTransform().GetColumn3(2);
    // The heading is 0 when facing -z and grows to the left: a hull looking along (0, 0, -1) gives
    // a barrel direction of about (-0.05, 0, -1) after the added 0.05 rad.
    const float heading = std::atan2(-hull.x, -hull.z) + 0.05f; // the barrel a little to the left
    tank->gunDirection = Vector3(-std::sin(heading), 0.0f, -std::cos(heading));
    FrameTime = kTankStep;
    tank->Update();
    EXPECT_FLOAT_EQ(tank->steerInput, 0.5f);
    EXPECT_FLOAT_EQ(tank->throttleInput, 1.0f);
    // Negative yaw turns to the right. Even an offset as small as 0.05 rad has to give a clear
    // input, more than 0.3.
    EXPECT_LT(tank->yawInput, -0.3f); // back to the right, toward the hull's axis
}

namespace
{
// The one-shot sounds a match plays by file name.
class WreckSounds : public SoundServices
{
public:
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    void PlaySoundFileAt(const char* fileName, const Vector3&, float, float) override { files.push_back(fileName); }
    // Counts the recorded plays whose file name contains the piece, so the tests need not know
    // folders or numbered variants.
    int Count(const char* piece) const
    {
        int n = 0;
        for (const std::string& f : files)
            n += f.find(piece) != std::string::npos;
        return n;
    }
    std::vector<std::string> files;
};

// Finds a hull by its place among the hulls in the mode's list, from 0, or null when there are
// fewer. The test below counts on vanished hulls staying in the list: the second death's hull is
// index 1, the third's index 2.
DeathTankObject* HullOf(GameMode* mode, int index)
{
    int n = 0;
    for (GameObject* o : mode->GetObjects())
        if (auto* hull = dynamic_cast<DeathTankObject*>(o))
            if (n++ == index)
                return hull;
    return nullptr;
}
} // namespace

// A hull lies for the tank's death time and vanishes in the step its time ends, with the burst's sound; a
// respawning tank takes its hull away at the hull's next step; a hull whose tank left lies on (one whose tank
// was only disabled keeps it); a drowned hull goes without a burst.
TEST_F(TankObjectTest, WreckLiesForTheDeathTimeThenVanishes)
{
    WreckSounds sounds;
    SetSoundServices(&sounds);
    // A failed ASSERT returns from the test early. Declared after the sounds, this object is
    // destroyed before them, so the service is taken out while they still exist.
    struct Restore
    {
        ~Restore() { SetSoundServices(nullptr); }
    } restore;
    TankObject* tank = MakeTank(-1);
    tank->SetState(GAMEOBJECT_WRECK);
    DeathTankObject* hull = HullOf(mode, 0);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->GetDeathOwner(), tank);
    EXPECT_EQ(hull->GetDeathKind(), 0);
    EXPECT_EQ(sounds.Count("tank_death"), 1);
    const float lifetime = hull->GetLifetime();
    ASSERT_GT(lifetime, 1.0f);
    // The small amount taken off keeps float error from adding a step: a lifetime of exactly 240
    // steps may divide to 240.00001, which would otherwise round up to 241.
    const int steps = int(std::ceil(lifetime / kTankStep - 1e-4f));
    for (int i = 0; i < steps; ++i)
    {
        FrameTime = kTankStep;
        hull->Update();
        ASSERT_FALSE(hull->HasVanished()) << "step " << i;
    }
    EXPECT_LE(hull->GetRemainingTime(), 0.0f);
    // The time has run out by now, but the hull vanishes in the update that finds it used up, one
    // after the update that used it up.
    FrameTime = kTankStep;
    hull->Update();
    EXPECT_TRUE(hull->HasVanished());
    // It stays in the match's list as it was (the match would delete a removed object).
    EXPECT_NE(hull->GetState(), GAMEOBJECT_REMOVED);
    EXPECT_TRUE(hull->BurstOnVanishing());
    EXPECT_EQ(sounds.Count("tank_disappear"), 1);

    // The next death's hull goes when the tank comes back.
    tank->Respawn();
    tank->SetState(GAMEOBJECT_WRECK);
    DeathTankObject* second = HullOf(mode, 1);
    ASSERT_NE(second, nullptr);
    tank->SetLife(tank->GetMaxLife());
    tank->Respawn();
    // The hull goes only if its tank is really back, so that is made sure of before the hull's
    // single update; its own lifetime has hardly begun.
    ASSERT_TRUE(tank->IsEnabledAndAlive());
    FrameTime = kTankStep;
    second->Update();
    EXPECT_TRUE(second->HasVanished());

    // A hull whose tank left the match (forgotten while removed) drops it and lies on for its time; a tank only
    // disabled at its death, which every object forgets then, is still the hull's. One made without a tank goes
    // at once.
    tank->SetState(GAMEOBJECT_WRECK);
    DeathTankObject* third = HullOf(mode, 2);
    ASSERT_NE(third, nullptr);
    third->ForgetObject(tank);
    EXPECT_EQ(third->GetDeathOwner(), tank) << "a tank disabled at its death is not gone";
    tank->SetState(GAMEOBJECT_REMOVED);
    third->ForgetObject(tank);
    EXPECT_EQ(third->GetDeathOwner(), nullptr);
    FrameTime = kTankStep;
    third->Update();
    EXPECT_FALSE(third->HasVanished());
    // Half a step is left: the first update takes the time below zero and the second makes the
    // hull vanish, the same order as for the first hull.
    third->SetLifetime(0.5f * kTankStep);
    third->Update();
    third->Update();
    EXPECT_TRUE(third->HasVanished());
    third = nullptr;
    DeathTankDef orphanDef;
    orphanDef.SetName("orphan_death");
    orphanDef.SetStack(tank->GetStackCfg());
    auto* orphan = dynamic_cast<DeathTankObject*>(mode->CreateObject(&orphanDef, nullptr));
    ASSERT_NE(orphan, nullptr);
    // Being given no owner ends the hull at once, without an update. That differs from the third
    // hull, which had a tank and lost it, and lay on.
    orphan->SetDeathOwner(nullptr);
    EXPECT_TRUE(orphan->HasVanished());

    // A drowned tank's hull (death kind 1): the drowning sound when made, no burst when it goes.
    tank->Respawn();
    DeathTankDef drownedDef;
    drownedDef.SetName("drowned_death");
    drownedDef.SetStack(tank->GetStackCfg());
    drownedDef.deathKind = 1;
    drownedDef.SetPosition(tank->GetPosition());
    auto* drowned = dynamic_cast<DeathTankObject*>(mode->CreateObject(&drownedDef, nullptr));
    ASSERT_NE(drowned, nullptr);
    // The owner has to be dead before it is handed over: a hull whose tank is alive goes at its
    // next update, and the lifetime set below would not be what ended it.
    tank->SetState(GAMEOBJECT_WRECK);
    drowned->SetDeathOwner(tank);
    EXPECT_EQ(drowned->GetDeathKind(), 1);
    EXPECT_EQ(sounds.Count("tank_drown"), 1);
    // The hulls before this one may have played their burst, so the count is taken here and
    // compared afterwards instead of a fixed number.
    const int bursts = sounds.Count("tank_disappear");
    drowned->SetLifetime(kTankStep * 0.5f);
    for (int i = 0; i < 3 && !drowned->HasVanished(); ++i)
    {
        FrameTime = kTankStep;
        drowned->Update();
    }
    EXPECT_TRUE(drowned->HasVanished());
    EXPECT_FALSE(drowned->BurstOnVanishing());
    EXPECT_EQ(sounds.Count("tank_disappear"), bursts);
}

// The rows fit a size that grows with the square of the distance up to 50 m, from a quarter to the
// whole: at 25 m it is 0.25 + 0.75 * 0.25 = 0.4375. Farther away, without the close-up flag, or at
// a distance that is not a number, the size stays whole.
TEST(WreckRules, CloseUpEffectSizeShrinksNearTheCamera)
{
    const struct
    {
        float distance;
        bool closeUp;
        float size;
    } rows[] = {{25.0f, true, 0.4375f}, {50.0f, true, 1.0f}, {0.0f, true, 0.25f}, {60.0f, true, 1.0f},
                {25.0f, false, 1.0f}, {NAN, true, 1.0f}};
    for (const auto& r : rows)
        EXPECT_NEAR(DeathTankEffectSize(1.0f, r.distance, r.closeUp), r.size, 1e-5f) << r.distance;
}
