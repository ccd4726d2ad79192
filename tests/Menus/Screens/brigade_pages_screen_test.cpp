// The brigade pages on the generated sheets under Xvfb: the list with its rows, the pinned request in the top bar
// and the paging button, the creation panel, and the details page with its rows and the member popup, each
// drawn without a report and with its rows lit. Saved as build/test_screens/brigades_*.png.
#include "Menus/MenuScreenKit.h"

#include "Menus/AccountMenuFrames.h"
#include "Menus/BrigadeMenuFrames.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/utils/Debug.h"
#include "support/ReportCount.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Fills the player's profile with hand-made brigades and members, has the page frames build
// themselves from it, then draws each page and judges it by its pixels. The profile is reached
// through a global getter and outlives a single test, so it is reset at both ends of the fixture.
// Data goes into the profile first, the page is rebuilt or opened next, and the drawing and
// read-back come last. The report count runs on through a test, so a report from an early draw
// also fails the later checks.
class BrigadePagesScreenTest : public MenuScreenTest
{
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        // A skip raised in the base set-up only ends that function, so it has to be asked for here
        // before the profile and texts are touched.
        if (IsSkipped())
            return;
        GetProfile()->ResetForTests();
        StrMgr::SetLanguage(LANG_EN);
        // Zeroed before the counting answer is installed, so each test starts from no reports.
        g_reports = 0;
        SetAssertAnswerOverride(&CountReport);
    }
    void TearDown() override
    {
        // Taken out before the base teardown, so whatever is reported there no longer reaches the
        // counter.
        SetAssertAnswerOverride(nullptr);
        MenuScreenTest::TearDown();
        GetProfile()->ResetForTests();
    }
    void DrawFrame(MenuFrame* frame)
    {
        // The frame is drawn directly, without the manager, onto a cleared screen, so pixels left
        // from the previous page cannot count as lit.
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        frame->Draw();
        lib->End2D();
    }
    static bool Inside(const MenuItem* item, const MenuItem* panel)
    {
        // Edges may touch: in a panel at x 100 with width 200, an item at 250 with width 50 ends
        // at 300 and still passes. Both positions are compared as they stand, so they must be in
        // the same coordinates.
        return item->x >= panel->x && item->y >= panel->y && item->x + item->width <= panel->x + panel->width &&
               item->y + item->height <= panel->y + panel->height;
    }
    // A lit share of an item's box, in per cent.
    int LitShare(const std::vector<uint8_t>& rgba, const MenuItem* item)
    {
        const int area = item->width * item->height;
        // Whole per cents, rounded down: 839 lit pixels in a 100 x 40 box give 20 and fail a check
        // for more than 20, while 840 give 21 and pass. An item without area gives 0 instead of
        // dividing by zero.
        return area > 0 ? 100 * Lit(rgba, item->x, item->y, item->width, item->height) / area : 0;
    }
};

SquadInfo* Brigade(int id, const char16_t* name, const char16_t* tag, int members, bool pending)
{
    SquadInfo* brigade = new SquadInfo();
    brigade->id = id;
    brigade->name = name;
    brigade->tag = tag;
    brigade->memberCount = static_cast<int16_t>(members);
    brigade->requestFlag = pending ? 1 : 0;
    return brigade;
}

UserInfo* Member(int id, const char16_t* name, int rank, int level, int requestId)
{
    UserInfo* user = new UserInfo();
    user->id = id;
    user->userName = name;
    user->rank = rank;
    user->level = level;
    user->requestId = requestId;
    return user;
}
} // namespace

