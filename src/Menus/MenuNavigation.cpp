/*
 * Carries the menus' button presses to the pages they open, fills a reward strip from a mission's
 * reward record and draws the moving backdrop behind the menus. An action first tests its
 * conditions, where it has any, and returns early on a refusal; otherwise it hands a singleton
 * frame to the menu manager, in most cases through one helper that also sets the history root.
 * Values the target frame needs are written into it before it is shown or queued. The strip and
 * the backdrop are independent of the navigation; the backdrop keeps its phase and animation
 * position in namespace variables between calls.
 */
#include "Menus/MenuNavigation.h"

#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/MissionLauncher.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "Menus/MultiPlayerMenuFrameOnlineSquad.h"
#include "Menus/MultiPlayerMenuFrames.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/HelpTipsMenuFrame.h"
#include "Menus/PlayMenuFrame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The page is shown first, with the history flag set, and the root is set after it, so the history
// being rooted already includes this step.
void ShowWithHistoryUnderMainMenu(MenuFrame* page)
{
    MenuManager* manager = MenuManager::GetInstance();
    manager->ShowFrame(page, true);
    manager->SetHistoryRoot(MainMenuFrame::GetInstance());
}
} // namespace

void OpenSinglePlayer(void* frame)
{
    if (KelvoInventory::Get().GetStackCount() == 0)
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNoTankBuild);
        return;
    }
    // A null frame skips this question. The pointer is cast straight from void*, so callers must
    // pass it as a BaseMenuFrame*, not as a pointer to some unrelated type.
    if (frame && !static_cast<BaseMenuFrame*>(frame)->AllowsPlayNavigation())
        return;
    ShowWithHistoryUnderMainMenu(SinglePlayerSelMenuFrame::GetInstance());
}

void OpenGarage(void*) { ShowWithHistoryUnderMainMenu(GarageMenuFrame::GetInstance()); }

void OpenInventory(void*)
{
    if (KelvoInventory::Get().GetCardCount() == 0)
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNoCards);
        // The cards may only be missing from this machine: the server is asked again (offline it is not).
        GetProfile()->RequestInventory();
        return;
    }
    ShowWithHistoryUnderMainMenu(InventoryMenuFrame::GetInstance());
}

void ShowQuitOverlay(void*) { QuitGameOverlay::GetInstance()->Show(); }

void OpenOnlinePlay(void* frame)
{
    // Set before the gate runs, so the mode is 0 even when the gate then refuses. Calling
    // ShowOnlinePlay directly keeps whatever mode the room frame had.
    GetMultiPlayerMenuFrameOnline()->roomMode = 0;
    ShowOnlinePlay(frame);
}

void ShowOnlinePlay(void* frame)
{
    MenuManager* manager = MenuManager::GetInstance();
    ServerCommand& server = *GetServerCommand();
    // A test client plays online under its own command-line identity without signing in to the game server.
    if (!GetTestUserInfo().active && !server.IsOnline())
    {
        manager->ShowAlertById(BaseMenuFrame::kTextOffline);
        return;
    }
    bool banned = false;
    {
        // The lock covers only the reading of the flag; the inner block ends it before an alert or
        // a frame is shown. A test client passes the online check above but still has to pass this
        // one.
        CriticalSectionLock lock(server.GetDataLock());
        banned = server.IsBanned();
    }
    if (banned)
    {
        manager->ShowAlertById(kTextBanned);
        return;
    }
    if (KelvoInventory::Get().GetStackCount() == 0)
    {
        manager->ShowAlertById(kTextNoTankBuild);
        return;
    }
    if (frame && !static_cast<BaseMenuFrame*>(frame)->AllowsPlayNavigation())
        return;
    if (manager->GetOverlayFrame() || !manager->overlayQueue.IsEmpty())
        return;
    // Brigade members meet in the platoon lobby, over the frame that opened it; everyone else gets the selection
    // page, which opens the room frame in quick-join mode for the first kind of play unless a picture asks
    // otherwise.
    if (GetPlayerBrigadeId() != 0)
    {
        // Both fields are set before the frame is queued, so they are in place whenever the
        // manager brings it up.
        MultiPlayerMenuFrameOnlineSquad* platoons = MultiPlayerMenuFrameOnlineSquad::GetInstance();
        platoons->requestedGameType = 0;
        platoons->autoJoin = 1;
        manager->QueueOverlayFrame(platoons);
        return;
    }
    // These values go to the room frame although the selection page is what appears now; they wait
    // there until the room frame is used.
    MultiPlayerMenuFrameOnline* room = GetMultiPlayerMenuFrameOnline();
    room->pending = 1;
    room->requestedGameType = 0;
    room->autoJoin = 1;
    ShowWithHistoryUnderMainMenu(MultiPlayerSelMenuFrame::GetInstance());
}

