/*
 * Takes the player from the end of a match back to the menus by way of a screen of earned points
 * and XP. OnEnter either asks the server for the result, sends a locally computed report, or
 * starts counting at once; while an answer is awaited, Update runs only the timers for retries and
 * resends. An accepted answer fills the reply fields, BuildCategories turns them into rows and
 * updates the stored statistics, and Update then moves through three phases: a short delay, the
 * rows counting up in PointsPanel, and a wait for input. Close switches the scene back on and
 * leaves through s_leave. For a window resize, the state is copied into a global, because the
 * frame itself is released, and is read back into the new frame.
 */
#include "Menus/ResultMenuFrame.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/Statistics.h"
#include "Game/PlayerData/Unlocks.h"
#include "Game/PlayerData/AnalyticsParams.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/CardsDisplayMenuFrame.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/MenuNavigation.h"
#include "Menus/LevelUpMenuFrame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/RebuildAfterResize.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace resultframe_detail
{
constexpr int kTextUnits = 256;
constexpr int kRowFont = 1;
constexpr float kPanelWidth = 400.0f;  // units
constexpr float kPanelMargin = 100.0f; // units taken off the height between the bars
constexpr float kRowInset = 10.0f;     // units
constexpr float kGainedAbove = 30.0f;  // units above the badge
constexpr float kNeededBelow = 20.0f;  // units below the badge
constexpr float kPhaseRate = 3.0f;     // phase 1 lasts a third of a second
constexpr int kMaxLevel = 60;
constexpr uint8_t kFill[4] = {67, 73, 94, 55};

// Category kind -> caption text and value format.
constexpr int kCategoryText[14] = {437, 437, 442, 442, 439, 440, 1354, 438, 434, 434, 1358, 1366, 1367, 441};
// Indexed by the same kind as kCategoryText, so the two tables and the bound 14 in CategoryTextId
// and CategoryFormat have to change together. DrawRow passes one int, so each format holds exactly
// one %d.
constexpr const char* kCategoryFormat[14] = {"%d", "%d XP", "%d", "%d XP", "%d", "%d", "%d",
                                             "%d", "%d", "%d XP", "%d XP", "%d XP", "%d", "%d"};

// Achievements of new levels.
constexpr struct
{
    // OnLevelUpReward compares the level for equality: a reward for level 10 unlocks 45, one for
    // level 12 unlocks nothing.
    int level, achievement;
} kLevelAchievements[] = {{5, 44}, {10, 45}, {20, 46}, {30, 47}, {40, 48}, {50, 49}, {60, 50}};

// Sizes are written in units and turned into pixels here; at a SpriteScale of 2 the 400 unit panel
// is 800 pixels wide.
float Units(float u) { return u * SpriteScale; }

// OnEnter switches the scene off and Close switches it on again, so a way out that bypasses Close
// would leave it inactive. Having no scene at all is fine.
void SetSceneEnabled(bool on)
{
    if (Scene* scene = GetScene())
        scene->active = on;
}

// Decides both whether BuildCategories adds the domination row and whether BuildLocalReport
// computes domPts, which keeps the two in step.
bool IsHillOrBase(int kind) { return kind == KELVO_KIND_KOH || kind == KELVO_KIND_CTB; }

void DefaultLeave() { ReturnToMenus(); }
} // namespace resultframe_detail

// Close calls this to leave and skips it when null, so the way out can be exchanged without
// touching the frame.
void (*ResultMenuFrame::s_leave)() = &resultframe_detail::DefaultLeave;

// --- the points panel ------------------------------------------------------------------------------------

void PointsPanel::StartCounting(ResultMenuFrame* frame)
{
    owner = frame;
    rowsRevealed = 0;
    rowProgress = 0.0f;
    // Nothing counts yet: the frame's Update sets this to 1 when phase 1 ends, and until then the
    // panel's own Update returns early.
    counting = 0;
}

// Half of the height the rows leave free. A 500 pixel panel with 7 rows at a pitch of 60 pixels
// gives (500 - 420) / 2 = 40. If the rows need more than the panel has, the result is negative.
float PointsPanel::TopMargin(int panelHeight, int rows, int screenWidth)
{
    float c = (float(panelHeight) - resultframe_detail::Units(kRowPitch) * float(rows)) / 2.0f;
    if (screenWidth == 480)
        c += resultframe_detail::Units(6.0f);
    return c;
}

// The last row gets the margin twice, which sets it apart from the others and puts its end at the
// panel's lower edge. With a margin of 40, a pitch of 60 and 7 rows in 500 pixels, the sixth row
// starts at 340 and the seventh at 80 + 360 = 440.
float PointsPanel::RowOffset(int i, int rows, int panelHeight, int screenWidth)
{
    const float c = TopMargin(panelHeight, rows, screenWidth);
    return (i == rows - 1 ? 2.0f * c : c) + resultframe_detail::Units(kRowPitch) * float(i);
}

void PointsPanel::Update()
{
    MenuItem::Update();
    if (!owner || !counting)
        return;
    const int n = owner->categories.Length();
    // rowProgress runs from 0 to 1 for the row being revealed. What goes beyond 1 is dropped
    // below, so even a very long frame completes one row at most.
    rowProgress += kRowRate * FrameTime;
    if (rowProgress < 1.0f)
        return;
    ++rowsRevealed;
    rowProgress = 0.0f;
    GetSoundServices().PlayMenuSound(rowsRevealed < n ? MENU_SOUND_CATEGORY_POINTS : MENU_SOUND_TOTAL_POINTS);
    // Counting stops one step after the last row is complete. With 7 rows, rowsRevealed reaches 7
    // when the last one is full and only 8 ends it, so the finished list stands for one more row
    // time before the frame leaves phase 2. An empty list ends at the first step.
    if (rowsRevealed > n)
        counting = 0;
}

