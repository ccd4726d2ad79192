// The in-match frames' pages and tables without a running match: the mission pause's objectives and log,
// the objective lines, the wrapped labels, the mission end picture's rules, and the score frames' tables,
// details page, clocks and back keys.
#include "Menus/MatchMenuFrames.h"
#include "Menus/MenuTestKit.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/Screens/PauseScreen.h"
#include "Menus/MenuTexts.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/RebuildAfterResize.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/CustomLabel.h"
#include "Menus/CustomControls/PlayerDetailsPanel.h"
#include "Menus/CustomControls/UIScorePanel.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/sprite/Font.h"

#include <algorithm>
#include <string>

namespace
{
using PauseFrame = IngamePauseMenuFrame;

// Formats into a buffer of the menu item's own capacity and returns a copy, so the tests compare
// text by content and nothing points into the local array afterwards.
std::u16string Line(const GameObjective& objective)
{
    char16_t out[ObjectiveMenuItem::kTextCapacity];
    ObjectiveMenuItem::FormatText(&objective, out, ObjectiveMenuItem::kTextCapacity);
    return out;
}

// A text id of 0 means the objective has none. The choice then falls to the literal, and with a
// null literal to the kind's text. The state suffix comes last: completed adds text 903 in
// brackets, failed adds 904, and an active objective adds nothing unless it is a kill objective,
// which adds its count.
TEST(ObjectiveLines, TheKindsTextUnlessTheObjectiveWordsItselfThenItsState)
{
    const struct
    {
        int type, state, textId;
        const char* literal;
        std::u16string expected;
    } cases[] = {
        {OBJECTIVE_FOLLOW, OBJECTIVE_ACTIVE, 0, nullptr, TextOf(898)},
        {OBJECTIVE_PROTECT, OBJECTIVE_ACTIVE, 0, nullptr, TextOf(900)},
        {OBJECTIVE_GO, OBJECTIVE_COMPLETED, 0, nullptr, TextOf(902) + u" [" + TextOf(903) + u"]"},
        {OBJECTIVE_SPY, OBJECTIVE_FAILED, 0, nullptr, TextOf(901) + u" [" + TextOf(904) + u"]"},
        // A literal text wins over the kind's; a text id wins over both.
        {OBJECTIVE_GO, OBJECTIVE_ACTIVE, 0, "Reach the bridge", u"Reach the bridge"},
        {OBJECTIVE_GO, OBJECTIVE_ACTIVE, 1287, "Reach the bridge", TextOf(1287)},
        // Another kind starts with the objective's own text.
        {7, OBJECTIVE_ACTIVE, 0, "Hold on", u"Hold on"},
        // An active kill objective without targets counts none alive.
        {OBJECTIVE_KILL, OBJECTIVE_ACTIVE, 0, nullptr, TextOf(899) + u" (0)"},
    };
    for (const auto& c : cases)
    {
        // A new objective for each row, so no text, state or target is carried over from the row
        // before.
        GameObjective objective;
        objective.SetType(c.type);
        objective.SetState(c.state);
        objective.SetText(c.literal, c.textId);
        EXPECT_EQ(Line(objective), c.expected) << c.type << " " << c.state << " " << c.textId;
    }
}

// The targets are definitions, and the number shown is how many of them have a live object. Three
// definitions with two spawned give (2), then (1) and (0) as the objects are marked removed.
// Completing the objective replaces the count with the state suffix.
TEST(ObjectiveLines, AnActiveKillObjectiveCountsItsLiveTargetsUntilItIsDone)
{
    // Declared before everything that refers to them, so the definitions are destroyed last, after
    // the objective and the spawned objects.
    ObjectDef defs[3];
    Array<BaseDef*> targets;
    for (ObjectDef& def : defs)
        targets.Add(&def);
    // The test owns the spawned objects and deletes them at its end. defs[2] is left unspawned on
    // purpose, as a target with no object.
    GameObject* objects[2] = {defs[0].SpawnObject(), defs[1].SpawnObject()};
    ASSERT_NE(objects[0], nullptr);
    ASSERT_NE(objects[1], nullptr);
    {
        // The inner scope ends the objective before the objects its targets lead to are deleted.
        GameObjective objective;
        objective.SetType(OBJECTIVE_KILL);
        objective.SetTargets(targets);
        objective.SetState(OBJECTIVE_ACTIVE);
        EXPECT_EQ(Line(objective), TextOf(899) + u" (2)") << "the third target was never spawned";
        // Marking is not deleting: the object stays valid until the loop at the end, yet the very
        // next formatting no longer counts it.
        objects[0]->MarkRemoved();
        EXPECT_EQ(Line(objective), TextOf(899) + u" (1)");
        objects[1]->MarkRemoved();
        EXPECT_EQ(Line(objective), TextOf(899) + u" (0)");
        objective.SetState(OBJECTIVE_COMPLETED);
        EXPECT_EQ(Line(objective), TextOf(899) + u" [" + TextOf(903) + u"]");
    }
    for (GameObject* object : objects)
        delete object;
}

TEST(CustomLabels, TheLanguageShiftAndTheEndPictureFollowTheirTables)
{
    // English gets no shift. For RU the last argument matters: 2 and 4 both give 2 units, while 1
    // gives 6.
    EXPECT_EQ(CustomLabel::TextShiftUnits("EN", false, 2), 0);
    EXPECT_EQ(CustomLabel::TextShiftUnits("ZH", true, 2), 2);
    EXPECT_EQ(CustomLabel::TextShiftUnits("RU", true, 2), 2);
    EXPECT_EQ(CustomLabel::TextShiftUnits("RU", true, 4), 2);
    EXPECT_EQ(CustomLabel::TextShiftUnits("RU", true, 1), 6);
    // The same four variables serve both calls. The two expected sets differ in every value, so an
    // output the second call failed to write would show up as the first call's number.
    int l = 0, r = 0, c = 0, t = 0;
    CampaignEndMenuFrame::PictureFrames(true, &l, &r, &c, &t);
    EXPECT_EQ(std::vector<int>({l, r, c, t}), std::vector<int>({429, 430, 427, 234}));
    CampaignEndMenuFrame::PictureFrames(false, &l, &r, &c, &t);
    EXPECT_EQ(std::vector<int>({l, r, c, t}), std::vector<int>({431, 432, 428, 233}));
    // Each row is width, height and the expected x. The two 16:9 sizes start the right half
    // exactly at half the width (1280 gives 640, 1920 gives 960). The other four start one pixel
    // further left, as 1680 gives 839 and not 840.
    const int seams[][3] = {{1280, 720, 640}, {1680, 900, 839}, {1768, 900, 883}, {1400, 1050, 699},
                            {1600, 992, 799}, {1920, 1080, 960}};
    for (const auto& s : seams)
        EXPECT_EQ(CampaignEndMenuFrame::RightHalfX(s[0], s[1]), s[2]) << s[0] << "x" << s[1];
}

// A mode that keeps the checkpoint it is given.
struct CheckpointMode : GameMode
{
    uint8_t GetCheckpoint() override { return checkpoint; }
    void SetCheckpoint(uint8_t value) override { checkpoint = value; }
    // Zero until a test sets it; a value above zero is what brings up the checkpoint button on the
    // mission end frame.
    uint8_t checkpoint = 0;
};

// Gives the frames a current mode with a HUD and a message queue, but no running match. Ownership
// is split: the fixture deletes the queue, while the mode goes when the current mode is set to
// null, and the HUD is handed to the mode and not deleted here.
class MatchPagesTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Settings are global, so they are reset here in case an earlier test changed them.
        GetSettings().SetDefaults();
        mode = new CheckpointMode();
        SetCurrentGameMode(mode);
        hud = new GameHUD();
        mode->SetHud(hud);
        queue = new HudMessageQueue(nullptr, nullptr);
        // Set on the HUD directly; the log test pushes its messages through this pointer and the
        // frame is never handed the queue itself.
        hud->messageQueue = queue;
    }
    void TearDown() override
    {
        // Taken off the HUD before it is deleted, because the HUD is still around while the menus
        // are torn down and must not hold a dangling queue. The mode goes last, so the menus'
        // teardown still finds a current one.
        hud->messageQueue = nullptr;
        delete queue;
        MenuTest::TearDown();
        SetCurrentGameMode(nullptr); // deletes the mode
    }
    // State and the shown flag are set separately because either one can keep an objective off the
    // page. Text id 0 lets the literal text through. The objective is handed to the mode, and
    // callers don't delete the returned pointer.
    GameObjective* AddObjective(int state, bool shown, const char* text)
    {
        auto* objective = new GameObjective();
        objective->SetType(OBJECTIVE_GO);
        objective->SetState(state);
        objective->SetVisible(shown);
        objective->SetText(text, 0);
        mode->AddObjective(objective);
        return objective;
    }
    static std::u16string LabelText(MenuItem* item)
    {
        // A null item, an item of another class and a label without text all give an empty string,
        // so a wrong child fails the comparison instead of crashing the test.
        auto* label = dynamic_cast<SpriteLabel*>(item);
        return label && label->GetText() ? label->GetText() : u"";
    }
    CheckpointMode* mode = nullptr;
    GameHUD* hud = nullptr;
    HudMessageQueue* queue = nullptr;
};

