// The garage without a window: the tank card's dot colours and its cut texts; the statistics panel's rows of
// the sample builds (row values from the build's parameters, hidden rows, "N/A" turret rows, the comparison
// colours and the magazine text, non-finite values read as 0, the names column shared by all panels); the
// garage frame's strip (larger server id first, the new-tank entry last), arrows walking the inventory's order,
// the online test of its actions, the sale, the objects request on an empty inventory, the card updater's
// restart interval and the update-needed alert once per run.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/CustomControls/TankDescriptionPanel.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MenuTexts.h"
#include "Menus/SampleBuildText.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameUpdate/CardsUpdater.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "support/ServerStub.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Widens each char to one char16_t without decoding UTF-8. That is enough here because the texts
// compared are plain ASCII numbers, prices and counts.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Alpha counts as well: two colours are equal only when all four bytes agree.
bool SameColour(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }

// Sets the three things the garage's online test reads (the offline flag, the login and the user
// id) so that they agree. Setting only one would leave a mixed state, which
// OnlineActionsNeedAClientLoggedInWithAUser builds on purpose. The server state flags are cleared
// too, since the first of them brings up the update-needed alert.
void SetOnline(bool online)
{
    ServerCommand& server = *GetServerCommand();
    server.SetServerState(false, false, false);
    server.SetLoggedIn(online);
    server.SetUserId(online ? 7 : 0);
    server.SetOffline(!online);
}

// Fixture for cases that work on singletons and statics: the inventory, the settings, the server
// command, the card updater, the clock and the shared names flag. These outlive a case, so SetUp
// puts them in a known state and TearDown puts them back for whatever runs next.
class GarageTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        GetSettings().SetDefaults();
        KelvoInventory::Get().DeleteStacks();
        SetOnline(true);
        DestroyCardsUpdater();
        // The start of the last update lies far before the test clock, which is set below to 100
        // seconds after its start count. The first entry of a case is therefore well past the
        // fifteen-second interval and starts the updater.
        GarageMenuFrame::s_lastCardUpdateStart = -1000.0;
        // The flag is a static that lasts for the whole run. Without this line, a case that has
        // shown the alert would silence it for the cases after it.
        GarageMenuFrame::s_updateAlertShown = false;
        NamesExpanded = false;
        ResetClocks();
        // The cast makes the product 64-bit: 100 seconds are 100,000,000,000 nanoseconds, more
        // than a 32-bit int can hold.
        SetTestClockNanos(GetClockRecord().startCount + int64_t(100) * 1000000000);
        BaseMenuFrame::RegisterFrameGetters();
        manager = MenuManager::GetInstance();
        // Takes and drops what has been requested so far, so that a case reading the stub sees
        // only requests made after its setup.
        TakeStubRequests();
    }
    // Besides undoing what SetUp arranged, this clears the component and card data that LoadCards
    // may have filled. Cases that need no cards then run without them, whatever the order of the
    // cases.
    void TearDown() override
    {
        MenuTest::TearDown();
        KelvoInventory::Get().DeleteStacks();
        GetSettings().SetDefaults();
        SetOnline(true);
        DestroyCardsUpdater();
        ResetClocks();
        ComponentMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().Clear();
        NamesExpanded = false;
    }
    // Builds without cards, told apart by their server and unique ids.
    void AddStacks(std::vector<uint32_t> dbIds)
    {
        // Each id gives a build its own seed and unique id as well: id 5 becomes seed 1005 and
        // unique id 5007, id 40 becomes 1040 and 40007. The builds are allocated here and handed
        // over to the inventory, so callers reach them through the inventory or the buttons.
        for (uint32_t id : dbIds)
        {
            StackCfg* stack = new StackCfg();
            stack->asmSeed = 1000 + id;
            stack->m_dbId = id;
            // Builds without cards share their text form; their ids are told apart by hand.
            stack->uniqueID = int32_t(id) * 1000 + 7;
            KelvoInventory::Get().AddStack(stack);
        }
    }
    // Builds a case needs in the strip must be added before this call, because the strip is made
    // on entry. The one second of steps lets the frame change settle before anything is clicked or
    // checked.
    GarageMenuFrame* Enter()
    {
        GarageMenuFrame* garage = GarageMenuFrame::GetInstance();
        manager->ShowFrame(garage, false);
        Steps(1.0f);
        return garage;
    }
    // The generated cards for the statistics cases; false (the case skipped) without the generated data.
    bool LoadCards()
    {
        // Without the generated data nothing is registered or loaded, and the caller skips its
        // case instead of failing it.
        if (!folders.UseGeneratedPakAlone())
            return false;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        // A load that ends with no cards counts as missing data too, so the callers skip rather
        // than fail on empty builds.
        return CardDataMgr::GetInstance().GetCount() > 0;
    }
    // Returns false both for a sample without text and for a text that gives no cards. Callers
    // assert on the result, so an empty build can't pass as one whose rows are all zero.
    bool LoadBuild(const char* name, StackCfg& out)
    {
        const std::string text = ReadSampleBuild(name);
        if (text.empty())
            return false;
        out.FromText(text.c_str());
        return out.GetCardCount() > 0;
    }
    MenuManager* manager = nullptr;
};
} // namespace

// --- the tank card ---------------------------------------------------------------------------------------------

TEST_F(GarageTest, QualityDotsTakeTheirColourAndAnUnknownQualityTheGreyOne)
{
    // Qualities 0 to 4 have entries of their own. The rows 5 and -1 lie just outside that range on
    // either side and must give the same grey as quality 0.
    const struct
    {
        int quality;
        uint8_t rgba[4];
    } rows[] = {
        {0, {123, 123, 123, 255}}, {1, {74, 158, 26, 255}},    {2, {32, 105, 254, 255}}, {3, {178, 48, 177, 255}},
        {4, {255, 126, 0, 255}},   {5, {123, 123, 123, 255}}, {-1, {123, 123, 123, 255}},
    };
    for (const auto& r : rows)
    {
        // Left uninitialised on purpose of the check: QualityColour has to write all four bytes,
        // also for a quality it doesn't know.
        uint8_t c[4];
        TankButton::QualityColour(r.quality, c);
        EXPECT_TRUE(SameColour(c, r.rgba)) << "quality " << r.quality;
    }
}

