// The quick chat messages page on the generated sheets, fonts and tables under Xvfb: four rows, each its chat
// icon and its text button drawn inside the page's panel, one under the other (build/test_screens/
// quick_messages.png).
#include "Menus/MenuScreenKit.h"
#include "Menus/OfflineMenus.h"

#include "Game/PlayerData/Settings.h"
#include "Menus/CustomizeMessagesMenuFrame.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

namespace
{
// Draws the quick messages page twice, once whole and once with its list hidden, and takes the
// pixels that differ as what the rows put on the screen. The fixture supplies the draw and
// read-back step and a pixel count per item; the test checks the layout from the items'
// coordinates and the drawing from the two images. TearDown puts the settings and the client's
// offline flag back, because both are shared by the whole process and would carry over into later
// tests.
class QuickMessagesScreenTest : public MenuScreenTest
{
protected:
    void TearDown() override
    {
        MenuScreenTest::TearDown();
        GetSettings().SetDefaults();
        GetServerCommand()->SetOffline(false);
    }
    std::vector<uint8_t> DrawMenus()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        MenuManager::GetInstance()->Draw();
        lib->End2D();
        return ReadBack();
    }
    // Pixels of the item's box that differ between two read-backs.
    int ChangedIn(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const MenuItem* item)
    {
        int n = 0;
        // The box is clamped to the screen, so an item partly outside it counts its visible pixels
        // alone and the index below stays inside the buffers.
        for (int y = std::max(0, item->y); y < std::min(height, item->y + item->height); ++y)
            for (int x = std::max(0, item->x); x < std::min(width, item->x + item->width); ++x)
            {
                // Menu y runs down from the top while the read-back starts with the bottom row, so
                // the row is flipped: with a height of 600, y 0 reads row 599. A pixel takes four
                // bytes, and alpha is left out of the comparison.
                const size_t i = (size_t(height - 1 - y) * width + x) * 4;
                n += (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ? 1 : 0;
            }
        return n;
    }
};
} // namespace

TEST_F(QuickMessagesScreenTest, FourRowsOfIconAndTextAreDrawnInsideThePanel)
{
    ASSERT_TRUE(menu && menu->IsLoaded());
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr) << "the generated texts";
    StartMenusOffline();
    MenuManager* m = MenuManager::GetInstance();
    CustomizeMessagesMenuFrame* page = CustomizeMessagesMenuFrame::GetInstance();
    m->ShowFrame(page, false);
    for (int i = 0; i < 48; ++i)
        m->Update();
    // No update runs between this image and the bare one, so menu movement cannot add to the
    // difference.
    const std::vector<uint8_t> shown = DrawMenus();
    EXPECT_TRUE(SaveTestScreen(shown, "quick_messages.png"));

    // The same page without its rows: what differs is what the rows draw.
    page->messageList->Hide();
    const std::vector<uint8_t> bare = DrawMenus();
    page->messageList->Show();

    ASSERT_EQ(page->messageList->GetChildCount(), 4);
    // Starting at -1 lets a first row at y 0 pass. A row at y 0 with height 50 then leaves 49, so
    // the next must start at 50 or lower.
    int previousBottom = -1;
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        MenuContainer* row = dynamic_cast<MenuContainer*>(page->messageList->GetChild(k));
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->GetChildCount(), 2);
        MenuItem* icon = row->GetChild(0);
        MenuItem* text = row->GetChild(1);
        EXPECT_EQ(text, page->messageButtons[k]);
        EXPECT_GT(row->y, previousBottom) << "rows stand one under the other";
        previousBottom = row->y + row->height - 1;
        EXPECT_LT(icon->x + icon->width, text->x + 1) << "the icon left of the text";
        for (const MenuItem* item : {icon, text})
        {
            EXPECT_GE(item->x, page->outerPanel->x);
            EXPECT_LE(item->x + item->width, page->outerPanel->x + page->outerPanel->width);
            EXPECT_LE(item->y + item->height, page->outerPanel->y + page->outerPanel->height);
            // Glyphs and icons leave background showing, so more than a quarter of the box is
            // enough: over 400 changed pixels for a 40 by 40 icon.
            EXPECT_GT(ChangedIn(shown, bare, item), item->width * item->height / 4) << "drawn";
        }
    }
}
