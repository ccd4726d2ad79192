// The score table and the result frame over a loaded match on the sample skirmish: the table's order, places,
// columns, footer and mute box; the report of a match played here; the result frame's counting, its waits for
// the game server's answer (answers handed in through the profile's listener calls) and its way back to the
// menus; the level-up reward it hands on.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameModes/GameModeKOH.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CardsDisplayMenuFrame.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "Menus/CustomControls/CardTileView.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/CustomControls/UIScorePanel.h"
#include "Menus/LevelUpMenuFrame.h"
#include "Menus/MatchMenuFrames.h"
#include "Menus/ResultMenuFrame.h"
#include "SDK/GameGeneric/RebuildAfterResize.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Graphics/Scene.h"
#include "support/ServerStub.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/sprite/SpriteFXPSystem.h"
#include "SDK/utils/SoundServices.h"
#include "Game/Screens/SkirmishMatchFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
int g_leaves = 0;
void CountLeave() { ++g_leaves; }

struct SoundLog : SoundServices
{
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind kind) override { played.push_back(kind); }
    int Count(MenuSoundKind kind) const { return int(std::count(played.begin(), played.end(), kind)); }
    std::vector<MenuSoundKind> played;
};

class MatchResults : public SkirmishMatchFixture<>
{
protected:
    void SetUp() override
    {
        SetUpSkirmishData(8085u, 85);
        if (IsSkipped())
            return;
        ResetScreenRegistry();
        g_leaves = 0;
        ResultMenuFrame::s_leave = &CountLeave;
        SetSoundServices(&sound);
        GetServerCommand()->SetOffline(true);
        // Jobs an earlier test left queued run now: a report of this test starts at once.
        TakeStubRequests();
    }
    void TearDown() override
    {
        if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        {
            manager->CloseOverlayFrame();
            manager->ClearStack(true);
        }
        SpriteFXPSystem::DeleteAll();
        ResultMenuFrame::s_leave = nullptr;
        if (ResultMenuFrame* frame = ResultMenuFrame::GetInstanceIfAny())
            frame->ReleaseInstance();
        ResultMenuFrame::s_leave = [] { ReturnToMenus(); };
        GetResizeRebuildHooks() = ResizeRebuildHooks();
        MenuScreen::GetInstance()->frameAfterLoad = -1;
        MenuScreen::GetInstance()->savedFrames.Clear();
        GetServerCommand()->SetOffline(true);
        GetServerCommand()->SetLoggedIn(false);
        GetServerCommand()->SetUserId(nullptr);
        SetSoundServices(nullptr);
        ResetScreenRegistry();
        SkirmishMatchFixture<>::TearDown();
    }
    // The match of the kind, loaded and run a second.
    GameModeCustom* Start(int kind)
    {
        StartSkirmish(kind, false);
        auto* mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
        if (mode)
            for (int i = 0; i < 24; ++i)
                Step();
        return mode;
    }
    // The participant scores of the match, in the manager's order.
    static std::vector<GameScore*> Scores()
    {
        Array<GameScore*> list;
        GetCurrentGameMode()->GetScoringManager()->GetScores(-1, list, false);
        return std::vector<GameScore*>(list.begin(), list.end());
    }
    static void SetKillsAndDeaths(GameScore* score, int kills, int deaths)
    {
        score->ResetCountFor(0);
        score->ResetCountFor(1);
        score->AddCountFor(0, nullptr, kills);
        score->AddCountFor(1, nullptr, deaths);
    }
    // The result frame shown the way the end frame's leave button shows it.
    ResultMenuFrame* ShowResults()
    {
        MenuManager* manager = MenuManager::GetInstance();
        manager->ClearStack(true);
        manager->ShowFrame(GetResultMenuFrame(), true);
        return GetResultMenuFrame();
    }
    static void Frames(ResultMenuFrame* frame, float seconds)
    {
        FrameTime = kStep;
        for (float t = 0.0f; t < seconds - 1e-4f; t += kStep)
            frame->Update();
    }
    static void GoOnline()
    {
        GetServerCommand()->SetOffline(false);
        GetServerCommand()->SetLoggedIn(true);
        GetServerCommand()->SetUserId("77");
    }
    // The requests with that command sent so far (the others are dropped with them). Nothing is delivered:
    // the frame hears of no answer.
    static int TakeRequests(const char* command, StubRequest* keep = nullptr)
    {
        int n = 0;
        for (const StubRequest& request : TakeStubRequestsUndelivered())
        {
            const bool match = std::string(GetServerCommandName(request.command)) == command;
            if (match && keep && n == 0)
                *keep = request;
            n += match ? 1 : 0;
        }
        return n;
    }
    static MatchResultInfo Reply(int oldLevel, int newLevel, int newXp, int neededXp)
    {
        MatchResultInfo r;
        r.xp = 300;
        r.currency = 50;
        r.oldXp = 100;
        r.newXp = newXp;
        r.oldLevel = oldLevel;
        r.newLevel = newLevel;
        r.neededXp = neededXp;
        r.oldLevelProgress = 40;
        r.fragXP = 30;
        r.dmgXP = 10;
        r.winXP = 100;
        r.bonusXP = 5;
        r.bonusCur = 7;
        return r;
    }

    SoundLog sound;
};