TEST_F(BrigadePagesScreenTest, TheListAndTheDetailsDrawTheirRowsWithoutReports)
{
    // The list: three brigades, the second with the player's request, 21 in all.
    GetProfile()->OnSquadListTotal(0, 21);
    // The array carries no count, so the closing null marks its end.
    SquadInfo** brigades = new SquadInfo*[4]{Brigade(1, u"Iron Wolves", u"IRON", 12, false),
                                             Brigade(2, u"Oak Guard", u"OAK", 1, true),
                                             Brigade(3, u"Steel Rain", u"RAIN", 30, false), nullptr};
    GetProfile()->OnSquadList(0, reinterpret_cast<intptr_t>(brigades));
    BrigadesMenuFrame* list = BrigadesMenuFrame::GetInstance();
    list->RebuildList();
    // Three brigades give two rows, because the one with the pending request is pinned in the top
    // bar instead.
    ASSERT_EQ(list->GetEntryCount(), 2);
    ASSERT_NE(list->pinnedRow, nullptr);
    ASSERT_NE(list->nextPageButton, nullptr);
    DrawFrame(list);
    EXPECT_EQ(g_reports, 0) << "the list";
    std::vector<uint8_t> image = ReadBackAndSave("brigades_list.png");
    EXPECT_GT(LitShare(image, list->GetEntry(0)), 20) << "a row with its frame";
    EXPECT_GT(Lit(image, list->pinnedRow->nameLabel->x, list->pinnedRow->nameLabel->y,
                  list->pinnedRow->nameLabel->width, list->pinnedRow->nameLabel->height),
              0)
        << "the pinned row's name";
    EXPECT_GT(LitShare(image, list->nextPageButton), 0);

    list->OpenCreatePanel();
    DrawFrame(list);
    EXPECT_EQ(g_reports, 0) << "the creation panel";
    image = ReadBackAndSave("brigades_create.png");
    EXPECT_GT(LitShare(image, list->createPanel), 20);
    // The casts give the braced list one element type; the controls' own pointer types differ and
    // would not deduce.
    for (const MenuItem* item : {static_cast<MenuItem*>(list->nameBox), static_cast<MenuItem*>(list->tagBox),
                                 static_cast<MenuItem*>(list->cancelCreateButton),
                                 static_cast<MenuItem*>(list->confirmCreateButton)})
        EXPECT_TRUE(Inside(item, list->createPanel)) << item->x << "," << item->y;
    EXPECT_GT(LitShare(image, list->confirmCreateButton), 20);

    // The details: the player owns the brigade; a member, an officer and a request.
    UserInfo player;
    // The same id as the first member below, so the player is in the list as well.
    player.id = 7;
    player.userName = u"Leader";
    player.squad.id = 3;
    player.squad.name = u"Steel Rain";
    player.squad.rank = 2;
    player.rank = 2;
    GetProfile()->SetCurrentUser(player);
    GetProfile()->OnSquadMembersTotal(0, 3);
    // The ranks run 2, 1, 0 and every requestId is 0; the overlong third name tries the row's
    // layout.
    UserInfo** members = new UserInfo*[4]{Member(7, u"Leader", 2, 31, 0), Member(8, u"Second", 1, 12, 0),
                                          Member(9, u"Rookie of a very long name indeed", 0, 2, 0), nullptr};
    GetProfile()->OnSquadMembers(0, reinterpret_cast<intptr_t>(members));
    BrigadeDetailsMenuFrame* details = BrigadeDetailsMenuFrame::GetInstance();
    details->RebuildMembers();
    ASSERT_EQ(details->GetEntryCount(), 3);
    DrawFrame(details);
    EXPECT_EQ(g_reports, 0) << "the members";
    image = ReadBackAndSave("brigades_details.png");
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(LitShare(image, details->GetEntry(i)), 20) << "row " << i;
    // Opened by clicking the rank 0 member's row, so the link from row to popup is tested along
    // with the popup's drawing.
    details->GetEntry(2)->pressButton->Click();
    ASSERT_TRUE(details->IsPopupShown());
    DrawFrame(details);
    EXPECT_EQ(g_reports, 0) << "the popup";
    image = ReadBackAndSave("brigades_popup.png");
    EXPECT_GT(LitShare(image, details->popup), 20);
    for (const MenuItem* button : {static_cast<MenuItem*>(details->promoteButton), static_cast<MenuItem*>(details->demoteButton),
                                   static_cast<MenuItem*>(details->kickButton)})
    {
        EXPECT_TRUE(Inside(button, details->popup)) << button->x << "," << button->y;
        EXPECT_GT(LitShare(image, button), 20);
    }
}

// The profile page's squad dialog, opened for an officer: its boxes and buttons lie on the dialog's panel.
TEST_F(BrigadePagesScreenTest, TheProfilesSquadDialogPlacesItsControlsOnItsPanel)
{
    UserInfo player;
    player.id = 7;
    player.userName = u"Leader";
    player.squad.id = 3;
    player.squad.name = u"Steel Rain";
    player.squad.tag = u"RAIN";
    player.squad.rank = 2;
    player.rank = 2;
    GetProfile()->SetCurrentUser(player);
    ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
    profile->OnEditSquad();
    ASSERT_TRUE(profile->IsSquadDialogShown());
    // The panel is reached as the name box's parent, and the other controls are measured against
    // that same panel.
    const MenuItem* box = profile->squadNameBox->parent;
    ASSERT_NE(box, nullptr);
    // Checked before anything is drawn, so opening the dialog must already have placed its
    // controls.
    for (const MenuItem* item : {static_cast<MenuItem*>(profile->squadNameBox), static_cast<MenuItem*>(profile->squadTagBox),
                                 static_cast<MenuItem*>(profile->squadMessageBox),
                                 static_cast<MenuItem*>(profile->cancelButton), static_cast<MenuItem*>(profile->saveButton)})
        EXPECT_TRUE(Inside(item, box)) << item->x << "," << item->y << " " << item->width << "x" << item->height
                                       << " in " << box->x << "," << box->y << " " << box->width << "x" << box->height;
    DrawFrame(profile);
    EXPECT_EQ(g_reports, 0);
    const std::vector<uint8_t> image = ReadBackAndSave("profile_squad_dialog.png");
    EXPECT_GT(LitShare(image, profile->saveButton), 20);
}
