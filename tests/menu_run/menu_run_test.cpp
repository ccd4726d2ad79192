// The running game under Xvfb from its start: the menu loading screen (picture and growing bar), then the
// main menu over the hangar (the selected build on its spot, a flyover crossing the view), driven through the X server with xdotool: a
// click on single player opens the single-player page and its back button returns; the side menu's market, offline,
// opens alert 1547 and a click on its OK closes it, arrows move the focus and Enter activates it, Escape opens and
// closes the quit overlay, Enter on it cancels (nothing below reached) and Right, Enter quits. Both screens are saved under build/test_screens. Runs alone on the display: it drives the real
// pointer and keyboard.
#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/NamePools.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameObjects/AirStrikeGroups.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/utils/DiskFolders.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* kMenuRunUser = "424244";
constexpr int kRunWidth = 1280;
constexpr int kRunHeight = 720;
constexpr int kMaxPasses = 3000;

enum MenuRunStep
{
    RUN_WAIT_MENU,
    RUN_FLYOVER,
    RUN_CLICK_SINGLE_PLAYER,
    RUN_SINGLE_PLAYER_BACK,
    RUN_SIDE_MENU_OPEN,
    RUN_CLICK_MARKET,
    RUN_CLICK_ALERT_OK,
    RUN_SIDE_MENU_CLOSED,
    RUN_ARROW_DOWN,
    RUN_ENTER,
    RUN_CLOSE_ALERT,
    RUN_ESCAPE_OPEN,
    RUN_ESCAPE_CLOSE,
    RUN_ENTER_CANCELS,
    RUN_CANCELLED,
    RUN_RIGHT_TO_QUIT,
    RUN_ENTER_QUITS,
    RUN_QUIT_BY_KEYS, // Enter on the quit button ends the main loop by itself
    RUN_DONE,
};

struct MenuRunScript
{
    int passes = 0;
    int step = RUN_WAIT_MENU;
    int marketAlertId = -1;
    // Enter on the shown quit overlay (its cancel focused) hid it and reached nothing below: no alert, the main
    // menu still current, no quit.
    bool enterCancelledCleanly = false;
    int stepPasses = 0;
    bool loadingCaptured = false;
    float loadingProgress = -1.0f;
    bool menuCaptured = false;
    bool captureMenu = false;
    bool hangarShowsSelected = false; // the hangar behind the main menu shows the selected build
    bool captureFlyover = false, flyoverCaptured = false;
    int flyoverPlanes = 0;        // of the flyover launched behind the main menu
    bool flyoverOnScreen = false; // its lead plane within the view when captured
    float flyoverScreen[2] = {};  // the lead plane in pixels
    // Where the lead plane was drawn in the captured frame (GL pixels, bottom row 0) and its texture's colour.
    float leadDrawn[2] = {-1.0f, -1.0f};
    int topBarHeight = 0; // of the main menu, in pixels
    uint8_t planeColour[3] = {};
    // The spawn base's emissive beacon in the menu shot: its part's render kind then, and the rectangle its
    // box projects to (GL pixels, bottom row 0: x0, y0, x1, y1).
    int beaconKind = -1;
    bool beaconVisible = false;
    float beaconRect[4] = {1e9f, 1e9f, -1e9f, -1e9f};
    std::vector<uint8_t> loadingRgba, menuRgba, flyoverRgba; // bottom row first, as GL reads
    std::vector<float> progressSeen;
    std::vector<std::string> journal;
    GameRunPress press;
};
MenuRunScript g_menuRun;

void MenuRunClick(const MenuItem* item)
{
    if (item)
        g_menuRun.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_menuRun.passes);
}

void MenuRunKey(const char* key) { g_menuRun.press.Key(key, g_menuRun.passes); }

void MenuRunNext(const char* what)
{
    g_menuRun.journal.push_back(what);
    ++g_menuRun.step;
    g_menuRun.stepPasses = 0;
}

