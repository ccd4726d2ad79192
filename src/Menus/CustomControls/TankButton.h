#pragma once
// TankButton: the tank card widget that shows one build. It keeps its own copy of the build with the build's
// level (the cards' average, truncated), a label shown over an active card, a caption for the plain form
// (no build: the garage's "new tank" entry), and the view state of its tank picture: the highlight (0..1)
// follows whether the tank is active, and an active tank turns once every ten seconds. A tank is active when
// its owner selected it, or when it marks the current build and is the settings' selected build.
// Still drawn as a plain sprite button: the card's picture, set icons, class icon and card dots come with the
// garage's tiles.
#include "SDK/Menus/menu_controls/SpriteButton.h"

class StackCfg;

class TankButton : public SpriteButton
{
public:
    static constexpr int kSprite = 18, kFrame = 1;
    static constexpr int kTextLabel = 12;       // the label over an active card
    static constexpr int kTextEmptySlot = 1625; // the caption of an empty slot
    static constexpr float kHighlightRate = 4.0f; // per second
    static constexpr float kTurnRate = 0.1f;      // turns per second
    static constexpr int kTextCapacity = 128;

    // A copy of the build (none: an empty tile).
    explicit TankButton(const StackCfg* stack);
    ~TankButton() override;
    // The copy is replaced (null clears it); the level follows the build.
    void SetStack(const StackCfg* stack);
    const StackCfg* GetStack() const { return m_stack; }
    void Update() override;

    // Selected by the owner, or marking the current build and being the settings' selected build.
    bool IsActive();
    void SetLabel(const char16_t* text);
    // With a text: wrapped to 90 % of the button's width; null empties it. Either way the text id goes.
    void SetCaption(const char16_t* text);
    void SetEmptySlotCaption();

    int32_t level = 1;
    char16_t levelText[16] = {};
    int32_t captionTextId = -1;
    char16_t caption[kTextCapacity] = {};
    char16_t label[kTextCapacity] = {};
    bool staleMark = false; // the owning list's scratch flag
    bool selected = false;
    bool markCurrent = true;
    bool dimmed = false;
    bool centredOnBackground = false;
    int32_t backgroundFrame = -1;
    float highlight = 0.0f; // 0..1
    float turnPhase = 0.0f; // 0..1 of a turn

private:
    StackCfg* m_stack = nullptr;
};
