#pragma once
// The quick chat messages page of the settings area (type 8): four rows, each the message's chat icon and a
// wide button showing the text (cut with "..." when it is wider than the list). Either opens the shared
// keyboard with the whole message; a confirmed text replaces that message in the player's options, the rows
// are rebuilt and the edited button gets the focus back. Messages 4 to 7 (also sent from the match HUD) are
// not shown here. Leaving the page writes the settings file. Main thread only.
#include "Menus/SettingsMenuFrame.h"
#include "SDK/DataStructures/Array.h"

#include <string>

class MenuPanel;
class SpriteButton;

class CustomizeMessagesMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kFrameType = 8;
    static constexpr int kRowCount = 4;
    static constexpr int kTextEmptyMessage = 453;
    static constexpr int kChatIconSprite = 12;
    static constexpr int kMenuSprite = 14;

    static CustomizeMessagesMenuFrame* GetInstance();
    static CustomizeMessagesMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~CustomizeMessagesMenuFrame() override;

    // The light comes up, no edit is in progress, the Messages tab has the focus.
    void OnEnter() override;

    // Rebuilds the rows from the stored messages.
    virtual void BuildMessageList();
    // Opens the shared keyboard with the message of the pressed icon or text button.
    virtual void EditMessage(MenuItem* button);

    // The keyboard's confirmed text replaces the edited message (at most 63 units are kept).
    void OnTextEntered(const char16_t* text) override;
    // Closing the keyboard without a text changes nothing.
    void OnKeyboardClosed(const char16_t*) override {}

    // The text a row shows: the whole text when it fits maxWidth with font 0, else its longest fitting
    // beginning with the last four characters replaced by "...".
    static std::u16string FitMessage(const char16_t* text, int maxWidth);
    // Message k, or the localized text 453 when it is empty.
    static const char16_t* MessageOrPlaceholder(int k);

    static void OnMessageButton(void* frame, SpriteButton* button);

    MenuPanel* outerPanel = nullptr;
    MenuPanel* messageList = nullptr;
    int32_t editedIndex = -1;
    Array<MenuItem*> messageButtons; // the rows own them

private:
    CustomizeMessagesMenuFrame();
    friend class MenuFrameSingleton<CustomizeMessagesMenuFrame>;
};