// Where a world point falls in the window (pixels from the top left); false when outside it or behind.
bool MenuRunOnScreen(const GameCamera* camera, const Vector3& at, float* pixel)
{
    if (!camera)
        return false;
    const Vector3 d = at - camera->position;
    const float depth = Vector3::Dot(d, camera->forward);
    if (depth <= 0.0f)
        return false;
    const float halfH = std::tan(camera->fov * 0.5f) * depth;
    const float halfW = halfH * float(kRunWidth) / float(kRunHeight);
    const float x = Vector3::Dot(d, camera->right) / halfW, y = Vector3::Dot(d, camera->up) / halfH;
    pixel[0] = (x + 1.0f) * 0.5f * kRunWidth;
    pixel[1] = (1.0f - y) * 0.5f * kRunHeight;
    return x > -1.0f && x < 1.0f && y > -1.0f && y < 1.0f;
}

void MenuRunProbe()
{
    MenuRunScript& s = g_menuRun;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    ++s.stepPasses;
    s.press.Poll(s.passes);
    if (GameRunChooseOffline(s.press, s.passes))
        return;
    if (GetCurrentScreen() == MenuLoadingScreen::GetInstance())
        s.progressSeen.push_back(MenuLoadingScreen::GetInstance()->GetProgress());
    MenuManager* m = MenuManager::GetInstanceIfAny();
    MainMenuFrame* menu = MainMenuFrame::GetInstance();
    QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
    // Each step waits a few passes for the X server's events to arrive and the menus to settle.
    const bool settled = s.stepPasses > 20;
    switch (s.step)
    {
    case RUN_WAIT_MENU:
        // The hangar behind has faded in from black.
        if (GetCurrentScreen() == MenuScreen::GetInstance() && m && m->GetCurrentFrame() == menu &&
            !m->IsTransitionRunning() && settled && MenuScreen::GetInstance()->GetHangarScene() &&
            MenuScreen::GetInstance()->GetHangarScene()->fadeTimer <= 0.0f)
        {
            s.captureMenu = true;
            s.topBarHeight = menu->topBar ? menu->topBar->height : 0;
            GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
            SimpleTankObject* shown = hangar ? hangar->GetShownTank() : nullptr;
            StackCfg* selected = GetSettings().GetSelectedStack();
            s.hangarShowsSelected = shown && selected && GameModeMenu::IsAtMainMenu() &&
                                    shown->GetSimpleTankDef()->GetStack()->Equals(selected);
            if (s.menuCaptured && hangar)
            {
                // The next flyover is due: the interval has passed.
                hangar->SetAirStrikeTimer(GameModeMenu::kFlyoverInterval);
                MenuRunNext("menu");
            }
        }
        break;
    case RUN_FLYOVER:
        if (GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode()))
        {
            if (s.flyoverCaptured)
            {
                MenuRunClick(menu->singlePlayerButton);
                MenuRunNext("flyover");
                break;
            }
            AirStrikeGroups* groups = hangar->GetAirStrikeGroups();
            for (int i = 0; groups && i < groups->Length() && !s.captureFlyover; ++i)
            {
                TGroup* group = (*groups)[i];
                // Captured as the formation crosses the view, 1000 from its start.
                if (!group->IsActive() || group->distance < 1000.0f)
                    continue;
                s.flyoverPlanes = group->planeCount;
                s.flyoverOnScreen = MenuRunOnScreen(hangar->GetCamera(), group->GetPlaneMatrix(0).GetTranslation(),
                                                    s.flyoverScreen);
                s.captureFlyover = true;
            }
        }
        break;
    case RUN_CLICK_SINGLE_PLAYER:
        if (settled && m->GetCurrentFrame() == SinglePlayerSelMenuFrame::GetInstanceIfAny() && !m->IsAlertOpen())
        {
            MenuRunClick(m->GetCurrentFrame()->backButton);
            MenuRunNext("single-player page");
        }
        break;
    case RUN_SINGLE_PLAYER_BACK:
        if (settled && m->GetCurrentFrame() == menu)
        {
            MenuRunClick(menu->menuButton);
            MenuRunNext("back at the main menu");
        }
        break;
    case RUN_SIDE_MENU_OPEN:
        if (settled && menu->IsSideMenuOnScreen() && menu->sideMenu->IsAnimDone())
        {
            MenuRunClick(menu->sideEntries[4]);
            MenuRunNext("side menu open");
        }
        break;
    case RUN_CLICK_MARKET:
        if (settled && m->IsAlertOpen())
        {
            s.marketAlertId = m->lastAlertId;
            MenuRunClick(m->GetAlert()->okButton);
            MenuRunNext("market alert");
        }
        break;
    case RUN_CLICK_ALERT_OK:
        if (settled && !m->IsAlertOpen())
        {
            MenuRunClick(menu->menuButton);
            MenuRunNext("alert closed");
        }
        break;
    case RUN_SIDE_MENU_CLOSED:
        if (settled && !menu->IsSideMenuOnScreen() && menu->sideMenu->IsAnimDone())
        {
            // The menu button kept the focus: the arrows start from single player again, and Right moves
            // along the top bar to online play.
            menu->SetFocus(menu->singlePlayerButton, nullptr);
            MenuRunKey("Right");
            MenuRunNext("side menu closed");
        }
        break;
    case RUN_ARROW_DOWN:
        if (settled && menu->focusedItem == menu->onlineButton)
        {
            MenuRunKey("Return");
            MenuRunNext("focus moved");
        }
        break;
    case RUN_ENTER:
        if (settled && m->IsAlertOpen())
        {
            MenuRunClick(m->GetAlert()->okButton);
            MenuRunNext("enter activated");
        }
        break;
    case RUN_CLOSE_ALERT:
        if (settled && !m->IsAlertOpen())
        {
            MenuRunKey("Escape");
            MenuRunNext("alert closed again");
        }
        break;
    case RUN_ESCAPE_OPEN:
        if (settled && quit->IsVisible())
        {
            MenuRunKey("Escape");
            MenuRunNext("quit shown");
        }
        break;
    case RUN_ESCAPE_CLOSE:
        if (settled && !quit->IsVisible())
        {
            MenuRunKey("Escape");
            MenuRunNext("quit closed");
        }
        break;
    case RUN_ENTER_CANCELS:
        if (settled && quit->IsVisible() && !quit->NeedsLayout())
        {
            // The cancel button holds the focus after each showing: Enter takes it, not the menu below.
            MenuRunKey("Return");
            MenuRunNext("quit shown again");
        }
        break;
    case RUN_CANCELLED:
        if (settled && !quit->IsVisible())
        {
            s.enterCancelledCleanly = !m->IsAlertOpen() && m->GetCurrentFrame() == menu && !quit->IsQuitRequested();
            MenuRunKey("Escape");
            MenuRunNext("enter cancelled");
        }
        break;
    case RUN_RIGHT_TO_QUIT:
        if (settled && quit->IsVisible() && !quit->NeedsLayout())
        {
            MenuRunKey("Right");
            MenuRunNext("quit shown a third time");
        }
        break;
    case RUN_ENTER_QUITS:
        if (settled && quit->focusedItem == quit->GetQuitButton())
        {
            MenuRunKey("Return");
            MenuRunNext("focus on quit");
        }
        break;
    default: break;
    }
    if (s.step == RUN_DONE || s.passes >= kMaxPasses)
        RequestQuit(params);
}