// Of the four objectives added, one is dropped for its hidden state although flagged as shown, and
// one for its flag although active. A completed one stays listed, with its suffix.
TEST_F(MatchPagesTest, TheObjectivesPageListsOnlyShownObjectivesAndSaysSoWhenThereAreNone)
{
    PauseCampaignMenuFrame* frame = PauseCampaignMenuFrame::GetInstance();
    EXPECT_EQ(frame->frameType, PauseCampaignMenuFrame::kFrameType);
    // Filled before any objective exists, so the single child is the line saying there are none.
    frame->FillPages();
    ASSERT_EQ(frame->objectivesList->GetChildCount(), 1);
    EXPECT_EQ(LabelText(frame->objectivesList->GetChild(0)), TextOf(PauseCampaignMenuFrame::kTextNoObjectives));

    AddObjective(OBJECTIVE_ACTIVE, true, "first");
    AddObjective(OBJECTIVE_HIDDEN, true, "hidden");
    AddObjective(OBJECTIVE_ACTIVE, false, "not shown");
    AddObjective(OBJECTIVE_COMPLETED, true, "second");
    frame->OnEnter();
    // Two and not three: entering again also removed the "no objectives" line left by the first
    // fill.
    ASSERT_EQ(frame->objectivesList->GetChildCount(), 2);
    EXPECT_EQ(LabelText(frame->objectivesList->GetChild(0)), u"first");
    EXPECT_EQ(LabelText(frame->objectivesList->GetChild(1)), u"second [" + TextOf(903) + u"]");
    // Entered again, the page is made afresh, not added to.
    frame->OnEnter();
    EXPECT_EQ(frame->objectivesList->GetChildCount(), 2);
    EXPECT_TRUE(frame->pageDots->visible);
    EXPECT_EQ(frame->pageDots->pageCount, 2);
}

