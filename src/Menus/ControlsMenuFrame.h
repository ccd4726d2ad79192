#pragma once
// The controls settings page (type 5): three columns side by side. Input: auto-aim, online chat, inverted
// pitch, the keyboard-and-mouse / game-controller choice, natural reverse and the control flag of box 1293.
// Sound: the effects, music and voice volumes, the mouse sensitivity and the HUD layout editor. Language:
// ten buttons. Every change goes to the player's options (and the sound system) at once; leaving the page
// writes the settings file; a new language rebuilds every frame so that each text is laid out in it.
// IngameControlsMenuFrame is the variant of a running match: no language column, no tabs, no menu button.
#include "Menus/SettingsMenuFrame.h"

class MenuPanel;
class SpriteButton;
class SpriteButtonR;
class SpriteCheckbox;
class SpriteRadio;
class SpriteSlider;

class ControlsMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kFrameType = 5;
    static constexpr int kLanguageCount = 10;
    static constexpr int kLanguageSprite = 6;
    static constexpr int kRadioGroup = 5105; // the input-device choice
    static constexpr float kSensitivityLow = 0.1f;
    static constexpr float kSensitivityRange = 1.8f; // the slider's 0..1 spans 0.1..1.9
    static constexpr int kTextGraphicsRestart = 1111;
    // The input column's items, top to bottom.
    enum InputItem
    {
        INPUT_AUTO_AIM,
        INPUT_ONLINE_CHAT,
        INPUT_INVERT_PITCH,
        INPUT_NATURAL_REVERSE,
        INPUT_CONTROL_FLAG,
        INPUT_CHECKBOX_COUNT
    };
    enum Volume
    {
        VOLUME_EFFECTS,
        VOLUME_MUSIC,
        VOLUME_VOICE,
        VOLUME_COUNT
    };

    static ControlsMenuFrame* GetInstance();
    static ControlsMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void Update() override;
    void OnEnter() override;
    void OnLeave() override;

    // Choosing a language: nothing for the current one or a number outside 0..9; otherwise the settings
    // are written, the texts and fonts switch, and the next Update rebuilds every frame.
    void SelectLanguage(int index);
    // The options the controls show (OnEnter): volumes, sensitivity, boxes, the device choice.
    void FollowOptions();
    // The sensitivity a slider value gives, and back.
    static float SensitivityOfSlider(float value) { return value * kSensitivityRange + kSensitivityLow; }
    static float SliderOfSensitivity(float sensitivity) { return (sensitivity - kSensitivityLow) / kSensitivityRange; }
    // Every frame goes and comes back in the new language: on the menu screen the main menu and a new
    // controls page, in a match the match's pause frame. Works through the getters only.
    static void RebuildAllFrames();
    // The match learns the new control flags (only while a match runs; nothing here is sent from the
    // front end).
    static void ApplyControlFlagsToMatch();
    // Whether a match is running (the game screen is the current screen).
    static bool InMatch();

    MenuPanel* columnsRow = nullptr;
    MenuPanel* inputColumn = nullptr;
    MenuPanel* soundColumn = nullptr;
    MenuPanel* languageColumn = nullptr;
    MenuPanel* languageList = nullptr;
    SpriteCheckbox* checkboxes[INPUT_CHECKBOX_COUNT] = {};
    SpriteRadio* keyboardRadio = nullptr;
    SpriteRadio* controllerRadio = nullptr;
    SpriteSlider* volumeSliders[VOLUME_COUNT] = {};
    SpriteSlider* sensitivitySlider = nullptr;
    SpriteButton* customizeButton = nullptr;
    SpriteButton* leftDecoration = nullptr;
    SpriteButton* rightDecoration = nullptr;
    SpriteButtonR* languageButtons[kLanguageCount] = {};
    bool languageChanged = false;
    // Raised only by the graphics callbacks (none of this page's items); leaving reports and clears it.
    static bool s_graphicsChanged;

protected:
    ControlsMenuFrame();
    friend class MenuFrameSingleton<ControlsMenuFrame>;

private:
    void BuildInputColumn();
    void BuildSoundColumn();
    void BuildLanguageColumn();
    void MarkLanguageButtons();
};

// The controls page inside a match: the language column, the tabs, the menu button and the left decoration
// hidden, the back button captioned 122. It shares the controls page's instance: either getter's release
// deletes it and clears both.
class IngameControlsMenuFrame : public ControlsMenuFrame
{
public:
    static constexpr int kTextBack = 122;
    static IngameControlsMenuFrame* GetInstance();
    void OnLeave() override;

private:
    IngameControlsMenuFrame();
    friend class ControlsMenuFrame;
};