void OpenControls(void*) { ShowWithHistoryUnderMainMenu(ControlsMenuFrame::GetInstance()); }

void OpenHelpTips(void*) { ShowWithHistoryUnderMainMenu(HelpTipsMenuFrame::GetInstance()); }

void OpenPlay(void*) { MenuManager::GetInstance()->ShowFrame(PlayMenuFrame::GetInstance(), true); }

// The quick starts play the one fixed map; without its file (the sample data has none) nothing starts.
void QuickStartFreeMatch(void*) { StartCustomMatchOnMapFile(kQuickStartFreeKind, kQuickStartMap); }
void QuickStartTeamMatch(void*) { StartCustomMatchOnMapFile(kQuickStartTeamKind, kQuickStartMap); }

void ShowTankDisplay(void*)
{
    if (!GetProfile()->IsUserProfileReceived())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextProfileNotReady);
        return;
    }
    MenuScreen::GetInstance()->SetTankDisplay(true);
}

// --- the reward strip ----------------------------------------------------------------------------------------

namespace
{
constexpr int kRewardMargin = 10;
constexpr int kRewardFont = 1;
constexpr int kRewardWideIconWidth = 90;
constexpr float kRewardSmallIconScale = 0.5f;
constexpr int kRewardExtraFrames = 5; // extras 0..4 of kind 6

// The icon of a reward kind: sheet and frame (-1: none), and how it is laid out.
struct RewardIcon
{
    int sprite = -1;
    int frame = -1;
    bool amountLabel = true; // the amount shows beside it (when above 1)
};

// Kind 3 tells its amount by the picture: 3 gives frame 24, any other amount frame 25, hence no
// label. For kind 6 the extra picks the frame, so extra 2 gives 19 + 2 = 21, while an extra
// outside 0..4 falls back to 19. Unknown kinds, negative ones included, get the default icon with
// an amount.
RewardIcon RewardIconOf(int kind, int amount, int extra)
{
    switch (kind)
    {
    case 0: return {-1, -1, false};
    case 1: return {14, 277, true};
    case 2: return {18, 11, true};
    case 3: return {18, amount == 3 ? 24 : 25, false};
    case 4:
    case 5: return {14, 133, true};
    case 6: return {18, 19 + ((extra >= 0 && extra < kRewardExtraFrames) ? extra : 0), true};
    default: return {14, 14, true};
    }
}

// The format must take exactly one int. Bytes are widened one by one, which is right for ASCII
// only. The zeroed array and the limit of 63 keep the text terminated.
void FormatLabel(SpriteLabel* label, const char* format, int value)
{
    char utf8[64];
    std::snprintf(utf8, sizeof(utf8), format, value);
    char16_t text[64] = {};
    for (int i = 0; utf8[i] && i < 63; ++i)
        text[i] = char16_t(utf8[i]);
    label->SetText(text);
}
} // namespace