TEST_F(GarageTest, ALongLabelIsCutAndABuildWithoutCardsMakesNoModelAndReadsLevelZero)
{
    // 300 characters are more than the label holds. What remains is the capacity less one, the
    // last place being the terminator; reading the label back as a string relies on that
    // terminator.
    std::u16string longText(300, u'x');
    StackCfg empty;
    TankButton button(&empty);
    button.SetLabel(longText.c_str());
    EXPECT_EQ(std::u16string(button.label).size(), size_t(TankButton::kTextCapacity - 1));
    EXPECT_EQ(button.GetTankDef(), nullptr) << "no class card, no hull: no model";
    EXPECT_EQ(button.level, 0) << "the average of no cards is not a number";
    EXPECT_EQ(std::u16string(button.levelText), u"0");
    EXPECT_EQ(button.frame, TankButton::kCardFrame);
    // Taking the build away clears the pointer only as far as the frame is concerned: the card
    // frame set for the empty build is still there afterwards.
    button.SetStack(nullptr);
    EXPECT_EQ(button.GetStack(), nullptr);
    EXPECT_EQ(button.frame, TankButton::kCardFrame) << "the frame stays as it was";
}

// --- the statistics panel --------------------------------------------------------------------------------------

TEST_F(GarageTest, TheMediumSampleBuildsRowsComeFromItsParameters)
{
    if (!LoadCards())
        GTEST_SKIP() << "no generated data (KORVANE_BUILD_DIR)";
    StackCfg build;
    ASSERT_TRUE(LoadBuild("sample_medium", build));
    VehicleParams* params = build.BuildVehicleParams();
    ASSERT_NE(params, nullptr);
    TankDescriptionPanel panel(400, 200, 1);
    // The order matters. ShowStack computes the rows and compares them with the baseline;
    // CommitValues then makes them the new baseline and writes the value column. Before the
    // commit, the value labels still show the earlier state.
    panel.ShowStack(&build);
    panel.HideComparison(true);
    panel.CommitValues();
    // Reads the expected number from the build's own parameters by key, so the case checks which
    // parameter feeds which row and holds no numbers of the sample itself.
    const auto value = [&](const char* key) { return params->values[FindCardParam(key)]; };
    // Two rows are not plain copies. Row 13 turns metres per second into km/h and drops the
    // fraction: 13 m/s is 46.8 and reads "46.00". Row 5 takes the mean accuracy, a field of its
    // own beside the keyed values.
    const struct
    {
        int row;
        float expected;
    } rows[] = {
        {1, value("life_hp")},        {4, value("penetration_mm")},
        {8, value("mass_t")},         {9, value("frontArmor_mm")},
        {11, value("rotSpeed_degpersec")}, {12, value("power_hp")},
        {13, std::trunc(value("maxSpeed_mpers") * 3.6f)}, {5, params->meanAccuracy},
    };
    for (const auto& r : rows)
    {
        char text[64];
        // The expected number goes through the same two-decimal format as the label, so the
        // comparison is between texts and needs no tolerance.
        std::snprintf(text, sizeof(text), "%.2f", double(r.expected));
        EXPECT_EQ(Text(panel.ValueLabel(r.row)), U16(text)) << "row " << r.row;
    }
    EXPECT_FALSE(panel.IsRowShown(18)) << "the magazine size feeds row 2 only";
    // The splash row depends on the build: it is shown only when the splash damage is above zero,
    // so the expectation is computed instead of fixed.
    EXPECT_EQ(panel.IsRowShown(6), value("splashDamage_hp") > 0.0f);
    // Rows 14 and 15 are the turret rows. This build has a turret; the rocket build further down
    // has them hidden.
    EXPECT_TRUE(panel.IsRowShown(14));
    EXPECT_TRUE(panel.IsRowShown(15));
    for (int r = 0; r < TankDescriptionPanel::kRowCount; ++r)
        EXPECT_FALSE(panel.ComparisonLabel(r)->visible) << "shown and committed: nothing to compare, row " << r;
    // The same build again changes nothing either.
    panel.ShowStack(&build);
    for (int r = 0; r < TankDescriptionPanel::kRowCount; ++r)
        EXPECT_FALSE(panel.ComparisonLabel(r)->visible) << "row " << r;
}

