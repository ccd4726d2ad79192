// The whole tank HUD in the running last-man-standing skirmish (KORVANE_START_MAP=sample_skirmish,
// KORVANE_START_MODE=9) under Xvfb at 1280 x 720, one match checked step by step. The computer tanks stop and
// hold their fire; the player's gun kills one of them behind the view through the match's own hit handling (a
// kill line and a skull); a second one stands ahead, off the reticle. The console's "hudtree" lists every HUD
// object, and the rectangles it logs are those the layout frames of the HUD sheet and the groups' screen anchors
// give. Each drawn widget's rectangle shows its placeholder picture, read against the same frame drawn without
// the HUD: the minimap's generated top view with red markers, the life bar's green fill, the dial's outlines, the
// fire button's ring, the clock's dark box, the kill line, the skull, the reticle. A hit from the second tank
// lights the dial red; the zoom key (xdotool) brings the scope ring (black round a clear middle) and takes it away
// again; the big map shows over half the screen while the map key is held and goes when it is let go; after the
// window is resized to 1920 x 1080 the rebuilt HUD passes the same rectangle and picture checks. Frames are saved
// under build/test_screens as hud_whole_*.png. Runs alone on the display: it drives the real keyboard.
#include "Game/GameHUD/HUDSkullScore.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameHUD/TankHudMap.h"
#include "Game/GameHUD/TankStatusHudDial.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameHUD/StandardConsoleMsg.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/GLConsole.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kWholeWidth = 1280;
constexpr int kWholeHeight = 720;
constexpr int kWholeBigWidth = 1920;
constexpr int kWholeBigHeight = 1080;
// Bounded by passes and frames: a frame of the software renderer can take a second on a loaded machine.
constexpr int kWholeMaxPasses = 2500;
constexpr int kWholeSettleFrames = 20;  // the tanks land and the view settles
constexpr int kWholeStageFrames = 200;  // the longest any one step waits
constexpr int kWholeShowFrames = 8;     // frames for a change to reach the screen (markers, fades, the feed)
constexpr float kWholeTargetDistance = 60.0f; // behind the player
constexpr float kWholeAttackerDistance = 30.0f;
constexpr int kWholeQuietFrames = 20;
constexpr double kWholeFeedSeconds = 1.0;

enum WholeStage
{
    WHOLE_SETTLE,
    WHOLE_QUIET,      // shells the computer tanks fired before they stopped mostly land
    WHOLE_KILL,
    WHOLE_SHOW,       // the second tank in view, markers and the kill line settle
    WHOLE_PAIR,       // the frame with the HUD, then without it
    WHOLE_TREE,       // "hudtree", read back from the log
    WHOLE_HIT,        // the second tank's hit on the player
    WHOLE_ZOOM_IN,
    WHOLE_ZOOM_OUT,
    WHOLE_MAP_HOLD,
    WHOLE_MAP_LET_GO,
    WHOLE_RESIZE,
    WHOLE_SIZE_BACK,
    WHOLE_DONE,
};

// A rectangle on the screen (pixels from the top left).
struct WholeRect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WholeRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct WholeFrame
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // bottom row first
    // RGB at (x, y) from the top left; clamped to the frame.
    const uint8_t* At(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
    }
};

// One screen size's checks: the frames, and the tree as "hudtree" logged it against the layout's rectangles.
struct WholeSize
{
    int width = 0, height = 0;
    WholeFrame withHud, bare;
    bool treeLogged = false;
    std::map<std::string, WholeRect> logged;   // first object of each name in the listing
    std::map<std::string, WholeRect> expected; // from the layout frames and the anchors
    int listedObjects = 0;
    bool lastChildListed = false; // the marker screen, the root's last child, ends the listing
    bool feedHasLine = false;
    int skulls = 0;
};

struct WholeRun
{
    GameRunSampleBuild build;
    GameRunPress press;
    int passes = 0;
    int framesInMatch = 0;
    int stage = WHOLE_SETTLE;
    int stageStart = 0;
    std::string stopped;

    TankObject* target = nullptr;   // killed by the player's shell
    TankObject* attacker = nullptr; // stands in view and hits the player
    bool targetKilled = false;
    double showStart = -1.0; // seconds
    int playerKills = -1;
    std::string playerName, killLine;

