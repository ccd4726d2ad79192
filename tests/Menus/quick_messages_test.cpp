// The quick chat messages page: four rows of icon and text button over messages 0 to 3, a text wider than
// the list cut with "...", the shared keyboard offering the whole message, and a confirmed text stored in
// the player's options (at most 63 units, never into messages 4 to 7), the rows rebuilt and the edited
// button focused again; leaving writes the settings file.
#include "Menus/MenuTestKit.h"
#include "Menus/OfflineMenus.h"

#include "Game/PlayerData/Options.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/CustomizeMessagesMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuTexts.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/utils/DiskFolders.h"

#include <filesystem>
#include <string>

namespace
{
std::u16string Caption(MenuItem* item)
{
    SpriteButton* button = dynamic_cast<SpriteButton*>(item);
    return button ? Text(button->GetShownText()) : u"(not a button)";
}
int TextWidth(const std::u16string& text)
{
    int w = 0, h = 0;
    GetFont(0)->MeasureString(text.c_str(), &w, &h, true);
    return w;
}

class QuickMessagesTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The generated pak gives the fonts that measure the rows and the keyboard's accepted characters.
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the fonts and the texts";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        ASSERT_NE(StrMgr::GetStringsTable(), nullptr);
        SpriteKeyboard::ResetAcceptedCharacters();
        StartMenusOffline();
        manager = MenuManager::GetInstance();
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        GetSettings().SetDefaults();
        GetServerCommand()->SetOffline(false);
        SpriteKeyboard::ResetAcceptedCharacters();
        StrMgr::Reset();
    }
    Options& Messages() { return GetSettings().options; }
    CustomizeMessagesMenuFrame* Open()
    {
        CustomizeMessagesMenuFrame* page = CustomizeMessagesMenuFrame::GetInstance();
        manager->ShowFrame(page, false);
        Steps(1.5f);
        return page;
    }
    // The row's icon (its first child).
    static MenuItem* Icon(CustomizeMessagesMenuFrame* page, int row)
    {
        MenuContainer* r = dynamic_cast<MenuContainer*>(page->messageList->GetChild(row));
        return r ? r->GetChild(0) : nullptr;
    }
    // Confirms text on the shown keyboard as the player does: the text, Enter, the keyboard's next update.
    void Confirm(const char16_t* text)
    {
        SpriteKeyboard* keyboard = manager->GetKeyboard();
        ASSERT_TRUE(keyboard->IsOpen());
        WStrCopyN(keyboard->text, text, SpriteKeyboard::kTextCapacity);
        keyboard->TypeChar(0, 10);
        manager->Update();
    }
    MenuManager* manager = nullptr;
};
} // namespace

TEST_F(QuickMessagesTest, RowsShowMessagesZeroToThreeCutToTheListWhileTheKeyboardOffersTheWholeText)
{
    // A smaller screen: the list narrows with the layout scale, so a 60-character message no longer fits.
    SetScreenSize(720, 480);
    UIScaleX = UIScaleY = 0.75f;
    const std::u16string wide(60, u'W');
    struct Case
    {
        const char16_t* stored;
        const char16_t* offered; // what the keyboard starts with
        bool cut;
    };
    const Case cases[] = {
        {u"Hold the line!", u"Hold the line!", false},
        {wide.c_str(), wide.c_str(), true},
        {u"", u"Messages", false}, // an empty message shows and offers text 453
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WideToCharTemp(c.stored));
        for (int k = 0; k < QUICK_CHAT_COUNT; ++k)
            Messages().SetChatMessage(k, k == 1 ? c.stored : u"Go");
        Messages().SetChatMessage(5, u"Five stays hidden");
        CustomizeMessagesMenuFrame* page = Open();
        page->BuildMessageList();

        ASSERT_EQ(page->messageList->GetChildCount(), CustomizeMessagesMenuFrame::kRowCount);
        ASSERT_EQ(page->messageButtons.Length(), 4);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(page->messageButtons[k]->tag, k);
            ASSERT_NE(Icon(page, k), nullptr);
            EXPECT_EQ(Icon(page, k)->tag, k) << "the icon names the same message";
            EXPECT_EQ(static_cast<SpriteButton*>(Icon(page, k))->frame, k) << "chat icon frame k";
            EXPECT_NE(Caption(page->messageButtons[k]), u"Five stays hidden");
        }

        const std::u16string shown = Caption(page->messageButtons[1]);
        const int limit = page->messageList->width - int(30 * UIScaleX); // 30 layout units
        if (c.cut)
        {
            // The longest beginning that fits, its last four characters given to "...".
            size_t fits = wide.size();
            while (fits > 0 && TextWidth(wide.substr(0, fits)) > limit)
                --fits;
            ASSERT_GT(fits, 4u) << "the list holds more than four characters of the text";
            ASSERT_LT(fits, wide.size()) << "the text is wider than the list";
            EXPECT_EQ(shown, wide.substr(0, fits - 4) + u"...");
            EXPECT_LE(TextWidth(shown), limit);
        }
        else
            EXPECT_EQ(shown, Text(c.offered));

        page->EditMessage(page->messageButtons[1]);
        EXPECT_TRUE(manager->IsKeyboardVisible());
        EXPECT_EQ(Text(manager->GetKeyboard()->GetText()), Text(c.offered));
        EXPECT_EQ(manager->GetKeyboard()->textFont, 2);
        manager->GetKeyboard()->Dismiss();
        Steps(0.5f);
        manager->ClearStack(true);
    }
}