// The limit applies to the message without its "- " prefix. A message of exactly kMaxLogMessage
// characters is listed; one character more and it is left out whole, not shortened.
TEST_F(MatchPagesTest, TheLogListsTheHudMessagesOldestFirstLeavingOutOversizedOnes)
{
    queue->ShowMessage(u"one", 1.0f, false, true);
    queue->ShowMessage(std::u16string(PauseCampaignMenuFrame::kMaxLogMessage + 1, u'x').c_str(), 1.0f, false, true);
    queue->ShowMessage(std::u16string(PauseCampaignMenuFrame::kMaxLogMessage, u'y').c_str(), 1.0f, false, true);
    queue->ShowMessage(u"two", 1.0f, false, true);
    // The queue itself keeps the oversized message, so it is the page that leaves it out.
    ASSERT_EQ(queue->GetHistoryCount(), 4);
    PauseCampaignMenuFrame* frame = PauseCampaignMenuFrame::GetInstance();
    frame->FillPages();
    ASSERT_EQ(frame->logList->GetChildCount(), 4) << "three messages and the closing line";
    EXPECT_EQ(LabelText(frame->logList->GetChild(0)), u"- one");
    EXPECT_EQ(LabelText(frame->logList->GetChild(1)).substr(0, 3), u"- y") << "1,021 characters still fit";
    EXPECT_EQ(LabelText(frame->logList->GetChild(2)), u"- two");
    EXPECT_EQ(LabelText(frame->logList->GetChild(3)), u". . .");
}

