#pragma once
// The video settings page (type 6): the window size from the primary display's modes, full screen or
// windowed, the renderer class and, where the graphics device allows them, four post-effect switches
// (depth of field, screen-space reflections, FXAA, soft shadow filtering). Size, display mode and renderer
// class take effect at the next start: a change raises the restart flag, and leaving the page shows the
// restart notice (text 1111) once and clears it. The four switches set the option and the device's flag at
// once. Leaving writes the settings file and "graphics.cfg". The mode list and the switches present are
// fixed for the page's life (built once).
#include "Menus/SettingsMenuFrame.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"

#include <cstdint>

class MenuPanel;
class SpriteCheckbox;
class SpriteHorizontalSelector;

class VideoOptionsMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kFrameType = 6;
    static constexpr int kTextTitle = 1789;
    static constexpr int kTextWindowed = 1790;   // display mode 1
    static constexpr int kTextFullScreen = 1791; // display mode 0
    static constexpr int kTextRendererClass = 1105;
    static constexpr int kTextEffects = 156;
    static constexpr int kTextShadowFilter = 1356;
    static constexpr int kTextRestart = 1111;
    // Whole MiB of video memory the three rich effects need, with the top renderer class.
    static constexpr uint32_t kRichEffectsMemory = 943718400u; // 900 MiB in bytes
    // The renderer classes the selector offers, richest last (lower is richer).
    static constexpr int kRendererClassCount = 5;

    static VideoOptionsMenuFrame* GetInstance();
    static VideoOptionsMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override;

    // The two device tests that decide which switches exist.
    static bool RichEffectsAllowed(int rendererClass, uint32_t videoMemoryBytes);
    static bool ShadowFilterAllowed(int rendererClass) { return rendererClass <= -1; }

    // Control callbacks (the frame is the user pointer).
    static void OnResolutionChanged(void* frame, int modeNumber);
    static void OnDisplayModeChanged(void* frame, int value);
    static void OnRendererClassChanged(void* frame, int value);
    static void OnDofToggled(void* frame, MenuItem* box);
    static void OnSsrToggled(void* frame, MenuItem* box);
    static void OnFxaaToggled(void* frame, MenuItem* box);
    static void OnShadowFilterToggled(void* frame, MenuItem* box);
    // One switch of the page's look, labelled with the text, ticked as asked, added to the option column.
    SpriteCheckbox* NewOptionCheckbox(const char16_t* label, int labelId, bool on, MenuItemCallback callback);

    bool restartFlag = false;
    MenuPanel* outerPanel = nullptr;
    MenuPanel* optionColumn = nullptr;
    SpriteCheckbox* dofBox = nullptr;
    SpriteCheckbox* ssrBox = nullptr;
    SpriteCheckbox* fxaaBox = nullptr;
    SpriteCheckbox* shadowFilterBox = nullptr;
    SpriteHorizontalSelector* rendererSelector = nullptr;
    SpriteHorizontalSelector* displayModeSelector = nullptr;
    SpriteHorizontalSelector* resolutionSelector = nullptr;
    // The display-mode number of the selected size (0 until a mode matches the stored size).
    int selectedModeNumber = 0;

private:
    VideoOptionsMenuFrame();
    friend class MenuFrameSingleton<VideoOptionsMenuFrame>;
    void BuildResolutionSelector();
};
