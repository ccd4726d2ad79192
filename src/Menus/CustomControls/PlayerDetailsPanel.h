#pragma once
// PlayerDetailsPanel: the details page of the two-table score frame. It shows one participant's tank: the
// build's description column on the left, a 3D view of the tank at the right above a row of the build's
// cards, the class icon with the participant's name, a back button that turns the owner's strip back to the
// tables, and a button that keeps a copy of the build among the player's test builds.
//
// The shown object is a plain reference: the owner calls ShowObject(nullptr) before that object goes away.
// The card buttons belong to the card list. Lengths are design units times SpriteScale. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

class CardButton;
class GameObject;
class HMenuItemsSlider;
class ResizableButton;
class SpriteButton;
class StackCfg;
class TankDescriptionPanel;

class PlayerDetailsPanel : public MenuPanel
{
public:
    static constexpr int kCardListRightGap = 300; // units: the list is the panel's width less this
    static constexpr int kCardListHeight = 100;   // units
    static constexpr int kCardListMargin = 5;     // units
    static constexpr int kCardSize = 100;         // units
    static constexpr int kCardSprite = 14, kCardFrame = 34;
    static constexpr int kClassSprite = 3;
    static constexpr int kClassIconRight = 50;    // units from the panel's right edge
    static constexpr int kClassIconBottom = 140;  // units from the panel's bottom edge
    static constexpr int kBackInset = 20;         // units from the top-right corner
    static constexpr int kSaveBelowIcon = 20;     // units below the class icon's top
    static constexpr int kDescriptionWidth = 200; // units
    static constexpr int kTextBack = 1287;
    static constexpr int kTextSaveBuild = 1492;
    static constexpr uint8_t kShade[4] = {15, 19, 37, 200};
    static constexpr float kViewTurnDegrees = 20.0f;
    static constexpr float kViewFovDegrees = 45.0f;
    static constexpr float kViewNear = 1.5f, kViewFar = 4500.0f; // world units
    static constexpr int kCardTypeAccessory = 6, kCardTypeProjectile = 8;

    PlayerDetailsPanel(int width, int height, HMenuItemsSlider* strip);

    void Update() override;
    void Draw() override;
    virtual void DrawTankView();

    // Shows the object's tank (none: nothing). See the .cpp for the steps.
    void ShowObject(GameObject* object);
    // The shown build is kept among the test builds and the save button hides.
    void OnSaveBuild();
    // The card buttons go (the list emptied).
    void DropCards();
    GameObject* GetShownObject() const { return shownObject; }
    // The object's build: the tank's own copy, else its definition's; none for anything else.
    static const StackCfg* BuildOf(GameObject* object);
    // Whether a card of a build gets a button on the page (a drop chance and neither accessory nor ammunition).
    static bool ShowsCard(float dropChance, int cardType);
    // The camera's distance from a model of a size (world units): 0.75 x (2.5 sizes below 4, else 2 sizes).
    static float ViewDistance(float modelSize);

    MenuPanel* cardList = nullptr;
    Array<CardButton*> cardButtons;
    SpriteButton* classIcon = nullptr;
    ResizableButton* backButton = nullptr;
    ResizableButton* saveButton = nullptr;
    TankDescriptionPanel* description = nullptr;
    GameObject* shownObject = nullptr; // not owned
    bool drawTankView = true;          // as the score tables' switch of their small views
    HMenuItemsSlider* strip = nullptr;
    uint8_t backRequested = 0;
    // Told after a save (the owner moves the focus).
    void* ownerContext = nullptr;
    void (*onSaved)(void* context) = nullptr;

private:
    int ViewWidth() const;
};
