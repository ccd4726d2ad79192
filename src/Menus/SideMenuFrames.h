#pragma once
// Frames that nothing opens yet (only their constructors build them): SideMenuFrame, the base of frames whose
// buttons stand in a column at the right screen edge; SinglePlayerMenuFrame, such a side menu with five
// single-player entries that do nothing yet; SocialMenuFrame, a social page whose button column stays empty.
// Main thread only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"

class MenuPanel;

class SideMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kColumnWidth = 300;
    static constexpr int kPanelWidth = 256;
    static constexpr int kPanelFrame = 109;
    static constexpr int kButtonFrame = 223;

    explicit SideMenuFrame(const char* name);

    // A side button under the last one; by text id its click does nothing.
    SpriteButton* AddSideButtonById(int textId);
    SpriteButton* AddSideButtonByCaption(const char16_t* caption, MenuCallback onClick);
    SpriteButton* AddSideButtonByIdWithButton(int textId, MenuSenderCallback onClick);
    SpriteButton* AddSideButtonByCaptionWithButton(const char16_t* caption, MenuSenderCallback onClick);
    static void OnSideButton(void*) {}

    MenuPanel* sidePanel = nullptr;

private:
    SpriteButton* AddSideButton(SpriteButton* button);
};

class SinglePlayerMenuFrame : public SideMenuFrame
{
public:
    static constexpr int kEntryTexts[5] = {125, 91, 880, 97, 132};
    SinglePlayerMenuFrame();
};

class SocialMenuFrame : public BaseMenuFrame
{
public:
    SocialMenuFrame();
    // The page has nothing to bring up on entry.
    void OnEnter() override {}

    MenuPanel* buttonColumn = nullptr; // stays empty
};
