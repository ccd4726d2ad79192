#pragma once
// The player's options, saved inside the settings file. The input code reads the running copy (the global
// settings' options) and the binding menu edits it. Binding tables are indexed by action number: a key
// index (0..95), a virtual-pad button or a virtual-pad axis (0..255), or -1 when unbound.
#include "SDK/serializer/XmlSerializable.h"

constexpr int ACTION_TABLE_SIZE = 256;

class Options : public XmlSerializable
{
public:
    Options() { SetDefaults(); }
    void DescribeXmlFields() override;

    // Every field to its default, then every binding to the defaults.
    virtual void SetDefaults();
    // The three binding tables to the defaults; clears "gamecontroller_default_change".
    virtual void ResetInputMappings();
    virtual void SetDefaultKeyBindings();
    virtual void BuildInputMappingTables();

    // Replaces every binding outside its table's range with that action's default; returns how many.
    // Bindings index the key and pad tables, so a loaded file must pass here before anything reads them.
    int ValidateBindings();

    int desktopInputType;     // "desktop_input_type": 0 keyboard and mouse, 1 pad
    int controlType;          // "control_type": not 0 selects vector movement on the pad in every vehicle
    bool invertPitch;         // "invert_pitch"
    int keyboardKeysMapping[ACTION_TABLE_SIZE];
    int gamecontrollerButtonsMapping[ACTION_TABLE_SIZE];
    int gamecontrollerAxisMapping[ACTION_TABLE_SIZE];
    int gamecontrollerDefaultChange;
    float sfxVolume;          // 0..1
    float mfxVolume;          // 0..1
    float voiceVolume;        // 0..1
    float camDistance;        // "m_camDistance", 0..1
    float mouseSensitivity;   // "desktop_input_type_mouse_sens", 0.1..1.9

    // Keeps the sensitivity in its range and hands it to the engine's ControlSensitivity.
    void ApplyControlSensitivity();
};