// A previewed change: each changed row's comparison label is green when the change is a gain and red when it is a
// loss, the other way round for reload, dispersion and mass; the value column keeps the committed build.
TEST_F(GarageTest, APreviewedEngineSwapColoursGainsGreenAndLossesRed)
{
    if (!LoadCards())
        GTEST_SKIP() << "no generated data (KORVANE_BUILD_DIR)";
    // Both builds are read from the same text, so the engine swapped below is the only source of
    // differences between them.
    StackCfg build, swapped;
    ASSERT_TRUE(LoadBuild("sample_medium", build));
    ASSERT_TRUE(LoadBuild("sample_medium", swapped));
    CardCfg* engine = nullptr;
    // The card data is tested before its type because a card may have none. If there were several
    // engines, the last one would be taken.
    for (int i = 0; i < swapped.GetCardCount(); ++i)
        if (swapped.GetCardAt(i)->cardData && swapped.GetCardAt(i)->cardData->type == CARD_ENGINE)
            engine = swapped.GetCardAt(i);
    ASSERT_NE(engine, nullptr);
    // Copied before the card is removed, so that nothing has to be read through the engine pointer
    // afterwards. The new engine gets the same level and quality, which leaves its type as the
    // only change.
    const int level = engine->level, quality = engine->quality;
    swapped.RemoveCard(engine);
    ASSERT_NE(swapped.AddCardByName("Engine_Turbine", level, quality), nullptr);
    // The cards were exchanged directly, so the build is put together again before the panel reads
    // values from it.
    swapped.RebuildAll();
    TankDescriptionPanel panel(400, 200, 1);
    panel.ShowStack(&build);
    panel.HideComparison(true);
    panel.CommitValues();
    const std::u16string committedPower = Text(panel.ValueLabel(12));
    panel.ShowStack(&swapped);
    EXPECT_EQ(Text(panel.ValueLabel(12)), committedPower) << "a preview leaves the value column";
    int changed = 0;
    // Starts at 1 because row 0 carries the set text and not a number.
    for (int r = 1; r < TankDescriptionPanel::kRowCount; ++r)
    {
        const float difference = panel.values[r] - panel.baseline[r];
        SpriteLabel* label = panel.ComparisonLabel(r);
        // An exact comparison with zero works here: a row the engine doesn't touch is computed
        // from the same inputs in both builds and gives the same float.
        EXPECT_EQ(label->visible != 0, difference != 0.0f) << "row " << r;
        // The magazine row is written as a size and a damage per shot, so the plain difference
        // text and the colour rule below don't apply to it.
        if (difference == 0.0f || r == TankDescriptionPanel::kMagazineRow)
            continue;
        ++changed;
        // The inequality acts as an exclusive or. Mass up by 0.5 gives true != true, so no gain
        // and red; a reload shorter by 0.3 gives false != true, so a gain and green. For other
        // rows, the sign alone decides.
        const bool gain = (difference > 0.0f) != panel.lowerIsBetter[r];
        EXPECT_TRUE(SameColour(label->textColor, gain ? TankDescriptionPanel::kGreen : TankDescriptionPanel::kRed))
            << "row " << r << " difference " << difference;
        char text[64];
        // A loss in value carries its minus sign, while a rise gets no plus: 12.5 is written
        // "12.50" and -0.3 is written "-0.30".
        std::snprintf(text, sizeof(text), "%.2f", double(difference));
        EXPECT_EQ(Text(label), U16(text)) << "row " << r;
    }
    EXPECT_GT(changed, 1) << "another engine changes at least power and mass";
    // Reload, dispersion and mass are checked directly, since the loop above tests the direction
    // only for rows this engine happens to change.
    EXPECT_TRUE(panel.lowerIsBetter[3] && panel.lowerIsBetter[5] && panel.lowerIsBetter[8]);
    // Committing the preview leaves nothing to compare.
    panel.HideComparison(true);
    panel.CommitValues();
    for (int r = 0; r < TankDescriptionPanel::kRowCount; ++r)
        EXPECT_FALSE(panel.ComparisonLabel(r)->visible) << "row " << r;
}

TEST_F(GarageTest, TurretRowsOfARocketBuildAreHiddenOrReadNotApplicableInTheCompactForm)
{
    if (!LoadCards())
        GTEST_SKIP() << "no generated data (KORVANE_BUILD_DIR)";
    StackCfg rocket, medium;
    ASSERT_TRUE(LoadBuild("sample_rocket", rocket));
    ASSERT_TRUE(LoadBuild("sample_medium", medium));
    ASSERT_TRUE(rocket.HasRocketLauncher());
    TankDescriptionPanel normal(400, 200, 1);
    normal.ShowStack(&rocket);
    normal.CommitValues();
    EXPECT_FALSE(normal.IsRowShown(14));
    EXPECT_FALSE(normal.IsRowShown(15));
    // The same panel is used again to show that hiding follows the build last shown and doesn't
    // stick to the panel.
    normal.ShowStack(&medium);
    EXPECT_TRUE(normal.IsRowShown(14)) << "a turret build shows them again";
    TankDescriptionPanel compact(0, 150, 2);
    // The compact form is chosen before the build is shown, so its rows are filled for that form.
    // It keeps the turret rows in place and writes "N/A" where the normal form hides them.
    compact.SetCompactWidth(150.0f);
    compact.ShowStack(&rocket);
    compact.CommitValues();
    EXPECT_EQ(Text(compact.ValueLabel(14)), u"N/A");
    EXPECT_EQ(Text(compact.ValueLabel(15)), u"N/A");
    EXPECT_EQ(compact.width, 150);
    EXPECT_EQ(compact.toggleButton, nullptr) << "the compact form has no names toggle";
}

// Texts written from the stored values: the magazine row as "<size> x <per shot>" with its colour codes, row 0's
// no-set text, a value that is not a number as 0.00.
TEST_F(GarageTest, MagazineSetAndNonFiniteValuesAreWrittenAsGiven)
{
    // No card data is needed: the values are set one by one, and only the step from stored value
    // to text is tested.
    TankDescriptionPanel panel(400, 200, 1);
    // After a reset the number rows read zero and row 0 shows the text for a build without a set.
    panel.Reset();
    EXPECT_EQ(Text(panel.ValueLabel(1)), u"0.00");
    EXPECT_EQ(Text(panel.ValueLabel(0)), std::u16string(MenuManager::TextOfId(TankDescriptionPanel::kTextNoSet)));
    // Row 2 stores the damage of the whole magazine. With a size of 3, the text shows 450 / 3 =
    // 150 per shot. Size and value may be set in either order, as long as both are there before
    // CommitValues writes the text.
    panel.SetValue(2, 450.0f);
    panel.magazineSize = 3;
    // Neither a NaN nor an infinity may reach the label; both are written as zero.
    panel.SetValue(1, std::numeric_limits<float>::quiet_NaN());
    panel.SetValue(4, std::numeric_limits<float>::infinity());
    panel.setText = "DMG";
    panel.CommitValues();
    // The semicolon belongs to the colour code and also ends the hex escape. Without it, the
    // digits of 150 would be read as part of \x01.
    EXPECT_EQ(Text(panel.ValueLabel(2)), std::u16string(u"3\x07;x\x01;150"));
    EXPECT_EQ(Text(panel.ValueLabel(1)), u"0.00");
    EXPECT_EQ(Text(panel.ValueLabel(4)), u"0.00");
    // The icon is a field of MyLabel, so the label of row 0 is cast to it. 123 is the icon for the
    // set text "DMG" given above.
    EXPECT_EQ(static_cast<MyLabel*>(panel.ValueLabel(0))->iconFrame, 123);
    // Lower case finds its icon as well. A text that matches no set, such as two sets joined by a
    // semicolon, gives -1.
    EXPECT_EQ(TankDescriptionPanel::GetSetIcon("arm"), 122);
    EXPECT_EQ(TankDescriptionPanel::GetSetIcon("SPD"), 121);
    EXPECT_EQ(TankDescriptionPanel::GetSetIcon("ATY"), 403);
    EXPECT_EQ(TankDescriptionPanel::GetSetIcon("DMG;ARM"), -1) << "the whole text is compared";
    EXPECT_EQ(TankDescriptionPanel::GetRowIcon(19), 270);
}

