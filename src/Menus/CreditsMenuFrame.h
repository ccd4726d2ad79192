#pragma once
// The credits page (type 10), a settings page: 205 credit lines scroll upward by themselves in a window
// clipped below the top bar, in a loop, and a drag moves them (the scroll stops from the press to the
// release). Line 2 is the version text; every other line j is the text of id 473 + j; a line starting
// with "#" is a heading, drawn white without its "#". Only lines inside the window are drawn.
#include "Menus/SettingsMenuFrame.h"

#include <cstdint>

class MenuPanel;

class CreditsMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kFrameType = 10;
    static constexpr int kTextTitle = 131;
    static constexpr int kLineCount = 205;
    static constexpr int kFirstTextId = 473;
    static constexpr int kVersionLine = 2;
    static constexpr const char16_t* kVersionText = u"1.0.2";
    static constexpr float kScrollSpeed = 20.0f; // pixels a second, unscaled
    static constexpr int kWrapLines = 206;       // below -206 line heights the loop starts again
    static constexpr int kWindowInset = 40;      // the window ends this far above the bottom

    static CreditsMenuFrame* GetInstance();
    static CreditsMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnEnter() override;
    void OnLeave() override;

    // The scroll of one step: the automatic scroll, the drag, the wrap.
    void StepScroll(float seconds);
    // The text of line j (null outside 0..204).
    static const char16_t* LineText(int line);
    // Whether line j lies inside the window now (only those are measured and drawn).
    bool IsLineShown(int line) const;
    // How many lines the last Draw drew.
    int drawnLines = 0;

    float scrollY = 0.0f;
    int32_t startY = 0;     // the window's height, and where the loop starts again
    int32_t lineHeight = 0;
    int32_t clipX = 0, clipY = 0, clipWidth = 0;
    bool autoScroll = true;
    int32_t dragDelta = 0;
    int32_t lastPointerY = 0;
    MenuPanel* linesPanel = nullptr;

private:
    CreditsMenuFrame();
    friend class MenuFrameSingleton<CreditsMenuFrame>;
};
