// The game layer's mode base without a map: the weapon factory, the action rules, pause frames, kill and
// result events, the guest's online statistics, the ambient loop, the ground snap, the respawn-map and
// navigation rules and the air-strike launches.
#include "Game/Configs/StackCfg.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/actions/SAIncapRespawn.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/AirStrikeGroups.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/MineLayer.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/GameObjects/Weapons/RocketLauncher.h"
#include "Game/PlayerData/Statistics.h"
#include "Game/Screens/GameLoadingScreen.h"
#include "Menus/MatchMenuFrames.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/LiveProjectileHooks.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/math/Random.h"
#include "SDK/Network/IGameListener.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/Network/NetworkPlayer.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/SoundServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
// A mode that keeps the events it reports and stands in for the camera's water test.
class RecordingKelvo : public GameModeKelvo
{
public:
    // Keeps the id instead of passing it on, so a test can compare both which events came and in
    // what order.
    void ReportEvent(int id) override { events.push_back(id); }
    // May be null; the statistics test points it at a local object and clears it again.
    Statistics* GetStatistics() override { return stats; }
    bool IsCameraOverWater() override { return overWater; }
    // Counts the request without moving anything, so the reposition test needs no map to find a
    // free place.
    void RepositionObject(GameObject* /*object*/, const Vector3* /*position*/) override { ++moves; }
    int moves = 0;
    // Writes the match state directly, without the steps a real match takes to get there.
    void SetState(uint8_t state) { m_matchState = state; }
    std::vector<int> events;
    Statistics* stats = nullptr;
    bool overWater = false;
};

// A tank whose spotter the test chooses.
class SpottedTank : public TankObject
{
public:
    GameObject* GetDetectedBy() override { return spotter; }
    GameObject* spotter = nullptr;
};

// Holds a bare mode that is also the current one. Tests that need a player call AddPlayer; the
// others run without. TearDown takes the mode down first, while the tank and the actor are still
// alive, because the mode has plain pointers to them.
class KelvoModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mode = new RecordingKelvo();
        SetCurrentGameMode(mode);
        // At 24 steps to the second, the step counts in the ambience and air-strike tests can be
        // turned into seconds.
        FrameTime = 1.0f / 24.0f;
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        // The overlay frames are listed globally, so one left open by a pause test would be
        // counted in the next.
        ClearOverlayFrames();
    }
    // The player's actor on a tank of its own (owned by the fixture).
    SpottedTank* AddPlayer()
    {
        // The unique_ptrs keep the tank and the actor until the fixture is destroyed, so a test
        // may use the returned pointer to its end without deleting it.
        player = std::make_unique<SpottedTank>();
        actor = std::make_unique<GameActor>();
        actor->SetObject(player.get());
        mode->SetPlayerActor(actor.get());
        return player.get();
    }
    RecordingKelvo* mode = nullptr;
    std::unique_ptr<SpottedTank> player;
    std::unique_ptr<GameActor> actor;
};

// The number in weaponHash alone selects the class. A number without a class, such as 1000, and a
// missing config both give null, which callers must be ready for.
TEST(KelvoWeaponFactory, TheKindSumChoosesTheClass)
{
    const struct
    {
        int sum;
        const std::type_info* type; // null: no weapon
    } cases[] = {
        {1023, &typeid(Machinegun)},  {1339, &typeid(ProjectileGun)}, {927, &typeid(MortarGun)},
        {1434, &typeid(RocketLauncher)}, {902, &typeid(MineLayer)},   {1000, nullptr},
    };
    for (const auto& c : cases)
    {
        WeaponCfg config;
        config.weaponHash = c.sum;
        std::unique_ptr<Weapon> weapon(GameModeKelvo::CreateWeaponFromConfig(&config));
        if (!c.type)
            EXPECT_EQ(weapon, nullptr) << c.sum;
        else
        {
            ASSERT_NE(weapon, nullptr) << c.sum;
            // typeid compares the exact class, so a derived or a base weapon in its place would
            // fail.
            EXPECT_EQ(typeid(*weapon), *c.type) << c.sum;
        }
    }
    EXPECT_EQ(GameModeKelvo::CreateWeaponFromConfig(nullptr), nullptr);
}

// Three mask bits each limit the actions to a list of their own, and a mask without them, such as
// 0x1, allows the actions tried here. Where two bits are set, one list applies rather than both
// together: 64 and 9 are refused under 0x8000 alone but pass once 0x20 is set as well.
TEST_F(KelvoModeTest, TheHudElementMaskChoosesTheAllowedActions)
{
    EXPECT_TRUE(mode->IsControlAllowed(7)); // no HUD: everything
    TankHUD* hud = new TankHUD();
    // The mode holds the HUD from here on; the test only changes its mask and doesn't delete it.
    mode->SetHud(hud);
    const struct
    {
        uint32_t mask;
        std::vector<int> allowed, refused;
    } cases[] = {
        {0x20, {9, 12, 30, 33, 39, 41, 42, 61, 63, 64, 65, 66, 67, 68, 69, 70, 78}, {1, 7, 43, 62, 71}},
        {0x8000, {30, 33, 39, 41, 42, 63, 66, 78}, {64, 9, 7}},
        {0x200, {30, 33, 39, 41, 42, 63, 64, 66, 78}, {65, 7}},
        {0x20 | 0x8000, {64, 9}, {7}}, // the first bit wins
        {0x1, {1, 7, 64}, {}},
    };
    for (const auto& c : cases)
    {
        hud->elementMask = c.mask;
        for (int a : c.allowed)
            EXPECT_TRUE(mode->IsControlAllowed(a)) << std::hex << c.mask << std::dec << " " << a;
        for (int a : c.refused)
            EXPECT_FALSE(mode->IsControlAllowed(a)) << std::hex << c.mask << std::dec << " " << a;
    }
}

// Kinds 0 and 3 can pause while the match runs; kinds 2, 8, 11 and -2 can't, and neither can a
// match that is over. The action counts as handled in each case, so a refusal doesn't pass it on
// to someone else.
TEST_F(KelvoModeTest, PauseRequestFollowsActionFortyTwoOnlyInModesThatPause)
{
    const struct
    {
        int kind;
        uint8_t state;
        bool changes;
    } cases[] = {
        {0, MATCH_STATE_RUNNING, true},   {3, MATCH_STATE_RUNNING, true},  {2, MATCH_STATE_RUNNING, false},
        {8, MATCH_STATE_RUNNING, false},  {11, MATCH_STATE_RUNNING, false}, {-2, MATCH_STATE_RUNNING, false},
        {0, MATCH_STATE_OVER, false},
    };
    for (const auto& c : cases)
    {
        mode->SetMatchKind(c.kind);
        mode->SetState(c.state);
        // Each row starts without a request, so one left from the row before can't pass for an
        // answer to this press.
        mode->SetPauseMenuRequested(false);
        GameAction press(42, GameActionState::Begin);
        mode->OnControl(press);
        EXPECT_TRUE(press.handled) << c.kind;
        EXPECT_EQ(mode->IsPauseRequested(), c.changes) << c.kind;
        // The request lasts as long as the action is held: the press raises it and the release
        // drops it.
        GameAction release(42, GameActionState::End);
        mode->OnControl(release);
        EXPECT_TRUE(release.handled) << c.kind;
        EXPECT_FALSE(mode->IsPauseRequested()) << c.kind;
    }
}