TEST_F(GarageTest, TheNamesColumnOpensInEveryPanelAndANewPanelStartsInTheSharedState)
{
    // Both panels exist before the toggle, to show that the state is shared and not copied when a
    // panel is made.
    TankDescriptionPanel a(400, 200, 1), b(400, 200, 1);
    EXPECT_EQ(a.namesColumn->width, 0);
    a.OnToggleNames();
    EXPECT_TRUE(NamesExpanded);
    // The toggle only changes the shared flag; each panel moves its own column in Update. 24
    // updates are enough for the full width, and a panel that isn't updated stays where it is.
    for (int i = 0; i < 24; ++i)
    {
        a.Update();
        b.Update();
    }
    EXPECT_EQ(a.namesColumn->width, a.namesFullWidth);
    EXPECT_EQ(b.namesColumn->width, b.namesFullWidth) << "the other panel follows";
    // A new panel reads the flag as it is made, so it has the full width without a single Update.
    TankDescriptionPanel c(400, 200, 1);
    EXPECT_EQ(c.namesColumn->width, c.namesFullWidth) << "made later, open at once";
    // Closed from the other panel: any panel may flip the flag, and the first one follows when it
    // is updated.
    b.OnToggleNames();
    for (int i = 0; i < 24; ++i)
        a.Update();
    EXPECT_EQ(a.namesColumn->width, 0);
}

// --- the garage frame -------------------------------------------------------------------------------------------

TEST_F(GarageTest, TheStripRunsByServerIdLargerFirstWithTheNewTankEntryLast)
{
    // The ids are added neither rising nor falling, so the expected 40, 12, 5 can't come from the
    // order of adding. Three builds and the new-tank entry make four buttons.
    AddStacks({5, 40, 12});
    GarageMenuFrame* garage = Enter();
    ASSERT_EQ(garage->buttons.Length(), 4);
    const uint32_t order[3] = {40, 12, 5};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(garage->buttons[i]->GetStack(), nullptr);
        EXPECT_EQ(garage->buttons[i]->GetStack()->m_dbId, order[i]) << i;
        // The button array and the children of the list must run in the same order, since one is
        // used to find a card and the other to lay it out.
        EXPECT_EQ(garage->tankList->GetChild(i), garage->buttons[i]);
    }
    TankButton* entry = garage->GetNewTankEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(garage->tankList->GetChild(3), entry);
    EXPECT_EQ(entry->frame, GarageMenuFrame::kNewTankFrame);
    EXPECT_EQ(entry->backgroundFrame, GarageMenuFrame::kNewTankBackground);
    // Refreshing keeps the buttons of the builds still there and makes a fresh entry.
    TankButton* first = garage->buttons[0];
    // The middle build goes, so one neighbour keeps its place while the other moves from index 2
    // to 1.
    KelvoInventory::Get().RemoveStacksByDbId(12);
    garage->RefreshTankList();
    ASSERT_EQ(garage->buttons.Length(), 3);
    // Compares pointers: the button itself is kept, not replaced by an equal one.
    EXPECT_EQ(garage->buttons[0], first);
    EXPECT_EQ(garage->buttons[1]->GetStack()->m_dbId, 5u);
    EXPECT_EQ(garage->buttons[2]->GetStack(), nullptr);
    EXPECT_EQ(garage->pageDots->pageCount, 3) << "the dots follow at the next entry, not at a refresh";
}

