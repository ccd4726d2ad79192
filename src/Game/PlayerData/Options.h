#pragma once
// The player's options, saved inside the settings file. The input code reads the running copy (the global
// settings' options) and the binding menu edits it. Binding tables are indexed by action number: a key
// index (0..95), a virtual-pad button or a virtual-pad axis (0..255), or -1 when unbound.
#include "SDK/math/Vector3.h"
#include "SDK/serializer/XmlSerializable.h"

#include <cstdint>

constexpr int ACTION_TABLE_SIZE = 256;
// Wide texts of the record: 63 characters and the terminator.
constexpr int OPTIONS_TEXT_CAPACITY = 64;
constexpr int QUICK_CHAT_COUNT = 8;
constexpr int UI_OFFSET_COUNT = 15;
// Fill value of the controller tables before the defaults of the input type are written.
constexpr int UNSET_CONTROLLER_ENTRY = -255;

class Options : public XmlSerializable
{
public:
    Options() { SetDefaults(); }
    void DescribeXmlFields() override;

    // Every field to its default, then every binding to the defaults, then the default player name.
    virtual void SetDefaults();
    // The three binding tables to the defaults; clears "gamecontroller_default_change".
    virtual void ResetInputMappings();
    virtual void SetDefaultKeyBindings();
    virtual void BuildInputMappingTables();
    // Each empty quick chat message gets its own default text back.
    virtual void FillEmptyChatTexts();
    // Brings loaded values into their ranges; a float that is not a number or infinite takes its default
    // first. Hands the mouse sensitivity to the engine's ControlSensitivity.
    virtual void ClampValues();

    // Replaces every binding outside its table's range with that action's default; returns how many.
    // Bindings index the key and pad tables, so a loaded file must pass here before anything reads them.
    int ValidateBindings();

    // In test-client mode the test user's name, else text: with length >= 1 at most length - 1 characters
    // are taken; never more than 63.
    void SetPlayerName(const char16_t* text, int length);
    // With a logged-in user carrying a brigade tag: code 5, ";[", the tag, "]", code 11, ";" and the player
    // name, in one buffer the next call overwrites (the tag is cut so that the whole fits); else the
    // player name itself.
    const char16_t* GetPlayerDisplayName() const;
    // The logged-in user's brigade name; "Brigade" while there is no user record.
    static const char16_t* GetBrigadeName();
    // Index 0..7; others are ignored (Get returns an empty text).
    void SetChatMessage(int index, const char16_t* text);
    const char16_t* GetChatMessage(int index) const;

    // Each run of the three units a UTF-8 right single quotation mark becomes after sign extension
    // (0xFFE2 0xFF80 0xFF99) turns into one ASCII apostrophe.
    static void FixApostrophes(char16_t* name);
    // Every character below 256 and at least three that are not blanks.
    static bool IsPlayerNameValid(const char16_t* name);
    // The default name from an 8-bit store name (null: none): bytes above 127 sign-extended, apostrophes
    // fixed, "Player" when not valid.
    static void MakeDefaultPlayerName(const char* storeName, char16_t* out);

    int desktopInputType;       // "desktop_input_type": 0 keyboard and mouse, 1 pad
    float keyboardSensitivity;  // "desktop_input_type_keyboard_sens"
    float mouseSensitivity;     // "desktop_input_type_mouse_sens", 0.1..1.9
    float joystickSensitivity;  // "desktop_input_type_joystick_sens"
    int controlType;            // "control_type": not 0 selects vector movement on the pad in every vehicle
    bool naturalReverse;        // "natural_reverse"
    int controlFlags;           // "control_flags"
    bool autoAimEnabled;        // "auto_aim_enabled"
    bool airplayEnabled;        // "airplay_enabled"
    bool invertPitch;           // "invert_pitch"
    bool invertYaw;             // "invert_yaw"
    bool useMetricSystem;       // "use_metric_system"
    bool idleDetection;         // "idleDetection"
    float controllerSensitivity; // "controller_sensitivity", 0.1..1.9
    float sfxVolume;            // 0..1
    float mfxVolume;            // 0..1
    float voiceVolume;          // not clamped
    float terrainDetail;        // 0..1
    float fxDetail;             // 1 after loading
    int langIdx;                // "langIdx": -1 not chosen, 0..10
    int cameraType;             // "cameraType"
    int selectedTankUniqueID;   // "selectedTankUniqueID": -1 none
    char16_t playerName[OPTIONS_TEXT_CAPACITY];
    int currentDifficulty;      // "currentDifficulty"
    float difficulty;           // "difficulty"
    bool enableAutoStabilize;
    bool allowVibrations;
    bool enableEjectByShake;
    int rendererClassType;      // "rendererClassType": -100 never chosen
    bool useFXAA_DOF;
    bool useDOF;                // default: on a top-class graphics device
    bool useFXAA;
    bool useSSR;
    bool usePCF4;               // default: on an upper-class graphics device
    bool fpsLimit;
    int gamecontrollerButtonsMapping[ACTION_TABLE_SIZE];
    int gamecontrollerAxisMapping[ACTION_TABLE_SIZE];
    int keyboardKeysMapping[ACTION_TABLE_SIZE];
    int gamecontrollerButtonsMappingIos[ACTION_TABLE_SIZE];
    int gamecontrollerAxisMappingIos[ACTION_TABLE_SIZE];
    int fbLike;
    int gamecontrollerDefaultChange;
    float camDistance;          // "m_camDistance", 0..1
    bool retinaDisabled;
    bool enableUHQ;
    char16_t customMessages[QUICK_CHAT_COUNT][OPTIONS_TEXT_CAPACITY];
    bool disableOnlineChat;
    Vector3 uiOffsets[UI_OFFSET_COUNT]; // in the order of UiOffsetKey

    // Keeps the sensitivity in its range and hands it to the engine's ControlSensitivity.
    void ApplyControlSensitivity();

    // The names of the HUD control offsets, "uiOffset_leftFire" first.
    static const char* UiOffsetKey(int index);
    // The default quick chat text of message index (0..7).
    static const char* DefaultChatText(int index);
};

// A stored volume as the sliders show it and the sound layer takes it: clamped to 0..1, a value that is not
// a number gives the default 1 ("voice_volume" is kept unclamped in the file).
float VolumeInRange(float volume);

// The player's user id: in test-client mode the test user's fifth command-line value, sign-extended;
// else the logged-in user's id, 0 while nobody is logged in.
int64_t GetCurrentUserId();
// The owner id the game-server client holds (0 before a sign-in gave one).
int64_t GetServerOwnerId();
// Forgets the logged-in user; the player name becomes the test user's name in test-client mode, else the
// main string table's text 1469 ("DUMMY" when the table is shorter).
void ClearCurrentUser(Options& options);