// The wrap width is a lower bound for the label's width, and the line count times kLineGap is a
// lower bound for its height. "short" therefore still takes at least 250 units across.
TEST_F(MatchPagesTest, AWrappedLabelIsAsTallAsItsLinesAndAtLeastAsWideAsItsWrapWidth)
{
    MenuPanel list(nullptr, MENU_LAYOUT_COLUMN, 300, 300);
    auto* label = new CustomLabel(&list);
    label->SetWrappedText(u"short", 250);
    EXPECT_EQ(label->lineCount, 1);
    EXPECT_EQ(label->wrapWidth, 250);
    EXPECT_GE(label->width, 250);
    EXPECT_GE(label->height, CustomLabel::kLineGap);
    std::u16string words;
    // Forty times five characters makes 200, to be wrapped at 120 units.
    for (int i = 0; i < 40; ++i)
        words += u"word ";
    // Set a second time on the same label, so the line count and height must be worked out anew
    // and not kept from the one-line text.
    label->SetWrappedText(words.c_str(), 120);
    // However the font measures (these folders may hold no glyphs), the count is the wrapped text's lines.
    const std::u16string wrapped = label->GetText();
    EXPECT_EQ(label->lineCount, 1 + int(std::count(wrapped.begin(), wrapped.end(), u'\n')));
    EXPECT_GE(label->height, CustomLabel::kLineGap * label->lineCount);
}

// resultsOpened counts how often the frame went on to the results. It has to stay 0 through every
// step of the failed mission and through the back key of the won one, and reach 1 only with the
// key press at the end.
TEST_F(MatchPagesTest, AWonEndWaitsForAnyKeyOrClickAndAFailedOneOnlyForItsButtons)
{
    CampaignEndMenuFrame* frame = CampaignEndMenuFrame::GetInstance();
    EXPECT_EQ(frame->frameType, CampaignEndMenuFrame::kFrameType);
    MenuManager::GetInstance()->ShowFrame(frame, false);
    // The outcome is set before OnEnter because entering is what fits the label and buttons to it;
    // changing the field alone would leave them as they were.
    frame->won = false;
    frame->OnEnter();
    EXPECT_FALSE(frame->continueLabel->visible);
    // The key table is global: the key is held for a single update and released straight away, so
    // that the later steps and other tests don't see it pressed.
    keyState[K_Space] = 1;
    frame->Update();
    keyState[K_Space] = 0;
    EXPECT_TRUE(frame->OnBackKey());
    EXPECT_EQ(frame->resultsOpened, 0) << "a failed mission waits for its buttons";

    // Any checkpoint other than the initial 0 would do here. The frame must be entered again
    // before the button follows it.
    mode->SetCheckpoint(2);
    frame->OnEnter();
    EXPECT_TRUE(frame->buttons[PauseFrame::BUTTON_CHECKPOINT]->visible) << "a checkpoint was reached";

    frame->won = true;
    frame->OnEnter();
    EXPECT_TRUE(frame->continueLabel->visible);
    // The checkpoint is still 2, so it is the won outcome that hides the button.
    EXPECT_FALSE(frame->buttons[PauseFrame::BUTTON_CHECKPOINT]->visible);
    EXPECT_TRUE(frame->OnBackKey()) << "the back action itself does nothing";
    EXPECT_EQ(frame->resultsOpened, 0);
    keyState[K_Space] = 1;
    frame->Update();
    keyState[K_Space] = 0;
    EXPECT_EQ(frame->resultsOpened, 1) << "any key";
}