// Four conditions must hold together: a guest, kind 0 or 3, a running match and the release of the
// action. Each refused row breaks just one of them.
TEST_F(KelvoModeTest, OnlyAGuestTogglesTheChatKeyboardOnRelease)
{
    TankHUD* hud = new TankHUD();
    mode->SetHud(hud);
    const struct
    {
        int kind;
        bool guest;
        uint8_t state;
        int actionState;
        bool toggles;
    } cases[] = {
        {0, true, MATCH_STATE_RUNNING, GameActionState::End, true},
        {3, true, MATCH_STATE_RUNNING, GameActionState::End, true},
        {0, false, MATCH_STATE_RUNNING, GameActionState::End, false},
        {2, true, MATCH_STATE_RUNNING, GameActionState::End, false},
        {-2, true, MATCH_STATE_RUNNING, GameActionState::End, false},
        {0, true, MATCH_STATE_OVER, GameActionState::End, false},
        {0, true, MATCH_STATE_RUNNING, GameActionState::Begin, false},
    };
    for (const auto& c : cases)
    {
        // A toggle only shows as "open" if the keyboard was closed before, so it is closed ahead
        // of each row.
        hud->HideKeyboard();
        mode->SetMatchKind(c.kind);
        mode->SetNetworkClient(c.guest);
        mode->SetState(c.state);
        GameAction chat(41, c.actionState);
        mode->OnControl(chat);
        // The action is used up even where the keyboard stays shut.
        EXPECT_TRUE(chat.handled) << c.kind;
        EXPECT_EQ(hud->IsChatKeyboardOpen(), c.toggles) << c.kind << " " << c.guest << " " << int(c.state);
    }
}

// Counts the camera button's toggles (an unbuilt HUD has no buttons to show).
struct ToggleCountingHud : TankHUD
{
    int toggles = 0;
    void ToggleZoomButtons() override { ++toggles; }
};

// The steps run one after another on the same HUD, so their order matters and the toggle count
// adds up. Action 64 shows the score panel for a press, and an update or a release hides it.
// Action 90 acts on release only. Action 39 hides the HUD while held and shows it again on
// release.
TEST_F(KelvoModeTest, ScorePanelHudActionAndVisibilityFollowTheirStates)
{
    ToggleCountingHud* hud = new ToggleCountingHud();
    mode->SetHud(hud);
    const struct
    {
        int id, state;
        bool scorePanel;
        int toggles; // the camera button's toggles so far
        bool rendered; // after the action
    } steps[] = {
        {64, GameActionState::Begin, true, 0, true},   {64, GameActionState::Update, false, 0, true},
        {64, GameActionState::Begin, true, 0, true},   {64, GameActionState::End, false, 0, true},
        {90, GameActionState::Begin, false, 0, true},  {90, GameActionState::End, false, 1, true},
        {90, GameActionState::End, false, 2, true},    {39, GameActionState::Begin, false, 2, false},
        {39, GameActionState::End, false, 2, true},
    };
    for (const auto& s : steps)
    {
        GameAction action(static_cast<GameActionId>(s.id), s.state);
        mode->OnControl(action);
        EXPECT_EQ(hud->scorePanelShown, s.scorePanel) << s.id << " " << s.state;
        EXPECT_EQ(hud->toggles, s.toggles) << s.id << " " << s.state;
        EXPECT_EQ(hud->renderEnabled, s.rendered) << s.id << " " << s.state;
    }
}

// Action 33 carries a command number. Command 0 turns on the navigation drawing, 7 returns camera
// and HUD to the player's tank, and 9 sets the camera mode without changing its target, each on
// release. Command 8 differs: it queues action 57 for both press and release. Command 4 changes
// nothing here.
TEST_F(KelvoModeTest, DeveloperCommandsActOnReleaseExceptTheAmmunitionStep)
{
    SpottedTank* tank = AddPlayer();
    SpottedTank other;
    mode->CreateCamera();
    GameCamera* camera = mode->GetCamera();
    TankHUD* hud = new TankHUD();
    mode->SetHud(hud);
    mode->SetNavigation(new GameNavigation());
    const struct
    {
        int command, state;
        bool navigationDrawn; // after the command
        bool followsPlayer;   // camera and HUD owner back on the player's tank
        int cameraMode;
        int queuedState;      // the state of the queued next-ammunition action, -1 none
    } cases[] = {
        {0, GameActionState::Begin, false, false, CAMERA_MODE_FREE, -1},
        {0, GameActionState::End, true, false, CAMERA_MODE_FREE, -1},
        {7, GameActionState::Begin, false, false, CAMERA_MODE_FREE, -1},
        {7, GameActionState::End, false, true, CAMERA_MODE_TANK, -1},
        {8, GameActionState::Begin, false, false, CAMERA_MODE_FREE, GameActionState::Begin},
        {8, GameActionState::End, false, false, CAMERA_MODE_FREE, GameActionState::End},
        {9, GameActionState::Begin, false, false, CAMERA_MODE_FREE, -1},
        {9, GameActionState::End, false, false, CAMERA_MODE_TANK, -1},
        {4, GameActionState::End, false, false, CAMERA_MODE_FREE, -1},
    };
    for (const auto& c : cases)
    {
        // The commands change lasting state, so navigation, camera, HUD owner and queue are put
        // back before each row. Camera and HUD start on the other tank, so a return to the
        // player's tank can be seen.
        mode->GetNavigation()->drawingEnabled = false;
        camera->SetTargetObject(&other);
        camera->SetMode(CAMERA_MODE_FREE);
        hud->SetOwner(&other);
        hud->DeleteOwnedActions();
        // The command number travels as the last argument, a 16-bit value beside the action's id
        // and state.
        GameActionFloat command(33, c.state, 0.0f, static_cast<uint16_t>(c.command));
        mode->OnControl(command);
        EXPECT_TRUE(command.handled) << c.command << " " << c.state;
        EXPECT_EQ(mode->GetNavigation()->drawingEnabled, c.navigationDrawn) << c.command << " " << c.state;
        EXPECT_EQ(camera->target == tank && hud->GetOwner() == tank, c.followsPlayer)
            << c.command << " " << c.state;
        EXPECT_EQ(camera->mode, c.cameraMode) << c.command << " " << c.state;
        if (c.queuedState < 0)
            EXPECT_EQ(hud->queue.Length(), 0) << c.command << " " << c.state;
        else
        {
            ASSERT_EQ(hud->queue.Length(), 1) << c.command << " " << c.state;
            EXPECT_EQ(hud->queue[0]->id, 57);
            // The queued action has the state of the command that caused it, so a press and its
            // release both reach the HUD.
            EXPECT_EQ(hud->queue[0]->state, c.queuedState);
        }
    }
    // The queued actions are freed, and the HUD and camera let go of the other tank, before that
    // local is destroyed.
    hud->DeleteOwnedActions();
    hud->SetOwner(nullptr);
    camera->SetTargetObject(nullptr);
    mode->SetNavigation(nullptr);
}

// In kind 0 the mode uses command 36 itself: forcedDetail is 0 afterwards and the action is
// handled. In kind -2 forcedDetail stands at -1 and the action is left unhandled, so that another
// layer can still take it.
TEST_F(KelvoModeTest, TheHangarHandsDeveloperCommandsToTheEngine)
{
    for (int kind : {0, -2})
    {
        mode->SetMatchKind(kind);
        // A new debugger for each pass keeps the first kind's change out of the second.
        mode->SetDebugger(new GameModeDebugger());
        GameActionFloat cycle(33, GameActionState::End, 0.0f, 36);
        mode->OnControl(cycle);
        EXPECT_EQ(mode->GetDebugger()->forcedDetail, kind == -2 ? -1 : 0) << kind;
        EXPECT_EQ(cycle.handled, kind != -2) << kind;
    }
}