TEST_F(MatchResults, AnAllParticipantsTableHasNoFooterAndItsListFillsBelowTheHeader)
{
    ASSERT_NE(Start(CUSTOM_KIND_LMS), nullptr);
    UIScorePanel all(-1, 500, 400);
    EXPECT_EQ(all.list->height, 400 - all.headerHeight);
    EXPECT_EQ(all.list->baseY, all.headerHeight);
    UIScorePanel team(1, 450, 400);
    EXPECT_EQ(team.list->height, 400 - team.headerHeight - team.footerHeight);
    EXPECT_GT(all.headerHeight, 0);
    EXPECT_GT(all.rowHeight, 0);
    // An offline match has no mute column.
    EXPECT_TRUE(all.HasColumn(UIScorePanel::SCORE_COL_NAME));
    EXPECT_TRUE(all.HasColumn(UIScorePanel::SCORE_COL_FRAGS_DEATHS));
    EXPECT_TRUE(all.HasColumn(UIScorePanel::SCORE_COL_POINTS));
    EXPECT_FALSE(all.HasColumn(UIScorePanel::SCORE_COL_MUTE));
}

// The class icons take the footer's colours: in a table of every participant by the row's own team (the
// player's own icon cyan, another team's red), in a team's table by that team.
TEST_F(MatchResults, ClassIconsAreCyanOnThePlayersTeamAndRedOnAnother)
{
    GameModeCustom* mode = Start(CUSTOM_KIND_LMS);
    ASSERT_NE(mode, nullptr);
    const int playerTeam = mode->GetPlayerActor()->GetTeamId();
    const uint8_t cyan[4] = {0, 255, 255, 255}, red[4] = {255, 0, 0, 255};
    UIScorePanel all(-1, 500, 400);
    all.Rebuild();
    ASSERT_GE(all.GetRowCount(), 2);
    int others = 0;
    for (int i = 0; i < all.GetRowCount(); ++i)
    {
        UIScoreItem* row = all.GetRow(i);
        uint8_t colour[4];
        UIScorePanel::TeamColour(row->GetIconTeam(), colour);
        const bool ally = row->GetObject()->GetTeamId() == playerTeam;
        EXPECT_EQ(std::memcmp(colour, ally ? cyan : red, 4), 0) << "row " << i;
        if (row->IsLocalPlayerRow())
        {
            EXPECT_TRUE(ally);
        }
        others += !ally;
    }
    EXPECT_GE(others, 1) << "the last man standing plays against the others";
    UIScorePanel own(playerTeam, 500, 400);
    own.Rebuild();
    for (int i = 0; i < own.GetRowCount(); ++i)
        EXPECT_EQ(own.GetRow(i)->GetIconTeam(), playerTeam);
}

TEST_F(MatchResults, TheFooterShowsTheHillWholeFromNinetyEightAndTheSplitMovesInHillAndBaseMatches)
{
    const struct
    {
        float ratio;
        int shown;
    } cases[] = {{0.985f, 100}, {0.975f, 97}, {0.99f, 100}, {0.5f, 50}, {0.0f, 0}, {1.0f, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(UIScorePanel::HoldPercent(c.ratio), c.shown) << c.ratio;
    EXPECT_FLOAT_EQ(UIScorePanel::FragsSplit(CUSTOM_KIND_KOH), 0.45f);
    EXPECT_FLOAT_EQ(UIScorePanel::FragsSplit(CUSTOM_KIND_CTB), 0.45f);
    EXPECT_FLOAT_EQ(UIScorePanel::FragsSplit(CUSTOM_KIND_LMS), 0.5f);
    EXPECT_EQ(UIScorePanel::FooterTextId(CUSTOM_KIND_KOH), 911);
    EXPECT_EQ(UIScorePanel::FooterTextId(CUSTOM_KIND_CTB), 909);
    EXPECT_EQ(UIScorePanel::FooterTextId(CUSTOM_KIND_CTF), 910);
    EXPECT_EQ(UIScorePanel::FooterTextId(CUSTOM_KIND_TDM), 912);
}

// Equal frags: fewer deaths first; places are positions after sorting, from 1.
TEST_F(MatchResults, RowsFollowFragsThenFewerDeathsAndPlacesCountFromOne)
{
    ASSERT_NE(Start(CUSTOM_KIND_LMS), nullptr);
    std::vector<GameScore*> scores = Scores();
    ASSERT_GE(scores.size(), 3u);
    SetKillsAndDeaths(scores[0], 2, 5);
    SetKillsAndDeaths(scores[1], 2, 1);
    SetKillsAndDeaths(scores[2], 4, 9);
    for (size_t i = 3; i < scores.size(); ++i)
        SetKillsAndDeaths(scores[i], 0, 0);
    UIScorePanel panel(-1, 500, 400);
    panel.Rebuild();
    ASSERT_EQ(panel.GetRowCount(), int(scores.size()));
    EXPECT_EQ(panel.GetRow(0)->score, scores[2]);
    EXPECT_EQ(panel.GetRow(1)->score, scores[1]) << "equal frags: fewer deaths first";
    EXPECT_EQ(panel.GetRow(2)->score, scores[0]);
    for (int i = 0; i < panel.GetRowCount(); ++i)
        EXPECT_EQ(panel.GetRow(i)->rowIndex, i);
    EXPECT_EQ(panel.list->GetChildCount(), panel.GetRowCount());
}

TEST_F(MatchResults, HillPointsRankBeforeFrags)
{
    ASSERT_NE(Start(CUSTOM_KIND_KOH), nullptr);
    std::vector<GameScore*> scores = Scores();
    ASSERT_GE(scores.size(), 2u);
    for (GameScore* s : scores)
    {
        SetKillsAndDeaths(s, 0, 0);
        s->ResetValue(4);
    }
    SetKillsAndDeaths(scores[0], 9, 0);
    scores[1]->AddValue(4, 20.0f);
    UIScorePanel panel(-1, 500, 400);
    panel.Draw(); // the table's draw brings the totals up to date
    panel.Rebuild();
    ASSERT_GE(panel.GetRowCount(), 2);
    EXPECT_EQ(panel.GetRow(0)->score, scores[1]);
    EXPECT_EQ(panel.GetRow(1)->score, scores[0]);
}

// In a base match too the points rank before frags, and the results list the domination row between damage
// and win.
TEST_F(MatchResults, BaseMatchesRankPointsBeforeFragsAndListTheDominationRow)
{
    ASSERT_NE(Start(CUSTOM_KIND_CTB), nullptr);
    std::vector<GameScore*> scores = Scores();
    ASSERT_GE(scores.size(), 2u);
    for (GameScore* s : scores)
    {
        SetKillsAndDeaths(s, 0, 0);
        s->ResetValue(4);
    }
    SetKillsAndDeaths(scores[0], 9, 0);
    scores[1]->AddValue(4, 20.0f);
    UIScorePanel panel(-1, 500, 400);
    panel.Draw(); // the table's draw brings the totals up to date
    panel.Rebuild();
    ASSERT_GE(panel.GetRowCount(), 2);
    EXPECT_EQ(panel.GetRow(0)->score, scores[1]);
    EXPECT_EQ(panel.GetRow(1)->score, scores[0]);

    ResultMenuFrame* frame = ShowResults();
    std::vector<int> kinds;
    for (const auto& c : frame->categories)
        kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<int>{1, 9, 3, 10, 11, 12, 6}));
}