// The arrows walk the inventory's order (not the strip's) and wrap at both ends; each step is saved.
// The entry counts the test builds with text 1751 (each refresh counts again).
TEST_F(GarageTest, TheNewTankEntryCountsTheTestBuildsWithItsText)
{
    if (!LoadCards())
        GTEST_SKIP() << "no generated data (KORVANE_BUILD_DIR)";
    // The test builds and the texts go with the case (nothing saved): later cases start without them.
    struct TestBuildsGone
    {
        // Cleaning up in a destructor also covers a failed ASSERT, which returns from the test
        // body at once. The test builds are deleted while the disk cache is still disabled, so
        // their removal isn't saved either.
        ~TestBuildsGone()
        {
            KelvoInventory::Get().DeleteTestStacks();
            KelvoInventory::SetDiskCacheDisabled(false);
            StrMgr::Reset();
        }
    } gone;
    // Switched off before the first deletion, so that nothing this case does to the test builds is
    // written to disk.
    KelvoInventory::SetDiskCacheDisabled(true);
    KelvoInventory::Get().DeleteTestStacks();
    StrMgr::Reset();
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr);
    AddStacks({4});
    KelvoInventory& inventory = KelvoInventory::Get();
    GarageMenuFrame* garage = Enter();
    // The second pass refreshes the same frame after two test builds were added, which shows that
    // the number is counted anew and not kept from the entry.
    for (int tests : {0, 2})
    {
        while (inventory.GetTestStackCount() < tests)
        {
            // Test builds told apart by a card's level.
            StackCfg test;
            // The levels are 1 and 2, so the second test build differs from the first.
            ASSERT_NE(test.AddCardByName("Acc_Radar", 1 + inventory.GetTestStackCount(), 0), nullptr);
            const int before = inventory.GetTestStackCount();
            inventory.AddTestStack(&test);
            // Fails at once if a build is not taken. Without it, the loop would go on for ever,
            // since the count it waits for would not rise.
            ASSERT_EQ(inventory.GetTestStackCount(), before + 1);
        }
        ASSERT_EQ(inventory.GetTestStackCount(), tests);
        garage->RefreshTankList();
        TankButton* entry = garage->GetNewTankEntry();
        ASSERT_NE(entry, nullptr);
        char16_t expected[64];
        WStringFormatChecked(expected, 64, MenuManager::TextOfId(GarageMenuFrame::kTextNewTankEntry), "d", tests);
        // Makes sure that the format really put the number in. Otherwise a text without a count
        // would match the caption in both passes and prove nothing.
        ASSERT_NE(std::u16string(expected).find(U16(std::to_string(tests))), std::u16string::npos)
            << "the text carries the count";
        // The caption is wrapped to the card: its words are the text's.
        std::u16string shown(entry->caption);
        // Line breaks become spaces on both sides, so where the caption wraps doesn't matter, only
        // its words.
        std::replace(shown.begin(), shown.end(), u'\n', u' ');
        std::u16string want(expected);
        std::replace(want.begin(), want.end(), u'\n', u' ');
        EXPECT_EQ(shown, want) << tests << " test builds";
    }
}

// With the hangar up, a click on another build's card only selects it (the hangar shows it, the dots follow);
// a second click on the card of the shown build edits it, which offline is alert 1547 and online the assembly
// in edit mode with that build.
TEST_F(GarageTest, TheFirstClickOnACardSelectsItAndTheSecondEditsIt)
{
    AddStacks({21, 22});
    // The hangar has to be the current game mode before the garage is entered and clicked, because
    // the first click is expected to reach it.
    SetCurrentGameMode(new GameModeMenu());
    struct HangarGone
    {
        // Takes the hangar away again even when an ASSERT ends the case early.
        ~HangarGone() { SetCurrentGameMode(nullptr); }
    } gone;
    auto* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    GarageMenuFrame* garage = Enter();
    ASSERT_EQ(garage->buttons.Length(), 3);
    // Read from the settings after the entry, as the garage chooses which build is selected at
    // first.
    const int32_t first = GetSettings().options.selectedTankUniqueID;
    TankButton* other = nullptr;
    // Only the first two buttons are looked at: the third is the new-tank entry, whose build is
    // null.
    for (int i = 0; i < 2; ++i)
        if (garage->buttons[i]->GetStack()->uniqueID != first)
            other = garage->buttons[i];
    ASSERT_NE(other, nullptr);
    const int32_t otherId = other->GetStack()->uniqueID;
    for (bool online : {false, true})
    {
        SetOnline(online);
        // Online the builds are in: no inventory request outstanding.
        GetProfile()->ClearInventoryRequested();
        // The alert of the offline pass is closed and its id set to -1, which stands for no alert
        // in this case. Otherwise the checks of the online pass would still find the offline
        // alert.
        manager->CloseAlert();
        manager->lastAlertId = -1;
        if (manager->GetCurrentFrame() != garage)
        {
            manager->ShowFrame(garage, false);
            Steps(1.0f);
        }
        // Each pass must begin with the card that isn't shown. Offline that is the other build;
        // its click selects it, so online the first build is the one not shown.
        const int32_t target = online ? first : otherId;
        TankButton* card = nullptr;
        for (int i = 0; i < 2; ++i)
            if (garage->buttons[i]->GetStack()->uniqueID == target)
                card = garage->buttons[i];
        ASSERT_NE(card, nullptr);
        // The first click.
        card->Click();
        EXPECT_EQ(GetSettings().options.selectedTankUniqueID, target) << "online " << online;
        EXPECT_EQ(hangar->GetSelectedStackId(), target);
        // The card's tag is its page among the dots.
        EXPECT_EQ(garage->pageDots->currentPage, card->tag);
        EXPECT_EQ(manager->GetCurrentFrame(), garage) << "the first click only selects";
        EXPECT_EQ(manager->lastAlertId, -1);
        // The second.
        card->Click();
        if (!online)
        {
            EXPECT_EQ(manager->lastAlertId, BaseMenuFrame::kTextOffline);
            EXPECT_EQ(manager->GetCurrentFrame(), garage);
            continue;
        }
        EXPECT_EQ(manager->lastAlertId, -1);
        // This getter doesn't create the frame, so a null result would mean that the second click
        // never opened the assembly.
        TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstanceIfAny();
        ASSERT_NE(assembly, nullptr);
        EXPECT_EQ(manager->GetCurrentFrame(), assembly);
        EXPECT_TRUE(assembly->editMode);
        EXPECT_EQ(GetSettings().options.selectedTankUniqueID, target) << "the build edited is the shown one";
    }
}

