// The card tile on the generated card sheet under Xvfb (pixels read back, saved as build/test_screens/card_*):
// its size from the face frame at a tile height, the slide in and back out over half a second, the badge with
// its dark overlay and caption (text 1754, or 1759 with the count), the price of each price mode written at
// the face's anchor, and the registry releasing and rebuilding the part models of every live tile.
#include "Menus/CardScreenKit.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Menus/CustomControls/CardTileView.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/SpriteTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
class CardButtonScreenTest : public CardScreenTest
{
protected:
    void SetUp() override
    {
        CardScreenTest::SetUp();
        if (IsSkipped())
            return;
        InstallCardTileViews();
        sheet = GetSprite(CardButton::kCardSprite, false, false);
    }
    // A face-up tile of the named card at (100, 100); false without the generated card.
    bool Make(CardButton& tile, const char* name, int level, int quality)
    {
        StackCfg holder;
        const CardCfg* card = holder.AddCardByName(name, level, quality);
        if (!card || !card->cardData)
            return false;
        tile.SetCard(card);
        tile.Reveal();
        tile.x = tile.y = 100;
        return true;
    }
    std::vector<uint8_t> Draw(MenuItem& item)
    {
        DrawItem(item);
        return ReadBack();
    }
    // The summed brightness of a box (y from the top).
    long Brightness(const std::vector<uint8_t>& rgba, int bx, int by, int bw, int bh)
    {
        long sum = 0;
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x)
            {
                const uint8_t* p = Pixel(rgba, x, y);
                sum += p[0] + p[1] + p[2];
            }
        return sum;
    }
    int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int bx, int by, int bw, int bh)
    {
        int n = 0;
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x)
            {
                const uint8_t *p = Pixel(a, x, y), *q = Pixel(b, x, y);
                n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
            }
        return n;
    }
    CSprite* sheet = nullptr;
};
} // namespace

