// The running game under Xvfb from a plain start (fresh user, no start-up match), driven with xdotool at the
// items' rectangles: Offline at the login choice, the main menu's settings button, then three settings pages.
// Help tips: the first page of nine tip buttons with its dots; a tip opens over the page and a click closes it
// without reaching the button under it. Messages: four rows; the third row's button opens the keyboard, whose
// text box is cleared by a tap, "Hold here" is typed and Enter confirms it: the row shows it, and leaving the
// page writes it into zq_settings.bin. Controls: the HUD layout button opens the editor, the life bar is dragged
// 200 px to the right and saved; a free-roam match from the play page then draws its life bar 200 px right of
// its default place. Back at the main menu the message and the layout are put back for the runs that follow.
// Frames go to build/test_screens/help_settings_run_*.png.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/PlayerData/Options.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/CustomizeMessagesMenuFrame.h"
#include "Menus/CustomizeUIMenuFrame.h"
#include "Menus/HelpTipsMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/PlayMenuFrame.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/utils/DiskFolders.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kHelpRunWidth = 1280;
constexpr int kHelpRunHeight = 720;
constexpr int kHelpRunMaxPasses = 9000;
constexpr int kHelpRunDrag = 200;         // pixels the life bar is dragged to the right
constexpr int kHelpRunMessage = 2;        // the third row's message
constexpr int kHelpRunFreeRoam = 8;       // the free-roam match kind
constexpr int kHelpRunLifeBarOffset = 5;  // the life bar's place among the stored HUD offsets
constexpr const char16_t* kHelpRunTyped = u"Hold here";

enum HelpRunStep
{
    HR_MENU,
    HR_CONTROLS,
    HR_HELP,
    HR_TIP,
    HR_TIP_CLOSED,
    HR_MESSAGES,
    HR_KEYBOARD,
    HR_CLEARED,
    HR_TYPED,
    HR_ENTERED,
    HR_CONTROLS_AGAIN,
    HR_EDITOR,
    HR_DRAG,
    HR_DRAGGED,
    HR_SAVED,
    HR_MAIN_AGAIN,
    HR_SINGLE_PLAYER,
    HR_PLAY,
    HR_MAP,
    HR_ALERT,
    HR_LOADING,
    HR_MATCH,
    HR_BACK_HOME,
    HR_DONE,
};

struct HelpRun
{
    int passes = 0, step = HR_MENU, stepPasses = 0;
    GameRunPress press;
    std::vector<std::string> journal;
    std::vector<uint8_t>* captureInto = nullptr;
    // Help tips.
    int tipButtonsOnFirstPage = -1, tipButtonsOnScreen = -1, dots = -1;
    bool dotsVisible = false, tipShown = false, tipClosed = false, stayedOnHelp = false;
    std::vector<uint8_t> helpShot, tipShot;
    // Messages.
    int rows = -1, rowButtons = -1;
    int rowRects[4][4] = {}; // each row button's x, y, width and height
    std::u16string originalMessage, messageAfter, rowShows, otherRowsBefore[4], otherRowsAfter[4];
    bool keyboardOpened = false, keyboardCleared = false;
    bool fileHolds = false;
    std::vector<uint8_t> messagesShot;
    // The editor.
    int movable = -1;
    bool ownHud = false;
    float defaultLeft = 0.0f, draggedLeft = 0.0f, storedX = -1.0f, grabX = 0.0f, grabY = 0.0f;
    int barW = 0, barH = 0, barTop = 0;
    bool holding = false;
    std::vector<uint8_t> editorShot, editorDraggedShot;
    // The match.
    int mapTarget = -1, lastMapTap = -1000, matchFrames = 0, kind = -1;
    float matchLeft = 0.0f, matchDefaultLeft = 0.0f, matchTop = 0.0f, matchOffset = 0.0f;
    int matchW = 0, matchH = 0;
    std::vector<uint8_t> matchShot, matchHiddenShot;
    bool backHome = false;
};
HelpRun g_helpRun;