// The back key's return value tells whether the frame consumed it: true swallows the key, false
// leaves it to the caller.
TEST_F(MatchPagesTest, TheSkirmishFrameIgnoresTheBackKeyOnceTheMatchIsOver)
{
    SkirmishMenuFrame* frame = SkirmishMenuFrame::GetInstance();
    EXPECT_EQ(frame->frameType, SkirmishMenuFrame::kFrameType);
    frame->matchOver = true;
    EXPECT_TRUE(frame->OnBackKey()) << "consumed, nothing happens";
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), nullptr) << "no result frame";
    frame->matchOver = false;
    EXPECT_FALSE(frame->OnBackKey()) << "running: resume, the key not consumed";
    EXPECT_EQ(TeamSkirmishMenuFrame::GetInstance()->frameType, TeamSkirmishMenuFrame::kFrameType);
    EXPECT_EQ(FreeRoamMenuFrame::GetInstance()->frameType, FreeRoamMenuFrame::kFrameType);
}

TEST_F(MatchPagesTest, OnlyAMatchWithAMinimumLevelShowsTheRange)
{
    char16_t text[128];
    EXPECT_FALSE(TeamSkirmishMenuFrame::FormatLevelRange(0, 30, text, 128));
    // The buffer was never initialised, so the terminator shows that the function empties it even
    // when it returns false.
    EXPECT_EQ(text[0], 0);
    EXPECT_TRUE(TeamSkirmishMenuFrame::FormatLevelRange(5, 12, text, 128));
    EXPECT_EQ(std::u16string(text), TextOf(TeamSkirmishMenuFrame::kTextLevelRange) + u" 5 - 12");
}

// A click only records the participant and asks for the page; the next Update turns to it.
// Forgetting the shown participant works differently and turns back at once, without an update.
TEST_F(MatchPagesTest, ARowClickOpensTheDetailsAtTheNextUpdateAndTheirBackReturns)
{
    TeamSkirmishMenuFrame* frame = TeamSkirmishMenuFrame::GetInstance();
    ObjectDef def;
    // Lives on the stack while the frame outlives the test body, which is why the test ends with
    // ForgetObject.
    GameObject object(&def);
    EXPECT_EQ(frame->CurrentPage(), 0);
    frame->scorePanels[1]->OnRowClicked(&object);
    EXPECT_EQ(frame->details->GetShownObject(), &object);
    EXPECT_EQ(frame->CurrentPage(), 0) << "not before the next update";
    frame->Update();
    EXPECT_EQ(frame->CurrentPage(), 1);
    // Calls the button's handler directly with its own user data, so no pointer position or layout
    // is involved.
    frame->details->backButton->onClick(frame->details->backButton->userData);
    frame->Update();
    EXPECT_EQ(frame->CurrentPage(), 0) << "the page's back button";

    // The shown participant leaves: the page shows nothing and turns back to the tables.
    frame->OnScoreRowClicked(&object);
    frame->Update();
    ASSERT_EQ(frame->CurrentPage(), 1);
    frame->ForgetObject(&object);
    EXPECT_EQ(frame->details->GetShownObject(), nullptr);
    EXPECT_EQ(frame->CurrentPage(), 0);
    // Entered on the details page, the frame turns back to the tables at its next update.
    frame->OnScoreRowClicked(&object);
    frame->Update();
    frame->OnEnter();
    frame->Update();
    EXPECT_EQ(frame->CurrentPage(), 0);
    // Drops the frame's pointer before the object goes out of scope; teardown would otherwise run
    // with a dangling participant.
    frame->ForgetObject(&object);
}

// A card needs a drop chance above zero and a type other than accessory or projectile; for those
// two even a chance of 1.0 is not enough.
TEST_F(MatchPagesTest, TheDetailsPageOffersToKeepABuildOnlyWhileTheInventoryLacksIt)
{
    EXPECT_TRUE(PlayerDetailsPanel::ShowsCard(0.5f, 0));
    EXPECT_FALSE(PlayerDetailsPanel::ShowsCard(0.0f, 0)) << "no drop chance";
    EXPECT_FALSE(PlayerDetailsPanel::ShowsCard(1.0f, PlayerDetailsPanel::kCardTypeAccessory));
    EXPECT_FALSE(PlayerDetailsPanel::ShowsCard(1.0f, PlayerDetailsPanel::kCardTypeProjectile));
    // Not a plain multiple: 8 gives 12, which is 1.5 times as much, but at that rate 2 would give
    // 3 and not 3.75.
    EXPECT_FLOAT_EQ(PlayerDetailsPanel::ViewDistance(2.0f), 3.75f);
    EXPECT_FLOAT_EQ(PlayerDetailsPanel::ViewDistance(8.0f), 12.0f);

    TeamSkirmishMenuFrame* frame = TeamSkirmishMenuFrame::GetInstance();
    ObjectDef def;
    GameObject object(&def);
    frame->details->ShowObject(&object);
    EXPECT_FALSE(frame->details->saveButton->visible) << "no tank, no build to keep";
    // Showing nothing must also hide the button, and it makes the panel let go of the local object
    // before that is destroyed.
    frame->details->ShowObject(nullptr);
    EXPECT_FALSE(frame->details->saveButton->visible);
}
} // namespace