TEST_F(GarageTest, TheArrowsWalkTheInventoryOrderAndWrap)
{
    AddStacks({5, 40, 12});
    GarageMenuFrame* garage = Enter();
    EXPECT_TRUE(garage->previousButton->visible && garage->nextButton->visible);
    EXPECT_EQ(garage->pageDots->pageCount, 3);
    // The four rows are a step forward, the wrap from the last to the first, the wrap from the
    // first to the last and a step back. The index is set before each, so no row depends on the
    // one before.
    const struct
    {
        int from;
        bool next;
        int to;
    } rows[] = {{0, true, 1}, {2, true, 0}, {0, false, 2}, {1, false, 0}};
    for (const auto& r : rows)
    {
        garage->currentIndex = r.from;
        if (r.next)
            garage->NextTank();
        else
            garage->PreviousTank();
        EXPECT_EQ(garage->currentIndex, r.to) << r.from << (r.next ? " next" : " previous");
        // The selection is stored as a unique id and not as an index, so it is compared with the
        // build at the expected place in the inventory.
        EXPECT_EQ(GetSettings().options.selectedTankUniqueID, KelvoInventory::Get().GetStack(r.to)->GetUniqueID());
        EXPECT_EQ(garage->pageDots->currentPage, r.to);
    }
}

TEST_F(GarageTest, OneTankHidesTheArrowsAndRefusesTheSale)
{
    AddStacks({9});
    GarageMenuFrame* garage = Enter();
    EXPECT_FALSE(garage->previousButton->visible);
    EXPECT_FALSE(garage->nextButton->visible);
    // Action 4 is the sale. With a single build it ends in the last-tank alert and asks nothing.
    garage->actions[4]->Click();
    EXPECT_EQ(manager->lastAlertId, GarageMenuFrame::kTextLastTank);
    manager->CloseAlert();
    SetOnline(false);
    garage->actions[4]->Click();
    EXPECT_EQ(manager->lastAlertId, BaseMenuFrame::kTextOffline) << "offline the online test answers first";
}

// Every online action checks the client first: offline, not logged in or without a user id is alert 1547.
TEST_F(GarageTest, OnlineActionsNeedAClientLoggedInWithAUser)
{
    AddStacks({1, 2});
    GarageMenuFrame* garage = Enter();
    // Each row breaks exactly one of the three conditions and leaves the other two met, so every
    // condition is shown to be enough to stop an action.
    const struct
    {
        bool offline, loggedIn;
        int64_t user;
    } states[] = {{true, true, 7}, {false, false, 7}, {false, true, 0}};
    for (const auto& s : states)
        for (int action : {0, 3, 4})
        {
            ServerCommand& server = *GetServerCommand();
            server.SetOffline(s.offline);
            server.SetLoggedIn(s.loggedIn);
            server.SetUserId(s.user);
            // Cleared in each round, or the alert id of the round before would satisfy the check
            // by itself.
            manager->lastAlertId = -1;
            manager->CloseAlert();
            garage->actions[action]->Click();
            EXPECT_EQ(manager->lastAlertId, BaseMenuFrame::kTextOffline) << "action " << action;
            EXPECT_EQ(manager->GetCurrentFrame(), garage);
        }
}

TEST_F(GarageTest, ASaleAsksWithThePriceAndItsOkSendsTheSelectedTank)
{
    AddStacks({31, 32});
    GarageMenuFrame* garage = Enter();
    // Drops the requests made while entering, so that those read after the OK belong to the sale.
    TakeStubRequests();
    StackCfg* selected = GetSettings().GetSelectedStack();
    ASSERT_NE(selected, nullptr);
    garage->actions[4]->Click();
    ASSERT_TRUE(manager->IsAlertOpen());
    MenuAlert* alert = manager->GetAlert();
    const std::u16string question = Text(alert->message);
    // Only the end of the question is compared, since the words before the price come from the
    // text table. A price of 120 would end the question with " 120$?".
    const std::u16string price = U16(" " + std::to_string(selected->GetTotalCardPrice()) + "$?");
    // Guards the subtraction below: the sizes are unsigned, so a question shorter than the price
    // would wrap to a huge position and substr would throw.
    ASSERT_GE(question.size(), price.size());
    EXPECT_EQ(question.substr(question.size() - price.size()), price);
    ASSERT_NE(alert->onOk, nullptr);
    // Calls the OK handler directly with the alert's context, the way the button would, without
    // going through a click.
    alert->onOk(alert->context);
    // Holds the server id of the build from the OK until the reply; -1 means that no sale is under
    // way.
    EXPECT_EQ(garage->stackBeingSold, int32_t(selected->m_dbId));
    EXPECT_TRUE(garage->selectFirstPending);
    bool sent = false;
    for (const StubRequest& r : TakeStubRequests())
        if (GetServerCommandName(r.command) == std::string("SELL_OBJECT"))
        {
            sent = true;
            EXPECT_EQ(r.Get("tank_id"), std::to_string(selected->m_dbId));
        }
    EXPECT_TRUE(sent);
    // The reply takes the sold build out of the inventory and selects what is left.
    garage->OnSellReply();
    EXPECT_EQ(KelvoInventory::Get().GetStackCount(), 1);
    EXPECT_EQ(garage->stackBeingSold, -1);
    EXPECT_EQ(GetSettings().options.selectedTankUniqueID, KelvoInventory::Get().GetStack(0)->GetUniqueID());
}

TEST_F(GarageTest, WithNoTankTheObjectsAreAskedForAndTheListIsBuiltOnTheReply)
{
    GarageMenuFrame* garage = GarageMenuFrame::GetInstance();
    // Shown without the steps that Enter adds, because the pending state and the request are
    // expected right at the entry, before any reply.
    manager->ShowFrame(garage, false);
    EXPECT_TRUE(garage->listRefreshPending);
    const std::vector<std::string> commands = TakeStubCommandNames();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "GET_OBJECTS"), commands.end());
    AddStacks({3, 4});
    garage->OnObjects();
    EXPECT_FALSE(garage->listRefreshPending);
    // Two builds and the new-tank entry.
    EXPECT_EQ(garage->buttons.Length(), 3);
    EXPECT_TRUE(garage->nextButton->visible);
    // A reply while another frame is current is left alone.
    KelvoInventory::Get().DeleteStacks();
    manager->ShowFrame(TanksComparisonMenuFrame::GetInstance(), true);
    Steps(1.0f);
    garage->OnObjects();
    // The inventory is empty by now, so a rebuilt strip would be down to the new-tank entry. Three
    // buttons show that the reply changed nothing.
    EXPECT_EQ(garage->buttons.Length(), 3);
}

