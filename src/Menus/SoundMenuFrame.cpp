#include "Menus/SoundMenuFrame.h"

#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/utils/SoundServices.h"

namespace soundframe_detail
{
// The labels above the three sliders: the controls page's volume texts.
constexpr int kTextSound = 121;

int ScaledX(int pixels) { return int(float(pixels) * UIScaleX); }
int ScaledY(int pixels) { return int(float(pixels) * UIScaleY); }

void OnEffects(void*, float value) { SoundMenuFrame::SetEffectsVolume(value); }
void OnMusic(void*, float value) { SoundMenuFrame::SetMusicVolume(value); }
void OnVoice(void*, float value) { SoundMenuFrame::SetVoiceVolume(value); }

SpriteSlider* AddSlider(MenuPanel* panel, SliderCallback callback, void* frame)
{
    SpriteSlider* slider = new SpriteSlider(panel);
    slider->callback = callback;
    slider->userData = frame;
    return slider;
}
} // namespace soundframe_detail

SoundMenuFrame::SoundMenuFrame() : SettingsMenuFrame("SoundMenuFrame", FRAME_TYPE_NONE)
{
    using namespace soundframe_detail;
    ShowBackButton();
    cornerPanel = new MenuPanel(14, 0, nullptr, MENU_LAYOUT_COLUMN);
    cornerPanel->sizeMode = MENU_SIZE_GROW;
    cornerPanel->spacingX = cornerPanel->spacingY = ScaledX(kSpacing);
    cornerPanel->anchorMode = MENU_ANCHOR_OFFSET;
    cornerPanel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM;
    cornerPanel->baseX = ScreenWidth - ScaledX(kCornerMargin) - ScaledX(kCornerRightExtra);
    cornerPanel->baseY = ScreenHeight - ScaledY(kCornerMargin) + cornerPanel->spacingY;
    // The page's own sliders, in the order effects, music, voice, under one heading: the panel is their place.
    new SpriteLabel(1, kTextSound, cornerPanel, 0);
    effectsSlider = AddSlider(cornerPanel, &OnEffects, this);
    musicSlider = AddSlider(cornerPanel, &OnMusic, this);
    voiceSlider = AddSlider(cornerPanel, &OnVoice, this);
    AddItem(cornerPanel);
    SetPosition(0, 0);
}

SoundMenuFrame* SoundMenuFrame::GetInstance() { return MenuFrameSingleton<SoundMenuFrame>::Get(); }
SoundMenuFrame* SoundMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<SoundMenuFrame>::GetIfAny(); }
void SoundMenuFrame::ReleaseInstance() { MenuFrameSingleton<SoundMenuFrame>::Release(this); }

void SoundMenuFrame::OnEnter() { RefreshSliders(); }

int SoundMenuFrame::SetEffectsVolume(float value)
{
    GetSettings().options.sfxVolume = value;
    // Without a master channel group the sound layer reports it and only the option changes.
    return GetSoundServices().SetMasterVolume(VolumeInRange(value));
}

void SoundMenuFrame::SetMusicVolume(float value)
{
    GetSettings().options.mfxVolume = value;
    GetSoundServices().SetMusicVolume(VolumeInRange(value));
}

void SoundMenuFrame::SetVoiceVolume(float value) { GetSettings().options.voiceVolume = value; }

void SoundMenuFrame::RefreshSliders()
{
    const Options& options = GetSettings().options;
    const float values[3] = {options.sfxVolume, options.mfxVolume, options.voiceVolume};
    SpriteSlider* sliders[3] = {effectsSlider, musicSlider, voiceSlider};
    for (int i = 0; i < 3; ++i)
        if (sliders[i])
            sliders[i]->SetValue(VolumeInRange(values[i]));
    SetPosition(0, 0);
}
