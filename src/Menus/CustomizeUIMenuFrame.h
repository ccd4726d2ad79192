#pragma once
// The HUD layout editor (frame type 11): the player drags six controls of the match HUD (the right fire
// button, the tank status dial, the life bar, the mortar and mine buttons, the minimap) over a tiled
// background. Each control shows dimmed at its default place and at full strength where it stands now. One
// button puts them all back, the other stores the layout as "uiOffset_*" fractions of the screen in the
// player's settings and goes back; any other way out keeps the stored layout.
//
// Opened from the menus the editor builds and owns a HUD of its own; opened during a match it edits the
// match's HUD in place (what is dragged moves in the match at once). The HUD's own clamp into the screen asks
// the editor for its HUD (GetHud) so that it leaves that HUD's minimap alone.
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuFrameSingleton.h"

#include <cstdint>

class HudObject;
class ResizableButton;
class TankHUD;
class Texture2D;

class CustomizeUIMenuFrame : public MenuFrame
{
public:
    static constexpr int kFrameType = 11;
    static constexpr int kTextReset = 307;
    static constexpr int kTextSave = 1294;
    static constexpr int kTextInstructions = 1295;
    static constexpr int kButtonMargin = 20;     // the buttons' inner margins, in units of Sx
    static constexpr int kButtonGap = 50;        // each button's distance from the screen's middle, units of Sx
    static constexpr int kInstructionsY = 200;   // units of Sx
    static constexpr int kMovableCount = 6;
    static constexpr float kDefaultPlaceAlpha = 0.5f;
    static constexpr const char* kBackground = "data/sprites/bg_customize_2x.png";

    static CustomizeUIMenuFrame* GetInstance();
    static CustomizeUIMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~CustomizeUIMenuFrame() override;

    void Draw() override;
    // The container's update, then the movable controls taken from the HUD when the list is empty.
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;
    void OnEnter() override;
    // Writes the settings file (the stored layout as it was unless saved), lets go of the HUD (deleting
    // one of its own) and forgets the controls.
    void OnLeave() override;

    // The buttons' click actions (user pointer: the frame).
    static void OnReset(void* frame);
    static void OnSave(void* frame);
    // Every movable control back at its default place; nothing is stored.
    void ResetControls();
    // The twelve "uiOffset_*" values from the HUD's controls (a control the HUD lacks keeps its stored
    // value), the settings file written, and back.
    void SaveLayout();

    // Appends the running match HUD's control of that name, when there is one.
    void AddControlByName(const char* name);
    void AddControl(HudObject* control);

    // The HUD being edited, null when none (read by the HUD's clamp into the screen). A borrowed match HUD
    // counts only while it is still the current mode's: a match that ended took it away.
    TankHUD* GetHud() const;
    bool OwnsHud() const { return ownsHud; }
    const Array<HudObject*>& GetMovableControls() const { return movable; }
    HudObject* GetDraggedControl() const { return dragged; }
    // The six controls of the HUD in list order (a missing one is skipped).
    static void CollectMovableControls(TankHUD* hud, Array<HudObject*>& out);

    ResizableButton* resetButton = nullptr;
    ResizableButton* saveButton = nullptr;
    Texture2D* background = nullptr; // the texture cache's

private:
    CustomizeUIMenuFrame();
    friend class MenuFrameSingleton<CustomizeUIMenuFrame>;
    void LoadBackground();
    void DrawBackground();
    void DrawControls();
    // Corrects the dragged control's offset so it stays on the screen (the minimap and the dial may stick
    // out by half their size on the right and at the bottom).
    static void HoldOnScreen(HudObject* control, bool halfOut);
    void ReleaseHud();
    // Forgets a borrowed HUD (and its controls) that is no longer the current mode's.
    void DropLostHud();

    Array<HudObject*> movable;
    HudObject* dragged = nullptr;
    int32_t lastX = 0, lastY = 0;
    TankHUD* hud = nullptr;
    bool ownsHud = false;
};