void PointsPanel::Draw()
{
    if (!visible || !owner)
        return;
    const int n = owner->categories.Length();
    // Rows before rowsRevealed are complete and the one at that index is still growing in. The
    // test against n is needed because rowsRevealed ends at n or n + 1.
    for (int i = 0; i <= rowsRevealed && i < n; ++i)
    {
        const float p = i < rowsRevealed ? 1.0f : rowProgress;
        DrawRow(i, float(x), float(y) + RowOffset(i, n, height, ScreenWidth), p);
    }
}

void PointsPanel::DrawRow(int row, float rx, float ry, float p)
{
    using namespace resultframe_detail;
    if (!owner || row < 0 || row >= owner->categories.Length())
        return;
    LoadFont(kRowFont);
    CFont* font = GetFont(kRowFont);
    if (!font)
        return;
    const ResultMenuFrame::TScoreCategory& category = owner->categories[row];
    // A row appears at three times its size and shrinks to normal while it brightens. At p = 0.5
    // the scale is 2 and a is 0.6, which puts about 153 in all four colour channels.
    const float s = 1.0f + 2.0f * std::clamp(1.0f - p, 0.0f, 1.0f);
    const float a = 0.2f + 0.8f * p;
    const uint8_t v = uint8_t(255.0f * std::clamp(a, 0.0f, 1.0f));
    const uint8_t colour[4] = {v, v, v, v};
    char16_t caption[kTextUnits], value[kTextUnits];
    // An unknown kind yields the text id -1; when there is no text for an id, the caption falls
    // back to DUMMY.
    const char16_t* text = StrMgr::GetTextByIndex(ResultMenuFrame::CategoryTextId(category.kind));
    WStringFormatV(caption, kTextUnits, "%w", text ? text : u"DUMMY");
    // The number climbs along with p: a value of 200 shows 50 at p = 0.25 and the full 200 at p =
    // 1.
    WStringFormatV(value, kTextUnits, ResultMenuFrame::CategoryFormat(category.kind), int(float(category.value) * p));
    font->PushAttributes();
    font->SetColor(colour);
    int cw = 0, ch = 0, vw = 0, vh = 0;
    // Both widths are taken before the scale is set, because the offsets below are worked out from
    // the text at normal size.
    font->MeasureString(caption, &cw, &ch, true);
    font->MeasureString(value, &vw, &vh, true);
    font->scaleX = font->scaleY = s;
    // Shifting by half the extra width makes the text shrink around its final centre. A caption
    // 100 wide at scale 2 is drawn 50 further left; the right-aligned value moves the other way by
    // the same rule.
    font->DrawString(caption, rx + Units(kRowInset) - (s - 1.0f) * float(cw) / 2.0f, ry, 0);
    font->DrawString(value, rx + float(width) - Units(kRowInset) + (s - 1.0f) * float(vw) / 2.0f, ry, TEXT_RIGHT);
    // The font is fetched by index and not owned by this panel, so the scale goes back to 1 before
    // other text is drawn with it.
    font->scaleX = font->scaleY = 1.0f;
    font->PopAttributes();
}

// --- the frame -------------------------------------------------------------------------------------------

int ResultMenuFrame::CategoryTextId(int kind)
{
    return kind >= 0 && kind < 14 ? resultframe_detail::kCategoryText[kind] : -1;
}

const char* ResultMenuFrame::CategoryFormat(int kind)
{
    return kind >= 0 && kind < 14 ? resultframe_detail::kCategoryFormat[kind] : "%d";
}

ResultMenuFrame* ResultMenuFrame::GetInstance() { return MenuFrameSingleton<ResultMenuFrame>::Get(); }
ResultMenuFrame* ResultMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<ResultMenuFrame>::GetIfAny(); }
void ResultMenuFrame::ReleaseInstance() { MenuFrameSingleton<ResultMenuFrame>::Release(this); }
ResultMenuFrame* GetResultMenuFrame() { return ResultMenuFrame::GetInstance(); }