// A tank standing in the hill marks its score for that step (the row shows the objective marker) and for the
// match; out of the hill the step's mark goes at the next update.
TEST_F(MatchResults, ATankInTheHillMarksItsRowForTheStepsItStandsThere)
{
    auto* mode = dynamic_cast<GameModeKOH*>(Start(CUSTOM_KIND_KOH));
    ASSERT_NE(mode, nullptr);
    GameBaseObject* hill = mode->GetHill();
    ASSERT_NE(hill, nullptr);
    GameObject* player = mode->GetPlayerObject();
    ASSERT_NE(player, nullptr);
    auto* score = static_cast<KelvoScore*>(mode->GetPlayerActor()->GetScore()->AsCustomScore());
    ASSERT_NE(score, nullptr);
    UIScorePanel panel(-1, 500, 400);
    panel.Rebuild();
    UIScoreItem* own = nullptr;
    for (int i = 0; i < panel.GetRowCount(); ++i)
        if (panel.GetRow(i)->IsLocalPlayerRow())
            own = panel.GetRow(i);
    ASSERT_NE(own, nullptr);

    const auto placeAt = [&](const Vector3& p) {
        Matrix m = player->GetTransform();
        m.SetTranslation(p);
        player->SetTransform(m);
        Step();
    };
    placeAt(hill->GetPosition() + Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(score->flags & 3u, 3u);
    EXPECT_EQ(own->GetMarkerFrame(), UIScoreItem::kMarkerObjective);
    placeAt(hill->GetPosition() + Vector3(hill->GetRadius() * 3.0f + 50.0f, 1.0f, 0.0f));
    EXPECT_EQ(score->flags & 1u, 0u);
    EXPECT_EQ(score->flags & 2u, 2u) << "it has stood in the hill";
    EXPECT_EQ(own->GetMarkerFrame(), -1);
}

// The mute box toggles the actor's mute and nothing else; elsewhere the owner hears of the row's object. The
// player's own row never mutes.
TEST_F(MatchResults, TheMuteBoxTogglesMuteWithoutTheCallbackAndElsewhereTheCallbackHearsTheObject)
{
    GameModeCustom* mode = Start(CUSTOM_KIND_LMS);
    ASSERT_NE(mode, nullptr);
    UIScorePanel panel(-1, 500, 400);
    panel.Rebuild();
    panel.SetPosition(0, 0);
    std::vector<GameObject*> heard;
    panel.ownerContext = &heard;
    panel.ownerCallback = [](void* context, GameObject* object) {
        static_cast<std::vector<GameObject*>*>(context)->push_back(object);
    };
    UIScoreItem* other = nullptr;
    UIScoreItem* own = nullptr;
    for (int i = 0; i < panel.GetRowCount(); ++i)
        (panel.GetRow(i)->IsLocalPlayerRow() ? own : other) = panel.GetRow(i);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetActor(), mode->GetPlayerActor());

    const int boxX = other->x + other->width - int(UIScorePanel::Units(45.0f)) + 2;
    const bool before = other->GetActor()->IsMuted();
    EXPECT_TRUE(other->OnPointerUp(boxX, other->y + 2));
    EXPECT_NE(other->GetActor()->IsMuted(), before);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(other->OnPointerUp(other->x + 5, other->y + 2));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], other->GetObject());

    const int ownBoxX = own->x + own->width - int(UIScorePanel::Units(45.0f)) + 2;
    own->OnPointerUp(ownBoxX, own->y + 2);
    EXPECT_FALSE(own->GetActor()->IsMuted());
    EXPECT_EQ(heard.size(), 2u) << "the own row's box is an ordinary click";

    // A score on its way out: its row reads nothing of it until the rebuild.
    panel.ForgetScore(other->score);
    EXPECT_EQ(other->score, nullptr);
    EXPECT_EQ(other->GetObject(), nullptr);
    EXPECT_EQ(other->GetMarkerFrame(), -1);
    other->OnPointerUp(boxX, other->y + 2);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2], nullptr);
}