TEST_F(GarageTest, TheNewTankEntryWithoutTestTanksAlerts)
{
    AddStacks({1});
    GarageMenuFrame* garage = Enter();
    ASSERT_EQ(KelvoInventory::Get().GetTestStackCount(), 0);
    garage->GetNewTankEntry()->Click();
    EXPECT_EQ(manager->lastAlertId, GarageMenuFrame::kTextNoTestTank);
}

TEST_F(GarageTest, TheUpdaterStartsOnTheFirstEntryAndAgainOnlyAfterFifteenSeconds)
{
    AddStacks({1});
    GarageMenuFrame* garage = Enter();
    EXPECT_EQ(GetCardsUpdater()->GetStartCount(), 1);
    // The run is real and on its own thread: a run still under way is not started again (the updater's own
    // tests cover that), whatever the time. Here only the menu's fifteen seconds are asked about.
    GetCardsUpdater()->WaitForRun();
    // At ten seconds the entry is refused, and six more make sixteen, past the fifteen. The
    // refused entry must not move the start time; if it did, only six seconds would have passed at
    // the last entry.
    AdvanceTestClock(10.0);
    garage->OnEnter();
    EXPECT_EQ(GetCardsUpdater()->GetStartCount(), 1);
    AdvanceTestClock(6.0);
    garage->OnEnter();
    EXPECT_EQ(GetCardsUpdater()->GetStartCount(), 2);
}

TEST_F(GarageTest, TheUpdateNeededAlertShowsOncePerRun)
{
    AddStacks({1});
    GarageMenuFrame* garage = Enter();
    // The first flag is the one that calls for an update. The alert comes up during the steps that
    // follow, not from this call.
    GetServerCommand()->SetServerState(true, false, false);
    Steps(0.5f);
    EXPECT_EQ(manager->lastAlertId, GarageMenuFrame::kTextUpdateNeeded);
    manager->CloseAlert();
    manager->lastAlertId = -1;
    // The flag on the server is still set, so only the garage's own memory of having shown the
    // alert keeps it away here.
    garage->OnEnter();
    Steps(0.5f);
    EXPECT_EQ(manager->lastAlertId, -1) << "not again in this run";
}

// --- the comparison ----------------------------------------------------------------------------------------------

TEST_F(GarageTest, OneTankFillsTheFirstColumnAndLeavesTheListEmpty)
{
    AddStacks({8});
    TanksComparisonMenuFrame* frame = TanksComparisonMenuFrame::GetInstance();
    manager->ShowFrame(frame, false);
    Steps(0.5f);
    // The number of columns is fixed, however few builds there are; those without a build stay
    // empty.
    ASSERT_EQ(frame->columns.Length(), TanksComparisonMenuFrame::kColumns);
    ASSERT_NE(frame->columns[0]->tankButton->GetStack(), nullptr);
    EXPECT_EQ(frame->columns[0]->tankButton->GetStack()->m_dbId, 8u);
    for (int i = 1; i < frame->columns.Length(); ++i)
    {
        EXPECT_EQ(frame->columns[i]->tankButton->GetStack(), nullptr);
        EXPECT_EQ(frame->columns[i]->tankButton->frame, 33);
    }
    // The list has a button for each build and hides those already shown, so its length is 1
    // although nothing in it is visible.
    EXPECT_EQ(frame->tankList->buttons.Length(), 1);
    EXPECT_EQ(frame->tankList->GetFirstVisible(), nullptr) << "its own build is not offered";
    EXPECT_FALSE(frame->tankList->visible);
}

// The same column twice opens and closes the list; another column moves it; presses while it slides are
// ignored; a pick fills the current column and leaves the list with the equal builds.
TEST_F(GarageTest, TheListOpensUnderAColumnAndAPickFillsIt)
{
    AddStacks({1, 2, 3});
    // A fourth build equal to the third in paint and cards, its own seed.
    KelvoInventory& inventory = KelvoInventory::Get();
    StackCfg* twin = new StackCfg();
    // Equal in content to the third build, but with its own seed and server id. The list must
    // treat the two as the same tank, although they are separate entries with separate buttons.
    twin->Assign(inventory.GetStack(2));
    twin->asmSeed += 1;
    twin->m_dbId = 99;
    inventory.AddStack(twin);
    TanksComparisonMenuFrame* frame = TanksComparisonMenuFrame::GetInstance();
    manager->ShowFrame(frame, false);
    Steps(0.5f);
    TankVerticalSelection* list = frame->tankList;
    // One button for each build; unlike the garage's strip, this list has no new-tank entry.
    ASSERT_EQ(list->buttons.Length(), 4);
    frame->OnColumnButton(frame->columns[1]);
    EXPECT_TRUE(list->visible);
    // The motion is 2 while the list opens, 1 while it closes and 0 at rest.
    EXPECT_EQ(list->motion, 2);
    // A point five pixels inside the lower left corner. The list takes the press so that nothing
    // beneath it reacts, but gives it to none of its buttons while it moves.
    EXPECT_TRUE(list->OnPointerDown(list->x + 5, list->y + list->height - 5)) << "taken";
    EXPECT_EQ(list->pressedChild, nullptr) << "but not passed on while sliding";
    Steps(1.0f);
    EXPECT_EQ(list->motion, 0);
    // At rest the list hangs from the lower edge of the column's tank button.
    EXPECT_EQ(list->y, frame->columns[1]->tankButton->y + frame->columns[1]->tankButton->height);
    frame->OnColumnButton(frame->columns[2]);
    EXPECT_EQ(frame->currentColumn, frame->columns[2]);
    EXPECT_EQ(list->baseX, frame->columns[2]->tankButton->x) << "moved under the other column";
    Steps(1.0f);
    frame->OnColumnButton(frame->columns[2]);
    EXPECT_EQ(list->motion, 1) << "the same column again closes it";
    // The list stays visible while it slides shut and is hidden only at the end, so the steps have
    // to outlast the motion.
    Steps(1.5f);
    EXPECT_FALSE(list->visible);
    // A pick for column 3.
    frame->OnColumnButton(frame->columns[2]);
    Steps(1.0f);
    TankButton* pick = list->FindButton(inventory.GetStack(2));
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(pick->visible);
    // The pick callback is called directly with the list as its context. It fills the current
    // column, the third one opened above, and starts closing the list.
    TankVerticalSelection::OnPick(list, pick);
    EXPECT_EQ(list->motion, 1);
    ASSERT_NE(frame->columns[2]->tankButton->GetStack(), nullptr);
    EXPECT_EQ(frame->columns[2]->tankButton->GetStack()->m_dbId, inventory.GetStack(2)->m_dbId);
    EXPECT_FALSE(pick->visible) << "a shown build leaves the list";
    TankButton* twinButton = list->FindButton(twin);
    ASSERT_NE(twinButton, nullptr);
    ASSERT_NE(twinButton, pick);
    EXPECT_FALSE(twinButton->visible) << "and so does one equal to it";
    // The second build is neither the picked one nor equal to it, so it is still offered.
    EXPECT_TRUE(list->FindButton(inventory.GetStack(1))->visible);
    // Frame 10 marks a filled column, where an empty one has 33.
    EXPECT_EQ(frame->columns[2]->tankButton->frame, 10);
}