// CreateHud can be called again during a match. The first HUD has no owner; the second takes over
// the owner of the one it replaces. A root that isn't null shows that the HUD was built and not
// just allocated.
TEST_F(KelvoModeTest, ARebuiltHudIsABuiltTankHudWithTheOldOwner)
{
    SpottedTank* tank = AddPlayer();
    mode->CreateHud();
    ASSERT_NE(mode->GetTankHud(), nullptr);
    EXPECT_EQ(mode->GetTankHud()->GetOwner(), nullptr);
    EXPECT_NE(mode->GetTankHud()->GetRoot(), nullptr);
    mode->GetTankHud()->SetOwner(tank);
    mode->CreateHud();
    // The HUD is fetched from the mode again, because a pointer taken before the second CreateHud
    // would be to the replaced one.
    ASSERT_NE(mode->GetTankHud(), nullptr);
    EXPECT_EQ(mode->GetTankHud()->GetOwner(), tank);
    EXPECT_NE(mode->GetTankHud()->GetRoot(), nullptr);
    mode->GetTankHud()->SetOwner(nullptr);
}

// CreateMapObjects decides the camera mode anew on each call. Without a player the camera is free,
// with a tank it follows, and with an object that is no tank it goes back to free, even though it
// followed a tank just before.
TEST_F(KelvoModeTest, TheMatchCameraFollowsThePlayersTankOrStaysFree)
{
    mode->CreateCamera();
    // AsTankCamera stands in for a cast: the expectation below fails if the mode made a camera of
    // another class.
    TankCamera* camera = mode->GetCamera() ? mode->GetCamera()->AsTankCamera() : nullptr;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->mode, CAMERA_MODE_FREE);
    mode->CreateMapObjects(); // no player yet: still free, ready to be placed at the start
    EXPECT_EQ(camera->mode, CAMERA_MODE_FREE);

    SpottedTank* tank = AddPlayer();
    mode->CreateMapObjects();
    EXPECT_EQ(camera->target, tank);
    EXPECT_EQ(camera->mode, CAMERA_MODE_TANK);

    // A player on foot (no tank) keeps the free camera.
    GameObject walker(nullptr);
    GameActor walkerActor;
    walkerActor.SetObject(&walker);
    mode->SetPlayerActor(&walkerActor);
    mode->CreateMapObjects();
    EXPECT_EQ(camera->mode, CAMERA_MODE_FREE);
    // The actor and its object are locals, so the mode must not keep them past this test.
    mode->SetPlayerActor(nullptr);
}

// The third row repeats the first, to show that the view returns to the camera's value after it
// has settled on the default.
TEST_F(KelvoModeTest, TheViewTakesTheCameraFieldOfViewOnlyWhileThePlayerHasAnObject)
{
    Scene scene;
    mode->CreateCamera();
    scene.camera = mode->GetCamera();
    mode->GetCamera()->fov = 0.5f;
    AddPlayer();
    const struct
    {
        bool player;
        float fov; // where the eased view settles
    } cases[] = {{true, 0.5f}, {false, SCENE_DEFAULT_FOV}, {true, 0.5f}};
    for (const auto& c : cases)
    {
        mode->SetPlayerActor(c.player ? actor.get() : nullptr);
        // The view eases towards its goal a little each step, so it gets 100 steps before it is
        // compared, and then with a tolerance of 0.001.
        for (int i = 0; i < 100; ++i)
            mode->UpdateFieldOfView();
        EXPECT_NEAR(scene.fov, c.fov, 1e-3f) << c.player;
    }
    mode->SetPlayerActor(nullptr);
    // The camera belongs to the mode; the local scene lets go of it before it is destroyed.
    scene.camera = nullptr;
}

// Command 6 picks a random actor's tank to follow. Here the list holds the player's own actor and
// one without an object, so no draw can succeed and the search has to notice that by itself.
TEST_F(KelvoModeTest, FollowingARandomTankEndsWhenNoActorQualifies)
{
    AddPlayer();
    mode->AddActor(actor.get());
    GameActor other; // an actor without an object
    mode->AddActor(&other);
    GameActionFloat follow(33, GameActionState::End, 0.0f, 6);
    EXPECT_NO_FATAL_FAILURE(mode->OnControl(follow)); // returns instead of drawing forever
    EXPECT_TRUE(follow.handled);
    // Both actors leave the list while they still exist; the second is a local of this test.
    mode->RemoveActor(&other);
    mode->RemoveActor(actor.get());
}