void HelpRunNext(const char* what)
{
    g_helpRun.journal.push_back(what);
    ++g_helpRun.step;
    g_helpRun.stepPasses = 0;
}

void HelpRunClick(const MenuItem* item)
{
    g_helpRun.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_helpRun.passes);
}

// Takes a frame before the step goes on: true once it is taken.
bool HelpRunShot(std::vector<uint8_t>& into)
{
    if (!into.empty())
        return true;
    g_helpRun.captureInto = &into;
    return false;
}

bool HelpRunSettled(MenuManager* m, const MenuFrame* frame, int passes = 20)
{
    return m && frame && GetCurrentScreen() == MenuScreen::GetInstance() && m->GetCurrentFrame() == frame &&
           !m->IsTransitionRunning() && !m->IsAlertOpen() && g_helpRun.press.pendingRelease.empty() &&
           g_helpRun.stepPasses > passes;
}

std::u16string HelpRunCaption(MenuItem* item)
{
    SpriteButton* button = dynamic_cast<SpriteButton*>(item);
    const char16_t* shown = button ? button->GetShownText() : nullptr;
    return shown ? shown : u"";
}

TankHUD* HelpRunMatchHud()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? dynamic_cast<TankHUD*>(mode->GetHud()) : nullptr;
}

// A point of the life bar that no control earlier in the editor's list covers (the earlier one would be taken).
bool HelpRunGrabPoint(CustomizeUIMenuFrame* editor, HudObject* bar, float* px, float* py)
{
    const Array<HudObject*>& controls = editor->GetMovableControls();
    const float left = bar->absX + float(bar->rectX), top = bar->absY + float(bar->rectY);
    for (int gy = 1; gy < 4; ++gy)
        for (int gx = 1; gx < 8; ++gx)
        {
            const float x = left + float(bar->rectW) * float(gx) / 8.0f;
            const float y = top + float(bar->rectH) * float(gy) / 4.0f;
            bool first = false;
            for (int i = 0; i < controls.Length(); ++i)
                if (controls[i]->HitTest(x, y))
                {
                    first = controls[i] == bar;
                    break;
                }
            if (first)
            {
                *px = x;
                *py = y;
                return true;
            }
        }
    return false;
}

void HelpRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    HelpRun& s = g_helpRun;
    ++s.passes;
    ++s.stepPasses;
    s.press.Poll(s.passes);
    if (GameRunChooseOffline(s.press, s.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    ControlsMenuFrame* controls = ControlsMenuFrame::GetInstanceIfAny();
    HelpTipsMenuFrame* help = HelpTipsMenuFrame::GetInstanceIfAny();
    CustomizeMessagesMenuFrame* messages = CustomizeMessagesMenuFrame::GetInstanceIfAny();
    CustomizeUIMenuFrame* editor = CustomizeUIMenuFrame::GetInstanceIfAny();
    SpriteKeyboard* keyboard = m ? m->GetKeyboardIfAny() : nullptr;
    switch (s.step)
    {
    case HR_MENU:
        if (HelpRunSettled(m, menu))
        {
            HelpRunClick(menu->settingsButton);
            HelpRunNext("main menu");
        }
        break;
    case HR_CONTROLS:
        if (HelpRunSettled(m, controls))
        {
            HelpRunClick(controls->tabs[SettingsMenuFrame::TAB_HELP_TIPS]);
            HelpRunNext("controls");
        }
        break;
    case HR_HELP:
    {
        if (!HelpRunSettled(m, help, 40) || !help->strip || !help->firstTipButton)
            break;
        if (!HelpRunShot(s.helpShot))
            break;
        MenuContainer* page = dynamic_cast<MenuContainer*>(help->strip->GetChild(0));
        s.tipButtonsOnFirstPage = page ? page->GetChildCount() : -1;
        s.tipButtonsOnScreen = 0;
        for (int i = 0; page && i < page->GetChildCount(); ++i)
            if (MenuItem* b = page->GetChild(i); b && b->visible && b->x >= 0 && b->y >= 0 &&
                                                   b->x + b->width <= kHelpRunWidth &&
                                                   b->y + b->height <= kHelpRunHeight)
                ++s.tipButtonsOnScreen;
        s.dots = help->pageDots ? help->pageDots->pageCount : -1;
        s.dotsVisible = help->pageDots && help->pageDots->visible;
        HelpRunClick(help->firstTipButton);
        HelpRunNext("help tips");
        break;
    }
    case HR_TIP:
        if (help && help->IsTipShowing() && help->IsTipOnScreen() && s.press.pendingRelease.empty() &&
            s.stepPasses > 40)
        {
            if (!HelpRunShot(s.tipShot))
                break;
            s.tipShown = true;
            // The tap lands on the second tip button: the tip takes it and the button never opens its tip.
            MenuContainer* page = dynamic_cast<MenuContainer*>(help->strip->GetChild(0));
            MenuItem* under = page && page->GetChildCount() > 1 ? page->GetChild(1) : help->firstTipButton;
            HelpRunClick(under);
            HelpRunNext("tip");
        }
        break;
    case HR_TIP_CLOSED:
        if (s.stepPasses > 60 && s.press.pendingRelease.empty() && help && !help->IsTipOnScreen())
        {
            s.tipClosed = !help->IsTipShowing();
            s.stayedOnHelp = m->GetCurrentFrame() == help;
            HelpRunClick(help->tabs[SettingsMenuFrame::TAB_MESSAGES]);
            HelpRunNext("tip closed");
        }
        else if (s.stepPasses == 600)
            s.step = HR_DONE;
        break;
    case HR_MESSAGES:
        if (HelpRunSettled(m, messages, 40))
        {
            if (!HelpRunShot(s.messagesShot))
                break;
            s.rows = messages->messageList->GetChildCount();
            s.rowButtons = messages->messageButtons.Length();
            if (s.rowButtons != CustomizeMessagesMenuFrame::kRowCount)
            {
                s.step = HR_DONE;
                break;
            }
            const char16_t* original = GetSettings().options.GetChatMessage(kHelpRunMessage);
            s.originalMessage = original ? original : u"";
            for (int k = 0; k < CustomizeMessagesMenuFrame::kRowCount; ++k)
            {
                const MenuItem* b = messages->messageButtons[k];
                s.otherRowsBefore[k] = HelpRunCaption(messages->messageButtons[k]);
                const int rect[4] = {b->x, b->y, b->width, b->height};
                std::copy(rect, rect + 4, s.rowRects[k]);
            }
            HelpRunClick(messages->messageButtons[kHelpRunMessage]);
            HelpRunNext("messages");
        }
        break;
    case HR_KEYBOARD:
        if (keyboard && m->IsKeyboardVisible() && keyboard->IsOpen() && keyboard->y == keyboard->targetY &&
            s.press.pendingRelease.empty() && s.stepPasses > 20)
        {
            s.keyboardOpened = true;
            // A tap on the text box (not on a key) empties it.
            CSprite* sprite = MenuSprite(keyboard->spriteId);
            CSprite::Rect box;
            if (!sprite || !sprite->GetFrameModuleRect(keyboard->panelFrame + 1, 0, &box))
            {
                s.step = HR_DONE;
                break;
            }
            const int bx = keyboard->x + box.x + box.w / 2, by = keyboard->y + box.y + box.h / 2;
            s.press.Click(bx, by, s.passes);
            HelpRunNext("keyboard");
        }
        break;
    case HR_CLEARED:
        if (s.press.pendingRelease.empty() && s.stepPasses > 10 && keyboard && keyboard->GetText()[0] == 0)
        {
            s.keyboardCleared = true;
            // Typed through the server's test extension to the focused window, as a player types.
            const int rc = system("timeout 10 xdotool search --name '^Korvane$' windowfocus --sync >/dev/null 2>&1; "
                                  "timeout 20 xdotool type --delay 40 'Hold here' >/dev/null 2>&1");
            (void)rc;
            HelpRunNext("cleared");
        }
        else if (s.stepPasses == 600)
            s.step = HR_DONE;
        break;
    case HR_TYPED:
        if (keyboard && std::u16string(keyboard->GetText()) == kHelpRunTyped && s.stepPasses > 5)
        {
            s.press.Key("Return", s.passes);
            HelpRunNext("typed");
        }
        else if (s.stepPasses == 900)
            s.step = HR_DONE;
        break;
    case HR_ENTERED:
        if (HelpRunSettled(m, messages) && !m->IsKeyboardVisible())
        {
            const char16_t* now = GetSettings().options.GetChatMessage(kHelpRunMessage);
            s.messageAfter = now ? now : u"";
            for (int k = 0; k < CustomizeMessagesMenuFrame::kRowCount && k < messages->messageButtons.Length(); ++k)
                s.otherRowsAfter[k] = HelpRunCaption(messages->messageButtons[k]);
            s.rowShows = s.otherRowsAfter[kHelpRunMessage];
            HelpRunClick(messages->tabs[SettingsMenuFrame::TAB_CONTROLS]);
            HelpRunNext("entered");
        }
        break;
    case HR_CONTROLS_AGAIN:
        if (HelpRunSettled(m, controls) && controls->customizeButton)
        {
            // The messages page wrote the settings file as it went.
            std::ifstream file(std::string(GetUserFolder()) + "zq_settings.bin", std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // The message is stored under its key as four hexadecimal digits per UTF-16 unit.
            std::string hex;
            for (const char16_t* c = kHelpRunTyped; *c; ++c)
            {
                char group[8];
                std::snprintf(group, sizeof(group), "%04X", unsigned(*c));
                hex += group;
            }
            const size_t key = bytes.find("customMessages_" + std::to_string(kHelpRunMessage));
            const size_t next = bytes.find("customMessages_" + std::to_string(kHelpRunMessage + 1));
            const size_t value = key == std::string::npos ? std::string::npos : bytes.find(hex, key);
            s.fileHolds = value != std::string::npos && (next == std::string::npos || value < next || next < key);
            HelpRunClick(controls->customizeButton);
            HelpRunNext("controls again");
        }
        break;
    case HR_EDITOR:
    {
        if (!HelpRunSettled(m, editor, 40) || !editor->GetHud() || editor->GetMovableControls().Length() == 0)
            break;
        if (!HelpRunShot(s.editorShot))
            break;
        s.movable = editor->GetMovableControls().Length();
        s.ownHud = editor->OwnsHud();
        HudObject* bar = editor->GetHud()->lifeBar;
        if (!bar || !HelpRunGrabPoint(editor, bar, &s.grabX, &s.grabY))
        {
            s.step = HR_DONE;
            break;
        }
        s.defaultLeft = bar->absX + float(bar->rectX) - bar->offsetX;
        s.barW = bar->rectW;
        s.barH = bar->rectH;
        s.barTop = int(bar->absY) + bar->rectY;
        GameRunXdo("mousemove --window %1 " + std::to_string(int(s.grabX)) + " " + std::to_string(int(s.grabY)) +
                       " mousedown 1",
                   true);
        s.holding = true;
        HelpRunNext("editor");
        break;
    }
    case HR_DRAG:
        // The pointer moves in two strides, each seen over a few frames.
        if (s.stepPasses == 10 || s.stepPasses == 20)
            GameRunXdo("mousemove --window %1 " +
                       std::to_string(int(s.grabX) + kHelpRunDrag * (s.stepPasses / 10) / 2) + " " +
                       std::to_string(int(s.grabY)));
        if (s.stepPasses == 30)
        {
            GameRunXdo("mouseup 1");
            s.holding = false;
            HelpRunNext("dragged");
        }
        break;
    case HR_DRAGGED:
        if (s.stepPasses > 20 && editor && m->GetCurrentFrame() == editor && editor->GetHud())
        {
            if (!HelpRunShot(s.editorDraggedShot))
                break;
            HudObject* bar = editor->GetHud()->lifeBar;
            s.draggedLeft = bar->absX + float(bar->rectX);
            HelpRunClick(editor->saveButton);
            HelpRunNext("drag seen");
        }
        break;
    case HR_SAVED:
        if (HelpRunSettled(m, controls))
        {
            s.storedX = GetSettings().options.uiOffsets[kHelpRunLifeBarOffset].x;
            s.press.Key("Escape", s.passes);
            HelpRunNext("saved");
        }
        break;
    case HR_MAIN_AGAIN:
        if (HelpRunSettled(m, menu))
        {
            HelpRunClick(menu->singlePlayerButton);
            HelpRunNext("main menu again");
        }
        else if (m && m->GetCurrentFrame() != menu && HelpRunSettled(m, m->GetCurrentFrame(), 60))
        {
            // A settings page reached through the tabs goes back one page at a time.
            s.press.Key("Escape", s.passes);
            s.stepPasses = 0;
        }
        break;
    case HR_SINGLE_PLAYER:
        if (SinglePlayerSelMenuFrame* page = SinglePlayerSelMenuFrame::GetInstanceIfAny(); HelpRunSettled(m, page))
        {
            HelpRunClick(page->quickMatchButton);
            HelpRunNext("single player");
        }
        break;
    case HR_PLAY:
        if (PlayMenuFrame* page = PlayMenuFrame::GetInstanceIfAny(); HelpRunSettled(m, page, 30))
        {
            const int skirmish = MissionList::GetInstance().FindIndex("sample_skirmish");
            for (int i = 0; i < page->mapButtons.Length(); ++i)
                if (page->mapButtons[i]->itemId == skirmish)
                    s.mapTarget = i;
            GameModeButton* roam = nullptr;
            for (GameModeButton* button : page->modeButtons)
                if (button->modeKind == kHelpRunFreeRoam)
                    roam = button;
            if (!roam || s.mapTarget < 0)
            {
                s.step = HR_DONE;
                break;
            }
            HelpRunClick(roam);
            HelpRunNext("play page");
        }
        break;
    case HR_MAP:
        if (PlayMenuFrame* page = PlayMenuFrame::GetInstanceIfAny();
            HelpRunSettled(m, page, 30) && page->strip->IsAnimDone() && s.passes - s.lastMapTap > 40)
        {
            if (page->selectedMap == s.mapTarget && page->strip->OffsetOf(page->mapButtons[s.mapTarget]) == 0)
            {
                HelpRunClick(page->playButton);
                HelpRunNext("map selected");
            }
            else
            {
                HelpRunClick(page->mapButtons[page->selectedMap < s.mapTarget ? page->selectedMap + 1
                                                                              : page->selectedMap - 1]);
                s.lastMapTap = s.passes;
            }
        }
        break;
    case HR_ALERT:
        if (m && m->IsAlertOpen() && s.stepPasses > 20 && s.press.pendingRelease.empty())
        {
            HelpRunClick(m->GetAlert()->okButton);
            HelpRunNext("offline question");
        }
        break;
    case HR_LOADING:
        if (GetCurrentScreen() == GameScreen::GetInstance() && GameScreen::GetInstance()->IsReady())
        {
            s.matchFrames = 0;
            HelpRunNext("match");
        }
        else if (s.stepPasses == 3000)
            s.step = HR_DONE;
        break;
    case HR_MATCH:
    {
        ++s.matchFrames;
        TankHUD* hud = HelpRunMatchHud();
        HudObject* bar = hud ? hud->lifeBar : nullptr;
        if (s.matchFrames == 60)
        {
            GameMode* mode = GetCurrentGameMode();
            s.kind = mode ? mode->GetMatchKind() : -1;
            if (bar)
            {
                s.matchOffset = bar->offsetX;
                s.matchLeft = bar->absX + float(bar->rectX);
                s.matchDefaultLeft = s.matchLeft - bar->offsetX;
                s.matchTop = bar->absY + float(bar->rectY);
                s.matchW = bar->rectW;
                s.matchH = bar->rectH;
            }
            s.captureInto = &s.matchShot;
        }
        // One frame without the life bar: the pixels it covered are what it drew.
        if (s.matchFrames == 61 && bar)
        {
            bar->visible = false;
            s.captureInto = &s.matchHiddenShot;
        }
        if (s.matchFrames == 62 && bar)
            bar->visible = true;
        if (s.matchFrames == 70)
        {
            ReturnToMenus();
            HelpRunNext("left the match");
        }
        break;
    }
    case HR_BACK_HOME:
        // Back from the play page and the single-player page to the main menu.
        if (HelpRunSettled(m, menu))
            HelpRunNext("home");
        else if (m && GetCurrentScreen() == MenuScreen::GetInstance() && MenuScreen::GetInstance()->IsReady() &&
                 m->GetCurrentFrame() && m->GetCurrentFrame() != menu && !m->IsTransitionRunning() &&
                 !m->IsAlertOpen() && s.press.pendingRelease.empty() && s.stepPasses > 60)
        {
            s.press.Key("Escape", s.passes);
            s.stepPasses = 0;
        }
        break;
    default: break;
    }
    if (s.step == HR_DONE || s.passes >= kHelpRunMaxPasses)
    {
        s.backHome = s.step == HR_DONE && !s.journal.empty() && s.journal.back() == "home";
        // The settings this run changed are put back for the runs that follow in this process.
        Options& options = GetSettings().options;
        options.SetChatMessage(kHelpRunMessage, s.originalMessage.c_str());
        options.uiOffsets[kHelpRunLifeBarOffset] = Vector3(0.0f, 0.0f, 0.0f);
        GetSettings().Save();
        if (s.holding)
            GameRunXdo("mouseup 1");
        // The pointer goes back to the middle of the screen, where a fresh display has it.
        GameRunXdo("mousemove --window %1 " + std::to_string(kHelpRunWidth / 2) + " " +
                   std::to_string(kHelpRunHeight / 2));
        RequestQuit(params);
    }
}

void HelpRunCapture()
{
    if (!g_helpRun.captureInto)
        return;
    GameRunReadFrame(*g_helpRun.captureInto, kHelpRunWidth, kHelpRunHeight);
    g_helpRun.captureInto = nullptr;
}

void SaveHelpShot(const std::filesystem::path& buildDir, const char* name, const std::vector<uint8_t>& rgba)
{
    if (rgba.empty())
        return;
    std::filesystem::create_directories(buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((buildDir / "test_screens" / name).c_str(), kHelpRunWidth, kHelpRunHeight, 4,
                             rgba.data(), kHelpRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}

// The share of pixels in the screen rectangle (top-left origin) that differ between two frames by more than a
// small tolerance; frames are read back bottom row first.
double ChangedShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int w, int h)
{
    if (a.size() != b.size() || a.empty() || w <= 0 || h <= 0)
        return -1.0;
    int changed = 0, total = 0;
    for (int y = std::max(0, y0); y < std::min(kHelpRunHeight, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(kHelpRunWidth, x0 + w); ++x)
        {
            const size_t i = (size_t(kHelpRunHeight - 1 - y) * kHelpRunWidth + size_t(x)) * 4;
            const int d = std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                          std::abs(int(a[i + 2]) - int(b[i + 2]));
            changed += d > 24 ? 1 : 0;
            ++total;
        }
    return total > 0 ? double(changed) / double(total) : -1.0;
}
// The distinct colours in a screen rectangle (top-left origin) of a frame read back bottom row first.
int RectColours(const std::vector<uint8_t>& rgba, int x0, int y0, int w, int h)
{
    if (rgba.size() != size_t(kHelpRunWidth) * kHelpRunHeight * 4)
        return 0;
    std::set<uint32_t> colours;
    for (int y = std::max(0, y0); y < std::min(kHelpRunHeight, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(kHelpRunWidth, x0 + w); ++x)
        {
            const size_t i = (size_t(kHelpRunHeight - 1 - y) * kHelpRunWidth + size_t(x)) * 4;
            colours.insert(uint32_t(rgba[i]) | uint32_t(rgba[i + 1]) << 8 | uint32_t(rgba[i + 2]) << 16);
        }
    return int(colours.size());
}
} // namespace

TEST(HelpSettingsRun, HelpTipsMessagesAndTheHudLayoutFromTheRunningGame)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    // As in a new process: the client neither offline nor signed in.
    GetServerCommand()->SetOffline(false);
    const GameRunResult run =
        RunGameForTest("424331", kHelpRunWidth, kHelpRunHeight, &HelpRunProbe, &HelpRunCapture);
    const HelpRun& s = g_helpRun;
    std::string journal;
    for (const std::string& j : s.journal)
        journal += j + "; ";
    EXPECT_EQ(run.exitCode, 0);
    SaveHelpShot(run.buildDir, "help_settings_run_tips.png", s.helpShot);
    SaveHelpShot(run.buildDir, "help_settings_run_tip.png", s.tipShot);
    SaveHelpShot(run.buildDir, "help_settings_run_messages.png", s.messagesShot);
    SaveHelpShot(run.buildDir, "help_settings_run_editor.png", s.editorShot);
    SaveHelpShot(run.buildDir, "help_settings_run_editor_dragged.png", s.editorDraggedShot);
    SaveHelpShot(run.buildDir, "help_settings_run_match.png", s.matchShot);
    ASSERT_TRUE(s.backHome) << "reached: " << journal << " passes " << s.passes;

    // Help tips: the first page's nine buttons on screen, the dots under them; the tip drawn over the page.
    EXPECT_EQ(s.tipButtonsOnFirstPage, HelpTipsMenuFrame::kTipsPerPage);
    EXPECT_EQ(s.tipButtonsOnScreen, HelpTipsMenuFrame::kTipsPerPage);
    EXPECT_GE(s.dots, 1);
    EXPECT_TRUE(s.dotsVisible);
    EXPECT_GT(GameRunCountColours(s.helpShot), 200) << "a drawn page";
    EXPECT_TRUE(s.tipShown);
    EXPECT_GT(ChangedShare(s.helpShot, s.tipShot, kHelpRunWidth / 4, kHelpRunHeight / 4, kHelpRunWidth / 2,
                           kHelpRunHeight / 2),
              0.2)
        << "the tip is drawn over the middle of the page";
    EXPECT_TRUE(s.tipClosed) << "a click closes the tip";
    EXPECT_TRUE(s.stayedOnHelp) << "and reaches no button under it";

    // Messages: four rows; the third takes the typed text, the others stay; the file holds it.
    EXPECT_EQ(s.rows, CustomizeMessagesMenuFrame::kRowCount);
    EXPECT_EQ(s.rowButtons, CustomizeMessagesMenuFrame::kRowCount);
    EXPECT_GT(GameRunCountColours(s.messagesShot), 200) << "a drawn page";
    // The four rows stand one under the other, each drawn (a button and its caption) inside the screen.
    for (int k = 0; k < CustomizeMessagesMenuFrame::kRowCount; ++k)
    {
        const int* r = s.rowRects[k];
        EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] > 0 && r[3] > 0 && r[0] + r[2] <= kHelpRunWidth &&
                    r[1] + r[3] <= kHelpRunHeight)
            << "row " << k + 1 << " on screen";
        if (k > 0)
        {
            EXPECT_GE(r[1], s.rowRects[k - 1][1] + s.rowRects[k - 1][3]) << "row " << k + 1 << " under row " << k;
        }
        EXPECT_GT(RectColours(s.messagesShot, r[0], r[1], r[2], r[3]), 16) << "row " << k + 1 << " drawn";
    }
    EXPECT_TRUE(s.keyboardOpened);
    EXPECT_TRUE(s.keyboardCleared) << "a tap on the text box empties it";
    EXPECT_EQ(s.messageAfter, std::u16string(kHelpRunTyped));
    EXPECT_EQ(s.rowShows, std::u16string(kHelpRunTyped)) << "row 3 shows the new message";
    for (int k = 0; k < CustomizeMessagesMenuFrame::kRowCount; ++k)
        if (k != kHelpRunMessage)
        {
            EXPECT_EQ(s.otherRowsAfter[k], s.otherRowsBefore[k]) << "row " << k + 1 << " unchanged";
        }
    EXPECT_TRUE(s.fileHolds) << "zq_settings.bin holds the message after leaving the page";

    // The editor: six controls over the background; the drag moves the life bar 200 px and the save stores it.
    EXPECT_EQ(s.movable, CustomizeUIMenuFrame::kMovableCount);
    EXPECT_TRUE(s.ownHud) << "from the menus the editor builds its own HUD";
    EXPECT_GT(GameRunCountColours(s.editorShot), 100) << "a drawn editor";
    EXPECT_NEAR(s.draggedLeft - s.defaultLeft, float(kHelpRunDrag), 1.0f);
    EXPECT_NEAR(s.storedX, float(kHelpRunDrag) / float(kHelpRunWidth), 0.5f / float(kHelpRunWidth));
    // The stretch the bar moved into (right of its default place) changed; its left strip that it left shows the
    // dimmed default bar only, less than the whole bar.
    const int newOnly = std::min(kHelpRunDrag, s.barW);
    EXPECT_GT(ChangedShare(s.editorShot, s.editorDraggedShot, int(s.defaultLeft) + s.barW + kHelpRunDrag - newOnly,
                           s.barTop, newOnly, s.barH),
              0.2)
        << "the bar is drawn where it was dragged";

    // The match: the life bar 200 px right of its default place, drawn there and not at its default place.
    EXPECT_EQ(s.kind, kHelpRunFreeRoam);
    EXPECT_NEAR(s.matchOffset, float(kHelpRunDrag), 1.0f);
    EXPECT_NEAR(s.matchLeft - s.matchDefaultLeft, float(kHelpRunDrag), 1.0f);
    ASSERT_FALSE(s.matchShot.empty());
    ASSERT_FALSE(s.matchHiddenShot.empty());
    const int strip = std::min(kHelpRunDrag, s.matchW);
    const double atNewPlace = ChangedShare(s.matchShot, s.matchHiddenShot, int(s.matchLeft) + s.matchW - strip,
                                           int(s.matchTop), strip, s.matchH);
    const double atDefault =
        ChangedShare(s.matchShot, s.matchHiddenShot, int(s.matchDefaultLeft), int(s.matchTop), strip, s.matchH);
    EXPECT_GT(atNewPlace, 0.2) << "the life bar is drawn at its moved place";
    EXPECT_LT(atDefault, atNewPlace / 4.0) << "and not at its default place";

    EXPECT_TRUE(s.backHome) << "back at the main menu";
    std::printf("help settings run: %.1f s, %d passes; changed shares: tip %.2f, moved bar in the editor %.2f, "
                "match bar at its place %.2f and at its default %.2f\n",
                run.seconds, s.passes,
                ChangedShare(s.helpShot, s.tipShot, kHelpRunWidth / 4, kHelpRunHeight / 4, kHelpRunWidth / 2,
                             kHelpRunHeight / 2),
                ChangedShare(s.editorShot, s.editorDraggedShot, int(s.defaultLeft) + s.barW + kHelpRunDrag - newOnly,
                             s.barTop, newOnly, s.barH),
                atNewPlace, atDefault);
}
