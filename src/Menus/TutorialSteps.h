#pragma once
// The four steps of the meta-game tutorial, each tied to one menu frame and scripted as numbered sub-steps:
// building a first tank and modifying a built one (the tank assembly frame), fitting an accessory (the
// accessories frame) and the inventory. A sub-step shows one text of "strings_tutorial_desktop", highlights
// a widget or area, may let presses through one rectangle, and advances on an acknowledgement (the done flag:
// a click, Escape, or the confirm key while it waits for one) or when the frame's state changes. The steps
// read their frame's widgets through the frames' getters on every update: a widget that is missing holds
// the sub-step without a highlight, and nothing is kept across updates that a frame's release could free.
#include "Menus/MetaGameTutorial.h"

class BaseMenuFrame;
class MenuFrame;
class MenuItem;

// What every step shares: the screen and bar sizes, and highlights and rectangles of widgets.
class MetaGameTutorialMenuStep : public MetaGameTutorialStep
{
public:
    using MetaGameTutorialStep::MetaGameTutorialStep;
    void Finish() override {}
    void OnEvent(int) override {}

protected:
    // The step's first text, sub-step 0, input captured, waiting for an acknowledgement.
    void Begin(int firstTextId);
    // Once the sub-step is acknowledged: the next sub-step with its text; false while it is not.
    bool Acknowledged(int nextSub, int textId);
    // The whole screen dims at once: a hole of no height at the bottom edge.
    void DimWholeScreen();
    // Highlight centred on the item, its size times the factors.
    void HighlightItem(const MenuItem* item, float widthFactor, float heightFactor);
    // The frame's focused item (nothing without frame or item).
    static void Focus(MenuFrame* frame, MenuItem* item);
    // Heights of the current frame's top and bottom bars, 0 when missing.
    static void BarHeights(const BaseMenuFrame* frame, int* top, int* bottom);
    static float Scale();
};

class TutBuildTank : public MetaGameTutorialMenuStep
{
public:
    static constexpr int kFirstText = 37;
    explicit TutBuildTank(MetaGameTutorial* tutorial);
    void Start() override;
    void Update() override;
    void Draw() override;
};

class TutModifyTank : public MetaGameTutorialMenuStep
{
public:
    static constexpr int kFirstText = 59;
    explicit TutModifyTank(MetaGameTutorial* tutorial);
    void Start() override;
    void Update() override;
    void Draw() override;
};

class TutTankAccesories : public MetaGameTutorialMenuStep
{
public:
    static constexpr int kFirstText = 54;
    explicit TutTankAccesories(MetaGameTutorial* tutorial);
    void Start() override;
    void Update() override;
    void Draw() override;
};

class TutInventory : public MetaGameTutorialMenuStep
{
public:
    static constexpr int kFirstText = 45;
    explicit TutInventory(MetaGameTutorial* tutorial);
    void Start() override;
    void Update() override;
    void Draw() override;
};
