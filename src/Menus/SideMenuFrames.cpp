/*
 * Builds menu pages whose buttons stand at the right of the screen, entirely through constructors
 * and the add helpers. The side base makes one full-height panel, and its helpers create a button,
 * pass it through a shared step that parents it to that panel, then set one of two kinds of click
 * callback. That panel must exist before a button is added, which holds because the base
 * constructor runs first. The social page bypasses this and anchors a panel of its own.
 */
#include "Menus/SideMenuFrames.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"

namespace
{
// Truncates toward zero: at a scale of 1.5, 13 units become 19, not 20.
int SideScaled(int units) { return int(float(units) * UIScaleX); }
constexpr int kMenuSheet = 14;
} // namespace

SideMenuFrame::SideMenuFrame(const char* name) : BaseMenuFrame(name, -1, true)
{
    // The frame's own area is the column at the right edge; its children stand against that edge.
    layoutMode = MENU_LAYOUT_COLUMN;
    hAlign = 2;
    padY = 0;
    width = SideScaled(kColumnWidth);
    // Flush with the right edge: at scale 1 on a screen 1280 wide the column starts at 980.
    baseX = ScreenWidth - width;
    sidePanel = new MenuPanel(kMenuSheet, kPanelFrame, nullptr, MENU_LAYOUT_COLUMN);
    sidePanel->sizeMode = MENU_SIZE_FIXED;
    sidePanel->width = SideScaled(kPanelWidth);
    sidePanel->height = ScreenHeight;
    sidePanel->padY = SideScaled(40);
    AddItem(sidePanel);
    SetBackButtonPosition(SideScaled(60), SideScaled(30));
    SetPosition(baseX, 0);
}

SpriteButton* SideMenuFrame::AddSideButton(SpriteButton* button)
{
    button->userData = this;
    sidePanel->AddItem(button);
    return button;
}

SpriteButton* SideMenuFrame::AddSideButtonById(int textId)
{
    SpriteButton* button = AddSideButton(new SpriteButton(kMenuSheet, kButtonFrame, 0, textId, nullptr, 0));
    button->onClick = &OnSideButton;
    return button;
}

SpriteButton* SideMenuFrame::AddSideButtonByCaption(const char16_t* caption, MenuCallback onClick)
{
    SpriteButton* button = AddSideButton(new SpriteButton(kMenuSheet, kButtonFrame, 0, caption, nullptr, 0));
    button->onClick = onClick;
    return button;
}

SpriteButton* SideMenuFrame::AddSideButtonByIdWithButton(int textId, MenuSenderCallback onClick)
{
    SpriteButton* button = AddSideButton(new SpriteButton(kMenuSheet, kButtonFrame, 0, textId, nullptr, 0));
    button->onClickSender = onClick;
    return button;
}

SpriteButton* SideMenuFrame::AddSideButtonByCaptionWithButton(const char16_t* caption, MenuSenderCallback onClick)
{
    SpriteButton* button = AddSideButton(new SpriteButton(kMenuSheet, kButtonFrame, 0, caption, nullptr, 0));
    button->onClickSender = onClick;
    return button;
}

SinglePlayerMenuFrame::SinglePlayerMenuFrame() : SideMenuFrame("SinglePlayer")
{
    ShowBackButton();
    for (int textId : kEntryTexts)
        AddSideButtonById(textId);
    // The base constructor placed the frame while its panel was still empty, so it is placed again
    // with the entries in.
    SetPosition(baseX, 0);
}

SocialMenuFrame::SocialMenuFrame() : BaseMenuFrame("Social", -1, true)
{
    ShowBackButton();
    buttonColumn = new MenuPanel(kMenuSheet, 0, nullptr, MENU_LAYOUT_COLUMN);
    buttonColumn->FitToBackground();
    buttonColumn->spacingX = buttonColumn->spacingY = SideScaled(13);
    buttonColumn->anchorMode = MENU_ANCHOR_OFFSET;
    buttonColumn->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM;
    buttonColumn->baseX = ScreenWidth - SideScaled(15);
    // The 13 units of the column's own spacing are given back, so at scale 1 the anchor lies 2
    // above the bottom but 15 from the right.
    buttonColumn->baseY = ScreenHeight - SideScaled(15) + SideScaled(13);
    AddItem(buttonColumn);
    SetPosition(0, 0);
}
