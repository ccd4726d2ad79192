// The tutorial's overlays without a match: the highlight's hole and its glide, the tip catalogue's entries and
// what showing a tip does to them.
#include "Game/GameHUD/HudHighlight.h"
#include "Game/GameHUD/HudTutorialTips.h"
#include "Game/Screens/TutorialTipCatalog.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/FileDisk.h"
#include "support/StrTableImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
class TutorialOverlays : public ::testing::Test
{
protected:
    void SetUp() override { FrameTime = 0.1f; }
    void TearDown() override
    {
        DestroyTutorialTipCatalog();
        DestroyHudTutorialTips();
    }
};
} // namespace

TEST_F(TutorialOverlays, TheHighlightGlidesToItsHoleAndRoundsItsCorners)
{
    HudHighlight highlight;
    highlight.MoveTo(100.0f, 50.0f, 40.0f, 20.0f, 960.0f, 640.0f);
    EXPECT_TRUE(highlight.IsMoving());
    highlight.Update(false);
    highlight.Update(false);
    highlight.Update(false);
    // Half way after 0.3 of the 0.6 s glide.
    EXPECT_NEAR(highlight.centre.x, 50.0f, 1e-3f);
    EXPECT_NEAR(highlight.size.x, 20.0f, 1e-3f);
    // A move during a move starts from where the hole stands.
    highlight.MoveTo(200.0f, 50.0f, 40.0f, 20.0f, 960.0f, 640.0f);
    EXPECT_NEAR(highlight.fromCentre.x, 50.0f, 1e-3f);
    highlight.Complete();
    EXPECT_FALSE(highlight.IsMoving());
    EXPECT_FLOAT_EQ(highlight.centre.x, 200.0f);
    // Corner radius 10 (half the height): columns band, corner, straight edge, corner, band.
    const float columns[6] = {200.0f - 10 - 10 - 960, 190.0f - 10, 190.0f, 210.0f, 220.0f, 220.0f + 960};
    for (int c = 0; c < 6; ++c)
        EXPECT_FLOAT_EQ(highlight.vertices[c].x, columns[c]) << c;
    EXPECT_FLOAT_EQ(highlight.vertices[2 * 6].y, 50.0f) << "a hole as high as its corners has no straight side";
    EXPECT_EQ(highlight.indices[0], 0);
    EXPECT_EQ(highlight.indices[2], 7);
    EXPECT_EQ(highlight.indices[HudHighlight::INDEX_COUNT - 1], 4 * 6 + 4 + 7);
}

// A square hole has no straight sides: the two middle columns and rows meet at its centre, and the corner cells
// make a circle of radius W / 2. Complete puts it at its target without a glide.
TEST_F(TutorialOverlays, ASquareHoleIsACircleOfHalfItsWidthAndCompleteLandsAtOnce)
{
    HudHighlight highlight;
    highlight.MoveTo(300.0f, 200.0f, 40.0f, 40.0f, 960.0f, 640.0f);
    highlight.Complete();
    EXPECT_FALSE(highlight.IsMoving());
    EXPECT_FLOAT_EQ(highlight.centre.x, 300.0f);
    EXPECT_FLOAT_EQ(highlight.centre.y, 200.0f);
    EXPECT_FLOAT_EQ(highlight.size.x, 40.0f);
    EXPECT_FLOAT_EQ(highlight.size.y, 40.0f);
    const float columns[6] = {300.0f - 20 - 960, 280.0f, 300.0f, 300.0f, 320.0f, 320.0f + 960};
    const float rows[6] = {200.0f - 20 - 640, 180.0f, 200.0f, 200.0f, 220.0f, 220.0f + 640};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(highlight.vertices[i].x, columns[i]) << "column " << i;
        EXPECT_FLOAT_EQ(highlight.vertices[i * 6].y, rows[i]) << "row " << i;
    }
    // The corner cell spans the radius both ways: a quarter of a circle of radius 20 around the centre.
    EXPECT_FLOAT_EQ(highlight.vertices[2].x - highlight.vertices[1].x, 20.0f);
    EXPECT_FLOAT_EQ(highlight.vertices[2 * 6].y - highlight.vertices[6].y, 20.0f);
    // Another update without a move leaves it where it is.
    highlight.Update(false);
    EXPECT_FLOAT_EQ(highlight.vertices[2].x, 300.0f);
}