// The mute column is an online match's: offline no row shows a mute icon; in a networked match (this process
// a guest) every row but the local player's shows one, muted or not as its actor is.
TEST_F(MatchResults, OnlineEveryRowButTheLocalPlayersShowsTheMuteIcon)
{
    GameModeCustom* mode = Start(CUSTOM_KIND_LMS);
    ASSERT_NE(mode, nullptr);
    UIScorePanel offline(-1, 500, 400);
    offline.Rebuild();
    ASSERT_GE(offline.GetRowCount(), 2);
    EXPECT_FALSE(offline.HasColumn(UIScorePanel::SCORE_COL_MUTE));
    for (int i = 0; i < offline.GetRowCount(); ++i)
        EXPECT_EQ(offline.GetRow(i)->GetMuteIconFrame(), -1) << "row " << i;

    mode->SetNetworkClient(true);
    ASSERT_FALSE(mode->IsOffline());
    UIScorePanel online(-1, 500, 400);
    online.Rebuild();
    online.SetPosition(0, 0);
    EXPECT_TRUE(online.HasColumn(UIScorePanel::SCORE_COL_MUTE));
    UIScoreItem* own = nullptr;
    UIScoreItem* other = nullptr;
    for (int i = 0; i < online.GetRowCount(); ++i)
    {
        UIScoreItem* row = online.GetRow(i);
        if (row->IsLocalPlayerRow())
        {
            own = row;
            EXPECT_EQ(row->GetMuteIconFrame(), -1) << "none on the local player's row";
        }
        else
        {
            other = row;
            EXPECT_EQ(row->GetMuteIconFrame(), UIScoreItem::kUnmutedIcon) << "row " << i;
        }
    }
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    other->OnPointerUp(other->x + other->width - int(UIScorePanel::Units(45.0f)) + 2, other->y + 2);
    EXPECT_EQ(other->GetMuteIconFrame(), UIScoreItem::kMutedIcon);
    own->OnPointerUp(own->x + own->width - int(UIScorePanel::Units(45.0f)) + 2, own->y + 2);
    EXPECT_EQ(own->GetMuteIconFrame(), -1);
    EXPECT_FALSE(own->GetActor()->IsMuted());
    other->GetActor()->SetMuted(false);
    mode->SetNetworkClient(false);
}

TEST_F(MatchResults, TheLocalReportCountsTenAFragMinusThreeADeathAndTheDamagePoints)
{
    GameModeCustom* mode = Start(CUSTOM_KIND_LMS);
    ASSERT_NE(mode, nullptr);
    GameScore* score = mode->GetPlayerActor()->GetScore();
    ASSERT_NE(score, nullptr);
    SetKillsAndDeaths(score, 3, 2);
    score->ResetValue(7);
    score->AddValue(7, 400.0f);
    mode->SetResult(2, 0, 0);
    const ResultMenuFrame::LocalReport r = ResultMenuFrame::BuildLocalReport();
    EXPECT_EQ(r.gameMode, CUSTOM_KIND_LMS);
    EXPECT_EQ(r.gameResults, 2);
    EXPECT_EQ(r.frags, 3);
    EXPECT_EQ(r.deaths, 2);
    EXPECT_EQ(r.fragPts, 30);
    EXPECT_EQ(r.deathPts, -6);
    EXPECT_EQ(r.dmgDone, 400);
    EXPECT_EQ(r.dmgPts, 10);
    EXPECT_EQ(r.domPts, 0);

    // Online the report goes out with its fields in the request's order.
    GetServerCommand()->SetOffline(false);
    ASSERT_TRUE(ResultMenuFrame::SendLocalMatchResult());
    StubRequest request;
    EXPECT_EQ(TakeRequests("SEND OFFLINE MATCH", &request), 1);
    EXPECT_EQ(request.Get("fragPts"), "30");
    EXPECT_EQ(request.Get("deathPts"), "-6");
    EXPECT_EQ(request.Get("dmgPts"), "10");
    EXPECT_EQ(request.Get("uniqueId"), std::to_string(static_cast<int32_t>(mode->GetSeed())))
        << "the match is named by the game mode's unique id";
    std::vector<std::string> keys;
    for (const auto& field : request.pairs)
        keys.push_back(field.first);
    const auto at = [&keys](const char* key) { return std::find(keys.begin(), keys.end(), key) - keys.begin(); };
    EXPECT_LT(at("param1"), at("subGameMode"));
    EXPECT_LT(at("param2"), at("subGameMode"));
}