// Builds both panels and the labels with positions worked out once from the current screen size,
// which is why a resize needs a new frame. The points panel is centred on a quarter of the screen
// width, the XP panel on three quarters: at 1280 pixels and scale 1 they start at x = 120 and x =
// 760.
ResultMenuFrame::ResultMenuFrame() : BaseMenuFrame("ResultMenu", kFrameType, false)
{
    using namespace resultframe_detail;
    HideTopBarParts();
    BaseMenuFrame::title->Hide();
    const int bar = int(float(kTopBarHeight) * SpriteScale);
    const int panelW = int(Units(kPanelWidth));
    // The height left between the two bars, less the margin, but never below one row, so a very
    // low window cannot produce a zero or negative panel height.
    const int panelH = std::max(ScreenHeight - 2 * bar - int(Units(kPanelMargin)), int(Units(PointsPanel::kRowPitch)));
    const int middleY = ScreenHeight / 2;

    pointsFrame = new MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, panelW, panelH);
    pointsFrame->anchorMode = MENU_ANCHOR_OFFSET;
    pointsFrame->SetBarStretched(113, 114, 115, true, 1.0f);
    pointsFrame->SetRect(ScreenWidth / 4 - panelW / 2, middleY - panelH / 2, panelW, panelH);
    AttachChild(pointsFrame);
    pointsPanel = new PointsPanel();
    pointsPanel->anchorMode = MENU_ANCHOR_OFFSET;
    pointsPanel->SetRect(0, 0, panelW, panelH);
    pointsFrame->AttachChild(pointsPanel);

    xpFrame = new MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, panelW, panelH);
    xpFrame->anchorMode = MENU_ANCHOR_OFFSET;
    xpFrame->SetBarStretched(113, 114, 115, true, 1.0f);
    xpFrame->SetRect(3 * ScreenWidth / 4 - panelW / 2, middleY - panelH / 2, panelW, panelH);
    AttachChild(xpFrame);
    xpIndicator = new RankXpIndicator(1.0f);
    xpIndicator->anchorMode = MENU_ANCHOR_OFFSET;
    xpIndicator->SetRect(panelW / 2 - xpIndicator->width / 2, panelH / 2 - xpIndicator->height / 2,
                         xpIndicator->width, xpIndicator->height);
    xpFrame->AttachChild(xpIndicator);
    // The texts given to this label and the next are placeholders; UpdateXpBar replaces them.
    gainedLabel = new SpriteLabel(1, u"12345 XP", nullptr, 0);
    gainedLabel->anchorMode = MENU_ANCHOR_OFFSET;
    gainedLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    gainedLabel->baseX = panelW / 2;
    // Both labels are placed relative to the badge, so its rectangle has to be set before them.
    gainedLabel->baseY = xpIndicator->baseY - int(Units(kGainedAbove));
    xpFrame->AttachChild(gainedLabel);
    remainingLabel = new SpriteLabel(0, u"12345 XP needed for next level", nullptr, 0);
    remainingLabel->anchorMode = MENU_ANCHOR_OFFSET;
    remainingLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    remainingLabel->baseX = panelW / 2;
    remainingLabel->baseY = xpIndicator->baseY + xpIndicator->height + int(Units(kNeededBelow));
    xpFrame->AttachChild(remainingLabel);
    xpFrame->Hide();

    continueLabel = new SpriteLabel(1, kTextContinue, nullptr, 0);
    continueLabel->anchorMode = MENU_ANCHOR_OFFSET;
    continueLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    continueLabel->baseX = ScreenWidth / 2;
    continueLabel->baseY = ScreenHeight - bar / 2;
    AttachChild(continueLabel);
    continueLabel->Hide();

    // The profile holds a pointer to this frame from here on. The destructor takes it back,
    // otherwise the profile would be left pointing at a destroyed frame.
    GetProfile()->AddInvListener(this);
}

ResultMenuFrame::~ResultMenuFrame() { GetProfile()->RemoveInvListener(this); }

void ResultMenuFrame::ResetReplyValues()
{
    // -1 means that no answer has supplied the value; BuildCategories, UpdateXpBar and Close test
    // for it. The parts below start at 0 instead, because their rows are added without such a
    // test.
    currencyTotal = xpTotal = oldXp = oldLevel = newLevel = xpInNewLevel = neededXp = -1;
    fragXp = damageXp = dominationXp = winXp = bonusXp = bonusCurrency = 0;
    oldLevelProgress = 0.0f;
}

void ResultMenuFrame::Layout() { SetPosition(0, 0); }

// Chooses between awaiting an answer and counting at once. An online network client requests the
// result from the server; any other online match whose result kind is not 4 sends its own report;
// what remains, offline matches included, goes straight to StartCounting.
void ResultMenuFrame::OnEnter()
{
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->GetMatchKind() == KELVO_KIND_FREE)
    {
        // Free roam has no results; the frame leaves at its first update (not inside the manager's switch).
        closePending = 1;
        return;
    }
    // Comes after the free roam exit above, so in that case the scene is never switched off here.
    resultframe_detail::SetSceneEnabled(false);
    BaseMenuFrame::OnEnter();
    continueLabel->Hide();
    ResetReplyValues();
    // A match started straight from the command line never ran the menus' check: without a way to log in
    // there is nobody to wait for.
    ApplyOfflineFallback();
    const bool offline = GetServerCommand()->IsOffline();
    // Set by the resize hook for a frame that was built again. Nothing is sent and no phase is
    // started, because RestoreAfterResize writes the waiting state, the phase and the timers
    // afterwards. The flag is used up by one entry.
    if (skipNextReport)
        skipNextReport = 0;
    else if (mode && mode->IsNetworkClient() && !offline)
    {
        waiting = 1;
        InventoryRequests::RequestMatchResult();
        xpFrame->Show();
        Layout();
        sendsLeft = kSends;
        waitTimer = 0.0f;
    }
    else if (mode && mode->GetResultInfo() && mode->GetResultInfo()->kind != 4 && !offline)
    {
        waiting = 1;
        // The outcome of the send is not needed here: if no answer comes within kWaitSeconds,
        // Update sends the report again.
        SendLocalMatchResult();
        xpFrame->Show();
        Layout();
        sendsLeft = kSends;
        waitTimer = 0.0f;
    }
    else
        StartCounting();
    retryCount = 0;
    retryDelay = 0.0f;
    replyReceived = 1;
}