void FillRewardsPanel(MenuPanel* panel, const MissionRewardRecord& record)
{
    if (!panel)
        return;
    panel->RemoveAllChildren(true);
    panel->padX = panel->padY = kRewardMargin;
    Array<MenuSpacer*> spacers;
    auto addSpacer = [&]() {
        MenuSpacer* spacer = new MenuSpacer(1, 1, nullptr);
        panel->AddItem(spacer);
        spacers.Add(spacer);
    };
    // This leading spacer exists even for a record with no entries, so the division by the number
    // of spacers below can't be by zero.
    addSpacer();
    // A record from the server is not trusted to keep to its seven entries.
    const int count = std::clamp(record.count, 0, MissionRewardRecord::kMaxEntries);
    for (int i = 0; i < count; ++i)
    {
        const int kind = record.kind[i], amount = record.amount[i], extra = record.extra[i];
        SpriteLabel* label = new SpriteLabel(kRewardFont, u"", nullptr, 0);
        SpriteButton* icon = new SpriteButton(-1, -1, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
        const RewardIcon look = RewardIconOf(kind, amount, extra);
        // Kind 0 shows its amount whatever it is, even 0 or 1. The other kinds leave the label
        // empty for an amount of 1 or less, and the icon stands alone.
        if (kind == 0)
            FormatLabel(label, "%d XP", amount);
        else if (look.amountLabel && amount > 1)
            FormatLabel(label, "%d", amount);
        if (look.sprite >= 0)
        {
            icon->SetSprite(look.sprite, look.frame);
            // Shrinks a tall icon to the panel and never enlarges it: panel 60 and icon 120 give
            // 0.5, while icon 40 would give 1.5 and is held at 1. The height test avoids dividing
            // by zero.
            if (kind == 3 && icon->height > 0)
                icon->spriteScale = std::min(1.0f, float(panel->height) / float(icon->height));
            if (kind == 6)
            {
                icon->spriteScale = kRewardSmallIconScale;
                icon->fixedWidth = kRewardWideIconWidth;
            }
            icon->showsFocus = 0;
            icon->UpdateSize();
        }
        // Only what has something to show joins the panel; an unused label or icon is deleted here
        // because nothing else holds it.
        const char16_t* shown = label->GetText();
        if (shown && shown[0])
            panel->AddItem(label);
        else
            delete label;
        if (look.sprite >= 0)
            panel->AddItem(icon);
        else
            delete icon;
        addSpacer();
    }
    // With a width of 500 and a padding of 10 the inner width is 480; three entries make four
    // spacers of 120 each. Integer division drops any remainder, and a panel narrower than its
    // padding gives 0.
    const int inner = std::max(0, panel->width - 2 * panel->padX);
    for (MenuSpacer* spacer : spacers)
    {
        spacer->SetWidth(inner / spacers.Length());
        spacer->height = 1;
    }
    // The caller lays its frame out again (SetPosition), which places the new children.
}

// --- the animated background ---------------------------------------------------------------------------------

namespace menu_background
{
float rotationPhase = 0.0f;
float animationTime = 0.0f;
int animationFrames = -1; // read once from the sheet
} // namespace menu_background

void DrawMenuBackground(bool fill, float offsetX, float offsetY, float scale)
{
    using namespace menu_background;
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    // Returning before the clocks advance makes the backdrop pause during a transition and resume
    // where it stopped.
    if (manager && manager->IsTransitionRunning())
        return;
    constexpr float kTwoPi = 6.28318530718f;
    // The phase grows by one radian per second in both drawing modes, and by a further step for
    // each extra call in the same frame. One subtraction is enough while a step stays below a full
    // turn: 6.2 + 0.1 = 6.3 wraps to about 0.017.
    rotationPhase += FrameTime;
    if (rotationPhase > kTwoPi)
        rotationPhase -= kTwoPi;
    CLib2D* lib = CLib2D::GetInstance();
    if (fill && lib)
        lib->FillRect(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight), 66, 66, 66, 66, true);
    CSprite* sheet = GetSprite(kSprite, false, false);
    const float cx = float(ScreenWidth / 2) + offsetX, cy = float(ScreenHeight / 2) + offsetY;
    // The sheet is drawn at the asked scale; the menus' own scale comes back afterwards.
    const float menusScale = SpriteScale;
    if (scale < 1.0f)
    {
        SpriteScale = scale;
        if (sheet && sheet->IsLoaded() && kRotatingFrame < sheet->GetFrameCount())
            sheet->DrawFrame(cx, cy, kRotatingFrame, rotationPhase, 0, false, false, false);
    }
    else
    {
        // The count stays -1 until the sheet is loaded, so the question is repeated on later
        // calls. A loaded sheet without animations stores 0, and this branch then draws nothing.
        if (animationFrames < 0 && sheet && sheet->IsLoaded())
            animationFrames = sheet->GetAnimCount() > 0 ? sheet->GetAnimFrameCount(0) : 0;
        if (animationFrames > 0)
        {
            animationTime += kAnimRate * FrameTime;
            // Keeps the index inside the animation: with 30 frames, 29.5 plus a step of 1 (0.05 s
            // at rate 20) is 30.5 and wraps to 0.5, so frame 0 is drawn.
            animationTime = std::fmod(animationTime, float(animationFrames));
            SpriteScale = scale;
            sheet->DrawAnimFrame(0, int(animationTime), cx, cy);
        }
    }
    // SpriteScale is shared with other drawing code, so a return added between the branches above
    // and this line would leave the backdrop's scale on whatever is drawn next.
    SpriteScale = menusScale;
}