// Offline: no waiting; a third of a second, then the rows count a quarter second each with their sounds,
// then the continue line. A click while counting reveals every row; the next closes.
TEST_F(MatchResults, OfflineTheRowsCountAndClicksRevealThenClose)
{
    GameModeCustom* mode = Start(CUSTOM_KIND_LMS);
    ASSERT_NE(mode, nullptr);
    mode->SetResult(2, 0, 0);
    ResultMenuFrame* frame = ShowResults();
    EXPECT_FALSE(frame->waiting);
    EXPECT_FALSE(GetScene()->active) << "the world is switched off under the results";
    EXPECT_EQ(frame->phase, 1);
    ASSERT_EQ(frame->categories.Length(), 6);
    EXPECT_EQ(frame->categories[5].kind, 6);
    EXPECT_EQ(frame->categories[5].value, 0) << "no answer: the currency row counts to 0";
    Frames(frame, 0.4f);
    EXPECT_EQ(frame->phase, 2);
    EXPECT_TRUE(frame->pointsPanel->counting);
    Frames(frame, 0.6f);
    EXPECT_GE(frame->pointsPanel->rowsRevealed, 2);
    EXPECT_GE(sound.Count(MENU_SOUND_CATEGORY_POINTS), 2);
    EXPECT_TRUE(frame->OnPointerUp(0, 0));
    EXPECT_FALSE(frame->pointsPanel->counting);
    EXPECT_EQ(frame->pointsPanel->rowsRevealed, 6);
    frame->Update();
    EXPECT_EQ(frame->phase, 3);
    EXPECT_TRUE(frame->continueLabel->visible);
    EXPECT_EQ(g_leaves, 0);
    frame->OnPointerUp(0, 0);
    EXPECT_EQ(g_leaves, 1);
    EXPECT_TRUE(GetScene()->active);

    // Counted to the end on its own, the last row plays the total's sound.
    sound.played.clear();
    frame = ShowResults();
    frame->OnEnter();
    Frames(frame, 0.4f + 7 * 0.25f + 0.1f);
    EXPECT_EQ(frame->phase, 3);
    EXPECT_GE(sound.Count(MENU_SOUND_TOTAL_POINTS), 1);
}

TEST_F(MatchResults, HillMatchesListTheDominationRowBetweenDamageAndWin)
{
    ASSERT_NE(Start(CUSTOM_KIND_KOH), nullptr);
    ResultMenuFrame* frame = ShowResults();
    std::vector<int> kinds;
    for (const auto& c : frame->categories)
        kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<int>{1, 9, 3, 10, 11, 12, 6}));
}

// No answer: the report goes again every 10 seconds, three sends in all, then the frame stops waiting and
// leaves (it never waits for ever).
TEST_F(MatchResults, WithoutAnAnswerTheReportGoesThreeTimesTenSecondsApartThenTheFrameLeaves)
{
    GameModeCustom* mode = Start(CUSTOM_KIND_LMS);
    ASSERT_NE(mode, nullptr);
    mode->SetResult(1, 0, 0);
    GoOnline();
    ResultMenuFrame* frame = ShowResults();
    EXPECT_TRUE(frame->waiting);
    EXPECT_TRUE(frame->xpFrame->visible);
    const char* report = "SEND OFFLINE MATCH";
    EXPECT_EQ(TakeRequests(report), 1);
    EXPECT_FALSE(frame->OnPointerUp(0, 0)) << "input waits with the frame";
    EXPECT_FALSE(frame->OnBackKey());
    Frames(frame, 9.9f);
    EXPECT_EQ(TakeRequests(report), 0);
    Frames(frame, 0.2f);
    EXPECT_EQ(TakeRequests(report), 1);
    Frames(frame, 10.0f);
    EXPECT_EQ(TakeRequests(report), 1);
    EXPECT_EQ(g_leaves, 0);
    Frames(frame, 10.0f);
    EXPECT_EQ(TakeRequests(report), 0);
    EXPECT_FALSE(frame->waiting);
    EXPECT_EQ(g_leaves, 1);
}

// Answers come through the profile's listener calls. A reply two levels up starts the ring full at the level
// before the new one; needing less than the experience already in the level hides the remaining line. An
// unusable reply to a frame that is no guest ends the wait at once.
TEST_F(MatchResults, AnswersFillTheRingAndAnUnusableOneEndsTheWait)
{
    GameModeCustom* mode = Start(CUSTOM_KIND_LMS);
    ASSERT_NE(mode, nullptr);
    mode->SetResult(2, 0, 0);
    GoOnline();
    ResultMenuFrame* frame = ShowResults();
    ASSERT_TRUE(frame->waiting);
    const MatchResultInfo twoUp = Reply(3, 5, 50, 200);
    GetProfile()->NotifyMatchResult(&twoUp);
    EXPECT_FALSE(frame->waiting);
    EXPECT_EQ(frame->xpIndicator->level, 4);
    EXPECT_FLOAT_EQ(frame->xpIndicator->progress, 1.0f);
    EXPECT_FLOAT_EQ(frame->xpIndicator->gain, 0.25f);
    EXPECT_EQ(std::u16string(frame->gainedLabel->GetText()), u"305 xp");
    EXPECT_TRUE(frame->remainingLabel->visible);
    ASSERT_EQ(frame->categories.Length(), 6);
    EXPECT_EQ(frame->categories[4].value, 7);
    EXPECT_EQ(frame->categories[5].value, 57) << "currency and bonus currency";
    EXPECT_EQ(GetSettings().statistics.playerLevel, 5);

    // The same level: the ring grows from the old progress.
    frame = ShowResults();
    frame->OnEnter();
    const MatchResultInfo same = Reply(5, 5, 250, 200);
    GetProfile()->NotifyMatchResult(&same);
    EXPECT_EQ(frame->xpIndicator->level, 5);
    EXPECT_FLOAT_EQ(frame->xpIndicator->progress, 0.4f);
    EXPECT_FALSE(frame->remainingLabel->visible) << "needed below what is in the level";

    // An unusable answer: no guest asks again; the frame leaves.
    frame->OnEnter();
    ASSERT_TRUE(frame->waiting);
    MatchResultInfo failed;
    GetProfile()->NotifyMatchResult(&failed);
    EXPECT_FALSE(frame->waiting);
    EXPECT_EQ(g_leaves, 1);
}