    int sizeIndex = 0;
    WholeSize sizes[2];
    std::string pendingCapture; // the frame the next render keeps
    WholeFrame hitFrame, scopeFrame, bigMapFrame, afterScopeFrame;
    bool dialHitMarked = false;
    int hitAt = 0;
    float scopeFadeZoomed = -1.0f;
    float scopeFadeBack = -1.0f;
    bool bigMapShown = false;
    WholeRect bigMapRect;
    bool bigMapHiddenAgain = false;
    bool resized = false;
    bool rebuilt = false;
    bool sizedBack = false;
};
WholeRun g_whole;

void WholeNext(int stage)
{
    g_whole.stage = stage;
    g_whole.stageStart = g_whole.framesInMatch;
}

int WholeStageFrames() { return g_whole.framesInMatch - g_whole.stageStart; }

void WholeStop(const std::string& why)
{
    if (g_whole.stopped.empty())
        g_whole.stopped = why;
    WholeNext(WHOLE_DONE);
}

bool WholeAlive(GameMode* mode, TankObject* tank)
{
    return tank && mode->GetObjects().Contains(static_cast<GameObject*>(tank)) && tank->IsEnabledAndAlive();
}

// The screen points the groups hang from: each group's anchor on a screen of w x h.
struct WholeGroup
{
    const char* name;
    int frame; // the group's layout frame of the HUD sheet
    float ax, ay; // fractions of the screen's width and height
};
constexpr WholeGroup kWholeGroups[] = {
    {"right_top", 1, 1.0f, 0.0f},    {"right_middle", 2, 1.0f, 0.5f},  {"right_bottom", 3, 1.0f, 1.0f},
    {"hcenter_top", 4, 0.5f, 0.0f},  {"left_top", 7, 0.0f, 0.0f},
};
// Widgets placed plainly from their group's layout frame, by name.
struct WholeWidget
{
    const char* name;
    const char* group;
};
constexpr WholeWidget kWholeWidgets[] = {
    {"map", "right_top"},          {"camera", "right_top"},      {"fire1", "right_middle"},
    {"zoom", "right_middle"},      {"save", "right_bottom"},     {"time_small", "hcenter_top"},
    {"main_message", "hcenter_top"}, {"console1", "left_top"},  {"lifebar", "left_top"},
    {"skullScore", "left_top"},    {"tankStatus", "left_top"},
};

// The rectangle a widget takes from its group's layout frame: the group's anchor on the screen, the named
// piece's place in the frame, the nested frame's bounds.
bool WholeLayoutRect(CSprite* sheet, const WholeWidget& widget, int w, int h, WholeRect* out)
{
    for (const WholeGroup& group : kWholeGroups)
    {
        if (std::string(group.name) != widget.group)
            continue;
        const int piece = sheet->FindFrameModuleByName(group.frame, widget.name);
        if (piece < 0)
            return false;
        const int nested = sheet->GetFrameModuleSubframe(group.frame, piece);
        int px = 0, py = 0, left = 0, top = 0, fw = 0, fh = 0;
        sheet->GetFrameModuleOffset(group.frame, piece, &px, &py);
        sheet->GetFrameBounds(0.0f, 0.0f, nested, &left, &top, &fw, &fh);
        out->x = int(group.ax * float(w) + float(px)) + left;
        out->y = int(group.ay * float(h) + float(py)) + top;
        out->w = fw;
        out->h = fh;
        return true;
    }
    return false;
}

// The last "hudtree" listing in the log: each line "name x y w h mask shown visible", indented by depth.
void WholeReadTree(WholeSize& size)
{
    std::ifstream log(std::filesystem::path(GetUserFolder()) / "korvane.log");
    std::string line;
    std::vector<std::string> listing;
    bool inListing = false;
    const std::string header = "hudtree " + std::to_string(size.width) + "x" + std::to_string(size.height);
    while (std::getline(log, line))
    {
        if (line == header)
        {
            listing.clear();
            inListing = true;
            continue;
        }
        if (inListing)
            listing.push_back(line);
    }
    size.logged.clear();
    size.listedObjects = 0;
    size.lastChildListed = false;
    for (const std::string& entry : listing)
    {
        std::istringstream in(entry);
        std::string name, mask;
        WholeRect r;
        int shown = 0, visible = 0;
        if (!(in >> name >> r.x >> r.y >> r.w >> r.h >> mask >> shown >> visible) || mask.size() != 8)
            break; // the listing ended
        ++size.listedObjects;
        size.logged.emplace(name, r);
        size.lastChildListed = size.lastChildListed || name == "hudEntities";
    }
    size.treeLogged = size.listedObjects > 0;
}