namespace
{
// A match is running: the menu screen is not.
struct MatchRunningLayer : GameLayer
{
    bool IsMenuScreenRunning() override { return false; }
};

// Sets up by hand the resize hooks that carry match frames over a rebuild, together with a game
// layer that reports no menu screen and a real GameModeKelvo. All of these are global, so the
// teardown has to undo each one.
class MatchFramesResizeTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        SetGameLayer(&layer);
        // As the game layer fills them.
        GetResizeRebuildHooks() = ResizeRebuildHooks();
        // The two hooks work as a pair around the rebuild: the first notes which match frames are
        // up while they still exist, the second brings them back once new ones can be made.
        GetResizeRebuildHooks().carryOver = &GameModeKelvo::NoteMatchFramesBeforeResize;
        // The hook passes an int that the restoring function doesn't take, hence the lambda.
        GetResizeRebuildHooks().restoreFrames = [](int) { GameModeKelvo::RestoreMatchFramesAfterResize(); };
        GameModeKelvo::InstallPauseFrameResizeHooks();
        SetCurrentGameMode(new GameModeKelvo());
    }
    void TearDown() override
    {
        // The overlay list and the hooks are emptied before the menus go, so neither refers to
        // frames being released. The mode follows the menus.
        ClearOverlayFrames();
        GetResizeRebuildHooks() = ResizeRebuildHooks();
        ResetScreenRegistry();
        MenuTest::TearDown();
        SetCurrentGameMode(nullptr);
        // The layer is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        SetGameLayer(nullptr);
        // The screen size is global too, and the resize tests leave it changed if they stop early.
        SetScreenSize(960, 640);
    }
    // The pause screen shows the frame, as a match's end or pause hands it over.
    static void ShowOnPauseScreen(MenuFrame* frame)
    {
        // The frame is listed and the pause screen made the overlay before OnEnter, which is
        // called by hand because no game loop runs here. Afterwards the frame is the menus'
        // current one.
        ShowOverlayFrame(frame);
        SetOverlayScreen(PauseScreen::GetInstance());
        PauseScreen::GetInstance()->OnEnter();
    }
    MatchRunningLayer layer;
};

TEST_F(MatchFramesResizeTest, TheEndFrameShownOverAMatchComesBackNewWithItsOutcome)
{
    CampaignEndMenuFrame* end = CampaignEndMenuFrame::GetInstance();
    // Both values have to reach the new frame, which knows nothing of them when it is created.
    end->SetResult(true, 7);
    ShowOnPauseScreen(end);
    ASSERT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), end);
    SetScreenSize(1280, 720);
    RebuildAfterResize();
    // Fetched again after the rebuild; the old pointer is not used from here on, since its frame
    // has been replaced.
    CampaignEndMenuFrame* again = CampaignEndMenuFrame::GetInstance();
    EXPECT_EQ(GetPauseFrame(), again) << "still the pause screen's frame";
    EXPECT_TRUE(IsOverlayFrameListed(again)) << "counted among the match's frames";
    EXPECT_TRUE(again->visible);
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), again) << "drawn and stepped by the menus";
    EXPECT_TRUE(again->won);
    EXPECT_EQ(again->value, 7);
    EXPECT_TRUE(again->continueLabel->visible) << "entered again for its outcome";
}