// Where the hangar's current view put a world point in this frame, in GL pixels (bottom row 0); false when
// it lies behind the camera.
bool MenuRunDrawnAt(const Vector3& at, float* pixel)
{
    Scene* scene = GetScene();
    if (!scene || !scene->camera)
        return false;
    const Matrix pv = Matrix::Multiply(scene->projection, scene->camera->view);
    float c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = pv.m[r] * at.x + pv.m[4 + r] * at.y + pv.m[8 + r] * at.z + pv.m[12 + r];
    if (c[3] <= 0.0f)
        return false;
    pixel[0] = (c[0] / c[3] + 1.0f) * 0.5f * kRunWidth;
    pixel[1] = (c[1] / c[3] + 1.0f) * 0.5f * kRunHeight;
    return true;
}

// The lead plane of the flying group as this frame drew it, and the flat colour of its generated texture.
void MenuRunNoteLeadPlane()
{
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    AirStrikeGroups* groups = hangar ? hangar->GetAirStrikeGroups() : nullptr;
    for (int i = 0; groups && i < groups->Length(); ++i)
    {
        TGroup* group = (*groups)[i];
        if (!group->IsActive() || !MenuRunDrawnAt(group->GetPlaneMatrix(0).GetTranslation(), g_menuRun.leadDrawn))
            continue;
        const char* texture = group->texture ? group->texture->GetFileName() : nullptr;
        const bool jet = texture && std::strstr(texture, "das_D");
        const uint8_t jetColour[3] = {120, 128, 136}, helicopterColour[3] = {86, 100, 60};
        std::memcpy(g_menuRun.planeColour, jet ? jetColour : helicopterColour, 3);
    }
}