void WholeCapture()
{
    WholeRun& r = g_whole;
    if (r.pendingCapture.empty())
        return;
    WholeFrame frame;
    frame.width = ScreenWidth;
    frame.height = ScreenHeight;
    GameRunReadFrame(frame.rgba, frame.width, frame.height);
    WholeSize& size = r.sizes[r.sizeIndex];
    if (r.pendingCapture == "hud")
        size.withHud = std::move(frame);
    else if (r.pendingCapture == "bare")
        size.bare = std::move(frame);
    else if (r.pendingCapture == "hit")
        r.hitFrame = std::move(frame);
    else if (r.pendingCapture == "scope")
        r.scopeFrame = std::move(frame);
    else if (r.pendingCapture == "unzoomed")
        r.afterScopeFrame = std::move(frame);
    else if (r.pendingCapture == "bigmap")
        r.bigMapFrame = std::move(frame);
    r.pendingCapture.clear();
}

void WholeCallTree(TankHUD* hud, WholeSize& size)
{
    GLConsole* console = GLConsole::GetInstance();
    if (!console)
        return;
    console->SetCommandLine("hudtree");
    console->Execute();
    WholeReadTree(size);
    CSprite* sheet = hud->root ? hud->root->sprite : nullptr;
    for (const WholeWidget& widget : kWholeWidgets)
    {
        WholeRect rect;
        if (sheet && WholeLayoutRect(sheet, widget, size.width, size.height, &rect))
            size.expected[widget.name] = rect;
    }
}

bool WholeShellsInFlight()
{
    for (const Projectile* shell : GetLiveProjectiles())
        if (shell && shell->velocity.LengthSquared() > 1.0f)
            return true;
    return false;
}

// Every computer tank stands with its guns unloaded: with its AI off a mortar goes on firing at the target it
// was given.
void WholeHoldFire(GameMode* mode, TankObject* player)
{
    for (GameObject* object : mode->GetObjects())
    {
        TankObject* tank = object ? object->AsTank() : nullptr;
        if (!tank || tank == player)
            continue;
        if (GameActor* actor = tank->GetActor(); actor && actor->GetAI())
            actor->GetAI()->SetEnabled(false);
        for (Weapon* weapon : tank->GetWeapons())
            if (ProjectileGun* gun = weapon ? weapon->AsProjectileGun() : nullptr)
                gun->reloadTimer = 0.0f;
    }
}