// A frame of the menus shown over a match, made again by its getter after a rebuild.
ProbeFrame* g_matchProbe = nullptr;
struct MatchProbeFrame : ProbeFrame
{
    // The 7 is the frame type and has to match the number the getter is registered under, or the
    // rebuild could not find the way to make this frame again.
    MatchProbeFrame() : ProbeFrame("Options", nullptr, 7) {}
    void ReleaseInstance() override
    {
        // Cleared before the deletion, so the next call of the getter builds a new frame and
        // doesn't return the deleted one.
        g_matchProbe = nullptr;
        delete this;
    }
};
MenuFrame* MatchProbe()
{
    if (!g_matchProbe)
        g_matchProbe = new MatchProbeFrame();
    return g_matchProbe;
}

// In both rows the score key is held when the size changes. With the pause frame on top it returns
// at the new size, still listening to the scores. With another frame over it, that frame returns
// instead, and the listener must be null because the frame it belonged to was released.
TEST_F(MatchFramesResizeTest, TheScoreKeysFrameIsShownAgainAtOnceAndItsListenerFollowsItOrItGoesWithAFrameOnTop)
{
    RegisterMenuFrameGetter(7, &MatchProbe);
    auto* mode = static_cast<GameModeKelvo*>(GetCurrentGameMode());
    const struct
    {
        const char* name;
        bool frameOnTop;
    } cases[] = {{"pause frame shown", false}, {"another frame on top", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mode->SetPauseMenuRequested(true);
        mode->UpdatePauseMenu();
        MenuFrame* old = mode->GetMatchPauseFrame();
        ASSERT_TRUE(IsOverlayFrameListed(old));
        ASSERT_NE(mode->GetScoringManager()->GetListener(), nullptr);
        // Only its address is compared after the rebuild; the frame it pointed to is gone by then.
        const MenuFrame* oldProbe = nullptr;
        if (c.frameOnTop)
        {
            MenuManager::GetInstance()->ShowFrame(MatchProbe(), true);
            oldProbe = g_matchProbe;
        }
        SetScreenSize(1280, 720);
        RebuildAfterResize();
        // Asked for again after the rebuild, as the pointer taken before it may no longer be
        // valid.
        MenuFrame* again = mode->GetMatchPauseFrame();
        if (c.frameOnTop)
        {
            ASSERT_NE(g_matchProbe, nullptr);
            EXPECT_NE(static_cast<const MenuFrame*>(g_matchProbe), oldProbe) << "built again";
            EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), g_matchProbe) << "the history restored";
            EXPECT_FALSE(IsOverlayFrameListed(again)) << "no pause frame from the rebuild";
            EXPECT_FALSE(mode->IsPauseFrameShown());
            EXPECT_EQ(mode->GetScoringManager()->GetListener(), nullptr) << "not the released frame";
        }
        else
        {
            EXPECT_TRUE(IsOverlayFrameListed(again)) << "shown again";
            EXPECT_EQ(again->width, 1280) << "at the new size";
            EXPECT_TRUE(mode->IsPauseFrameShown());
            EXPECT_EQ(mode->GetScoringManager()->GetListener(), mode->GetMatchPauseScoreListener());
        }
        // The score key let go: the frame leaves and the listener goes.
        mode->SetPauseMenuRequested(false);
        mode->UpdatePauseMenu();
        EXPECT_FALSE(IsOverlayFrameListed(mode->GetMatchPauseFrame()));
        EXPECT_EQ(mode->GetScoringManager()->GetListener(), nullptr);
        // The row's frames are cleared and everything is rebuilt at 960x640, so that the next row
        // starts from the old size and its switch to 1280x720 is again a real change.
        MenuManager::GetInstance()->ClearStack(true);
        SetScreenSize(960, 640);
        RebuildAfterResize();
    }
}

TEST_F(MatchFramesResizeTest, APauseFrameComesBackAndNothingComesBackWithoutOne)
{
    ShowOnPauseScreen(PauseCampaignMenuFrame::GetInstance());
    // No size was set here: a rebuild at an unchanged size has to bring the frame back as well.
    RebuildAfterResize();
    EXPECT_EQ(GetPauseFrame(), PauseCampaignMenuFrame::GetInstance());
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), PauseCampaignMenuFrame::GetInstance());

    // Takes away the overlay list, the screen registry's entries and the menu stack, so the second
    // rebuild has nothing to restore and must not invent a pause frame.
    ClearOverlayFrames();
    ResetScreenRegistry();
    MenuManager::GetInstance()->ClearStack(false);
    RebuildAfterResize();
    EXPECT_EQ(GetPauseFrame(), nullptr);
    EXPECT_EQ(GetOverlayFrameCount(), 0);
}
} // namespace