// The way in when no answer is awaited. The XP panel is hidden since there is no gain to show, and
// the points panel stays hidden until phase 2.
void ResultMenuFrame::StartCounting()
{
    waiting = 0;
    BuildCategories();
    pointsPanel->StartCounting(this);
    pointsPanel->Hide();
    phase = 1;
    phaseTimer = 0.0f;
    Layout();
    if (backButton)
        SetFocus(backButton, nullptr);
    xpFrame->Hide();
}

// Builds the rows and the shown values and writes the new level and XP to the statistics. Without
// a mode or a scoring manager it returns early and leaves the previous rows and statistics as they
// are.
void ResultMenuFrame::BuildCategories()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || !mode->GetScoringManager())
        return;
    Statistics& stats = GetSettings().statistics;
    // The stored statistics are the starting values; further down, each reply field that is not -1
    // replaces its counterpart. With no answer, the old and new level are therefore the same and
    // nothing counts as earned.
    shownXp = stats.GetXpPoints(nullptr);
    shownLevel = stats.GetPlayerLevel(nullptr);
    currencyEarned = 0;
    xpEarned = 0;
    shownNewLevel = shownLevel;
    shownNewXp = shownXp;
    categories.Clear();
    const auto add = [this](int kind, int value) {
        TScoreCategory c;
        c.kind = kind;
        c.value = value;
        categories.Add(c);
    };
    add(1, fragXp);
    add(9, damageXp);
    // This row makes the list 7 rows long instead of 6. PointsPanel takes its row count from the
    // list, so margins and counting adjust by themselves.
    if (resultframe_detail::IsHillOrBase(mode->GetMatchKind()))
        add(3, dominationXp);
    add(10, winXp);
    add(11, bonusXp);
    add(12, bonusCurrency);
    // Without an answer the total is unknown: the row counts to 0, not to the marker -1.
    add(6, currencyTotal < 0 ? 0 : currencyTotal);
    if (currencyTotal != -1)
        currencyEarned = currencyTotal;
    if (xpTotal != -1)
        xpEarned = xpTotal;
    if (oldXp != -1)
        shownXp = oldXp;
    if (oldLevel != -1)
        shownLevel = oldLevel;
    if (newLevel != -1)
        shownNewLevel = newLevel;
    if (xpInNewLevel != -1)
        shownNewXp = xpInNewLevel;
    UpdateXpBar();
    stats.xpPoints = shownNewXp;
    stats.playerLevel = shownNewLevel;
    shownXp = stats.GetXpPoints(nullptr);
    UnlocksMgr::GetInstance().FireLevelEvents(shownNewLevel);
    // Must come after xpEarned has been settled above, since the record includes it.
    FillAnalyticsRecord();
}

void ResultMenuFrame::FillAnalyticsRecord()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return;
    AnalyticsParams& record = GetAnalyticsParams();
    record.Clear();
    const int kind = mode->GetMatchKind();
    const int mission = GameScreen::GetInstance()->mapIndex;
    const int result = mode->GetResultInfo() ? mode->GetResultInfo()->kind : 0;
    // Kind 2 records a mission result for result 2 and a checkpoint for results 1 and 4. Any other
    // result leaves the record empty, as it was cleared above.
    if (kind == 2)
    {
        if (result == 2)
        {
            GameActor* player = mode->GetPlayerActor();
            GameScore* score = player ? player->GetScore() : nullptr;
            // The static_cast relies on the custom score of a kind 2 match being a KelvoScore;
            // nothing tests the type at run time. A missing player, score or custom score ends in
            // medal 0.
            auto* custom = score ? static_cast<KelvoScore*>(score->AsCustomScore()) : nullptr;
            record.SetMissionResult(mission, custom ? custom->summary.medal : 0, xpEarned);
        }
        else if (result == 1 || result == 4)
            record.SetCheckpoint(mission);
    }
    else if (mode->IsNetworkClient())
    {
        if (result == 4)
            record.SetMatchTank(kind, mission);
        else
            record.SetMatchResult(mode->GetSetupSettings().gameType, mission, xpEarned, result == 2);
    }
    else
        record.SetMatchScore(kind, mission, xpEarned);
    // Nothing sends analytics: the record goes to the log.
    char line[512];
    int used = std::snprintf(line, sizeof(line), "\nMatch analytics:");
    // snprintf returns the length it would have needed, so used can pass the buffer's end. At 500
    // characters, an entry of 30 makes it 530, the test against 512 ends the loop, and the line
    // stays cut off but terminated.
    for (int i = 0; i < record.GetCount() && used > 0 && used < int(sizeof(line)); ++i)
        used += std::snprintf(line + used, sizeof(line) - size_t(used), " %s=%s", record.GetKey(i), record.GetValue(i));
    DebugLog("%s", line);
}