// The generated spawn base's beacon ("oh_em_spawn_base_beacon", a cube of side 2.5 standing on the floor at
// x -10.5, z -0.5 as tools/datagen places it): its part's kind and where this frame drew its box.
void MenuRunNoteBeacon()
{
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    if (!hangar)
        return;
    for (const Array<GameObject*>* list : {&hangar->GetObjects(), &hangar->GetEnvironmentObjects()})
        for (GameObject* object : *list)
        {
            GameObjectModel* model = object && object->GetModel() &&
                                             GameModeMenu::IsSpawnBaseModel(object->GetModel()->fileName)
                                         ? object->GetObjectModel()
                                         : nullptr;
            for (int i = 0; model && i < model->parts.Length(); ++i)
                if (model->parts[i]->name && std::strcmp(model->parts[i]->name, "oh_em_spawn_base_beacon") == 0)
                {
                    g_menuRun.beaconKind = model->parts[i]->kind;
                    g_menuRun.beaconVisible = model->parts[i]->visible;
                }
        }
    const float floorTop = 1.5f, side = 2.5f, x = -10.5f, z = -0.5f;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3 at(x + ((corner & 1) ? 0.5f : -0.5f) * side, floorTop + ((corner & 2) ? side : 0.0f),
                         z + ((corner & 4) ? 0.5f : -0.5f) * side);
        float pixel[2];
        if (!MenuRunDrawnAt(at, pixel))
            continue;
        float* r = g_menuRun.beaconRect;
        r[0] = std::min(r[0], pixel[0]), r[1] = std::min(r[1], pixel[1]);
        r[2] = std::max(r[2], pixel[0]), r[3] = std::max(r[3], pixel[1]);
    }
}

// End of each frame's render, before the swap.
void MenuRunCapture()
{
    MenuRunScript& s = g_menuRun;
    std::vector<uint8_t>* target = nullptr;
    MenuLoadingScreen* loading = MenuLoadingScreen::GetInstance();
    if (!s.loadingCaptured && GetCurrentScreen() == loading && loading->GetProgress() > 0.4f)
    {
        s.loadingCaptured = true;
        s.loadingProgress = loading->GetProgress();
        target = &s.loadingRgba;
    }
    else if (s.captureMenu && !s.menuCaptured)
    {
        s.menuCaptured = true;
        target = &s.menuRgba;
        MenuRunNoteBeacon();
    }
    else if (s.captureFlyover && !s.flyoverCaptured)
    {
        s.flyoverCaptured = true;
        target = &s.flyoverRgba;
        MenuRunNoteLeadPlane();
    }
    if (!target)
        return;
    target->resize(size_t(kRunWidth) * kRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kRunWidth, kRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, target->data());
}

const uint8_t* MenuRunPixel(const std::vector<uint8_t>& rgba, int x, int y)
{
    return &rgba[(size_t(kRunHeight - 1 - y) * kRunWidth + x) * 4];
}

// Pixels of the bar's fill colour (light yellow) in one row.
int BarPixels(const std::vector<uint8_t>& rgba, int y)
{
    int count = 0;
    for (int x = 0; x < kRunWidth; ++x)
    {
        const uint8_t* p = MenuRunPixel(rgba, x, y);
        count += (p[0] > 200 && p[1] > 170 && p[2] < 100) ? 1 : 0;
    }
    return count;
}