TEST_F(MatchResults, LevelTwentyUnlocksItsAchievementAndQueuesOneLevelUpFrameForTwoRewards)
{
    ASSERT_NE(Start(CUSTOM_KIND_LMS), nullptr);
    AchievementServices services = GetAchievementServices();
    AchievementServices testServices;
    testServices.statistics = &GetSettings().statistics;
    SetAchievementServices(testServices);
    GetSettings().statistics.achUnlocked[46] = false;
    ResultMenuFrame* frame = ShowResults();
    LevelUpReward reward;
    reward.level = 20;
    reward.currency = 1000;
    frame->OnLevelUpReward(&reward);
    frame->OnLevelUpReward(&reward);
    EXPECT_TRUE(GetSettings().statistics.achUnlocked[46]);
    MenuManager* manager = MenuManager::GetInstance();
    EXPECT_EQ(manager->overlayQueue.Length(), 1);
    EXPECT_EQ(std::u16string(GetLevelUpMenuFrame()->levelLabel->GetText()), u"20");
    manager->Update();
    EXPECT_EQ(manager->GetOverlayFrame(), GetLevelUpMenuFrame());
    frame->OnLevelUpReward(&reward);
    EXPECT_TRUE(manager->overlayQueue.IsEmpty());
    SetAchievementServices(services);
}
} // namespace

// Closing after a counted answer leads on to the card packs, above the menus' path once they have loaded;
// without an answer (offline here) the way ends in the menus.
TEST_F(MatchResults, ACountedAnswerLeadsOnToTheCardPacksAndNoAnswerToTheMenus)
{
    GameModeCustom* mode = Start(CUSTOM_KIND_LMS);
    ASSERT_NE(mode, nullptr);
    mode->SetResult(2, 0, 0);
    ResultMenuFrame* frame = ShowResults();
    EXPECT_FALSE(frame->waiting) << "offline nothing is awaited";
    frame->Close();
    EXPECT_EQ(g_leaves, 1);
    EXPECT_EQ(MenuScreen::GetInstance()->frameAfterLoad, -1);

    GoOnline();
    frame = ShowResults();
    ASSERT_TRUE(frame->waiting);
    const MatchResultInfo answer = Reply(3, 3, 50, 200);
    GetProfile()->NotifyMatchResult(&answer);
    ASSERT_FALSE(frame->waiting);
    frame->Close();
    EXPECT_EQ(g_leaves, 2);
    EXPECT_EQ(MenuScreen::GetInstance()->frameAfterLoad, GambleMenuFrame::kFrameType);
    // The menus, loaded: their path, then the card packs above it.
    BaseMenuFrame::RegisterFrameGetters();
    MenuManager::GetInstance()->ClearStack(true);
    MenuScreen::GetInstance()->RestoreMenuPath();
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), GambleMenuFrame::GetInstance());
    EXPECT_EQ(MenuScreen::GetInstance()->frameAfterLoad, -1);
    ASSERT_FALSE(MenuManager::GetInstance()->history.IsEmpty());
    EXPECT_EQ(MenuManager::GetInstance()->history[0]->frameType, MenuFrame::FRAME_TYPE_MAIN_MENU);
    MenuManager::GetInstance()->ClearStack(true);
    GambleMenuFrame::GetInstance()->ReleaseInstance();
}

// A resize releases every frame: the result frame comes back as a new frame that sends no second report and
// shows what the old one had counted, or awaits the answer the old one awaited.
TEST_F(MatchResults, AResizeKeepsTheCountedResultAndTheWaitWithoutASecondReport)
{
    GameModeCustom* mode = Start(CUSTOM_KIND_LMS);
    ASSERT_NE(mode, nullptr);
    mode->SetResult(2, 0, 0);
    InstallResultFrameResizeHooks();
    GoOnline();
    const char* report = "SEND OFFLINE MATCH";
    ResultMenuFrame* frame = ShowResults();
    ASSERT_TRUE(frame->waiting);
    EXPECT_EQ(TakeRequests(report), 1);
    Frames(frame, 4.0f);

    // Resized while waiting: still waiting, the time already waited kept, nothing sent again.
    RebuildAfterResize();
    frame = ResultMenuFrame::GetInstanceIfAny();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), frame);
    EXPECT_EQ(frame->skipNextReport, 0);
    EXPECT_TRUE(frame->waiting);
    EXPECT_NEAR(frame->waitTimer, 4.0f, 0.1f);
    EXPECT_EQ(TakeRequests(report), 0);
    // The answer reaches the new frame.
    const MatchResultInfo answer = Reply(3, 3, 50, 200);
    GetProfile()->NotifyMatchResult(&answer);
    ASSERT_FALSE(frame->waiting);
    Frames(frame, 0.5f);
    ASSERT_EQ(frame->phase, 2);
    frame->OnPointerUp(0, 0); // every row at once
    Frames(frame, 0.1f);
    ASSERT_EQ(frame->phase, 3);
    const int rows = frame->categories.Length();
    const int total = frame->xpTotal;

    // Resized when counted: the same rows, all shown, the continue line, no report.
    RebuildAfterResize();
    frame = ResultMenuFrame::GetInstanceIfAny();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), frame);
    EXPECT_FALSE(frame->waiting);
    EXPECT_EQ(frame->phase, 3);
    EXPECT_EQ(frame->categories.Length(), rows);
    EXPECT_EQ(frame->pointsPanel->rowsRevealed, rows);
    EXPECT_TRUE(frame->pointsPanel->visible);
    EXPECT_TRUE(frame->continueLabel->visible);
    EXPECT_EQ(frame->xpTotal, total);
    EXPECT_EQ(TakeRequests(report), 0);
    EXPECT_EQ(g_leaves, 0);
}

