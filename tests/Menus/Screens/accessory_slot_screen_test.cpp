// The accessory slot panel on the generated sheets under Xvfb (pixels read back, saved as
// build/test_screens/accessory_slot_*.png): a radar slot draws its card frame and its kind's icon, a kind
// outside the table draws the frame without an icon, and a selected slot draws the selection frame over it.
#include "Menus/MenuScreenKit.h"

#include "Menus/AccessoriesMenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <gtest/gtest.h>

namespace
{
class AccessorySlotScreenTest : public MenuScreenTest
{
protected:
    std::vector<uint8_t> Draw(MenuItem& item)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        item.Draw();
        lib->End2D();
        return ReadBack();
    }
    // Pixels of the box (y from the top) whose colour differs between two read-backs.
    int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int bx, int by, int bw, int bh)
    {
        int n = 0;
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x)
            {
                const size_t i = (size_t(height - 1 - y) * width + x) * 4;
                n += (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ? 1 : 0;
            }
        return n;
    }
    // A panel for a slot of the kind, placed at (100, 100); the slot item lives as long as the test.
    std::unique_ptr<HolderDePistol> Panel(SlotItem& slot, int kind)
    {
        slot.kind = kind;
        slot.button = new CardButton(CardButton::kCardSprite, 1, nullptr);
        std::unique_ptr<HolderDePistol> panel(new HolderDePistol(&slot));
        panel->anchorMode = MENU_ANCHOR_OFFSET;
        panel->baseX = panel->baseY = 100;
        panel->SetPosition(0, 0);
        return panel;
    }
};
} // namespace

TEST_F(AccessorySlotScreenTest, TheRadarSlotShowsItsIconAnUnknownKindNoneAndSelectionShows)
{
    ASSERT_NE(menu, nullptr);
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr) << "the generated texts";
    CSprite* cards = GetSprite(13, false, false);
    ASSERT_NE(cards, nullptr);
    int frameW = 0, frameH = 0;
    cards->GetFrameSize(HolderDePistol::kSlotFrame, &frameW, &frameH);
    ASSERT_GT(frameW, 0) << "the generated card sheet has the slot frame";
    const int iconW = FrameW(289), iconH = FrameH(289);
    ASSERT_GT(iconW, 0) << "the generated menu sheet has the radar icon";

    SlotItem radarSlot, unknownSlot;
    std::unique_ptr<HolderDePistol> radar = Panel(radarSlot, 13);
    std::unique_ptr<HolderDePistol> unknown = Panel(unknownSlot, 14);
    ASSERT_EQ(radar->x, 100);
    ASSERT_EQ(unknown->y, 100);
    EXPECT_EQ(std::u16string(radar->nameLabel->GetText()), std::u16string(MenuManager::TextOfId(1278)));
    EXPECT_EQ(std::u16string(unknown->nameLabel->GetText()), u"DUMMY");
    const std::vector<uint8_t> withIcon = Draw(*radar);
    const std::vector<uint8_t> withoutIcon = Draw(*unknown);
    SaveTestScreen(withIcon, "accessory_slot_radar.png");
    SaveTestScreen(withoutIcon, "accessory_slot_unknown.png");
    EXPECT_GT(Lit(withoutIcon, radar->x + 2, radar->y + 2, frameW - 4, frameH / 2), 0) << "the slot frame is drawn";

    // The icon stands 10 from the left, at half the height of menu frame 97 less 14 from the top.
    const int ix = radar->x + 10, iy = radar->y + FrameH(97) / 2 - 14;
    EXPECT_GT(Differing(withIcon, withoutIcon, ix, iy, iconW, iconH), iconW * iconH / 4)
        << "the radar's icon where the unknown kind shows none";

    radar->selected = true;
    const std::vector<uint8_t> selected = Draw(*radar);
    SaveTestScreen(selected, "accessory_slot_selected.png");
    EXPECT_GT(Differing(withIcon, selected, radar->x, radar->y, frameW, frameH), frameW * frameH / 8)
        << "the selection frame is drawn over the slot";
}