// Sets the ring and both labels, either from the answer or, without a usable one, from the stored
// statistics with empty labels.
void ResultMenuFrame::UpdateXpBar()
{
    if (!xpIndicator)
        return;
    char16_t text[resultframe_detail::kTextUnits];
    if (xpTotal != -1 && oldLevel != 0 && oldLevel != -1)
    {
        WStringFormatV(text, resultframe_detail::kTextUnits, "%d xp", xpTotal);
        gainedLabel->SetText(text);
        int fromLevel = oldLevel;
        float start = oldLevelProgress;
        // More than one level gained: the ring starts full at the level before the new one.
        if (fromLevel < newLevel - 1)
        {
            fromLevel = newLevel - 1;
            start = 1.0f;
        }
        // The share of the new level already reached. A neededXp of 0 would divide by zero, so it
        // counts as no progress.
        float gain = neededXp != 0 ? float(xpInNewLevel) / float(neededXp) : 0.0f;
        int shown;
        if (start <= 1.0f)
        {
            shown = fromLevel;
            // The gain is measured from the start position and may run over a full ring. Staying
            // on level 5 from 0.4 to 0.6 gives 0.2. Going from level 5 at 0.4 to level 6 at 0.3
            // gives 0.3 + 0.6 = 0.9. From level 5 to 8, the start is level 7 at 1.0, which leaves
            // a gain of 0.3.
            gain = newLevel == fromLevel ? gain - start : gain + (1.0f - start);
        }
        else
        {
            // Reached when the reply's progress was above 100 percent: the ring is held at full
            // and the gain remains the plain share of the new level.
            start = 1.0f;
            shown = newLevel - 1;
        }
        xpIndicator->SetValues(start, gain, shown, true);
        const int remaining = neededXp - xpInNewLevel;
        const char16_t* needed = StrMgr::GetTextByIndex(kTextNeeded);
        WStringFormatV(text, resultframe_detail::kTextUnits, "%d%w", remaining, needed ? needed : u"DUMMY");
        remainingLabel->SetText(text);
        // Below zero there is nothing left to earn and the label disappears; exactly 0 is still
        // shown.
        if (remaining < 0)
            remainingLabel->Hide();
        else
            remainingLabel->Show();
        return;
    }
    Statistics& stats = GetSettings().statistics;
    const int level = stats.GetPlayerLevel(nullptr);
    const int xp = stats.GetXpPoints(nullptr);
    const int needed = stats.GetNeededXpForLevelUp(nullptr);
    // Added in 64 bits so that two large values cannot overflow. An xp of 300 with 700 needed
    // fills 0.3 of the ring; from kMaxLevel on, or with a sum of 0, it stays empty.
    const int64_t total = int64_t(needed) + xp;
    const float f = level < resultframe_detail::kMaxLevel && total != 0 ? float(double(xp) / double(total)) : 0.0f;
    gainedLabel->SetText(u"");
    remainingLabel->SetText(u"");
    xpIndicator->SetValues(std::clamp(f, 0.0f, 1.0f), 0.0f, level, false);
}

// Accepts an answer only while this frame is the current one and still waiting, so a late or
// repeated answer changes nothing. An accepted one starts the same phases as StartCounting but
// leaves the XP panel visible, which OnEnter has already shown.
void ResultMenuFrame::OnMatchResult(const MatchResultInfo* reply)
{
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    if (!manager || manager->GetCurrentFrame() != this || !waiting)
        return;
    // One of the two totals is enough, but a level of 0 on either side makes the answer unusable.
    // A null reply is treated the same way and goes to the retry.
    const bool usable = reply && (reply->xp != -1 || reply->currency != -1) && reply->newLevel != 0 && reply->oldLevel != 0;
    if (!usable)
    {
        RetryResult();
        return;
    }
    fragXp = reply->fragXP;
    damageXp = reply->dmgXP;
    dominationXp = reply->domXP;
    winXp = reply->winXP;
    bonusXp = reply->bonusXP;
    bonusCurrency = reply->bonusCur;
    // The totals include the bonus: a currency of 100 with a bonus of 20 counts up to 120, while
    // the 20 also has its own row.
    currencyTotal = reply->currency + reply->bonusCur;
    xpTotal = reply->xp + reply->bonusXP;
    oldXp = reply->oldXp;
    xpInNewLevel = reply->newXp;
    oldLevel = reply->oldLevel;
    newLevel = reply->newLevel;
    neededXp = reply->neededXp;
    // The reply gives the progress in percent and the ring wants a fraction: 45 becomes 0.45.
    oldLevelProgress = float(reply->oldLevelProgress) * 0.01f;
    waiting = 0;
    Statistics& stats = GetSettings().statistics;
    // BuildCategories can return early without storing anything, so the XP here and the level
    // further down are also written directly.
    stats.xpPoints = reply->newXp;
    stats.neededXpPointForLevelup = reply->neededXp;
    BuildCategories();
    pointsPanel->StartCounting(this);
    pointsPanel->Hide();
    phase = 1;
    phaseTimer = 0.0f;
    retryCount = 0;
    Layout();
    stats.playerLevel = reply->newLevel;
    if (backButton)
        SetFocus(backButton, nullptr);
}

// Handles an unusable answer. With a kRetries of 3, the first two lead to another request and the
// third gives up. Only an online network client asks again; after a locally sent report, the first
// unusable answer already ends the wait.
void ResultMenuFrame::RetryResult()
{
    ++retryCount;
    GameMode* mode = GetCurrentGameMode();
    if (retryCount < kRetries && mode && mode->IsNetworkClient() && !GetServerCommand()->IsOffline())
    {
        // A second apart, counted by the updates: the menus keep running meanwhile.
        waiting = 1;
        retryDelay = 1.0f;
        return;
    }
    GiveUp();
}

void ResultMenuFrame::GiveUp()
{
    // Has to be cleared before Close, which refuses to run online while an answer is awaited. The
    // replyReceived of 0 then keeps Close from leading on to the card packs.
    waiting = 0;
    replyReceived = 0;
    Close();
}