void WholePlay(GameModeKelvo* mode, TankHUD* hud, TankObject* player)
{
    WholeRun& r = g_whole;
    WholeSize& size = r.sizes[r.sizeIndex];
    // From the match's first frame: a salvo fired before the hold would set fires round the player's tank that
    // burn over the screen's middle for a while.
    WholeHoldFire(mode, player);
    switch (r.stage)
    {
    case WHOLE_SETTLE:
    {
        if (WholeStageFrames() < kWholeSettleFrames)
            return;
        if (GameModeDebugger* debugger = mode->GetDebugger())
            debugger->playerInvulnerable = true; // the run checks the HUD, not a fight
        float nearest[2] = {0.0f, 0.0f};
        for (GameObject* object : mode->GetObjects())
        {
            TankObject* tank = object ? object->AsTank() : nullptr;
            if (!tank || tank == player || !tank->IsEnabledAndAlive())
                continue;
            tank->throttleInput = tank->steerInput = 0.0f;
            const float d = (tank->GetPosition() - player->GetPosition()).LengthSquared();
            if (!r.target || d < nearest[0])
            {
                if (r.target)
                    r.attacker = r.target, nearest[1] = nearest[0];
                r.target = tank, nearest[0] = d;
            }
            else if (!r.attacker || d < nearest[1])
                r.attacker = tank, nearest[1] = d;
        }
        if (!r.target || !r.attacker || !r.target->mainGun || !r.attacker->mainGun)
        {
            WholeStop("two computer tanks with guns");
            return;
        }
        // The pointer at the window's middle levels the gun, so that its shells meet a tank placed on its line.
        GameRunXdo("mousemove --window %1 " + std::to_string(ScreenWidth / 2) + " " + std::to_string(ScreenHeight / 2),
                   true);
        WholeNext(WHOLE_QUIET);
        return;
    }
    case WHOLE_QUIET:
        // Shells fired before the guns were held land (mortar rounds fly for seconds; laid mines stay).
        if ((WholeStageFrames() < kWholeQuietFrames || WholeShellsInFlight()) && WholeStageFrames() < kWholeStageFrames)
            return;
        if (!WholeAlive(mode, r.target) || !WholeAlive(mode, r.attacker))
        {
            WholeStop("the two computer tanks outlive the shells in flight");
            return;
        }
        r.target->ClearInvulnerableTimer();
        WholeNext(WHOLE_KILL);
        return;
    case WHOLE_KILL:
        if (!WholeAlive(mode, r.target))
        {
            r.targetKilled = true;
            r.target = nullptr; // the match may delete it
            WholeNext(WHOLE_SHOW);
            return;
        }
        if (WholeStageFrames() >= kWholeStageFrames)
        {
            WholeStop("the target outlived the player's hit");
            return;
        }
        if (WholeStageFrames() == 1)
        {
            // Behind the view, where its wreck's fire stays off the screen, the player's gun kills it through
            // the match's own hit handling: a kill line for the feed and a skull for the player.
            const GameCamera* camera = mode->GetCamera();
            const Vector3 f = camera ? camera->forward : Vector3(0.0f, 0.0f, -1.0f);
            const Vector3 behind = player->GetPosition() - Vector3(f.x, 0.0f, f.z) * kWholeTargetDistance;
            Matrix place = r.target->GetTransform();
            place.SetTranslation(behind);
            r.target->SetTransform(place);
            Weapon* gun = player->mainGun;
            gun->hitResult.Clear();
            gun->hitResult.damage = r.target->GetLife() + 1.0f;
            mode->ApplyHitDamage(r.target, gun, &behind, r.target->GetLife() + 1.0f);
        }
        return;
    case WHOLE_SHOW:
        // The second tank off to the side ahead: on the minimap, not under the reticle.
        GameRunPlaceAhead(player, r.attacker, kWholeAttackerDistance, false);
        {
            Matrix place = r.attacker->GetTransform();
            place.SetTranslation(place.GetTranslation() + Vector3(6.0f, 0.0f, 6.0f));
            r.attacker->SetTransform(place);
        }
        // The kill line slides into the console: it settles within a second.
        if (r.showStart < 0.0)
            r.showStart = GetTimeSeconds();
        if (WholeStageFrames() < kWholeShowFrames || GetTimeSeconds() - r.showStart < kWholeFeedSeconds)
            return;
        if (GameActor* actor = mode->GetPlayerActor(); actor && actor->GetScore())
            r.playerKills = actor->GetScore()->GetCountFor(0);
        for (const char16_t* c = player->GetName(); c && *c; ++c)
            r.playerName += char(*c);
        if (hud->messageConsole && hud->messageConsole->GetCount() > 0)
            if (const StandardConsoleMsg* line = hud->messageConsole->GetLine(0))
                for (char16_t c : line->text)
                    r.killLine += char(c);
        WholeNext(WHOLE_PAIR);
        return;
    case WHOLE_PAIR:
        // The frame with the HUD, then the same frame without it: what a widget's rectangle shows is its own.
        // The match's clock stands still meanwhile, so that fire and smoke look the same in both.
        if (!r.pendingCapture.empty())
            return;
        if (GameModeDebugger* debugger = mode->GetDebugger())
            debugger->timeScale = 0.0f;
        if (WholeStageFrames() < 3)
            return;
        if (size.withHud.rgba.empty())
        {
            size.feedHasLine = hud->messageConsole && hud->messageConsole->GetCount() > 0;
            size.skulls = hud->skullScore ? hud->skullScore->score : -1;
            r.pendingCapture = "hud";
            return;
        }
        if (size.bare.rgba.empty())
        {
            hud->renderEnabled = false;
            r.pendingCapture = "bare";
            return;
        }
        hud->renderEnabled = true;
        if (GameModeDebugger* debugger = mode->GetDebugger())
            debugger->timeScale = 1.0f;
        WholeNext(WHOLE_TREE);
        return;
    case WHOLE_TREE:
        WholeCallTree(hud, size);
        if (r.sizeIndex == 1)
        {
            // Back to the size the run started at: the next run in this process starts from a window of that
            // size (a match left at another size misplaces its scene).
            GameRunXdo("windowsize %1 " + std::to_string(kWholeWidth) + " " + std::to_string(kWholeHeight));
            WholeNext(WHOLE_SIZE_BACK);
            return;
        }
        WholeNext(WHOLE_HIT);
        return;
    case WHOLE_HIT:
        if (!r.dialHitMarked)
        {
            // The second tank's shell strikes the player's hull: the match's own hit handling marks the dial.
            Weapon* gun = r.attacker->mainGun;
            gun->hitResult.Clear();
            gun->hitResult.damage = 10.0f;
            const Vector3 point = player->GetPosition();
            mode->ApplyHitDamage(player, gun, &point, 10.0f);
            r.dialHitMarked = hud->statusDial != nullptr && hud->statusDial->GetHits().Length() > 0;
            r.hitAt = r.framesInMatch;
            if (!r.dialHitMarked)
                WholeStop("the hit left no mark on the dial");
            return;
        }
        if (r.framesInMatch - r.hitAt < kWholeShowFrames / 2)
            return;
        if (r.hitFrame.rgba.empty())
        {
            if (r.pendingCapture.empty())
                r.pendingCapture = "hit";
            return;
        }
        r.press.Key("v", r.passes);
        WholeNext(WHOLE_ZOOM_IN);
        return;
    case WHOLE_ZOOM_IN:
        if (hud->scopeFade < 1.0f && WholeStageFrames() < kWholeStageFrames)
            return;
        r.scopeFadeZoomed = hud->scopeFade;
        if (r.scopeFrame.rgba.empty())
        {
            if (r.pendingCapture.empty())
                r.pendingCapture = "scope";
            return;
        }
        if (!r.press.pendingRelease.empty())
            return;
        r.press.Key("v", r.passes); // the key toggles the zoom
        WholeNext(WHOLE_ZOOM_OUT);
        return;
    case WHOLE_ZOOM_OUT:
        if (hud->scopeFade > 0.0f && WholeStageFrames() < kWholeStageFrames)
            return;
        r.scopeFadeBack = hud->scopeFade;
        if (r.afterScopeFrame.rgba.empty())
        {
            if (r.pendingCapture.empty())
                r.pendingCapture = "unzoomed";
            return;
        }
        if (!r.press.pendingRelease.empty())
            return;
        GameRunXdo("keydown m", true);
        WholeNext(WHOLE_MAP_HOLD);
        return;
    case WHOLE_MAP_HOLD:
    {
        const bool shown = hud->bigMap && hud->bigMap->shown && hud->bigMap->visible;
        if (!shown && WholeStageFrames() < kWholeStageFrames)
            return;
        if (shown && WholeStageFrames() < kWholeShowFrames)
            return;
        r.bigMapShown = shown;
        if (hud->bigMap)
            r.bigMapRect = {int(hud->bigMap->absX) + hud->bigMap->rectX, int(hud->bigMap->absY) + hud->bigMap->rectY,
                            hud->bigMap->rectW, hud->bigMap->rectH};
        if (r.bigMapFrame.rgba.empty())
        {
            if (r.pendingCapture.empty())
                r.pendingCapture = "bigmap";
            return;
        }
        GameRunXdo("keyup m", true);
        WholeNext(WHOLE_MAP_LET_GO);
        return;
    }
    case WHOLE_MAP_LET_GO:
        r.bigMapHiddenAgain = hud->bigMap && !hud->bigMap->shown;
        if (!r.bigMapHiddenAgain && WholeStageFrames() < kWholeStageFrames)
            return;
        GameRunXdo("windowsize %1 " + std::to_string(kWholeBigWidth) + " " + std::to_string(kWholeBigHeight));
        r.resized = true;
        WholeNext(WHOLE_RESIZE);
        return;
    case WHOLE_RESIZE:
        r.rebuilt = ScreenWidth == kWholeBigWidth && ScreenHeight == kWholeBigHeight && hud->root &&
                    hud->root->rectW == kWholeBigWidth && hud->root->rectH == kWholeBigHeight;
        if (!r.rebuilt)
        {
            if (WholeStageFrames() >= kWholeStageFrames)
                WholeStop("the HUD was not rebuilt at " + std::to_string(kWholeBigWidth) + " x " +
                          std::to_string(kWholeBigHeight) + " (the screen is " + std::to_string(ScreenWidth) +
                          " x " + std::to_string(ScreenHeight) + ")");
            return;
        }
        if (WholeStageFrames() < kWholeShowFrames)
            return;
        r.sizeIndex = 1;
        r.sizes[1].width = ScreenWidth;
        r.sizes[1].height = ScreenHeight;
        WholeNext(WHOLE_PAIR);
        return;
    case WHOLE_SIZE_BACK:
        r.sizedBack = ScreenWidth == kWholeWidth && ScreenHeight == kWholeHeight && hud->root &&
                      hud->root->rectW == kWholeWidth;
        if (r.sizedBack || WholeStageFrames() >= kWholeStageFrames)
            WholeNext(WHOLE_DONE);
        return;
    default: return;
    }
}

void WholeProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    WholeRun& r = g_whole;
    ++r.passes;
    r.press.Poll(r.passes);
    r.build.SelectWhenCardsRead();
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
    if (r.stage != WHOLE_DONE && GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        ++r.framesInMatch;
        auto* hud = dynamic_cast<TankHUD*>(mode->GetHud());
        TankObject* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
        if (!hud || !player)
            WholeStop("no tank HUD or no player's tank");
        else
            WholePlay(mode, hud, player);
    }
    if ((r.stage == WHOLE_DONE && r.pendingCapture.empty()) || r.passes >= kWholeMaxPasses)
    {
        RequestQuit(params);
    }
}

// Pixels of a rectangle that pass a test, in a frame.
template <typename Test> int WholeCount(const WholeFrame& f, const WholeRect& r, Test test)
{
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(f.height, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(f.width, r.x + r.w); ++x)
            n += test(f.At(x, y)) ? 1 : 0;
    return n;
}
// Pixels that differ between two frames of the same size by more than 60 in some channel.
int WholeChanged(const WholeFrame& a, const WholeFrame& b, const WholeRect& r)
{
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(a.height, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(a.width, r.x + r.w); ++x)
        {
            const uint8_t *p = a.At(x, y), *q = b.At(x, y);
            n += std::abs(p[0] - q[0]) > 60 || std::abs(p[1] - q[1]) > 60 || std::abs(p[2] - q[2]) > 60 ? 1 : 0;
        }
    return n;
}