// Command 37 has two positions, not a cycle: level 0 becomes 1, and the other levels tried, 1 and
// 2, become 0. It acts on release, and a tank without a model is left as it is.
TEST_F(KelvoModeTest, TheDamageLookSwitchFlipsTheModelTreeOnRelease)
{
    SpottedTank* tank = AddPlayer();
    struct Row
    {
        const char* what;
        bool withModel;
        int from;
        uint8_t state;
        int to;
    } rows[] = {
        {"no model yet", false, 0, GameActionState::End, 0},
        {"plain to damaged", true, 0, GameActionState::End, 1},
        {"damaged to plain", true, 1, GameActionState::End, 0},
        {"any other level to plain", true, 2, GameActionState::End, 0},
        {"press does nothing", true, 0, GameActionState::Begin, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        TankAsmModel model;
        TankAsmPart* body = new TankAsmPart(TankAsmPartKind::Body, nullptr, Matrix(), Matrix(), false);
        TankAsmPart* turret = new TankAsmPart(TankAsmPartKind::Turret, nullptr, Matrix(), Matrix(), false);
        TankAsmPart* gun = new TankAsmPart(TankAsmPartKind::Gun, nullptr, Matrix(), Matrix(), false);
        TankAsmPart* child = new TankAsmPart(TankAsmPartKind::Other, nullptr, Matrix(), Matrix(), false);
        body->AddChild(child); // deleted with its parent
        // The parts go to the model here and aren't deleted by the test; the child was given to
        // the body before and goes with it.
        model.SetParts(body, turret, gun, nullptr);
        body->SetDamageLevel(row.from, true);
        // Without a model on the tank the parts still exist, so the first row can check that they
        // were left untouched.
        tank->model = row.withModel ? &model : nullptr;
        GameActionFloat toggle(33, row.state, 0.0f, 37);
        mode->OnControl(toggle);
        EXPECT_TRUE(toggle.handled);
        EXPECT_EQ(body->GetDamageLevel(), row.to);
        EXPECT_EQ(child->GetDamageLevel(), row.to); // the tree follows its root
        // The model is a local of the row, so the tank must not point to it after this.
        tank->model = nullptr;
    }
}

// When a load ends, the mode closes the overlay if there is one, and the current screen stays.
// Without an overlay it returns to the game loading screen, but only if that screen still has work
// to do. If the loading screen is already the current one, nothing is entered again.
TEST_F(KelvoModeTest, AFinishedLoadHandsBackToTheGameLoadingScreenOnlyWhileItLoads)
{
    IGameScreen other, loaded; // loaded: a screen whose loading is done at once
    GameLoadingScreen* loading = GameLoadingScreen::GetInstance();
    enum Load { NONE, UNDER_WAY, FINISHED };
    struct Row
    {
        const char* what;
        bool overlay;
        Load load;
        bool loadingShows;
        IGameScreen* after;
    } rows[] = {
        {"an overlay closes", true, NONE, false, &other},
        {"a load under way comes back", false, UNDER_WAY, false, loading},
        {"a finished load stays behind", false, FINISHED, false, &other},
        {"the loading screen showing stays", true, UNDER_WAY, true, loading},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The current screen, the previous screen and the loading screen are shared by the
        // program, so each row starts from an empty registry.
        ResetScreenRegistry();
        // Init with a null target means that no load is under way; with a target the load begins
        // but needs updates to finish.
        loading->Init(row.load == NONE ? nullptr : &loaded);
        if (row.load == FINISHED)
        {
            loading->FrameUpdate(); // the first frame only draws
            loading->FrameUpdate(); // the target's one step ends it
            ASSERT_GE(loading->GetProgress(), 1.0f);
        }
        SetCurrentScreen(row.loadingShows ? static_cast<IGameScreen*>(loading) : &other);
        SetLoadingOverlayShown(row.overlay);
        mode->OnLoadFinished();
        EXPECT_EQ(GetCurrentScreen(), row.after);
        // The overlay is down after the call in each of the rows, whichever screen is current.
        EXPECT_FALSE(IsLoadingOverlayShown());
        if (row.loadingShows)
        {
            EXPECT_NE(GetPreviousScreen(), loading); // not entered a second time
    }
    // Runs at the end of each row, whatever the row shows. The loading screen is a shared instance
    // and must not keep its pointer to the local target screen.
    loading->Init(nullptr);
        }
    ResetScreenRegistry();
}

// A network listener that keeps the reposition requests it hears.
class RequestListener : public IGameListener
{
public:
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
    // Keeps the objects in the order asked; the test compares the whole list, so a second request
    // for the same tank would fail.
    void RequestReposition(GameObject* object) override { asked.push_back(object); }
    std::vector<GameObject*> asked;
};

// Action 43 takes one of two paths on release. A guest sends one request and moves nothing, since
// the host decides the place; without the guest flag the mode moves the tank once and sends
// nothing.
TEST_F(KelvoModeTest, AGuestAsksTheHostToRepositionWhileTheHostMovesAtOnce)
{
    SpottedTank* tank = AddPlayer();
    tank->SetEnabled(true);
    for (bool guest : {true, false})
    {
        SCOPED_TRACE(guest ? "guest" : "host or offline");
        RequestListener listener;
        mode->SetGameListener(&listener);
        mode->SetNetworkClient(guest);
        // The count is set back for each pass, so the expected 0 and 1 are moves of that pass
        // alone.
        mode->moves = 0;
        GameAction reposition(43, GameActionState::End);
        mode->OnControl(reposition);
        EXPECT_EQ(listener.asked, guest ? std::vector<GameObject*>{tank} : std::vector<GameObject*>{});
        EXPECT_EQ(mode->moves, guest ? 0 : 1);
        mode->SetGameListener(nullptr);
    }
}

// The handler is a single shared instance, so the test resets it before use as well. It gives each
// value something other than its empty state, calls Reset, and checks one by one what was
// forgotten and what was kept.
TEST(KelvoNetworkHandler, ResetDisconnectsAndForgetsTheRoomButNotTheOnlineType)
{
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    handler.Reset();
    // The participants are the network players' registry.
    (new NetworkPlayer(1))->targetId = 7;
    (new NetworkPlayer(2))->targetId = 9;
    EXPECT_EQ(handler.GetPlayerCount(), 2);
    EXPECT_EQ(FindNetworkPlayerByTargetId(9)->cid, 2);
    EXPECT_TRUE(handler.DeletePlayer(7));
    // Deleting a player who is already gone is allowed and reports false.
    EXPECT_FALSE(handler.DeletePlayer(7));
    EXPECT_EQ(FindNetworkPlayerByTargetId(7), nullptr);

    handler.SetTeamGroupIds(11, 12);
    // The index starts at 0, so index 1 is the second of the two ids. An index past the end
    // answers 0, the same as an id that isn't set.
    EXPECT_EQ(handler.GetTeamGroupId(1), 12);
    EXPECT_EQ(handler.GetTeamGroupId(2), 0); // no third team
    handler.SetConnectionState(3);
    handler.SetSilenceMs(6000);
    handler.SetOnlineType(4);
    handler.StopIncomingConnections();
    handler.Reset();
    // One player, the one with targetId 9, was still registered; Reset removed it.
    EXPECT_EQ(handler.GetPlayerCount(), 0);
    EXPECT_EQ(handler.GetTeamGroupId(0), 0);
    EXPECT_EQ(handler.GetConnectionState(), 0);
    EXPECT_EQ(handler.GetSilenceMs(), 0u);
    EXPECT_TRUE(handler.AcceptsConnections());
    EXPECT_EQ(handler.GetOnlineType(), 4);
    // Reset keeps the online type, so it is put back by hand, or the 4 would still be set in later
    // tests.
    handler.SetOnlineType(0);
}

// With the chat keyboard open, Pause closes the keyboard, drops the request and takes the pause
// frame away, and the match runs on. It takes a further request to pause.
TEST_F(KelvoModeTest, PausingWithTheChatKeyboardOpenOnlyClosesIt)
{
    TankHUD* hud = new TankHUD();
    mode->SetHud(hud);
    hud->ShowKeyboard();
    ASSERT_TRUE(hud->IsChatKeyboardOpen());
    // UpdatePauseMenu turns the request into a shown frame. Both are in place before Pause is
    // called, so that their removal can be checked.
    mode->SetPauseMenuRequested(true);
    mode->UpdatePauseMenu();
    ASSERT_TRUE(mode->IsPauseFrameShown());
    mode->Pause();
    EXPECT_FALSE(hud->IsChatKeyboardOpen());
    EXPECT_FALSE(mode->IsPauseRequested());
    EXPECT_FALSE(mode->IsPauseFrameShown());
    EXPECT_FALSE(mode->IsPaused());
}

// UpdatePauseMenu compares the request with what is shown, opening or closing the frame to match.
// The kind chooses the frame and, apart from it, who listens to the scores: in kind 8 the
// free-roam frame is shown while the team skirmish frame gets the scores.
TEST_F(KelvoModeTest, ThePauseFrameOpensAndClosesWithTheRequest)
{
    const struct
    {
        int kind;
        MenuFrame* frame;
        IScoreListener* listener;
    } cases[] = {
        {3, SkirmishMenuFrame::GetInstance(), SkirmishMenuFrame::GetInstance()},
        {8, FreeRoamMenuFrame::GetInstance(), TeamSkirmishMenuFrame::GetInstance()},
        {0, TeamSkirmishMenuFrame::GetInstance(), TeamSkirmishMenuFrame::GetInstance()},
    };
    for (const auto& c : cases)
    {
        mode->SetMatchKind(c.kind);
        mode->SetPauseMenuRequested(true);
        mode->UpdatePauseMenu();
        EXPECT_TRUE(IsOverlayFrameListed(c.frame)) << c.kind;
        EXPECT_TRUE(c.frame->visible) << c.kind;
        EXPECT_EQ(mode->GetScoringManager()->GetListener(), c.listener) << c.kind;
        // Each kind opens exactly one frame, and the frame of the kind before has been closed.
        EXPECT_EQ(GetOverlayFrameCount(), 1) << c.kind;
        mode->SetPauseMenuRequested(false);
        mode->UpdatePauseMenu();
        EXPECT_FALSE(IsOverlayFrameListed(c.frame)) << c.kind;
        EXPECT_FALSE(c.frame->visible) << c.kind;
        // Closing also takes the score listener off, so a hidden frame gets no more updates.
        EXPECT_EQ(mode->GetScoringManager()->GetListener(), nullptr) << c.kind;
    }
    // The mode is still of kind 0 here, and this function answers with the campaign frame, not the
    // team skirmish frame listed above for that kind.
    EXPECT_EQ(mode->GetPauseMenuFrame(), PauseCampaignMenuFrame::GetInstance());
}

// Event 9 comes first for a kill by the player, and the extras follow in a fixed order. A rear hit
// and being a guest add 11 and 10, a light tank beating a heavy one adds 12, and the damage type
// comes last: 3 gives 29, 4 gives 30, 5 gives 31, 6 gives 32, 8 gives 33, while 9 adds nothing.
TEST_F(KelvoModeTest, KillsReportTheirEventsInOrder)
{
    SpottedTank* own = AddPlayer();
    const struct
    {
        const char* name;
        bool byPlayer, rearHit, guest;
        int ownClass, victimClass, damageType;
        // Matters when someone else makes the kill: the player then gets 34 for having spotted the
        // victim, and none of the kill's own events.
        bool spottedByPlayer;
        std::vector<int> expected;
    } cases[] = {
        {"plain kill", true, false, false, 3, 3, 0, false, {9}},
        {"everything", true, true, true, 1, 7, 3, false, {9, 11, 10, 12, 29}},
        {"light beats heavy 4", true, false, false, 2, 4, 4, false, {9, 12, 30}},
        {"type 5", true, false, false, 5, 4, 5, false, {9, 31}},
        {"type 6", true, false, false, 5, 4, 6, false, {9, 32}},
        {"type 8", true, false, false, 5, 4, 8, false, {9, 33}},
        {"type 9", true, false, false, 5, 4, 9, false, {9}},
        {"spotted", false, false, false, 1, 7, 3, true, {34}},
        {"someone else's", false, true, true, 1, 7, 3, false, {}},
    };
    for (const auto& c : cases)
    {
        SpottedTank victim;
        victim.tankClass = c.victimClass;
        victim.SetAttackerMode(c.damageType);
        victim.spotter = c.spottedByPlayer ? own : nullptr;
        own->tankClass = c.ownClass;
        victim.lastHitFromRear = c.rearHit;
        mode->SetNetworkClient(c.guest);
        SpottedTank someone;
        mode->events.clear();
        // The second argument is the one credited with the kill. Where the player has no part in
        // it, the other tank takes that place and the list must stay empty, even with a rear hit.
        mode->OnObjectHit(&victim, c.byPlayer ? static_cast<GameObject*>(own) : &someone);
        EXPECT_EQ(mode->events, c.expected) << c.name;
    }
    // The player's own death, and a victim that is no tank.
    mode->events.clear();
    own->SetLife(0.0f);
    // The player's own death reports 7 alone, and works without a killer.
    mode->OnObjectHit(own, nullptr);
    EXPECT_EQ(mode->events, (std::vector<int>{7}));
    GameObject plain;
    mode->events.clear();
    // The kill is the player's, but the victim is no tank, so not even event 9 is reported.
    mode->OnObjectHit(&plain, own);
    EXPECT_TRUE(mode->events.empty());
}

// The two switches are independent. Each blow takes half of a life of 1, so a shielded tank keeps
// 1.0 and an unshielded one is left with 0.5.
TEST_F(KelvoModeTest, TheDebuggerSwitchesShieldThePlayerOrTheOthers)
{
    SpottedTank* own = AddPlayer();
    mode->SetDebugger(new GameModeDebugger());
    const struct
    {
        bool player, others;
        float ownLife, otherLife;
    } cases[] = {{false, false, 0.5f, 0.5f}, {true, false, 1.0f, 0.5f}, {false, true, 0.5f, 1.0f}, {true, true, 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        mode->GetDebugger()->playerInvulnerable = c.player;
        mode->GetDebugger()->othersInvulnerable = c.others;
        SpottedTank other;
        // The player's tank is used in each row, so its life is filled up again before the blow.
        own->SetLife(1.0f);
        other.SetLife(1.0f);
        own->ApplyDamage(0.5f);
        other.ApplyDamage(0.5f);
        EXPECT_FLOAT_EQ(own->GetLife(), c.ownLife) << c.player << c.others;
        EXPECT_FLOAT_EQ(other.GetLife(), c.otherLife) << c.player << c.others;
    }
}

// The hooks take plain function addresses, which can't carry a test object along, so the two
// results are kept in globals. A draw pass of -1 means that no draw has come yet.
int g_projectileWalks = 0;
int g_projectileDrawPass = -1;
void CountProjectileWalk(float) { ++g_projectileWalks; }
void RecordProjectileDraw(int pass) { g_projectileDrawPass = pass; }

// The live projectiles hang on two hooks. UpdateWeapons calls the walk once a step; RenderObjects
// calls the draw in pass 1 and hands the pass number on, but not in pass 2.
TEST_F(KelvoModeTest, TheWeaponStepAndDrawReachTheLiveProjectiles)
{
    LiveProjectileHooks& hooks = GetLiveProjectileHooks();
    hooks.walk = &CountProjectileWalk;
    hooks.draw = &RecordProjectileDraw;
    mode->UpdateWeapons();
    EXPECT_EQ(g_projectileWalks, 1);
    mode->RenderObjects(2);
    EXPECT_EQ(g_projectileDrawPass, -1); // only with the opaque layer
    mode->RenderObjects(1);
    EXPECT_EQ(g_projectileDrawPass, 1);
    // The hooks are shared by the program; empty ones are put back so that later tests don't run
    // into these counters.
    hooks = LiveProjectileHooks();
}

TEST_F(KelvoModeTest, ResultsReportTheirEvents)
{
    // The pairs don't run in step: result 1 reports 19 and result 2 reports 18. A result without
    // an event, such as 4, reports nothing.
    const int expected[][2] = {{1, 19}, {2, 18}, {3, 20}};
    for (const auto& c : expected)
    {
        mode->events.clear();
        mode->ReportModeAchievement(c[0]);
        EXPECT_EQ(mode->events, (std::vector<int>{c[1]})) << c[0];
    }
    mode->events.clear();
    mode->ReportModeAchievement(4);
    EXPECT_TRUE(mode->events.empty());
}

// Fewer is better: a counter of 0 gives medal 3, 1 and 2 give medal 2, and 3 or 9 give medal 1.
// Without a result the answer is the lowest medal, 1.
TEST(KelvoResults, TheMedalComesFromTheLastCounter)
{
    EXPECT_EQ(GetMedalFromResult(nullptr), 1);
    const int cases[][2] = {{0, 3}, {1, 2}, {2, 2}, {3, 1}, {9, 1}};
    for (const auto& c : cases)
    {
        GameMode::ResultInfo result;
        result.kind = 2;
        result.valueB = c[0];
        EXPECT_EQ(GetMedalFromResult(&result), c[1]) << c[0];
    }
}

// A guest's match counts as a game whatever its result, and as a win only with result 2. Without
// the guest flag neither number moves.
TEST_F(KelvoModeTest, OnlyAGuestCountsOnlineGamesAndWins)
{
    TempDir dir;
    const std::string oldUser = GetUserFolder();
    // The user folder points to a temporary one during the test, so statistics written on the way
    // can't touch the real ones. The old path is kept and put back at the end.
    SetUserFolder(dir.Folder().c_str());
    SpottedTank* own = AddPlayer();
    StackCfg stack;
    stack.m_dbId = 77;
    own->SetStackCfg(&stack);
    const struct
    {
        bool guest;
        int result;
        int wins, games;
    } cases[] = {{true, 2, 1, 1}, {true, 1, 0, 1}, {true, 3, 0, 1}, {false, 2, 0, 0}, {false, 1, 0, 0}};
    for (const auto& c : cases)
    {
        Statistics stats;
        // Called without data, this still leaves an entry for id 77, the id of the player's stack,
        // which the lookups below rely on.
        stats.ParseWeaponStats(nullptr, 0, 77);
        mode->stats = &stats;
        mode->SetNetworkClient(c.guest);
        // The result object has to exist before SetResult can fill it.
        mode->CreateResultInfo();
        mode->SetResult(c.result, 0, 0);
        mode->RecordMatchStatistics();
        EXPECT_EQ(stats.FindWeaponStats(77)->onlineWins, c.wins) << c.guest << " " << c.result;
        EXPECT_EQ(stats.FindWeaponStats(77)->onlineGames, c.games) << c.guest << " " << c.result;
    }
    // The mode and the tank let go of the test's locals before these are destroyed.
    mode->stats = nullptr;
    own->SetStackCfg(nullptr);
    SetUserFolder(oldUser.c_str());
}

// The second row follows the same rule as the first: 7.3 * 10 = 73, halved 36.5, rounded up 37,
// and 19 + 37 = 56. The rows build on each other, since the total runs on over matches, so their
// order must stay. Kinds 4 and 0 add nothing.
TEST_F(KelvoModeTest, HillAndBaseMatchesAddTheirScorePointsToANeverNegativeTotal)
{
    AddPlayer();
    // The total is static and outlives a mode, so it is cleared before the first match and again
    // after the last.
    GameModeKelvo::ResetScoreEventPoints();
    const struct
    {
        int kind;
        float points; // the player's event points this match
        int total;    // the total after the match
    } matches[] = {
        {KELVO_KIND_KOH, 7.3f, 19}, // 5 per unit, halved, rounded up
        {KELVO_KIND_CTB, 7.3f, 56}, // 10 per unit
        {4, 7.3f, 56},
        {0, 7.3f, 56},
        {KELVO_KIND_KOH, -40.0f, 0}, // 56 - 100 stops at 0
        {KELVO_KIND_CTB, 1.0f, 5},
    };
    for (const auto& m : matches)
    {
        GameScore score;
        // The points must be in slot 4 of the score, the one this rule reads.
        score.AddValue(4, m.points);
        actor->SetScore(&score);
        mode->SetMatchKind(m.kind);
        mode->RecordMatchStatistics();
        EXPECT_EQ(GameModeKelvo::GetScoreEventPoints(), m.total) << m.kind << " " << m.points;
        // The score is a local of the row; the actor lives longer.
        actor->SetScore(nullptr);
    }
    mode->SetMatchKind(KELVO_KIND_KOH);
    mode->RecordMatchStatistics(); // a player without a score adds nothing
    EXPECT_EQ(GameModeKelvo::GetScoreEventPoints(), 5);
    GameModeKelvo::ResetScoreEventPoints();
}

// The sound layer's ambient stream as the test sees it.
class AmbientRecorder : public SoundServices
{
public:
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    bool HasAmbientStream() override { return true; }
    bool IsAmbientPlaying() override { return playing; }
    // Opening a stream also makes it count as playing, which the mode asks about before it decides
    // to start one.
    void PlayAmbient(const char* name) override
    {
        opened.push_back(name);
        playing = true;
    }
    void StopAmbient() override
    {
        playing = false;
        ++stops;
    }
    void SetAmbientVolume(float v) override { volume = v; }
    std::vector<std::string> opened;
    bool playing = false;
    int stops = 0;
    // Starts at a value that no real volume has, so a volume that was never set can't look right.
    float volume = -1.0f;
};

// Without a current stream the map's sound starts at once. When the camera comes over water the
// old stream isn't cut: its fade runs down first, and then one stop and one new start follow in
// the same step.
TEST_F(KelvoModeTest, TheAmbienceSwitchesAfterAThreeSecondFade)
{
    AmbientRecorder sound;
    SetSoundServices(&sound);
    // The fade is kept in static state, so a fade left by another test would change the step
    // count.
    GameModeKelvo::ResetAmbientState();
    mode->SetMapAmbience("forest");
    mode->UpdateAmbientSound();
    EXPECT_EQ(sound.opened, (std::vector<std::string>{"data/sounds/ambient/forest.wav"}));
    mode->overWater = true;
    int steps = 0;
    // Three seconds take about 72 steps of 1/24 s. The limit of 200 only ends the loop if the
    // switch never comes.
    while (sound.stops == 0 && steps < 200)
    {
        mode->UpdateAmbientSound();
        ++steps;
    }
    // 3 s of steps run the fade down; the step on which it falls below 0 switches.
    EXPECT_NEAR(steps * FrameTime, 3.0f, FrameTime);
    EXPECT_EQ(sound.opened.size(), 2u);
    EXPECT_EQ(sound.opened.back(), "data/sounds/ambient/Ocean.wav");
    // The new stream begins with a full fade: 0.2 is the level over water at height 0, times the
    // user's volume.
    EXPECT_NEAR(sound.volume, 0.2f * GetSoundEffectsVolume(), 1e-6f);
    SetSoundServices(nullptr);
    GameModeKelvo::ResetAmbientState();
}

// The volume is a base of 0.2 over water or 0.1 over land, times fade / 3, times the user's
// volume. It falls in a straight line with height, to 0 at 150 over water and at 50 over land: at
// 75 over water half is left, 0.1. A height below 0 counts as 0, and a fade below 0 is silent.
TEST(KelvoAmbience, VolumeFallsWithHeight)
{
    const struct
    {
        float fade, user;
        bool water;
        float height, expected;
    } cases[] = {
        {3, 1, true, 0, 0.2f},   {3, 1, true, 75, 0.1f},  {3, 1, true, 150, 0},   {3, 1, true, 400, 0},
        {3, 1, false, 0, 0.1f},  {3, 1, false, 25, 0.05f}, {3, 1, false, 50, 0},  {1.5f, 1, false, 0, 0.05f},
        {3, 0.5f, true, -20, 0.1f}, {-1, 1, true, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GameModeKelvo::AmbientVolume(c.fade, c.user, c.water, c.height), c.expected, 1e-6f)
            << c.water << " " << c.height;
}

// A name becomes part of a file path, so one that climbs out of the folder or starts at the root
// is refused. The refusal also drops the name held before: "forest" is gone after the second row.
TEST_F(KelvoModeTest, MapAmbienceNamesThatLeaveTheFolderAreRefused)
{
    const struct
    {
        const char* name;
        bool kept;
    } cases[] = {{"forest", true}, {"../secret", false}, {"/etc/x", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases)
    {
        mode->SetMapAmbience(c.name);
        EXPECT_EQ(mode->HasMapAmbience(), c.kept) << (c.name ? c.name : "null");
    }
}

// Less than 10 units above or below the ground, a point is put on it: 9.9 and -9 become 0. From
// exactly 10 on, the height is left alone. The other two coordinates never change here.
TEST_F(KelvoModeTest, SnapToGroundKeepsHeightsTenOrMoreOff)
{
    // No navigation and no terrain: the ground is at 0.
    const float cases[][2] = {{9.9f, 0.0f}, {10.0f, 10.0f}, {-9.0f, 0.0f}, {-10.0f, -10.0f}, {250.0f, 250.0f}};
    for (const auto& c : cases)
    {
        Vector3 out;
        mode->SnapToGround(Vector3(4.0f, c[0], -3.0f), out);
        EXPECT_FLOAT_EQ(out.y, c[1]) << c[0];
        EXPECT_FLOAT_EQ(out.x, 4.0f);
        EXPECT_FLOAT_EQ(out.z, -3.0f);
    }
}

// A respawn map is kept for kinds 0 and 3 and not for -2 and 15, and the map held before is
// dropped when the new one isn't kept. The map named here need not exist for that.
TEST_F(KelvoModeTest, RespawnMapAndNavigationNamesFollowTheirRules)
{
    const struct
    {
        int kind;
        bool kept;
    } kinds[] = {{0, true}, {3, true}, {-2, false}, {15, false}};
    for (const auto& c : kinds)
    {
        mode->LoadRespawnMap("no_such_map", c.kind);
        EXPECT_EQ(mode->GetRespawnMap() != nullptr, c.kept) << c.kind;
    }
    const struct
    {
        const char* name;
        bool made;
    } names[] = {{"missing.nav", true}, {"../outside.nav", false}, {"/abs.nav", false}, {"", false}};
    for (const auto& c : names)
    {
        mode->LoadNavigation(c.name);
        // A plain name gives a navigation object even if its file is missing, though it isn't
        // loaded, so callers must ask IsLoaded and not just test for null. A name that leaves the
        // folder, or an empty one, leaves null.
        EXPECT_EQ(mode->GetNavigation() != nullptr, c.made) << c.name;
        if (mode->GetNavigation())
        {
            EXPECT_FALSE(mode->GetNavigation()->IsLoaded()) << c.name;
        }
    }
    mode->SetRespawnMap(nullptr);
    mode->SetNavigation(nullptr);
}

TEST_F(KelvoModeTest, TheScriptSwitchesTheIncapacitatedRespawnRule)
{
    EXPECT_TRUE(mode->GetIncapacitatedRespawn()); // on until a script says otherwise
    SAIncapRespawn action;
    // The repeated false shows that the action sets the rule to its state and doesn't flip it.
    for (bool state : {false, false, true, false})
    {
        action.state = state;
        EXPECT_EQ(action.Execute(nullptr), ActionResult::CONTINUE);
        EXPECT_EQ(mode->GetIncapacitatedRespawn(), state);
    }
    // Without a running mode the action does nothing and the script goes on.
    GameMode* kept = ExchangeCurrentGameMode(nullptr);
    action.state = true;
    EXPECT_EQ(action.Execute(nullptr), ActionResult::CONTINUE);
    ExchangeCurrentGameMode(kept);
    // The last pass of the loop left the rule off, and the action run without a mode, with state
    // true, did not change it.
    EXPECT_FALSE(mode->GetIncapacitatedRespawn());
}

// Each step adds to a timer; once it has passed the interval, one random draw decides whether to
// launch, and a second draw which group flies. The test takes the same draws from a copy of the
// generator to know the step and the group beforehand.
TEST_F(KelvoModeTest, AirStrikesNeedAPlayerAndWaitTheirInterval)
{
    mode->InitAirStrikes(1);
    AirStrikeGroups* groups = mode->GetAirStrikeGroups();
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->Length(), 2);
    EXPECT_EQ((*groups)[0]->kind, 1);
    EXPECT_EQ((*groups)[1]->kind, 0);
    EXPECT_TRUE((*groups)[1]->loopingSound);

    // No player actor: the timer runs, nothing flies.
    SeedGlobalRandom(7);
    // 4000 steps are about 167 s, well past the interval of 120, so the missing player is what
    // keeps the groups on the ground.
    for (int i = 0; i < 4000; ++i)
        mode->UpdateAirStrikes(1, 120.0f);
    EXPECT_FALSE((*groups)[0]->IsActive());
    EXPECT_FALSE((*groups)[1]->IsActive());
    EXPECT_GT(mode->GetAirStrikeTimer(), 120.0f);

    // With a player: the first launch comes on the step a hand count of the same draws gives.
    AddPlayer();
    mode->SetAirStrikeTimer(0.0f);
    SeedGlobalRandom(11);
    // This is a copy, so drawing from it leaves the global generator at the start of the same
    // sequence.
    Random hand = GlobalRandom();
    float timer = 0.0f;
    int expectedStep = -1;
    bool expectJets = false;
    for (int step = 0; expectedStep < 0; ++step)
    {
        timer += FrameTime;
        // The order of the test matters: while the timer is short nothing is drawn. Drawing
        // earlier would shift the sequence away from the one the mode uses.
        if (timer >= 120.0f && hand.Unit() > 0.5f)
        {
            expectJets = hand.Unit() > 0.5f;
            expectedStep = step;
        }
    }
    int launchStep = -1;
    for (int step = 0; step <= expectedStep && launchStep < 0; ++step)
    {
        mode->UpdateAirStrikes(2, 120.0f);
        if ((*groups)[0]->IsActive() || (*groups)[1]->IsActive())
            launchStep = step;
    }
    EXPECT_EQ(launchStep, expectedStep);
    TGroup* flying = (*groups)[expectJets ? 0 : 1];
    EXPECT_TRUE(flying->IsActive());
    EXPECT_EQ(flying->planeCount, 2);
    // The jets fly at 350 with scale 2, the other group at 80 with scale 1. The plane count is the
    // first argument given to UpdateAirStrikes.
    EXPECT_FLOAT_EQ(flying->speed, expectJets ? 350.0f : 80.0f);
    EXPECT_FLOAT_EQ(flying->scale, expectJets ? 2.0f : 1.0f);
    EXPECT_FLOAT_EQ(mode->GetAirStrikeTimer(), 0.0f);

    // Within 120 s of the launch nothing else starts.
    TGroup* other = (*groups)[expectJets ? 1 : 0];
    // 2800 steps are about 117 s, just under the interval, so the timer set to 0 by the launch is
    // what holds the second group back.
    for (int i = 0; i < 2800; ++i)
        mode->UpdateAirStrikes(1, 120.0f);
    EXPECT_FALSE(other->IsActive());

    mode->DestroyAirStrikes();
    mode->DestroyAirStrikes(); // again: harmless
    EXPECT_EQ(mode->GetAirStrikeGroups(), nullptr);
    // With the groups gone, the step must still be able to run.
    mode->UpdateAirStrikes(1, 120.0f);
}

// The kind is drawn before the mode looks for an idle group. A draw for the jets while they fly
// therefore launches nothing and does not fall back to the other group, but a draw for the other
// kind goes through.
TEST_F(KelvoModeTest, TheWantedGroupInFlightBlocksOnlyItsOwnKind)
{
    AddPlayer();
    mode->InitAirStrikes(1);
    AirStrikeGroups* groups = mode->GetAirStrikeGroups();
    TGroup* jets = (*groups)[0];
    TGroup* heli = (*groups)[1];
    // The jets fly a long pass; each step both draws are tried again while the timer is past the interval.
    jets->pathLength = 1.0e9f;
    jets->distance = 1.0f;
    int blocked = 0, launched = 0;
    SeedGlobalRandom(5);
    for (int i = 0; i < 400; ++i)
    {
        heli->distance = heli->pathLength = 0.0f; // idle again
        // The timer is set past the interval each time, so each step makes a launch draw and none
        // is spent waiting.
        mode->SetAirStrikeTimer(500.0f);
        Random peek = GlobalRandom();
        // The two draws follow the mode's own order: the second is taken only if the first calls
        // for a launch.
        const bool launches = peek.Unit() > 0.5f;
        const bool wantsJets = launches && peek.Unit() > 0.5f;
        mode->UpdateAirStrikes(1, 120.0f);
        if (wantsJets)
        {
            EXPECT_FALSE(heli->IsActive()) << i;
            // The timer keeps its value after a blocked draw, so the mode tries again on the next
            // step instead of waiting another interval.
            EXPECT_GE(mode->GetAirStrikeTimer(), 120.0f) << i; // not reset
            ++blocked;
        }
        else if (launches)
        {
            EXPECT_TRUE(heli->IsActive()) << i;
            EXPECT_FLOAT_EQ(mode->GetAirStrikeTimer(), 0.0f) << i;
            ++launched;
        }
    }
    // Both outcomes must have come up, or the checks in the loop would have proved nothing.
    EXPECT_GT(blocked, 0);
    EXPECT_GT(launched, 0);
}
// A seed whose first global draw lies within `tolerance` of `unit` (the launch's heading draw).
uint32_t SeedForFirstUnit(float unit, float tolerance)
{
    for (uint32_t seed = 1; seed < 2000000; ++seed)
    {
        SeedGlobalRandom(seed);
        // The draw is made on a copy, so the global generator stays at the start of the found
        // sequence. A return of 0 means that no seed was found; the search starts at 1 to keep
        // that value free.
        Random peek = GlobalRandom();
        if (std::fabs(peek.Unit() - unit) <= tolerance)
            return seed;
    }
    return 0;
}

Vector3 GroupPosition(const TGroup* group) { return group->matrix.GetTranslation(); }

// The launch geometry: with a heading near 0 the pass starts above the player at the launch height and passes
// 1000 ahead; near +-90 degrees it starts 1000 to one side of that point and crosses in front. The one-shot
// sound plays once the group has moved (heading 0) or after 600 units (+-90 degrees).
TEST_F(KelvoModeTest, AirStrikeLaunchGeometryAndOneShotSoundFollowTheHeading)
{
    SpottedTank* tank = AddPlayer();
    const Vector3 p(100.0f, 20.0f, 50.0f);
    tank->SetPosition(p);
    mode->SetCamera(new GameCamera()); // looks along (0, 0, -1), level
    mode->InitAirStrikes(1);
    AirStrikeGroups* groups = mode->GetAirStrikeGroups();
    TGroup* jets = (*groups)[0];
    const Vector3 ahead = p + Vector3(0.0f, 175.0f, -1000.0f); // the point the pass flies over
    struct Case
    {
        float unit;       // the heading draw: 0.5 is 0 degrees, 0 and 1 are -90 and +90
        float soundAfter; // units flown before the one-shot plays
    };
    for (const Case c : {Case{0.5f, 0.0f}, Case{0.0f, 600.0f}, Case{1.0f, 600.0f}})
    {
        // A draw within 0.0005 turns the heading by at most about 0.0016 radians, which is about
        // 1.6 units over a distance of 1000. That is why the positions below are compared with a
        // tolerance of 3.
        const uint32_t seed = SeedForFirstUnit(c.unit, 0.0005f);
        ASSERT_NE(seed, 0u) << c.unit;
        SeedGlobalRandom(seed);
        // The arguments are the distance to the point ahead, the group, the number of planes, the
        // scale, the speed and the launch height.
        groups->Launch(1000.0f, jets, 3, 2.0f, 350.0f, 175.0f);
        const float theta = groups->GetHeadingOffset();
        // Half a turn is spread over the draw: 0 and 1 lie 90 degrees to either side of 0.5. Only
        // the size of the angle is compared, so the side is left open.
        EXPECT_NEAR(std::fabs(theta), std::fabs(c.unit - 0.5f) * 3.14159265f, 0.01f);
        const Vector3 start = GroupPosition(jets);
        EXPECT_NEAR(start.y, p.y + 175.0f, 1e-3f);
        const Vector3 toStart = start - ahead;
        EXPECT_NEAR(std::sqrt(toStart.x * toStart.x + toStart.z * toStart.z), 1000.0f, 0.5f);
        if (c.unit == 0.5f)
            EXPECT_NEAR(Vector3::Distance(start, p + Vector3(0.0f, 175.0f, 0.0f)), 0.0f, 3.0f) << "above the player";
        else
            EXPECT_NEAR(std::fabs(toStart.x), 1000.0f, 3.0f) << "to one side of the point ahead";

        // Fly until the one-shot goes; then on to the point ahead.
        // The sound is tested before the step's move: it played at the distance flown before that step.
        const float step = 350.0f * FrameTime;
        float playedAt = -1.0f;
        // One step is 350 / 24, about 14.6 units, so the loop stops at or up to one step beyond
        // the 1000. That is the tolerance used for the point ahead.
        while (jets->distance < 1000.0f - 1e-3f)
        {
            groups->Update();
            if (playedAt < 0.0f && !jets->soundPending)
                playedAt = jets->distance - step;
        }
        if (c.soundAfter == 0.0f)
            EXPECT_NEAR(playedAt, step, 1e-3f) << "at once, as soon as it has moved";
        else
        {
            // The sound is due once 600 units are flown, but it is tested once a step, so it may
            // come up to one step later.
            EXPECT_GT(playedAt, c.soundAfter * 0.999f) << c.unit;
            EXPECT_LE(playedAt, c.soundAfter + step) << c.unit;
        }
        EXPECT_NEAR(Vector3::Distance(GroupPosition(jets), ahead), 0.0f, step) << "passes over the point ahead";
        jets->distance = jets->pathLength; // idle again
    }

    // A camera looking straight down gives no level direction: no pass.
    mode->GetCamera()->forward = Vector3(0.0f, -1.0f, 0.0f);
    // Both at 0 is the idle state again, so that a pass started by the next call would show.
    jets->distance = jets->pathLength = 0.0f;
    groups->Launch(1000.0f, jets, 3, 2.0f, 350.0f, 175.0f);
    EXPECT_FALSE(jets->IsActive());
    mode->DestroyAirStrikes();
}

// The two side planes fly 30 units to either side of the lead, times the scale, so 60 here. A
// formation draw of 0.75 also sets both 60 back, into a V, while 0.25 keeps the three in line.
TEST_F(KelvoModeTest, AirStrikeFormationsAndTheSecondHalfShrink)
{
    AddPlayer();
    mode->InitAirStrikes(1);
    TGroup* jets = (*mode->GetAirStrikeGroups())[0];
    const float s = 2.0f;
    jets->scale = s;
    jets->pathLength = 3000.0f;
    jets->distance = 100.0f;
    jets->matrix = Matrix::Identity;
    // The group is moved off the origin, but the lead's place is subtracted below, so just the
    // offsets within the formation are compared.
    jets->matrix.SetTranslation(Vector3(5.0f, 6.0f, 7.0f));
    for (bool v : {true, false})
    {
        jets->formationDraw = v ? 0.75f : 0.25f;
        const Vector3 lead = jets->GetPlaneMatrix(0).GetTranslation();
        const Vector3 one = jets->GetPlaneMatrix(1).GetTranslation() - lead;
        const Vector3 two = jets->GetPlaneMatrix(2).GetTranslation() - lead;
        // Across is the group's first axis (x here), back its third (z).
        EXPECT_NEAR(one.x, -30.0f * s, 1e-4f) << v;
        EXPECT_NEAR(two.x, 30.0f * s, 1e-4f) << v;
        EXPECT_NEAR(one.z, v ? 30.0f * s : 0.0f, 1e-4f) << v;
        EXPECT_NEAR(two.z, v ? 30.0f * s : 0.0f, 1e-4f) << v;
    }
    struct Case
    {
        // The first half of the path keeps the full scale of 2. Over the second half it shrinks in
        // a straight line to a quarter, 0.5, so at three quarters of the way it is halfway between
        // them: 1.25.
        float share;
        float scale;
    };
    for (const Case c : {Case{0.25f, 2.0f}, Case{0.5f, 2.0f}, Case{0.75f, 1.25f}, Case{1.0f, 0.5f}})
    {
        jets->distance = c.share * jets->pathLength;
        EXPECT_NEAR(jets->GetDrawScale(), c.scale, 1e-5f) << c.share;
    }
    mode->DestroyAirStrikes();
}

// In the hangar both groups are of kind 0: a draw for the jets' kind 1 finds no idle group, launches nothing
// and keeps the timer running.
TEST_F(KelvoModeTest, AKindOneDrawLaunchesNothingWhenEveryGroupIsKindZero)
{
    AddPlayer();
    mode->InitAirStrikes(0);
    AirStrikeGroups* groups = mode->GetAirStrikeGroups();
    int kindOneDraws = 0;
    SeedGlobalRandom(3);
    // Runs until five draws for kind 1 have come up, with 200 steps as the limit.
    for (int i = 0; i < 200 && kindOneDraws < 5; ++i)
    {
        // Both groups are made idle before each step, so a launch refused below can't be blamed on
        // a group still in the air.
        for (int g = 0; g < groups->Length(); ++g)
            (*groups)[g]->distance = (*groups)[g]->pathLength = 0.0f;
        mode->SetAirStrikeTimer(500.0f);
        Random peek = GlobalRandom();
        const bool launches = peek.Unit() > 0.5f;
        const bool kindOne = launches && peek.Unit() > 0.5f;
        mode->UpdateAirStrikes(3, 45.0f);
        const bool any = (*groups)[0]->IsActive() || (*groups)[1]->IsActive();
        if (kindOne)
        {
            ++kindOneDraws;
            EXPECT_FALSE(any) << i;
            EXPECT_GE(mode->GetAirStrikeTimer(), 45.0f) << i;
        }
        else if (launches)
        {
            // The groups are searched in order, so with both of kind 0 the first is taken each
            // time.
            EXPECT_TRUE((*groups)[0]->IsActive()) << "the first idle kind-0 group, the jets, " << i;
        }
    }
    // Makes sure that the loop ended because it had seen its five cases and not because the steps
    // ran out.
    EXPECT_EQ(kindOneDraws, 5);
    mode->DestroyAirStrikes();
}

} // namespace