TEST_F(TutorialOverlays, TheCatalogueBuildsOnceAndForgetsShownTips)
{
    TutorialTipCatalog* catalog = GetTutorialTipCatalog();
    catalog->Build();
    catalog->Build();
    ASSERT_EQ(catalog->GetEntries().Length(), TutorialTipCatalog::ENTRY_COUNT);
    const struct
    {
        int id, textId, part;
        const char* image;
    } tutorialTips[] = {{25, 26, 1, "penetration_angle_weaponspread.tga"},
                        {29, 30, 1, "penetration_projectiles.tga"},
                        {31, 32, 2, "penetration_projectiles.tga"},
                        {35, 36, 2, "stats_detection.tga"}};
    for (const auto& t : tutorialTips)
    {
        TutorialTipEntry* entry = catalog->Find(t.id);
        ASSERT_NE(entry, nullptr) << t.id;
        EXPECT_EQ(entry->textId, t.textId);
        EXPECT_EQ(entry->part, t.part);
        EXPECT_STREQ(entry->image, t.image);
    }
    HudTutorialTips* panel = GetHudTutorialTips();
    panel->ShowTip(catalog->Find(35));
    EXPECT_TRUE(panel->showing);
    EXPECT_TRUE(catalog->Find(35)->shown);
    EXPECT_FLOAT_EQ(panel->pictureUV[1], 0.5f) << "the second half of the picture";
    catalog->Trigger(0, 0);
    EXPECT_EQ(catalog->FindPending(35), nullptr);
    EXPECT_NE(catalog->Find(35), nullptr);
    // Closing fades it out over a second, then the button waits.
    panel->closing = true;
    for (int i = 0; i < 11; ++i)
        panel->Update();
    EXPECT_FALSE(panel->showing);
    EXPECT_GT(panel->cooldown, 0.0f);
}

namespace
{
std::string PlacesFile(std::initializer_list<int32_t> words, int cutBytes)
{
    std::string bytes;
    for (int32_t w : words)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(char(uint32_t(w) >> (8 * b)));
    bytes.resize(bytes.size() - size_t(cutBytes));
    return bytes;
}
} // namespace

TEST_F(TutorialOverlays, TheShownTipsSurviveASaveByTheirPlaceInTheCatalogue)
{
    TempDir dir;
    const std::string path = (dir.Path() / "tips.bin").string();
    {
        TutorialTipCatalog saved;
        saved.Build();
        saved.Find(35)->shown = true; // place 11
        saved.Find(1)->shown = true;  // place 0
        std::unique_ptr<FileDisk> out(FileDisk::OpenWrite(path.c_str()));
        ASSERT_NE(out, nullptr);
        saved.SaveShown(*out);
    }
    const struct
    {
        const char* what;
        bool saved;        // the file written above, else the bytes
        std::string bytes;
        std::vector<int> shownPlaces;
        bool whole; // reported to the caller, which keeps a partial file aside
    } cases[] = {
        {"saved", true, "", {0, 11}, true},
        // Places outside the list are skipped; the rest still count.
        {"out of range", false, PlacesFile({3, 18, -1, 11}, 0), {11}, false},
        // A cut file marks only what it names whole: not the first tip for the missing places.
        {"cut", false, PlacesFile({5, 11, 3}, 2), {11}, false},
        {"empty", false, "", {}, false},
        {"bytes past the record", false, PlacesFile({1, 11}, 0) + "x", {11}, false},
    };
    for (const auto& c : cases)
    {
        const std::string file = c.saved ? path : dir.Write(std::string(c.what) + ".bin", c.bytes);
        std::unique_ptr<FileDisk> in(FileDisk::OpenRead(file.c_str()));
        ASSERT_NE(in, nullptr) << c.what;
        TutorialTipCatalog loaded;
        loaded.Build();
        EXPECT_EQ(loaded.LoadShown(*in), c.whole) << c.what;
        for (int i = 0; i < TutorialTipCatalog::ENTRY_COUNT; ++i)
        {
            TutorialTipEntry* entry = loaded.GetEntries()[i];
            const bool shown = std::find(c.shownPlaces.begin(), c.shownPlaces.end(), i) != c.shownPlaces.end();
            EXPECT_EQ(entry->shown, shown) << c.what << " place " << i;
            EXPECT_EQ(loaded.FindPending(entry->id) == nullptr, shown) << c.what << " place " << i;
            EXPECT_EQ(loaded.Find(entry->id), entry);
        }
    }
}

