#pragma once
// SpritePageIndicator: a row (or column) of dots, one per page, the current page's dot in its own frame.
// A release on it asks for the previous or the next page through plain callbacks with a user pointer.
// SpriteProgressBar: a button showing a background frame, one or two fill frames cut to a progress, an
// optional caption and an optional colour pulse. Main thread only.
#include "SDK/Menus/menu_controls/SpriteButton.h"

#include <cstdint>

class SpritePageIndicator : public MenuItem
{
public:
    static constexpr int kMaxDots = 256;

    SpritePageIndicator(int spacing, int pageCount);

    void Draw() override;
    bool ShowsFocus() override { return true; }
    bool OnPointerDown(int, int) override { return true; }
    bool OnPointerUp(int px, int py) override;
    void Activate() override;
    virtual bool ContainsDots(int px, int py);
    virtual void SetDot(int index, uint8_t state);
    virtual void FillDots(uint8_t state);
    virtual void LayoutDots();

    void SetPages(int spacing, int pageCount);
    void SetCurrentPage(int page);
    void NextPage();
    void PreviousPage();
    void SetSprite(int spriteId);
    void SetDotFrames(int current, int dot);
    // The first dot whose top-left corner lies within 20 scaled pixels of the point; -1 when none.
    int DotAt(int px, int py) const;
    // The frame page i is drawn with: frame 0 for a dot in state 1 or 2, else the current or dot frame.
    int FrameOfDot(int i) const;

    int32_t pageCount = 0;
    int32_t currentPage = 0;
    int32_t spacing = 0;
    int32_t dotWidth = 0, dotHeight = 0;
    bool vertical = false;
    CSprite* sprite = nullptr;
    int32_t dotFrame = 22;
    int32_t currentFrame = 24;
    uint8_t dotStates[kMaxDots] = {};
    void* userData = nullptr;
    MenuCallback onPrevious = nullptr;
    MenuCallback onNext = nullptr;
};

class SpriteProgressBar : public SpriteButton
{
public:
    SpriteProgressBar();
    SpriteProgressBar(int spriteId, int backgroundFrame, int fillFrameId, int fontIndex, const char16_t* text,
                      MenuContainer* parent);

    void Draw() override;
    virtual void SetCaption(const char16_t* text);

    void SetProgress(float p);
    void SetSecondProgress(float p);
    float GetProgress() const { return progress; }
    void SetCaptionLayout(int cx, int cy, uint32_t flags);
    void SetFillFrame(int f);
    void SetSecondFillFrame(int f) { secondFillFrame = f; }
    void SetFrameOffset(int dx, int dy);
    void SetPulse(bool on);

    int32_t fillFrame = 159;
    int32_t secondFillFrame = 159;
    int32_t fillOffsetX = 0, fillOffsetY = 0;
    int32_t fillWidth = 0, fillHeight = 0;
    int32_t fillVisibleWidth = 0;
    int32_t secondVisibleWidth = 0;
    int32_t frameOffsetX = 0, frameOffsetY = 0;
    uint32_t captionFlags = 5;
    float progress = 0.0f, secondProgress = 0.0f;
    bool pulse = false;
    float pulseTime = 0.0f;
    // The colour the last pulsing draw used (white when not pulsing).
    uint8_t pulseColour[4] = {255, 255, 255, 255};

private:
    void MeasureFill();
};