void ResultMenuFrame::Update()
{
    // Carries out the close that OnEnter put off for free roam, before anything else in the frame
    // is updated.
    if (closePending)
    {
        closePending = 0;
        Close();
        return;
    }
    if (waiting)
    {
        // While a retry is pending, the wait timer stands still, so the pause does not use up the
        // time allowed for an answer.
        if (retryDelay > 0.0f)
        {
            retryDelay -= FrameTime;
            if (retryDelay <= 0.0f)
            {
                retryDelay = 0.0f;
                InventoryRequests::RequestMatchResult();
            }
            return;
        }
        waitTimer += FrameTime;
        if (waitTimer > kWaitSeconds)
        {
            // The send made on entry is already one of kSends. With a value of 3, the first two
            // timeouts each send again and the third gives up, making three sends in all.
            --sendsLeft;
            if (sendsLeft > 0)
            {
                waitTimer = 0.0f;
                SendLocalMatchResult();
            }
            else
                GiveUp();
        }
        return;
    }
    BaseMenuFrame::Update();
    switch (phase)
    {
    case 1: phaseTimer += resultframe_detail::kPhaseRate * FrameTime; break;
    case 2:
        // counting drops to 0 either when the panel has run through its rows or when OnPointerUp
        // cuts it short; both lead to phase 3 here.
        if (!pointsPanel->counting)
        {
            continueLabel->Show();
            phase = 3;
            Layout(); // a hidden item is not placed by the layout
        }
        break;
    case 3:
        if (AnyKeyPressed())
        {
            Close();
            return;
        }
        break;
    default: break;
    }
    // In phase 1 the timer reaches 1 by itself, or at once when OnPointerUp sets it, and the rows
    // then start from the first one.
    if ((phase == 1 || phase == 3) && phaseTimer >= 1.0f)
    {
        phaseTimer = 0.0f;
        if (phase == 1)
        {
            phase = 2;
            pointsPanel->rowsRevealed = 0;
            pointsPanel->rowProgress = 0.0f;
            pointsPanel->counting = 1;
            pointsPanel->Show();
            Layout();
            // Accompanies the first row. PointsPanel::Update plays a sound only when a row is
            // complete, so the start of the list would otherwise be silent.
            GetSoundServices().PlayMenuSound(MENU_SOUND_CATEGORY_POINTS);
        }
    }
}

void ResultMenuFrame::Draw()
{
    if (CLib2D* lib = CLib2D::GetInstance())
    {
        const uint8_t* c = resultframe_detail::kFill;
        lib->FillRect(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight), c[0], c[1], c[2], c[3], true);
    }
    // While the answer is awaited only the menus' busy background turns.
    if (waiting)
        DrawMenuBackground(false, 0.0f, 0.0f, 1.0f);
    else
        MenuFrame::Draw();
}

// Each press skips ahead by one stage: in phase 1 the delay ends at the next update, in phase 2
// all rows are complete at once, and in phase 3 the frame closes. While an answer is awaited,
// presses have no effect.
bool ResultMenuFrame::OnPointerUp(int, int)
{
    if (waiting)
        return false;
    if (phase == 3)
    {
        PlayMenuClickSound();
        Close();
    }
    else if (phase == 2)
    {
        pointsPanel->counting = 0;
        // With this equal to the number of rows, PointsPanel::Draw shows every row at full
        // progress.
        pointsPanel->rowsRevealed = categories.Length();
    }
    else
        phaseTimer = 1.0f;
    return true;
}

void ResultMenuFrame::ActivateFocused() { OnPointerUp(0, 0); }

// Unlike a pointer press, this leaves from any phase and skips the rest of the counting, though
// not while an answer is awaited.
bool ResultMenuFrame::OnBackKey()
{
    if (waiting)
        return false;
    Close();
    return true;
}

void ResultMenuFrame::Close()
{
    const bool online = !GetServerCommand()->IsOffline();
    // Online, an awaited answer blocks closing, so whoever ends the wait has to clear waiting
    // first, as GiveUp does.
    if (online && waiting)
        return;
    resultframe_detail::SetSceneEnabled(true);
    ++closeCount;
    // An answered report leads on to the card packs, shown above the menus' path once they have loaded. The
    // flag alone is set on every entry, offline too: only a counted answer (a total that is not the marker)
    // has packs to open; without one the way ends in the menus, and the inventory is asked for again.
    const bool answered = replyReceived && (xpTotal != -1 || currencyTotal != -1);
    // Queued before s_leave is called, so the request is already in place when the way back to the
    // menus begins.
    if (answered)
        QueueMenuFrameAfterLoad(GambleMenuFrame::kFrameType);
    if (s_leave)
        s_leave();
    if (!answered && online && GetServerCommand()->IsOnline())
        GetProfile()->RequestInventory();
    // The 0 set by GiveUp applies to a single close only.
    replyReceived = 1;
}

void ResultMenuFrame::OnLevelUpReward(const LevelUpReward* reward)
{
    if (!reward)
        return;
    // The unlock and the stored level come before the overlay check below, so they take effect
    // even when the reward is not queued again. There is no test for the current frame, so this
    // also works while another frame is on top.
    for (const auto& entry : resultframe_detail::kLevelAchievements)
        if (entry.level == reward->level)
            UnlockAchievement(entry.achievement);
    GetSettings().statistics.playerLevel = reward->level;
    MenuManager* manager = MenuManager::GetInstance();
    LevelUpMenuFrame* levelUp = GetLevelUpMenuFrame();
    // Once, however often the reward arrives: not again while it is the overlay or waits to be.
    if (manager->GetOverlayFrame() == levelUp || manager->overlayQueue.Contains(levelUp))
        return;
    // The reward is set before queueing, so the overlay already has it when its turn comes.
    levelUp->SetReward(*reward);
    manager->QueueOverlayFrame(levelUp);
}

