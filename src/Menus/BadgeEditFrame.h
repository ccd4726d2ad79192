#pragma once
// BadgeEditFrame: the developer badge editor. A badge (BadgeCfg, up to 63 layers, each a tinted, turned and
// scaled icon of the badge sheet, sprite 25) shown live in a zoomed and an actual-size view, a scrolling list
// of layer buttons, sliders for the selected layer's angle and scale, pop-up choosers for its icon and colour,
// and buttons that move it back or forward or delete it; the selected layer can be dragged in the zoomed view.
// No menu route opens it: the developer build's console word "badges" does. Main thread only.
#include "Game/PlayerData/BadgeCfg.h"
#include "Menus/BaseMenuFrame.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/math/Color.h"

class SpriteSlider;

constexpr int BADGE_SPRITE = 25;
constexpr int BADGE_ICON_COUNT = 42;
constexpr int BADGE_MAX_LAYERS = 63;

// Each channel c becomes c + 100 when 100 <= c <= 150, else 255 - c; alpha 255.
Color BadgeContrastColor(const Color& color);
// The scale slider (1 at the bottom): 1 gives 25 %, 0 gives 250 %; percent in steps of 5, at least 1, at most 255.
int BadgeScaleFromSlider(float value);
float BadgeSliderFromScale(int scale);
// The angle slider: 0.5 is angle 0; steps of 5 degrees, 0..71.
int BadgeAngleFromSlider(float value);
float BadgeSliderFromAngle(int angle);

class RenderBuffer;
class Texture2D;

// The badge drawn into a 128 x 128 texture (made on first use), layer by layer, earlier layers under later
// ones; and its blink: the selected layer flashes in its contrast colour for 0.7 s.
class BadgeRenderer
{
public:
    static constexpr int kTargetSize = 128;
    BadgeRenderer() = default;
    ~BadgeRenderer();
    BadgeRenderer(const BadgeRenderer&) = delete;
    BadgeRenderer& operator=(const BadgeRenderer&) = delete;
    // Runs the blink down by the frame time: 7.5 flashes a second; at its end no layer is marked.
    void Update(float dt);
    void Blink(int layerIndex);
    // The colour layer i is drawn in now: its palette colour, or the contrast colour while it blinks on.
    Color LayerColor(const BadgeCfg& badge, int index) const;
    // Clears the texture (opaque dark grey) and draws every layer with an icon: the icon of the badge sheet centred
    // on (2x - 128, 2y - 128), scaled by scale / 100 and turned by angle / 72 of a turn, in LayerColor. Not
    // inside a 2D run (it opens its own); the render target in use before is current again afterwards, its
    // contents kept. Nothing without a device.
    void Render(const BadgeCfg& badge);
    // The badge's texture; null before the first Render.
    Texture2D* GetTexture() const;

    RenderBuffer* target = nullptr; // owned
    int selectedIndex = -1;
    float blinkTimer = -1.0f;
    bool blinkOn = false;
};

// The badge's view: the zoomed area where the selected layer is dragged, and the actual size.
class BadgeImage : public MenuItem
{
public:
    BadgeImage();
    void Draw() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;

    // The badge (not owned) with its first layer selected.
    void SetBadge(BadgeCfg* badge);
    // The zoomed area relative to the item: the menu sheet's frame 415 module "AREA_ZOOM" when the sheet has it,
    // else the whole item.
    void GetZoomArea(int* left, int* top, int* w, int* h) const;

    BadgeRenderer renderer;
    BadgeCfg* badge = nullptr;
    BadgeLayerCfg* selectedLayer = nullptr;
    bool dragging = false;
    int pressX = 0, pressY = 0; // relative to the item
    int startX = 0, startY = 0; // the layer's place in -128..382 coordinates when the drag began
    int zoomLeft = 0, zoomTop = 0, zoomWidth = 0, zoomHeight = 0;
};