TEST_F(GarageTest, HoldingACardStripShowsItsCardsBigWithoutShellsOrTheClass)
{
    if (!LoadCards())
        GTEST_SKIP() << "no generated data (KORVANE_BUILD_DIR)";
    StackCfg* build = new StackCfg();
    ASSERT_TRUE(LoadBuild("sample_medium", *build));
    KelvoInventory::Get().AddStack(build);
    TanksComparisonMenuFrame* frame = TanksComparisonMenuFrame::GetInstance();
    manager->ShowFrame(frame, false);
    Steps(0.5f);
    int shown = 0;
    // Counts the cards the strip should show by the same rule: a card needs its data and a
    // probability other than zero, and must be neither a shell nor the class card. Each match adds
    // 1.
    for (int i = 0; i < build->GetCardCount(); ++i)
    {
        const CardCfg* c = build->GetCardAt(i);
        shown += c->cardData && c->cardData->prob != 0.0f && c->cardData->type != CARD_PROJECTILE &&
                 c->cardData->type != CARD_CLASS;
    }
    ASSERT_GT(shown, 0);
    // Makes sure the filter has something to leave out; if all cards passed, the counts below
    // would prove nothing about it.
    ASSERT_LT(shown, build->GetCardCount()) << "the sample build has a class card and shells";
    MenuPanel* strip = frame->columns[0]->smallCards;
    EXPECT_EQ(strip->GetChildCount(), shown + 1) << "the tiles and the holder over them";
    // The first item in the input order gets a press before the others. The holder lies there, so
    // a press on any tile counts as holding the whole strip.
    MenuItem* holder = strip->inputOrder[0];
    ASSERT_NE(dynamic_cast<SpriteButton*>(holder), nullptr);
    EXPECT_EQ(dynamic_cast<CardButton*>(holder), nullptr) << "the holder takes presses first";
    SpriteButton* press = static_cast<SpriteButton*>(holder);
    // Press and cancel are called by hand with the button's own user data, since the big cards are
    // shown only between the two.
    press->onPress(press->userData);
    EXPECT_TRUE(frame->bigCardsPanel->visible);
    EXPECT_EQ(frame->bigCardsPanel->GetChildCount(), shown);
    press->onCancel(press->userData);
    EXPECT_FALSE(frame->bigCardsPanel->visible) << "a release outside hides them too";
}

// New card data: alert 1502 with OK alone; its OK releases the card frames and the garage itself (the alert is
// the manager's, so nothing of the garage is touched afterwards) and reloads the menus.
TEST_F(GarageTest, NewCardDataAsksOnceAndItsOkReleasesTheGarageAndReloadsTheMenus)
{
    AddStacks({1});
    Enter();
    // Made only so that there is a second frame whose release can be seen at the end of the case.
    InventoryMenuFrame::GetInstance();
    // Ends an update run directly with new data to report; the garage notices it during the steps
    // below.
    GetCardsUpdater()->Finish(true, true);
    Steps(0.2f);
    ASSERT_EQ(manager->lastAlertId, GarageMenuFrame::kTextNewCardData);
    EXPECT_FALSE(GetCardsUpdater()->IsUpdated()) << "stopped as it is reported";
    MenuAlert* alert = manager->GetAlert();
    ASSERT_NE(alert->okButton, nullptr);
    EXPECT_TRUE(alert->okButton->visible);
    // A missing cancel button and a hidden one are both accepted: the player must have no way but
    // OK.
    EXPECT_TRUE(alert->cancelButton == nullptr || !alert->cancelButton->visible) << "OK alone";
    alert->okButton->Click();
    Steps(0.2f);
    // These getters return what exists and create nothing, so null proves the release. The
    // creating getter would make a new frame and hide the result.
    EXPECT_EQ(GarageMenuFrame::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(InventoryMenuFrame::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(GetCurrentScreen(), MenuLoadingScreen::GetInstance());
    // The reload starts from an empty inventory, so no build is left from before the new card
    // data.
    EXPECT_EQ(KelvoInventory::Get().GetStackCount(), 0);
    // The loading screen is current by now. The registry is reset so that the next case doesn't
    // begin on it.
    ResetScreenRegistry();
}