void ResultMenuFrame::OnCardsReceived(const Array<DbItem*>* cards, const Array<DbObject*>* builds)
{
    // Looks for an existing manager without creating one, and passes cards on only while this
    // frame is the current one.
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    if (!manager || manager->GetCurrentFrame() != this)
        return;
    CardsDisplayMenuFrame::QueueReceived(cards, builds);
}

// Gathers the match's figures from the game mode and the player's score. Without a mode the report
// is all zeros, and without a score the counts and damage values are 0.
ResultMenuFrame::LocalReport ResultMenuFrame::BuildLocalReport()
{
    LocalReport r{};
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return r;
    GameActor* player = mode->GetPlayerActor();
    GameScore* score = player ? player->GetScore() : nullptr;
    const int kind = mode->GetMatchKind();
    // The game mode's unique match id names the match to the server.
    r.uniqueId = static_cast<int32_t>(mode->GetSeed());
    r.gameMode = kind;
    // Only a scripted mode of kind 11 fills subGameMode; otherwise it keeps the 0 from the
    // initialisation.
    if (auto* scripted = dynamic_cast<GameModeScripted*>(mode); scripted && kind == 11)
        r.subGameMode = scripted->GetMissionType();
    if (auto* kelvo = dynamic_cast<GameModeKelvo*>(mode))
    {
        r.param1 = kelvo->campaignIndex;
        r.param2 = kelvo->missionSlot;
    }
    r.gameTime = mode->GetSetupSettings().currentTime;
    r.gameResults = mode->GetResultInfo() ? mode->GetResultInfo()->kind : 0;
    r.frags = score ? score->GetCountFor(0) : 0;
    r.deaths = score ? score->GetCountFor(1) : 0;
    // A frag is worth 10 points and a death costs 3, so 4 frags and 5 deaths give 40 and -15.
    r.fragPts = std::max(r.frags * 10, 0);
    r.deathPts = -(r.deaths * 3);
    r.domPts = resultframe_detail::IsHillOrBase(kind) ? ComputeScoreEventPoints(score, kind) : 0;
    const float done = score ? score->GetValue(7) : 0.0f;
    r.dmgDone = std::max(int(done), 0);
    r.dmgTaken = std::max(int(score ? score->GetValue(6) : 0.0f), 0);
    // Spotting counts at 0.4 of its value, and damage points are 0.025 of the damage, rounded
    // down. Damage of 2000 gives 50 points; a spotting value of 1000 becomes 400 and gives 10.
    const float spotting = std::max(0.4f * (score ? score->GetValue(8) : 0.0f), 0.0f);
    r.dmgDoneSpotting = int(spotting);
    r.dmgPts = std::max(int(0.025f * done), 0);
    r.dmgDoneSpottingPts = std::max(int(0.025f * spotting), 0);
    return r;
}

bool ResultMenuFrame::SendLocalMatchResult()
{
    return InventoryRequests::SendOfflineMatchResult(BuildLocalReport()) != -1;
}

// --- the window's rebuild --------------------------------------------------------------------------------

namespace resultframe_detail
{
// What the result frame on top showed when the window's rebuild released it.
struct CarriedResult
{
    // The other fields mean something only while this is true. CarryOverForResize sets it and
    // RestoreAfterResize clears it.
    bool valid = false;
    // Frame state that has to survive a resize needs a field here and a line in both
    // CarryOverForResize and RestoreAfterResize; leaving one out resets it without any error.
    int32_t currencyTotal, xpTotal, oldXp, oldLevel, newLevel, xpInNewLevel, neededXp;
    int32_t fragXp, damageXp, dominationXp, winXp, bonusXp, bonusCurrency;
    float oldLevelProgress;
    int32_t shownXp, shownLevel, currencyEarned, xpEarned, shownNewLevel, shownNewXp;
    int32_t phase;
    float phaseTimer;
    uint8_t waiting;
    float waitTimer;
    int32_t sendsLeft, retryCount;
    float retryDelay;
    uint8_t replyReceived;
    uint8_t counting;
    int32_t rowsRevealed;
    float rowProgress;
    std::vector<ResultMenuFrame::TScoreCategory> categories;
};
CarriedResult g_carried;
} // namespace resultframe_detail