// Pixels at least 60 darker (the channels' sum, over three) in a than in b.
int WholeDarkened(const WholeFrame& a, const WholeFrame& b, const WholeRect& r)
{
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(a.height, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(a.width, r.x + r.w); ++x)
        {
            const uint8_t *p = a.At(x, y), *q = b.At(x, y);
            n += (q[0] + q[1] + q[2]) - (p[0] + p[1] + p[2]) >= 180 ? 1 : 0;
        }
    return n;
}

bool WholeSand(const uint8_t* p) // the generated top view's field (210, 180, 110)
{
    return p[0] >= 160 && p[0] <= 250 && p[1] >= 130 && p[1] <= 220 && p[2] >= 60 && p[2] <= 160 && p[0] > p[1] &&
           p[1] > p[2];
}
// Any of the top view's colours: the field, the grid lines (120, 100, 60), the axes (40, 70, 220).
bool WholeTopView(const uint8_t* p)
{
    const bool grid = p[0] >= 90 && p[0] <= 150 && p[1] >= 70 && p[1] <= 130 && p[2] >= 30 && p[2] <= 90 &&
                      p[0] > p[1] && p[1] > p[2];
    const bool axis = p[2] >= 170 && p[0] <= 100 && p[1] <= 130;
    return WholeSand(p) || grid || axis;
}
bool WholeRed(const uint8_t* p) { return p[0] >= 180 && p[1] <= 80 && p[2] <= 80; }
bool WholeGreen(const uint8_t* p) { return p[1] >= 160 && p[0] <= 160 && p[2] <= 160 && p[1] >= p[0] + 50; }
bool WholeLight(const uint8_t* p) { return p[0] >= 200 && p[1] >= 200 && p[2] >= 200; }
bool WholeBlack(const uint8_t* p) { return p[0] <= 12 && p[1] <= 12 && p[2] <= 12; }

void WholeSave(const WholeFrame& f, const std::filesystem::path& dir, const std::string& name)
{
    if (f.rgba.empty())
        return;
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((dir / ("hud_whole_" + name + ".png")).c_str(), f.width, f.height, 4, f.rgba.data(),
                             f.width * 4),
              0);
    stbi_flip_vertically_on_write(0);
}