namespace
{
// The path is the map's folder, then the type's number and name, then 0.cfg. Types run from 0 to
// 4, with both ends tried along with -1 and 5 just outside. A null, empty or absolute name is
// refused, and so is one with ".." at the start or further in.
TEST(ScriptedRestart, TheParametersPathIsRefusedForANameThatLeavesTheDataFolder)
{
    // Shared by all rows, with the accepted ones first: an empty string after a refusal shows that
    // the earlier path was wiped and not left for the caller to use.
    char path[256];
    const struct
    {
        const char* map;
        int type;
        const char* expected; // null: refused
    } cases[] = {
        {"sample_match", 2, "data/configs/missions/scripted/sample_match/2_attack/0.cfg"},
        {"sample_match", 0, "data/configs/missions/scripted/sample_match/0_escort/0.cfg"},
        {"sample_match", 4, "data/configs/missions/scripted/sample_match/4_destroy/0.cfg"},
        {"../../etc", 1, nullptr},
        {"maps/../../x", 1, nullptr},
        {"/etc/passwd", 1, nullptr},
        {"", 1, nullptr},
        {nullptr, 1, nullptr},
        {"sample_match", 5, nullptr},
        {"sample_match", -1, nullptr},
    };
    for (const auto& c : cases)
    {
        const bool ok = IngamePauseMenuFrame::ScriptedParamsPath(c.map, c.type, path, sizeof(path));
        EXPECT_EQ(ok, c.expected != nullptr) << (c.map ? c.map : "(null)") << " " << c.type;
        EXPECT_STREQ(path, c.expected ? c.expected : "") << (c.map ? c.map : "(null)");
    }
    // Far too short for the full path. The function must report failure and leave an empty string,
    // since a truncated path would name a different file.
    char small[16];
    EXPECT_FALSE(IngamePauseMenuFrame::ScriptedParamsPath("sample_match", 2, small, sizeof(small))) << "cut off";
    EXPECT_STREQ(small, "");
}
} // namespace

namespace
{
// The panels under an item that ask the toolkit for its "no background" mode, which it reports as a fault at
// every draw: a panel without a background has no sprite instead.
int PanelsInFaultMode(MenuItem* item)
{
    int found = 0;
    // The item is checked as a panel and then, separately, as a container, because one item can be
    // both and a faulty panel may hold further ones. A null item fails both casts and adds
    // nothing.
    if (auto* panel = dynamic_cast<MenuPanel*>(item); panel && panel->drawMode == PANEL_DRAW_NONE)
        ++found;
    if (auto* container = dynamic_cast<MenuContainer*>(item))
        for (int i = 0; i < container->GetChildCount(); ++i)
            found += PanelsInFaultMode(container->GetChild(i));
    return found;
}
} // namespace

// Walks each frame's whole tree as built by GetInstance, without drawing it. One expectation per
// frame keeps the count and the name of the frame in the failure message.
TEST_F(MatchPagesTest, NoPanelOfTheInMatchFramesDrawsInTheToolkitsFaultMode)
{
    const struct
    {
        const char* name;
        MenuFrame* frame;
    } frames[] = {
        {"skirmish", SkirmishMenuFrame::GetInstance()},
        {"team skirmish", TeamSkirmishMenuFrame::GetInstance()},
        {"free roam", FreeRoamMenuFrame::GetInstance()},
        {"mission pause", PauseCampaignMenuFrame::GetInstance()},
        {"mission end", CampaignEndMenuFrame::GetInstance()},
        {"disconnect", DisconnectMenuFrame::GetInstance()},
    };
    for (const auto& entry : frames)
        EXPECT_EQ(PanelsInFaultMode(entry.frame), 0) << entry.name;
}