void ResultMenuFrame::CarryOverForResize()
{
    resultframe_detail::CarriedResult& c = resultframe_detail::g_carried;
    // Clears an earlier copy first, so that when the result frame is not on top, no old result can
    // be restored.
    c = resultframe_detail::CarriedResult();
    ResultMenuFrame* frame = GetInstanceIfAny();
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    if (!frame || !manager || manager->GetCurrentFrame() != frame)
        return;
    c.valid = true;
    c.currencyTotal = frame->currencyTotal;
    c.xpTotal = frame->xpTotal;
    c.oldXp = frame->oldXp;
    c.oldLevel = frame->oldLevel;
    c.newLevel = frame->newLevel;
    c.xpInNewLevel = frame->xpInNewLevel;
    c.neededXp = frame->neededXp;
    c.fragXp = frame->fragXp;
    c.damageXp = frame->damageXp;
    c.dominationXp = frame->dominationXp;
    c.winXp = frame->winXp;
    c.bonusXp = frame->bonusXp;
    c.bonusCurrency = frame->bonusCurrency;
    c.oldLevelProgress = frame->oldLevelProgress;
    c.shownXp = frame->shownXp;
    c.shownLevel = frame->shownLevel;
    c.currencyEarned = frame->currencyEarned;
    c.xpEarned = frame->xpEarned;
    c.shownNewLevel = frame->shownNewLevel;
    c.shownNewXp = frame->shownNewXp;
    c.phase = frame->phase;
    c.phaseTimer = frame->phaseTimer;
    c.waiting = frame->waiting;
    c.waitTimer = frame->waitTimer;
    c.sendsLeft = frame->sendsLeft;
    c.retryCount = frame->retryCount;
    c.retryDelay = frame->retryDelay;
    c.replyReceived = frame->replyReceived;
    c.counting = frame->pointsPanel->counting;
    c.rowsRevealed = frame->pointsPanel->rowsRevealed;
    c.rowProgress = frame->pointsPanel->rowProgress;
    // A copy of the rows themselves, as the frame's own list goes away with the frame.
    c.categories.assign(frame->categories.begin(), frame->categories.end());
}

void ResultMenuFrame::RestoreAfterResize()
{
    resultframe_detail::CarriedResult& c = resultframe_detail::g_carried;
    if (!c.valid)
        return;
    // Each copy is used once; a second call without a new CarryOverForResize changes nothing.
    c.valid = false;
    currencyTotal = c.currencyTotal;
    xpTotal = c.xpTotal;
    oldXp = c.oldXp;
    oldLevel = c.oldLevel;
    newLevel = c.newLevel;
    xpInNewLevel = c.xpInNewLevel;
    neededXp = c.neededXp;
    fragXp = c.fragXp;
    damageXp = c.damageXp;
    dominationXp = c.dominationXp;
    winXp = c.winXp;
    bonusXp = c.bonusXp;
    bonusCurrency = c.bonusCurrency;
    oldLevelProgress = c.oldLevelProgress;
    shownXp = c.shownXp;
    shownLevel = c.shownLevel;
    currencyEarned = c.currencyEarned;
    xpEarned = c.xpEarned;
    shownNewLevel = c.shownNewLevel;
    shownNewXp = c.shownNewXp;
    phase = c.phase;
    phaseTimer = c.phaseTimer;
    // A wait goes on where it stood: with the flag, timers and remaining sends restored, Update
    // carries on and OnMatchResult still accepts the answer.
    waiting = c.waiting;
    waitTimer = c.waitTimer;
    sendsLeft = c.sendsLeft;
    retryCount = c.retryCount;
    retryDelay = c.retryDelay;
    replyReceived = c.replyReceived;
    categories.Clear();
    for (const TScoreCategory& category : c.categories)
        categories.Add(category);
    // The panel is a new one as well and draws nothing until it knows its owner.
    pointsPanel->owner = this;
    pointsPanel->counting = c.counting;
    pointsPanel->rowsRevealed = c.rowsRevealed;
    pointsPanel->rowProgress = c.rowProgress;
    // The panels as they stood: the badge while an answer is awaited or shown, the rows once counting began,
    // the continue line once it was over.
    if (waiting || xpTotal != -1)
        xpFrame->Show();
    else
        xpFrame->Hide();
    if (!waiting && phase >= 2)
        pointsPanel->Show();
    else
        pointsPanel->Hide();
    if (!waiting && phase == 3)
        continueLabel->Show();
    else
        continueLabel->Hide();
    // The new labels still hold their placeholders, so they and the ring are filled again from the
    // restored reply values.
    UpdateXpBar();
    Layout();
    if (backButton && !waiting)
        SetFocus(backButton, nullptr);
    c.categories.clear();
}

void InstallResultFrameResizeHooks()
{
    // The frame stack comes back by frame types.
    RegisterMenuFrameGetter(ResultMenuFrame::kFrameType, []() -> MenuFrame* { return GetResultMenuFrame(); });
    ResizeRebuildHooks& hooks = GetResizeRebuildHooks();
    hooks.carryOver = [] { ResultMenuFrame::CarryOverForResize(); };
    // The frame made again is marked first: shown again, it sends no second report.
    hooks.restoreFrames = [](int savedType) {
        if (savedType == ResultMenuFrame::kFrameType)
            GetResultMenuFrame()->skipNextReport = 1;
    };
    hooks.afterRestore = [](int savedType) {
        if (savedType != ResultMenuFrame::kFrameType)
            return;
        // Over a match the engine's rebuild brings no history back (that is the menu screen's): the result
        // frame is shown again here, then gets back what it showed. A guest's frame too: without it a guest
        // would be left with a frame that awaits nothing and counts nothing.
        MenuManager* manager = MenuManager::GetInstance();
        if (manager->GetCurrentFrame() != GetResultMenuFrame())
            manager->RestoreHistory();
        if (manager->GetCurrentFrame() != GetResultMenuFrame())
            manager->ShowFrame(GetResultMenuFrame(), true);
        // Has to come last: entering the frame runs OnEnter, which resets the reply values and the
        // retry state and would wipe out anything restored earlier.
        GetResultMenuFrame()->RestoreAfterResize();
    };
}