// The card places of a pack: one card at the centre place, two from the middle less a card, three in one
// row, five in rows of three and two with the second shifted by half a step.
TEST(CardPackTable, CardsLieInOneRowUpToThreeAndInTwoRowsFromFour)
{
    const int pw = 1000, ph = 500;
    const float g = 30.0f;
    const int cx = pw / 2 - 100, cy = ph / 2 - 100;
    auto one = GambleMenuFrame::ComputeSlots(1, pw, ph, g);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x, cx);
    EXPECT_EQ(one[0].y, cy);
    auto two = GambleMenuFrame::ComputeSlots(2, pw, ph, g);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].x, pw / 2 - 200);
    EXPECT_EQ(two[1].x, pw / 2 - 200 + 230);
    auto three = GambleMenuFrame::ComputeSlots(3, pw, ph, g);
    ASSERT_EQ(three.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(three[size_t(i)].x, cx - 200 - 30 + i * 230);
        EXPECT_EQ(three[size_t(i)].row, 0);
        EXPECT_EQ(three[size_t(i)].y, cy);
    }
    auto five = GambleMenuFrame::ComputeSlots(5, pw, ph, g);
    ASSERT_EQ(five.size(), 5u);
    const int rows[5] = {0, 0, 0, 1, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(five[size_t(i)].row, rows[i]) << i;
    EXPECT_EQ(five[0].y, cy - 100);
    EXPECT_EQ(five[3].y, cy - 100 + 230);
    EXPECT_EQ(five[3].x, five[0].x + int(g / 2 + 100)) << "the shorter row shifted by half a step";
    EXPECT_EQ(five[4].x - five[3].x, 230);
    EXPECT_TRUE(GambleMenuFrame::ComputeSlots(0, pw, ph, g).empty());
}

// Offline the pack is drawn by the client at once: its cards lie face down; each tap turns one over and the
// last pick allowed grants them; the action button then closes the overlay and calls its callback once.
TEST_F(MatchResults, AnOfflinePackDealsFaceDownAndTheLastPickGrantsThenCloses)
{
    ASSERT_NE(Start(CUSTOM_KIND_LMS), nullptr);
    GambleMenuFrame* pack = GambleMenuFrame::GetInstance();
    int closed = 0;
    pack->overlay = 1;
    pack->closeContext = &closed;
    pack->onClose = [](void* context) { ++*static_cast<int*>(context); };
    MenuManager* manager = MenuManager::GetInstance();
    manager->QueueOverlayFrame(pack);
    manager->Update();
    ASSERT_EQ(manager->GetOverlayFrame(), pack);
    ASSERT_TRUE(pack->dealt) << "the offline draw is there at once";
    // The dealt cards lie face up and locked through the intro; then they are turned down, gathered and
    // shuffled, and only then can be picked.
    for (CardButton* card : pack->cardButtons)
    {
        EXPECT_TRUE(card->revealed);
        EXPECT_FALSE(card->enabled);
    }
    pack->cardButtons[0]->Click();
    EXPECT_EQ(pack->revealed, 0) << "no pick during the intro";
    FrameTime = kStep;
    for (int i = 0; i < 400 && !pack->shuffleDone; ++i)
        manager->Update();
    ASSERT_TRUE(pack->shuffleDone);
    const int n = pack->cardButtons.Length();
    ASSERT_GE(n, 3);
    ASSERT_GE(pack->picksAllowed, 1);
    ASSERT_LT(pack->picksAllowed, n);
    for (CardButton* card : pack->cardButtons)
    {
        EXPECT_FALSE(card->revealed);
        EXPECT_NE(card->GetCard(), nullptr);
        EXPECT_EQ(card->rarityFrame, CardButton::QualityFrame(card->GetCard()->quality));
    }
    EXPECT_FALSE(pack->actionButton->visible);
    pack->Close();
    EXPECT_EQ(closed, 0) << "closing waits for the picks";
    for (int i = 0; i < pack->picksAllowed; ++i)
        pack->cardButtons[i]->Click();
    EXPECT_EQ(pack->grants, 1);
    EXPECT_TRUE(pack->picked.IsEmpty()) << "the grant took the picks";
    EXPECT_TRUE(pack->actionButton->visible);
    pack->cardButtons[n - 1]->Click();
    EXPECT_FALSE(pack->cardButtons[n - 1]->revealed) << "no pick beyond the pack's";
    // A further card is an extra draw on offer; offline there is no server profile to pay it from.
    EXPECT_EQ(pack->extraDraw, 0);
    EXPECT_TRUE(manager->IsAlertOpen()) << "not enough money for the extra draw";
    manager->DeleteAlert();
    pack->Close();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(manager->GetOverlayFrame(), nullptr);
    pack->Close();
    EXPECT_EQ(closed, 1) << "the callback is called once";
    pack->ReleaseInstance();
}