TEST_F(QuickMessagesTest, AConfirmedTextReplacesOnlyTheEditedMessageAndTheEditedButtonIsFocusedAgain)
{
    struct Case
    {
        const char* what;
        bool fromIcon;
        int editedBefore; // the text button edited earlier, -1 none
        const char16_t* typed;
        std::u16string stored;     // message 2 afterwards
        int focusedAfter;          // the text button focused afterwards, -1 the tab keeps it
    };
    const std::u16string seventy(70, u'x');
    const Case cases[] = {
        {"text button", false, -1, u"Hold the line", u"Hold the line", 2},
        {"icon after the second row", true, 1, u"Flank left", u"Flank left", 1},
        {"icon first", true, -1, u"Flank right", u"Flank right", -1},
        {"longer than a message", false, -1, seventy.c_str(), seventy.substr(0, 63), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GetSettings().SetDefaults();
        const char16_t* const others[] = {u"Zero", u"One", u"Two", u"Three", u"Four", u"Five", u"Six", u"Seven"};
        for (int k = 0; k < QUICK_CHAT_COUNT; ++k)
            Messages().SetChatMessage(k, others[k]);
        CustomizeMessagesMenuFrame* page = Open();
        if (c.editedBefore >= 0)
        {
            page->EditMessage(page->messageButtons[c.editedBefore]);
            manager->GetKeyboard()->Dismiss();
            Steps(0.5f);
        }
        page->EditMessage(c.fromIcon ? Icon(page, 2) : page->messageButtons[2]);
        EXPECT_EQ(Text(manager->GetKeyboard()->GetText()), u"Two");
        Confirm(c.typed);

        for (int k = 0; k < QUICK_CHAT_COUNT; ++k)
            EXPECT_EQ(Text(Messages().GetChatMessage(k)), k == 2 ? c.stored : Text(others[k])) << k;
        ASSERT_EQ(page->messageButtons.Length(), 4);
        EXPECT_EQ(Caption(page->messageButtons[2]), CustomizeMessagesMenuFrame::FitMessage(c.stored.c_str(),
                                                                                        page->messageList->width - 30))
            << "the rows are rebuilt from the stored messages";
        if (c.focusedAfter >= 0)
            EXPECT_EQ(page->focusedItem, page->messageButtons[c.focusedAfter]);
        else
            EXPECT_EQ(page->focusedItem, page->tabs[SettingsMenuFrame::TAB_MESSAGES]);
        EXPECT_EQ(manager->GetKeyboard()->contextItem, nullptr) << "no pointer into the deleted rows";
        manager->ClearStack(true);
    }
}

TEST_F(QuickMessagesTest, EmptyTextsAndTagsOutsideTheMessagesStoreNothing)
{
    for (int k = 0; k < QUICK_CHAT_COUNT; ++k)
        Messages().SetChatMessage(k, u"Same");
    CustomizeMessagesMenuFrame* page = Open();
    // An empty text: nothing stored, the focus still returns to the edited button.
    page->EditMessage(page->messageButtons[3]);
    page->OnTextEntered(u"");
    EXPECT_EQ(Text(Messages().GetChatMessage(3)), u"Same");
    EXPECT_EQ(page->focusedItem, page->messageButtons[3]);

    // A context item naming no message of the eight.
    for (int tag : {8, 9, 1000, -1})
    {
        SCOPED_TRACE(tag);
        ProbeItem stranger(10, 10);
        stranger.tag = tag;
        manager->GetKeyboard()->contextItem = &stranger;
        page->OnTextEntered(u"Intruder");
        for (int k = 0; k < QUICK_CHAT_COUNT; ++k)
            EXPECT_EQ(Text(Messages().GetChatMessage(k)), u"Same") << k;
        manager->GetKeyboard()->contextItem = nullptr;
    }
    // Closing the keyboard without a text changes nothing.
    page->EditMessage(page->messageButtons[0]);
    page->OnKeyboardClosed(u"Closed");
    EXPECT_EQ(Text(Messages().GetChatMessage(0)), u"Same");
}

TEST_F(QuickMessagesTest, TheSettingsTabOpensThePageAndLeavingWritesTheSettingsFile)
{
    SettingsMenuFrame::SwitchToPage(CustomizeMessagesMenuFrame::kFrameType);
    CustomizeMessagesMenuFrame* page = CustomizeMessagesMenuFrame::GetInstanceIfAny();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(manager->GetCurrentFrame(), page);
    EXPECT_EQ(page->frameType, 8);
    Steps(1.5f);
    EXPECT_EQ(page->editedIndex, -1);
    EXPECT_EQ(page->focusedItem, page->tabs[SettingsMenuFrame::TAB_MESSAGES]);

    page->EditMessage(page->messageButtons[0]);
    Confirm(u"Cover me");
    const std::filesystem::path file = std::filesystem::path(GetUserFolder()) / "zq_settings.bin";
    std::filesystem::remove(file);
    page->OnLeave();
    ASSERT_TRUE(std::filesystem::exists(file));
    Settings reread;
    ASSERT_TRUE(reread.LoadFromFile(file.c_str()));
    EXPECT_EQ(Text(reread.options.GetChatMessage(0)), u"Cover me");
}