// One size's rectangles and pictures.
void WholeCheckSize(const WholeSize& s)
{
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    ASSERT_TRUE(s.treeLogged) << "\"hudtree\" wrote its listing to the log";
    EXPECT_TRUE(s.lastChildListed) << "the listing runs to the root's last child (" << s.listedObjects
                                    << " objects listed)";
    for (const WholeWidget& widget : kWholeWidgets)
    {
        const auto want = s.expected.find(widget.name);
        const auto got = s.logged.find(widget.name);
        ASSERT_NE(want, s.expected.end()) << widget.name << " is named in its layout frame";
        ASSERT_NE(got, s.logged.end()) << widget.name << " is listed";
        EXPECT_EQ(got->second, want->second)
            << widget.name << ": listed " << got->second.x << " " << got->second.y << " " << got->second.w << " x "
            << got->second.h << ", laid out " << want->second.x << " " << want->second.y << " " << want->second.w
            << " x " << want->second.h;
    }
    ASSERT_FALSE(s.withHud.rgba.empty());
    ASSERT_FALSE(s.bare.rgba.empty());
    const auto rect = [&](const char* name) {
        const auto it = s.logged.find(name);
        return it == s.logged.end() ? WholeRect{} : it->second;
    };
    const auto area = [](const WholeRect& r) { return r.w * r.h; };
    const auto both = [&](const WholeRect& r, auto test) {
        return std::make_pair(WholeCount(s.withHud, r, test), WholeCount(s.bare, r, test));
    };
    // The minimap: the top view (its field, grid and axes) over most of it, and the enemies' red markers.
    const WholeRect map = rect("map");
    const auto picture = both(map, WholeTopView);
    EXPECT_GT(picture.first * 2, area(map)) << "the top view in the minimap: " << picture.first << " of "
                                            << area(map);
    EXPECT_GT(picture.first, 2 * picture.second + 10);
    const auto red = both(map, WholeRed);
    EXPECT_GT(red.first, red.second) << "an enemy's red marker on the minimap";
    // The life bar's green fill (full life).
    const WholeRect life = rect("lifebar");
    const auto green = both(life, WholeGreen);
    EXPECT_GT(green.first * 3, area(life)) << "the life bar's fill: " << green.first << " of " << area(life);
    EXPECT_GT(green.first, 2 * green.second + 10);
    // The dial's light outlines, the fire button's light ring.
    for (const char* name : {"tankStatus", "fire1"})
    {
        const auto light = both(rect(name), WholeLight);
        EXPECT_GT(light.first, light.second + 20) << name << ": " << light.first << " light pixels, "
                                                   << light.second << " without the HUD";
    }
    // The clock's dark box (translucent: what lies behind it is darkened).
    const WholeRect clock = rect("time_small");
    const int darkened = WholeDarkened(s.withHud, s.bare, clock);
    EXPECT_GT(darkened, area(clock) / 2) << "the clock's box: " << darkened << " of " << area(clock)
                                         << " pixels darkened";
    // The kill line in the console and the skull for the kill (the line may have timed out by the resize).
    if (s.width == kWholeWidth)
    {
        EXPECT_TRUE(s.feedHasLine);
        EXPECT_EQ(s.skulls, 1) << "the player's kill";
    }
    if (s.feedHasLine)
    {
        EXPECT_GT(WholeChanged(s.withHud, s.bare, rect("console1")), 20) << "the kill line drawn";
    }
    if (s.skulls > 0)
    {
        const auto skull = both(rect("skullScore"), WholeLight);
        EXPECT_GT(skull.first, skull.second + 10) << "the skull drawn";
    }
    // The reticle at the screen's middle: white or red pixels the HUD drew there.
    const WholeRect middle{s.width / 2 - 16, s.height / 2 - 16, 32, 32};
    int reticle = 0;
    for (int y = middle.y; y < middle.y + middle.h; ++y)
        for (int x = middle.x; x < middle.x + middle.w; ++x)
        {
            const uint8_t *p = s.withHud.At(x, y), *q = s.bare.At(x, y);
            const bool changed = std::abs(p[0] - q[0]) > 40 || std::abs(p[1] - q[1]) > 40 || std::abs(p[2] - q[2]) > 40;
            reticle += changed && (WholeLight(p) || WholeRed(p)) ? 1 : 0;
        }
    EXPECT_GT(reticle, 8) << "the reticle at the middle";
}
} // namespace