// The tip panel's life cycle on its own clock (0.1 s steps): a release during the fade-in fades out from where
// the opacity stood, a faded-out tip leaves the tip button refusing for 30 s until a tip is queued, a tip is
// queued once, a tip on screen can be queued, and a picture name that climbs out of the tutorials folder is
// refused while the tip still shows.
TEST_F(TutorialOverlays, TheTipPanelFadesQueuesAndCoolsDownAsItsUsersExpect)
{
    HudTutorialTips* tips = GetHudTutorialTips();
    ASSERT_NE(tips, nullptr);
    TutorialTipEntry first(35, 36, nullptr, 0), second(37, 38, nullptr, 0);
    tips->ShowTip(&first);
    tips->Update();
    tips->Update();
    tips->Update();
    EXPECT_NEAR(tips->opacity, 0.3f, 1e-4f);
    // A press and release anywhere closes the tip: the fade-out starts from 0.3, not from 1.
    ASSERT_TRUE(tips->OnTouchDown(0, 5, 5));
    ASSERT_TRUE(tips->OnTouchUp(0, 5, 5));
    EXPECT_TRUE(tips->closing);
    tips->Update();
    EXPECT_NEAR(tips->opacity, 0.2f, 1e-4f);
    // Gone after about three more steps (the float sum may leave a hair for a fourth), not the ten a fade
    // from 1 takes.
    int steps = 1;
    while (tips->showing && steps < 20)
    {
        tips->Update();
        ++steps;
    }
    EXPECT_LE(steps, 4);
    EXPECT_FALSE(tips->showing);
    EXPECT_NEAR(tips->cooldown, 30.0f, 1e-4f);
    // The tip button refuses while cooling down, pending tip or not.
    tips->pending.Insert(0, &second);
    const float bx = tips->GetButtonPosition().x + 2.0f, by = tips->GetButtonPosition().y + 2.0f;
    EXPECT_FALSE(tips->OnTouchDown(1, int(bx), int(by)));
    tips->pending.Clear();
    // Queuing clears the cooldown at once; queuing the same tip again adds no copy.
    tips->QueueTip(&second);
    EXPECT_FLOAT_EQ(tips->cooldown, 0.0f);
    tips->cooldown = 12.0f;
    tips->QueueTip(&second);
    EXPECT_EQ(tips->pending.Length(), 1);
    EXPECT_FLOAT_EQ(tips->cooldown, 12.0f) << "a tip already pending leaves the cooldown";
    // A tip on screen can still be queued; showing a pending tip takes it off the list.
    tips->ShowTip(&first);
    tips->QueueTip(&first);
    EXPECT_EQ(tips->pending.Length(), 2);
    EXPECT_EQ(tips->pending[0], &first);
    tips->ShowTip(&second);
    EXPECT_EQ(tips->pending.Length(), 1);
    EXPECT_EQ(tips->pending[0], &first);
    // A picture named past the folder is not loaded; the tip shows without it.
    TutorialTipEntry climbing(39, 40, "../../configs/settings.cfg", 0);
    tips->ShowTip(&climbing);
    EXPECT_TRUE(tips->showing);
    EXPECT_EQ(tips->picture, nullptr);
    tips->HideNow();
}

// A tip text longer than the panel's buffer is cut at 1,023 units and ends there, never read or written past:
// copied as it stands without a font, wrapped into the same buffer with one.
TEST_F(TutorialOverlays, ATipTextLongerThanThePanelHoldsIsCutAt1023Units)
{
    TempDir root;
    StrMgr::Reset();
    StrMgr::SetLanguage(LANG_EN);
    SetDataRoot(root.Folder().c_str());
    FileSystem::Reset();
    root.Write("data/localization/strings_tutorial_desktop_ID.str", StrTestEncode({u"TIP_SHORT", u"TIP_LONG"}, 1));
    const std::u16string longText(2000, u'a');
    root.Write("data/localization/strings_tutorial_desktop_EN.str", StrTestEncode({u"Short tip", longText}, 2));
    HudTutorialTips* tips = GetHudTutorialTips();
    ASSERT_NE(tips, nullptr);
    TutorialTipEntry shortTip(35, 0, nullptr, 0), longTip(36, 1, nullptr, 0), missing(37, 7, nullptr, 0);
    tips->ShowTip(&shortTip);
    EXPECT_EQ(std::u16string(tips->text), u"Short tip");
    tips->ShowTip(&longTip);
    const std::u16string cut(tips->text);
    if (!tips->textFont)
        EXPECT_EQ(cut, longText.substr(0, 1023));
    else
    {
        EXPECT_LE(cut.size(), 1023u);
        EXPECT_GT(std::count(cut.begin(), cut.end(), u'a'), 0);
    }
    EXPECT_EQ(tips->text[HudTutorialTips::TEXT_UNITS - 1], 0);
    tips->ShowTip(&missing);
    EXPECT_EQ(std::u16string(tips->text), u"DUMMY");
    tips->HideNow();
    StrMgr::Reset();
    SetDataRoot("../");
    FileSystem::Reset();
}