// The pack's cards lie as face-down 3D cards: a press counts on the middle of a card only; a picked card turns
// over once, for the reveal clip's length, and is picked as before.
TEST_F(MatchResults, PackCardsAre3DCardsThatTurnOverWhenPressedOnTheirMiddle)
{
    ASSERT_NE(Start(CUSTOM_KIND_LMS), nullptr);
    // The cards stand where the screen shows them: the frame is laid out for a screen of its size.
    struct ScreenSize
    {
        int w = ScreenWidth, h = ScreenHeight;
        ~ScreenSize() { ScreenWidth = w, ScreenHeight = h; }
    } saved;
    ScreenWidth = 1280;
    ScreenHeight = 720;
    GambleMenuFrame* pack = GambleMenuFrame::GetInstance();
    pack->overlay = 1;
    MenuManager* manager = MenuManager::GetInstance();
    manager->QueueOverlayFrame(pack);
    manager->Update();
    ASSERT_TRUE(pack->dealt);
    ASSERT_GE(pack->cardButtons.Length(), 1);
    // Picked once the intro and the shuffle are over (and the table laid out where the cards landed).
    FrameTime = kStep;
    for (int i = 0; i < 400 && !pack->shuffleDone; ++i)
        manager->Update();
    ASSERT_TRUE(pack->shuffleDone);
    manager->Update();
    manager->Update();
    CardButton* card = pack->cardButtons[0];
    EXPECT_TRUE(card->flipMode);
    auto* view = dynamic_cast<CardTileView*>(card->GetVisuals());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->flipAnim, nullptr) << "the generated card";
    EXPECT_EQ(view->quality, card->GetCard()->quality);
    // The card's corner is no press; its middle is.
    EXPECT_FALSE(card->OnPointerDown(card->x + 3, card->y + 3));
    EXPECT_FALSE(card->revealed);
    const int cx = card->x + card->width / 2, cy = card->y + card->height / 2;
    ASSERT_TRUE(card->OnPointerDown(cx, cy));
    card->OnPointerUp(cx, cy);
    EXPECT_TRUE(card->revealed);
    EXPECT_EQ(pack->revealed, 1);
    EXPECT_TRUE(view->IsFlipping());
    // The reveal sound and the flip sound wait for their frames.
    ASSERT_EQ(view->flipAnim->events.Length(), 2);
    EXPECT_TRUE(view->flipAnim->soundsEnabled);
    const float savedStep = FrameTime;
    FrameTime = 1.0f / 30.0f;
    int steps = 0;
    while (view->IsFlipping() && steps < 200)
        card->Update(), ++steps;
    FrameTime = savedStep;
    EXPECT_FALSE(view->IsFlipping());
    // The reveal clip lasts three seconds.
    EXPECT_GE(steps, 89);
    EXPECT_LE(steps, 92);
    // A second tap turns nothing.
    EXPECT_FALSE(card->OnTapFlip(cx, cy));
    pack->ReleaseInstance();
}

// Cards earned in a match go to the card display over the result frame: the drawable ones only, all turned
// over by themselves, nothing granted; its action button closes it.
TEST_F(MatchResults, CardsReceivedAfterAMatchAreShownTurnedOverOverTheResults)
{
    ASSERT_NE(Start(CUSTOM_KIND_LMS), nullptr);
    std::vector<int> drawable;
    int undrawable = -1;
    for (int i = 0; i < CardDataMgr::GetInstance().GetCount(); ++i)
        if (CardDataCfg* data = CardDataMgr::GetInstance().At(i))
        {
            if (data->prob > 0.0f && drawable.size() < 3)
                drawable.push_back(data->id);
            else if (data->prob <= 0.0f && undrawable < 0)
                undrawable = data->id;
        }
    ASSERT_GE(drawable.size(), 2u) << "the sample cards";
    ResultMenuFrame* frame = ShowResults();
    Array<DbItem*> items;
    for (int id : drawable)
    {
        auto* item = new DbItem();
        item->cardId = id;
        item->quality = 2;
        items.Add(item);
    }
    if (undrawable >= 0)
    {
        auto* item = new DbItem();
        item->cardId = undrawable;
        items.Add(item);
    }
    frame->OnCardsReceived(&items, nullptr);
    for (DbItem* item : items)
        delete item;
    MenuManager* manager = MenuManager::GetInstance();
    manager->Update();
    CardsDisplayMenuFrame* display = CardsDisplayMenuFrame::GetInstanceIfAny();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(manager->GetOverlayFrame(), display);
    ASSERT_EQ(display->cardButtons.Length(), int(drawable.size()));
    FrameTime = kStep;
    manager->Update();
    for (CardButton* card : display->cardButtons)
    {
        EXPECT_TRUE(card->revealed);
        EXPECT_EQ(card->rarityFrame, 3);
    }
    EXPECT_EQ(display->grants, 0) << "the display grants nothing";
    EXPECT_EQ(display->picked.Length(), int(drawable.size()));
    EXPECT_TRUE(display->actionButton->visible);
    display->Close();
    EXPECT_EQ(manager->GetOverlayFrame(), nullptr);
    EXPECT_EQ(manager->GetCurrentFrame(), frame);
    display->ReleaseInstance();
}
