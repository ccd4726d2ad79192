#pragma once
// HelpTipsMenuFrame (type 9): the tutorial tips in pages of nine under the settings' tab, a tip shown over the page.
#include "Menus/SettingsMenuFrame.h"

class HMenuItemsSlider;
class HudTutorialTips;
class ResizableButton;
class SpriteButton;
class SpritePageIndicator;
struct TutorialTipEntry;
template <typename T> class Array;

// The help tips page lists the tips of the tutorial catalogue as buttons, nine to a page, in a horizontal
// strip with one dot per page and the page text ("current/count") under the dots. A tip button shows its tip
// in the HUD's tip panel, drawn over the page; while the tip is up the page's pointer input goes to the panel
// (a tap anywhere closes it and reaches nothing under it), and back, leaving or sliding the page out closes it.
// The tips are those present when the page is built.
class HelpTipsMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kFrameType = 9;
    static constexpr int kTextTitle = 144;
    static constexpr int kTipsPerPage = 9;
    static constexpr int kPageFrame = 110; // menu sheet frame behind each page
    static constexpr const char* kTipsTable = "strings_tutorial_desktop";

    static HelpTipsMenuFrame* GetInstance();
    static HelpTipsMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnEnter() override;
    // Closes a tip still up; the tips page saves nothing.
    void OnLeave() override;
    void Back() override;
    bool OnBackKey() override;
    void ActivateFocused() override;
    void SlideOutChildren() override;

    // Where the page takes its tips (tests replace it): the catalogue's entries, built on first use.
    static const Array<TutorialTipEntry*>& (*s_tipList)();
    static const Array<TutorialTipEntry*>& CatalogTips();

    static void OnTipButton(void* frame, SpriteButton* button);
    // The strip's page values are the page index plus one (the strip never announces a value of 0).
    static void OnPageChanged(void* frame, int value);
    // A tip is up and not yet asked to close.
    bool IsTipShowing() const;
    // The tip panel is on screen (a closing tip still fades out over the page).
    bool IsTipOnScreen() const;
    void CloseTip();
    // "current/count" of the dots, empty without pages.
    void FormatPageText(char* out, int capacity) const;

    ResizableButton* firstTipButton = nullptr; // none without tips
    HMenuItemsSlider* strip = nullptr;
    SpritePageIndicator* pageDots = nullptr;
    int pageCount = 0;

private:
    HelpTipsMenuFrame();
    friend class MenuFrameSingleton<HelpTipsMenuFrame>;
};