TEST(HudWholeRun, TheWholeHudIsLaidOutDrawnAndRebuiltInARunningSkirmish)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_whole = WholeRun{};
    g_whole.build.Read();
    g_whole.sizes[0].width = kWholeWidth;
    g_whole.sizes[0].height = kWholeHeight;
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run = RunGameForTest("424262", kWholeWidth, kWholeHeight, &WholeProbe, &WholeCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    g_whole.build.Unselect();
    const WholeRun& r = g_whole;
    const std::filesystem::path dir = run.buildDir / "test_screens";
    std::filesystem::create_directories(dir);
    WholeSave(r.sizes[0].withHud, dir, "hud");
    WholeSave(r.sizes[0].bare, dir, "bare");
    WholeSave(r.hitFrame, dir, "hit");
    WholeSave(r.scopeFrame, dir, "scope");
    WholeSave(r.bigMapFrame, dir, "bigmap");
    WholeSave(r.sizes[1].withHud, dir, "hud_1920");
    WholeSave(r.sizes[1].bare, dir, "bare_1920");

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(r.stopped.empty()) << r.stopped;
    ASSERT_GT(r.framesInMatch, 0) << "passes: " << r.passes;
    EXPECT_TRUE(r.targetKilled);
    EXPECT_EQ(r.playerKills, 1) << "the kill is the player's (" << r.playerName << "): " << r.killLine;

    WholeCheckSize(r.sizes[0]);

    // The hit marks the dial: red (the mark and the arrow toward the attacker) round it.
    ASSERT_TRUE(r.dialHitMarked);
    ASSERT_FALSE(r.hitFrame.rgba.empty());
    {
        const auto it = r.sizes[0].logged.find("tankStatus");
        ASSERT_NE(it, r.sizes[0].logged.end());
        const WholeRect round{it->second.x - 40, it->second.y - 40, it->second.w + 80, it->second.h + 80};
        const int before = WholeCount(r.sizes[0].withHud, round, WholeRed);
        const int after = WholeCount(r.hitFrame, round, WholeRed);
        EXPECT_GT(after, before + 5) << "red round the dial: " << before << " before the hit, " << after << " after";
    }

    // The zoom key: the scope ring's black corners round a clear middle, gone again on the second press.
    EXPECT_FLOAT_EQ(r.scopeFadeZoomed, 1.0f);
    EXPECT_FLOAT_EQ(r.scopeFadeBack, 0.0f);
    ASSERT_FALSE(r.scopeFrame.rgba.empty());
    ASSERT_FALSE(r.afterScopeFrame.rgba.empty());
    {
        // The picture moves with the turret by up to 2.5 % of the screen each way (5 % of it lies off the
        // screen) and its stretched edge is soft: the corners are read 70 and 40 pixels in, where the picture
        // is black wherever it sits; at the top left, under the console's lines and the life bar. The top right
        // corner holds the minimap.
        const int w = r.scopeFrame.width, h = r.scopeFrame.height, b = 16;
        const WholeRect corners[3] = {{70, 120, b, b}, {70, h - 40 - b, b, b}, {w - 70 - b, h - 40 - b, b, b}};
        for (const WholeRect& c : corners)
        {
            EXPECT_EQ(WholeCount(r.scopeFrame, c, WholeBlack), b * b) << "a corner at " << c.x << ", " << c.y;
            EXPECT_LT(WholeCount(r.afterScopeFrame, c, WholeBlack), b * b / 2) << "unzoomed at " << c.x << ", " << c.y;
        }
        const WholeRect middle{w / 2 - 40, h / 2 + 40, 80, 40}; // below the reticle
        EXPECT_LT(WholeCount(r.scopeFrame, middle, WholeBlack), 80 * 40 / 2) << "the scope's clear middle";
    }

    // The big map over half the screen while the map key is held, the top view in it.
    EXPECT_TRUE(r.bigMapShown);
    EXPECT_TRUE(r.bigMapHiddenAgain) << "letting the key go hides it";
    ASSERT_FALSE(r.bigMapFrame.rgba.empty());
    EXPECT_GE(2 * r.bigMapRect.w * r.bigMapRect.h, kWholeWidth * kWholeHeight);
    {
        const int inBig = WholeCount(r.bigMapFrame, r.bigMapRect, WholeSand);
        const int before = WholeCount(r.sizes[0].withHud, r.bigMapRect, WholeSand);
        EXPECT_GT(inBig * 4, r.bigMapRect.w * r.bigMapRect.h) << "the top view in the big map";
        EXPECT_GT(inBig, 2 * before);
    }

    // The rebuilt HUD at the new size.
    EXPECT_TRUE(r.resized);
    ASSERT_TRUE(r.rebuilt);
    WholeCheckSize(r.sizes[1]);
    EXPECT_TRUE(r.sizedBack) << "the window back at " << kWholeWidth << " x " << kWholeHeight;
}
