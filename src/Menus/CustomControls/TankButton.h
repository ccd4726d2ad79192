#pragma once
// TankButton: the tank card widget that shows one build. With a build it is a card of the card sheet: the
// card picture, the build's live 3D model turning in the card's "VIEWPORT" box, its level under "LEVEL", one
// row per set card under "SETS" (the set's icon, or its name when the set has none), the class icon at
// "CLASS" and one dot per counted card along "DOTS", tinted by the card's quality. Without a build it is a
// plain button of the menu sheet with an optional background frame and a wrapped caption (the garage's
// "new tank" entry).
// It keeps its own copy of the build and of the model made from it. A tank is active when its owner selected
// it, or when it marks the current build and is the settings' selected build; an active tank lights up and
// turns once every ten seconds, an inactive one fades and settles back.
#include "Game/GameObjects/ObjectModels/CardAnim/ModelViewState.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/math/Vector2.h"

#include <string>
#include <vector>

class SimpleTankDef;
class StackCfg;

class TankButton : public SpriteButton
{
public:
    static constexpr int kMenuSprite = 14, kPlainFrame = 33;
    static constexpr int kCardSprite = 13, kCardFrame = 9, kActiveCardFrame = 12, kLabelOverlayFrame = 13;
    static constexpr int kDotFrame = 15, kClassIconBase = 15;
    static constexpr int kTextLabel = 12;       // the label over an active card
    static constexpr int kTextEmptySlot = 1625; // the caption of an empty slot
    static constexpr float kHighlightRate = 4.0f; // per second
    static constexpr float kTurnRate = 0.1f;      // turns per second
    static constexpr int kTextCapacity = 128;
    static constexpr int kDotRightInset = 30; // units the dots stay clear of the card's right edge
    static constexpr int kDotGap = 2;
    static constexpr uint8_t kDimAlpha = 155;

    // A copy of the build (none: the plain button).
    explicit TankButton(const StackCfg* stack);
    ~TankButton() override;
    // The copy is replaced (null clears it; the sprite and frame stay as they were); the level, sets and model
    // follow the build.
    void SetStack(const StackCfg* stack);
    const StackCfg* GetStack() const { return m_stack; }
    void Update() override;
    void Draw() override;

    // Frame 9 of the card sheet at scale 1 (the comparison columns lay out with it).
    static Vector2 GetCardSize();
    // The dot colour of a card quality; a quality outside 0..4 takes the grey of quality 0.
    static void QualityColour(int quality, uint8_t out[4]);

    // Selected by the owner, or marking the current build and being the settings' selected build.
    bool IsActive();
    // Cut to the label's capacity.
    void SetLabel(const char16_t* text);
    // With a text: wrapped to 90 % of the button's width; null empties it. Either way the text id goes.
    void SetCaption(const char16_t* text);
    void SetEmptySlotCaption();

    // What the last draw put on the card (tests read it back): the dots' qualities in order, the set rows
    // (icon frame or 0) and whether the model and class icon were drawn.
    std::vector<int> drawnDots;
    std::vector<int> drawnSetRows;
    int drawnClassFrame = -1;
    bool drewModel = false;
    int dotsRight = 0; // the x after the last dot drawn, relative to the card

    int32_t level = 1;
    Array<int> setIcons;
    std::vector<std::u16string> setNames;
    ModelViewState view;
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

    SimpleTankDef* GetTankDef() const { return m_tankDef; }

private:
    void DrawCard();
    void DrawPlain();
    void DrawModel(int cx, int cy);
    // The named box of the current frame at the button's scale, or false.
    bool ModuleRect(const char* name, int& mx, int& my, int& mw, int& mh);

    StackCfg* m_stack = nullptr;
    SimpleTankDef* m_tankDef = nullptr;
};