// Height 120 scales the face frame 1 to 120 pixels high at its own proportions; the face fills that box and
// nothing is drawn below or right of it.
TEST_F(CardButtonScreenTest, ATileOfHeight120TakesItsSizeFromTheFaceFrame)
{
    ASSERT_NE(sheet, nullptr);
    int fw = 0, fh = 0;
    sheet->GetFrameSize(CardButton::kSizeFrame, &fw, &fh);
    ASSERT_GT(fh, 0);
    CardButton tile(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    if (!Make(tile, "T10_Body", 5, 1))
        GTEST_SKIP() << "the generated data is needed";
    tile.SetTileHeight(120.0f);
    EXPECT_EQ(tile.height, 120);
    EXPECT_EQ(tile.width, int(float(fw) * 120.0f / float(fh)));
    EXPECT_FLOAT_EQ(tile.scale, 120.0f / float(fh));
    tile.x = tile.y = 100;
    const std::vector<uint8_t> rgba = Draw(tile);
    SaveTestScreen(rgba, "card_height_120.png");
    EXPECT_GT(Lit(rgba, 100, 100 + tile.height - 4, tile.width, 3), tile.width) << "the face reaches the bottom";
    EXPECT_GT(Lit(rgba, 100 + tile.width - 4, 100, 3, tile.height), tile.height) << "and the right edge";
    EXPECT_EQ(Lit(rgba, 100, 100 + tile.height + 2, tile.width, 6), 0) << "nothing below";
    EXPECT_EQ(Lit(rgba, 100 + tile.width + 2, 100, 6, tile.height), 0) << "nothing right of it";
    // Without a tile height the frame's own size.
    tile.SetTileHeight(0.0f);
    EXPECT_EQ(tile.height, fh);
    EXPECT_EQ(tile.width, fw);
}

// A slide in from 100 pixels below reaches half way at 0.25 s and the place at 0.5 s, where it stays; a slide
// out goes back down the same way. The drawn tile follows.
TEST_F(CardButtonScreenTest, ASlideInTakesHalfASecondAndASlideOutGoesBack)
{
    CardButton tile(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    if (!Make(tile, "T10_Body", 5, 1))
        GTEST_SKIP() << "the generated data is needed";
    FrameTime = 1.0f / 24.0f;
    tile.StartSlideIn(0.0f, 100.0f);
    const struct
    {
        bool out; // StartSlideOut before the steps
        int steps;
        float scrollY;
    } rows[] = {{false, 6, 50.0f}, {false, 6, 0.0f}, {false, 12, 0.0f}, {true, 6, 50.0f}, {true, 12, 100.0f}};
    for (const auto& r : rows)
    {
        if (r.out)
            tile.StartSlideOut();
        for (int i = 0; i < r.steps; ++i)
            tile.Update();
        EXPECT_NEAR(tile.scrollY, r.scrollY, 0.01f) << (r.out ? "out" : "in") << " after " << r.steps;
        EXPECT_EQ(tile.scrollX, 0.0f);
    }
    // Half way in: the face starts 50 pixels under the tile's place.
    tile.StartSlideIn(0.0f, 100.0f);
    for (int i = 0; i < 6; ++i)
        tile.Update();
    tile.x = tile.y = 100; // an item's step may place it again
    const std::vector<uint8_t> rgba = Draw(tile);
    SaveTestScreen(rgba, "card_slide_half.png");
    EXPECT_EQ(Lit(rgba, 100, 100, tile.width, 48), 0) << "its place is still empty above";
    EXPECT_GT(Lit(rgba, 100, 152, tile.width, 3), tile.width) << "the face starts 50 pixels down";
    EXPECT_GT(Lit(rgba, 100, 100 + tile.height + 46, tile.width, 3), tile.width) << "and reaches 50 further";
}

// The badge: its caption is text 1754 for a card without a count, text 1759 with the count, none face down or
// with badgeTextOff; the caption comes with a dark overlay over the tile, and badgeTextOff leaves the tile as
// bright as without a badge.
TEST_F(CardButtonScreenTest, TheBadgeCaptionAndOverlayFollowTheCountAndTheTextSwitch)
{
    CardButton tile(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    if (!Make(tile, "T10_Body", 5, 1))
        GTEST_SKIP() << "the generated data is needed";
    char16_t counted[64];
    WStringFormatChecked(counted, 64, MenuManager::TextOfId(CardButton::kTextBadgeCount), "d", 3);
    ASSERT_NE(std::u16string(counted).find(u'3'), std::u16string::npos);
    const std::u16string noCount = MenuManager::TextOfId(CardButton::kTextBadgeNoCount);
    const struct
    {
        bool revealed;
        int count;
        bool textOff;
        const char16_t* caption; // null: none
    } rows[] = {
        {true, -1, false, noCount.c_str()},
        {true, 3, false, counted},
        {true, 3, true, nullptr},
        {false, 3, false, nullptr},
    };
    tile.badge = 0;
    // The top strip of the tile, away from the badge frame in its middle, as drawn once the part model is made
    // (the first draw makes it).
    Draw(tile);
    const std::vector<uint8_t> plain = Draw(tile);
    const long plainTop = Brightness(plain, 100, 102, tile.width, tile.height / 6);
    ASSERT_GT(plainTop, 0);
    tile.badge = 1;
    for (const auto& r : rows)
    {
        if (r.revealed)
            tile.Reveal();
        else
            tile.Conceal();
        tile.badgeCount = r.count;
        tile.badgeTextOff = r.textOff;
        char16_t buffer[64];
        const char16_t* caption = tile.BadgeText(buffer, 64);
        ASSERT_EQ(caption != nullptr, r.caption != nullptr) << r.count << " " << r.textOff;
        if (caption)
        {
            EXPECT_EQ(std::u16string(caption), std::u16string(r.caption));
        }
        if (!r.revealed)
            continue;
        const std::vector<uint8_t> rgba = Draw(tile);
        if (r.count == 3 && !r.textOff)
            SaveTestScreen(rgba, "card_badge.png");
        const long top = Brightness(rgba, 100, 102, tile.width, tile.height / 6);
        if (r.caption)
            EXPECT_LT(top, plainTop * 3 / 4) << "the dark overlay, count " << r.count;
        else
            EXPECT_EQ(top, plainTop) << "no overlay with the text off";
    }
}

TEST(CardButtonPrices, EachModeWritesItsPriceRounded)
{
    CardFaceTexts texts;
    texts.installCost = 12.4f;
    texts.removeCost = 7.0f;
    texts.cardPrice = 340.6f;
    const struct
    {
        int mode;
        float override;
        const char16_t* text;
    } rows[] = {
        {CardButton::PRICE_NONE, 0.0f, u""},       {CardButton::PRICE_INSTALL, 0.0f, u"$12"},
        {CardButton::PRICE_REMOVE, 0.0f, u"$7"},   {CardButton::PRICE_CARD, 0.0f, u"$341"},
        {CardButton::PRICE_CARD, 250.0f, u"$250"}, {CardButton::PRICE_INSTALL, 250.0f, u"$12"},
        {9, 0.0f, u""},
    };
    for (const auto& r : rows)
    {
        char16_t out[24];
        CardButton::PriceText(r.mode, r.override, texts, out, 24);
        EXPECT_EQ(std::u16string(out), std::u16string(r.text)) << "mode " << r.mode << " override " << r.override;
    }
    // A price that is not a number is written as 0.
    texts.cardPrice = std::numeric_limits<float>::quiet_NaN();
    char16_t out[24];
    CardButton::PriceText(CardButton::PRICE_CARD, 0.0f, texts, out, 24);
    EXPECT_EQ(std::u16string(out), u"$0");
}

// The face writes the card's price of the tile's mode at the "POS_CAT" anchor (over the face frame: mode 0
// leaves it bare) and the card's level at "POS_LVL_N".
TEST_F(CardButtonScreenTest, TheFaceWritesThePriceOfItsModeAndTheLevelAtTheAnchors)
{
    CardButton tile(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    if (!Make(tile, "T10_Body", 40, 2))
        GTEST_SKIP() << "the generated data is needed";
    tile.SetTileHeight(240.0f);
    tile.x = tile.y = 100;
    ASSERT_NE(sheet->FindFrameModuleByName(tile.rarityFrame, "POS_CAT"), -1) << "the face frame's anchors";
    CardFaceTexts texts;
    ASSERT_TRUE(CardFaceTextsOf(tile.GetCard(), texts));
    EXPECT_GT(texts.cardPrice, 100.0f) << "the price grows with the level";
    std::vector<uint8_t> images[4];
    for (int mode : {0, 1, 2, 3})
    {
        tile.priceMode = mode;
        images[mode] = Draw(tile);
        char16_t expected[24];
        CardButton::PriceText(mode, 0.0f, texts, expected, 24);
        EXPECT_EQ(std::u16string(tile.drawnPrice), std::u16string(expected)) << "mode " << mode;
        EXPECT_EQ(std::u16string(tile.drawnLevel), u"40");
    }
    SaveTestScreen(images[3], "card_price.png");
    int ax = 0, ay = 0;
    const int k = sheet->FindFrameModuleByName(tile.rarityFrame, "POS_CAT");
    sheet->GetFrameModuleOffset(tile.rarityFrame, k, &ax, &ay);
    const int px = 100 + int(float(ax) * tile.scale), py = 100 + int(float(ay) * tile.scale);
    EXPECT_GT(Differing(images[3], images[0], px, py, tile.width / 2, tile.height / 8), 10)
        << "the price is written where mode 0 writes nothing";
    // An override replaces the card's own price in mode 3.
    tile.priceMode = CardButton::PRICE_CARD;
    tile.priceOverride = 7;
    Draw(tile);
    EXPECT_EQ(std::u16string(tile.drawnPrice), u"$7");
}

// Every live tile is listed; releasing the models leaves none with a part model, rebuilding makes each again,
// and a deleted tile leaves the list.
TEST_F(CardButtonScreenTest, TheRegistryReleasesAndRebuildsEveryTilesModel)
{
    const int before = CardButtonRegistry::Count();
    CardButton a(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    auto* b = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    EXPECT_EQ(CardButtonRegistry::Count(), before + 2);
    if (!Make(a, "T10_Body", 5, 1) || !Make(*b, "Tracks_Basic", 5, 3))
    {
        delete b;
        GTEST_SKIP() << "the generated data is needed";
    }
    a.y = b->y = 250;
    b->x = 300;
    Draw(a);
    Draw(*b);
    ASSERT_TRUE(a.HasPartModel());
    ASSERT_TRUE(b->HasPartModel());
    CardButtonRegistry::ReleaseAllModels();
    EXPECT_FALSE(a.HasPartModel());
    EXPECT_FALSE(b->HasPartModel());
    CardButtonRegistry::RebuildAllModels();
    EXPECT_TRUE(a.HasPartModel());
    EXPECT_TRUE(b->HasPartModel());
    CardButtonRegistry::ReleaseAllModels();
    Draw(a);
    EXPECT_TRUE(a.HasPartModel()) << "a tile drawn after a release makes its model again";
    delete b;
    EXPECT_EQ(CardButtonRegistry::Count(), before + 1);
    for (int i = 0; i < CardButtonRegistry::Count(); ++i)
        EXPECT_NE(CardButtonRegistry::At(i), b);
}
