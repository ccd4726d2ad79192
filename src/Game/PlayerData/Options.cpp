#include "Game/PlayerData/Options.h"

#include "Game/Input/InputBindings.h"
#include "SDK/Input/ControlSensitivity.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/utils/Debug.h"

#include <algorithm>

void Options::DescribeXmlFields()
{
    AddXmlInt("desktop_input_type", &desktopInputType);
    AddXmlInt("control_type", &controlType);
    AddXmlBool("invert_pitch", &invertPitch);
    AddXmlIntArray("keyboard_keys_mapping", keyboardKeysMapping, ACTION_TABLE_SIZE);
    AddXmlIntArray("gamecontroller_buttons_mapping", gamecontrollerButtonsMapping, ACTION_TABLE_SIZE);
    AddXmlIntArray("gamecontroller_axis_mapping", gamecontrollerAxisMapping, ACTION_TABLE_SIZE);
    AddXmlInt("gamecontroller_default_change", &gamecontrollerDefaultChange);
    AddXmlFloat("sfx_volume", &sfxVolume);
    AddXmlFloat("mfx_volume", &mfxVolume);
    AddXmlFloat("voice_volume", &voiceVolume);
    AddXmlFloat("m_camDistance", &camDistance);
    AddXmlFloat("desktop_input_type_mouse_sens", &mouseSensitivity);
}

void Options::ApplyControlSensitivity()
{
    // A damaged file's NaN falls back to the default like any out-of-range value is clamped.
    mouseSensitivity = mouseSensitivity == mouseSensitivity ? std::clamp(mouseSensitivity, 0.1f, 1.9f) : 1.0f;
    ControlSensitivity = mouseSensitivity;
}

void Options::SetDefaults()
{
    desktopInputType = INPUT_DEVICE_KEYBOARD;
    controlType = 0;
    invertPitch = false;
    gamecontrollerDefaultChange = 0;
    sfxVolume = 1.0f;
    mfxVolume = 1.0f;
    voiceVolume = 1.0f;
    camDistance = 0.5f;
    mouseSensitivity = 1.0f;
    ApplyControlSensitivity();
    ResetBindings(this, false);
}

void Options::ResetInputMappings()
{
    ResetBindings(this, false);
    gamecontrollerDefaultChange = 0;
}

void Options::SetDefaultKeyBindings() { WriteDefaultKeyBindings(*this); }

void Options::BuildInputMappingTables() { WritePadMappingTables(*this, padCurrent.inputType); }

int Options::ValidateBindings()
{
    int replaced = 0;
    const int inputType = padCurrent.inputType;
    for (int action = 0; action < ACTION_TABLE_SIZE; ++action)
    {
        int& key = keyboardKeysMapping[action];
        if (key != -1 && (key < 0 || key >= KEY_COUNT))
        {
            key = DefaultKeyBinding(action);
            ++replaced;
        }
        int& button = gamecontrollerButtonsMapping[action];
        if (button != -1 && (button < 0 || button >= VIRTUAL_PAD_ENTRIES))
        {
            button = DefaultPadButton(action, inputType);
            ++replaced;
        }
        int& axis = gamecontrollerAxisMapping[action];
        if (axis != -1 && (axis < 0 || axis >= VIRTUAL_PAD_ENTRIES))
        {
            axis = DefaultPadAxis(action, inputType);
            ++replaced;
        }
    }
    if (replaced > 0)
        DebugLog("\n%d input bindings out of range, replaced by their defaults", replaced);
    return replaced;
}
