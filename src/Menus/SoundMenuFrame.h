#pragma once
// The volumes page the in-match pause frames open (no frame type, no tab of its own; it carries the settings
// tabs as every settings page does): three sliders, sound effects, music and voice, in a panel at the bottom
// right. The stored volumes are the truth: the sliders mirror them at every entry and write them through
// the setters; leaving the page saves the settings file.
#include "Menus/SettingsMenuFrame.h"

class MenuPanel;
class SpriteSlider;

class SoundMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kCornerMargin = 15;    // from the screen's right and bottom edges, scaled
    static constexpr int kCornerRightExtra = 60; // more room at the right, scaled
    static constexpr int kSpacing = 13;          // between the panel's rows, scaled

    static SoundMenuFrame* GetInstance();
    static SoundMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    // The sliders take the stored volumes; the scene's blend target is left as it is.
    void OnEnter() override;

    // The sliders' change callbacks: each stores the volume (0..1) and hands it to the sound layer (the
    // voice volume is only stored).
    // The effects volume also returns the sound layer's result code (0 done).
    static int SetEffectsVolume(float value);
    static void SetMusicVolume(float value);
    static void SetVoiceVolume(float value);
    void RefreshSliders();

    SpriteSlider* effectsSlider = nullptr;
    SpriteSlider* musicSlider = nullptr;
    SpriteSlider* voiceSlider = nullptr;
    MenuPanel* cornerPanel = nullptr;

private:
    friend class MenuFrameSingleton<SoundMenuFrame>;
    SoundMenuFrame();
};