// One layer's button in the list (or, without a layer, the add button).
class LayerButton : public SpriteButton
{
public:
    LayerButton();
    void Draw() override;
    // "X: %d", "Y: %d", "A: %d", "S: %d%%" of the layer.
    static void DescribeLayer(const BadgeLayerCfg& layer, char lines[4][32]);

    BadgeLayerCfg* layer = nullptr;
    bool selected = false;
};

// One choice of a chooser: an icon of the badge sheet in a colour.
class ChooseButton : public SpriteButton
{
public:
    ChooseButton(int iconFrame, const Color& color, int key);
    void Draw() override;

    int iconFrame = 0;
    Color color{255, 255, 255, 255};
    int key = 0;
    bool selected = false;
};

// A pop-up grid of choices; a press outside closes it.
class ChoosePanel : public MenuPanel
{
public:
    using ChoiceCallback = void (*)(void* owner, int key);
    ChoosePanel();
    bool OnPointerDown(int px, int py) override;
    void ForgetItem(MenuItem* item) override;

    void AddChoice(int iconFrame, const Color& color, int key);
    void Select(int key);
    // A button was clicked: it becomes the selection and the owner hears of it.
    void Choose(int key);
    void Open(MenuContainer* container);
    void Close();

    MenuPanel* inner = nullptr;
    Array<ChooseButton*> buttons;
    int selectedKey = -1;
    bool shown = false;
    bool closeOnChoose = false;
    void* owner = nullptr;
    ChoiceCallback onChoose = nullptr;

private:
    static void OnButton(void* panel, SpriteButton* button);
};

class BadgeEditFrame : public BaseMenuFrame
{
public:
    static constexpr int kLayerButtons = 64;
    static constexpr int kTextIcon = 1540, kTextColour = 1541, kTextBack = 1542, kTextForward = 1543,
                         kTextDelete = 1544;

    static BadgeEditFrame* GetInstance();
    static BadgeEditFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~BadgeEditFrame() override;

    void OnEnter() override;
    void SlideOutChildren() override;
    void Update() override;
    void ForgetItem(MenuItem* item) override;
    // Before the menus' 2D pass: the badge into its texture.
    void PreRender() override;

    void SelectLayer(BadgeLayerCfg* layer);
    void OnLayerButton(LayerButton* button);
    void AddLayer();
    void DeleteLayer();
    void MoveLayerBack();
    void MoveLayerForward();
    void OnScaleSlider(float value);
    void OnAngleSlider(float value);
    void SetIcon(int key);
    void SetColour(int index);
    void ToggleChooser(ChoosePanel* chooser);
    // The buttons in the list now (layer buttons, then the add button when shown).
    int CountListedButtons() const;
    bool IsAddButtonListed() const;

    BadgeCfg badge;
    BadgeLayerCfg* selectedLayer = nullptr;
    MenuPanel* layerList = nullptr;
    BadgeImage* image = nullptr;
    SpriteSlider* angleSlider = nullptr;
    SpriteSlider* scaleSlider = nullptr;
    LayerButton* layerButtons[kLayerButtons] = {};
    LayerButton* addButton = nullptr;
    ChoosePanel* iconChooser = nullptr;
    ChoosePanel* colourChooser = nullptr;
    SpriteButton* bottomButtons[5] = {};

private:
    friend class MenuFrameSingleton<BadgeEditFrame>;
    BadgeEditFrame();
    // Layer i to button i (the list shows buttons 0..n-1, then the add button below 63 layers).
    void RelistButtons();
    void Unlist(MenuItem* item);
    int IndexOfLayer(const BadgeLayerCfg* layer) const;
    static void OnLayerClicked(void* frame, SpriteButton* button);
    static void OnAddClicked(void* frame);
    static void OnBottomClicked(void* frame, SpriteButton* button);
    static void OnScale(void* frame, float value);
    static void OnAngle(void* frame, float value);
    static void OnIconChosen(void* frame, int key);
    static void OnColourChosen(void* frame, int key);
};