void SaveShot(const std::filesystem::path& path, const std::vector<uint8_t>& rgba)
{
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kRunWidth, kRunHeight, 4, rgba.data(), kRunWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(MenuRun, StartsIntoTheLoadingScreenThenAWorkingMainMenu)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult run = RunGameForTest(kMenuRunUser, kRunWidth, kRunHeight, &MenuRunProbe, &MenuRunCapture);
    const std::filesystem::path build = run.buildDir;
    const int rc = run.exitCode;
    const double seconds = run.seconds;
    EXPECT_EQ(rc, 0);
    EXPECT_LT(seconds, 120.0);
    std::string journal;
    for (const std::string& line : g_menuRun.journal)
        journal += line + "; ";
    EXPECT_EQ(g_menuRun.step, RUN_QUIT_BY_KEYS) << "reached: " << journal << " after " << g_menuRun.passes << " passes";
    EXPECT_TRUE(g_menuRun.enterCancelledCleanly) << "Enter on the quit overlay reached the menu below";

    // The loading steps read every record family and the crew names, and the template gun is there.
    EXPECT_NE(WeaponMgr::GetInstance().FindWeapon("projectilegun_1"), nullptr);
    EXPECT_GT(PlanesMgr::GetInstance().GetCount(), 0);
    EXPECT_GT(CarMgr::GetInstance().GetCount(), 0);
    EXPECT_GT(BoatMgr::GetInstance().GetCount(), 0);
    for (int pool = 0; pool < NamePools::kPoolCount; ++pool)
        EXPECT_GT(NamePools::GetPoolSize(pool), 0) << pool;

    EXPECT_TRUE(QuitGameOverlay::GetInstance()->IsQuitRequested());
    EXPECT_EQ(g_menuRun.marketAlertId, BaseMenuFrame::kTextOffline) << "the market needs the game server";
    QuitGameOverlay::ResetInstance();

    // The bar grew while the loading screen was shown, up to the end.
    ASSERT_FALSE(g_menuRun.progressSeen.empty());
    for (size_t i = 1; i < g_menuRun.progressSeen.size(); ++i)
        EXPECT_GE(g_menuRun.progressSeen[i], g_menuRun.progressSeen[i - 1]);
    ASSERT_TRUE(g_menuRun.loadingCaptured);
    ASSERT_TRUE(g_menuRun.menuCaptured);
    EXPECT_TRUE(g_menuRun.hangarShowsSelected) << "the main menu stands over the hangar's selected build";
    std::filesystem::create_directories(build / "test_screens");
    SaveShot(build / "test_screens" / "menu_run_loading.png", g_menuRun.loadingRgba);
    SaveShot(build / "test_screens" / "menu_run_menu.png", g_menuRun.menuRgba);
    // The spawn base's emissive beacon draws in the base's own blended pass (kind 0) where its box projects:
    // pixels of its texture's flat colour, as the hangar's light shades each face (the colour scaled by 0.3 to
    // 1.1), fill much of that rectangle. Nothing else in the hangar has that hue.
    EXPECT_EQ(g_menuRun.beaconKind, 0) << "the beacon part of the generated spawn base";
    EXPECT_TRUE(g_menuRun.beaconVisible);
    const float* rect = g_menuRun.beaconRect;
    const int bx0 = std::max(0, int(rect[0])), by0 = std::max(0, int(rect[1]));
    const int bx1 = std::min(kRunWidth, int(rect[2])), by1 = std::min(kRunHeight, int(rect[3]));
    ASSERT_TRUE(bx1 - bx0 >= 8 && by1 - by0 >= 8) << "the beacon in the view: " << rect[0] << ", " << rect[1]
                                                  << " to " << rect[2] << ", " << rect[3];
    const int beaconColour[3] = {230, 40, 200};
    int beaconPixels = 0;
    long sum[3] = {};
    for (int y = by0; y < by1; ++y)
        for (int x = bx0; x < bx1; ++x)
        {
            const uint8_t* p = &g_menuRun.menuRgba[(size_t(y) * kRunWidth + x) * 4];
            const float shade = float(p[0]) / float(beaconColour[0]);
            bool near = shade >= 0.3f && shade <= 1.1f;
            for (int c = 0; c < 3; ++c)
            {
                near = near && std::fabs(float(p[c]) - shade * float(beaconColour[c])) <= 20.0f;
                sum[c] += p[c];
            }
            beaconPixels += near ? 1 : 0;
        }
    const int area = (bx1 - bx0) * (by1 - by0);
    EXPECT_GE(beaconPixels, area / 4) << beaconPixels << " of " << area << " pixels at " << bx0 << ", " << by0
                                      << " to " << bx1 << ", " << by1 << "; mean colour " << sum[0] / area << ", "
                                      << sum[1] / area << ", " << sum[2] / area;
    // A flyover of 3 or 4 crosses the view behind the main menu.
    ASSERT_TRUE(g_menuRun.flyoverCaptured);
    SaveShot(build / "test_screens" / "menu_run_flyover.png", g_menuRun.flyoverRgba);
    EXPECT_TRUE(g_menuRun.flyoverPlanes == 3 || g_menuRun.flyoverPlanes == 4) << g_menuRun.flyoverPlanes;
    EXPECT_TRUE(g_menuRun.flyoverOnScreen) << g_menuRun.flyoverScreen[0] << ", " << g_menuRun.flyoverScreen[1];
    // The lead plane shows where it projects: pixels of its texture's flat colour around that point.
    const int leadX = int(g_menuRun.leadDrawn[0]), leadY = int(g_menuRun.leadDrawn[1]);
    ASSERT_TRUE(leadX >= 8 && leadX < kRunWidth - 8 && leadY >= 8 && leadY < kRunHeight - 8) << leadX << ", " << leadY;
    // A plane under the menus' top bar is seen through its black fill (alpha 130 of 255).
    const bool underTopBar = kRunHeight - leadY < g_menuRun.topBarHeight;
    const float seen = underTopBar ? 1.0f - 130.0f / 255.0f : 1.0f;
    int planePixels = 0;
    for (int y = leadY - 8; y <= leadY + 8; ++y)
        for (int x = leadX - 8; x <= leadX + 8; ++x)
        {
            const uint8_t* p = &g_menuRun.flyoverRgba[(size_t(y) * kRunWidth + x) * 4];
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(int(p[c]) - int(float(g_menuRun.planeColour[c]) * seen)) <= 16;
            planePixels += near ? 1 : 0;
        }
    EXPECT_GE(planePixels, 3) << "the lead plane at " << leadX << ", " << leadY;
    // The menu drawn after the planes reads back as it did before the flyover: the bottom bar's bright text
    // pixels are still bright.
    int textPixels = 0, textKept = 0;
    for (int y = kRunHeight - kRunHeight / 9; y < kRunHeight; ++y)
        for (int x = 0; x < kRunWidth; ++x)
        {
            const uint8_t* before = MenuRunPixel(g_menuRun.menuRgba, x, y);
            const uint8_t* after = MenuRunPixel(g_menuRun.flyoverRgba, x, y);
            if (before[0] < 235 || before[1] < 235 || before[2] < 235)
                continue;
            ++textPixels;
            textKept += after[0] > 200 && after[1] > 200 && after[2] > 200 ? 1 : 0;
        }
    EXPECT_GT(textPixels, 200);
    EXPECT_GT(textKept, textPixels * 9 / 10) << textKept << " of " << textPixels;

    // The loading shot: the bar's fill reaches as far as the progress says (0.6 of the width times it),
    // and the picture (not black) fills the rest.
    const int barRow = int(kRunHeight * 0.89f);
    const float expected = kRunWidth * 0.6f * g_menuRun.loadingProgress;
    EXPECT_NEAR(BarPixels(g_menuRun.loadingRgba, barRow), expected, 3.0f);
    const uint8_t* picture = MenuRunPixel(g_menuRun.loadingRgba, 40, kRunHeight / 2);
    EXPECT_GT(int(picture[0]) + picture[1] + picture[2], 60);
    // The menu shot: no bar; the buttons' column in the middle differs from the empty margin.
    EXPECT_EQ(BarPixels(g_menuRun.menuRgba, barRow), 0);
    int lit = 0;
    for (int y = kRunHeight / 3; y < kRunHeight * 5 / 6; ++y)
        for (int x = kRunWidth / 2 - 150; x < kRunWidth / 2 + 150; ++x)
        {
            const uint8_t* p = MenuRunPixel(g_menuRun.menuRgba, x, y);
            lit += (int(p[0]) + p[1] + p[2] > 120) ? 1 : 0;
        }
    EXPECT_GT(lit, 3000);
}
