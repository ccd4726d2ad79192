/*
 * Keeps the player's settings usable from first start to each later load. DescribeXmlFields ties
 * each stored key to a field, SetDefaults gives the starting values, and ClampValues,
 * FillEmptyChatTexts and ValidateBindings repair what a damaged or old file left behind. The mouse
 * sensitivity also has a global copy, which only ApplyControlSensitivity refreshes here. An active
 * test user overrides the name and the user id. The names shown to others combine the stored
 * player name with the squad data of the profile's current user.
 */
#include "Game/PlayerData/Options.h"

#include "Game/Input/InputBindings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Input/ControlSensitivity.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/utils/Debug.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/StoreGlue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
// The position in this table is the index into uiOffsets, and the string is the stored key.
// Reordering the names alone would hand a saved offset to a different control.
const char* const kOptionsUiOffsetKeys[UI_OFFSET_COUNT] = {
    "uiOffset_leftFire", "uiOffset_rightFire", "uiOffset_tankDialStatus", "uiOffset_speedDial",
    "uiOffset_ammoSelector", "uiOffset_lifeBar", "uiOffset_zoom", "uiOffset_chatBt",
    "uiOffset_pauseBt", "uiOffset_mortarBt", "uiOffset_camera", "uiOffset_miniMap",
    "uiOffset_mineFire", "uiOffset_recordBt", "uiOffset_streamBt",
};

// Entry i is the default of customMessages[i], so the order here is the order of the chat slots.
const char* const kOptionsChatTexts[QUICK_CHAT_COUNT] = {
    "Need back-up!", "Fall back!", "Push! We can do it!", "Get the Sniper!", "GG", "Attack!", "Defend!", "LOL",
};

// ASCII (or Latin-1 as single bytes) into a wide buffer of OPTIONS_TEXT_CAPACITY.
void OptionsCopyAscii(char16_t* out, const char* text)
{
    // The cast to unsigned char keeps bytes from 0x80 up in the Latin-1 range: 0xE9 becomes
    // 0x00E9, not 0xFFE9 as a signed char would give.
    int i = 0;
    for (; text && text[i] && i < OPTIONS_TEXT_CAPACITY - 1; ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    // The loop stops at OPTIONS_TEXT_CAPACITY - 1 at the latest, so the terminator still fits. A
    // null text leaves an empty string.
    out[i] = 0;
}

// Has to run before std::clamp, which lets a NaN through because its comparisons are false.
// Infinities take the fallback too instead of landing on the nearer limit.
float OptionsFinite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
}

const char* Options::UiOffsetKey(int index)
{
    return index >= 0 && index < UI_OFFSET_COUNT ? kOptionsUiOffsetKeys[index] : "";
}

const char* Options::DefaultChatText(int index)
{
    return index >= 0 && index < QUICK_CHAT_COUNT ? kOptionsChatTexts[index] : "";
}

// The strings are the stored names and need not match the members (m_camDistance fills
// camDistance). Renaming one cuts the field off from values saved under the old key.
void Options::DescribeXmlFields()
{
    AddXmlInt("desktop_input_type", &desktopInputType);
    AddXmlFloat("desktop_input_type_keyboard_sens", &keyboardSensitivity);
    AddXmlFloat("desktop_input_type_mouse_sens", &mouseSensitivity);
    AddXmlFloat("desktop_input_type_joystick_sens", &joystickSensitivity);
    AddXmlInt("control_type", &controlType);
    AddXmlBool("natural_reverse", &naturalReverse);
    AddXmlInt("control_flags", &controlFlags);
    AddXmlBool("auto_aim_enabled", &autoAimEnabled);
    AddXmlBool("airplay_enabled", &airplayEnabled);
    AddXmlBool("invert_pitch", &invertPitch);
    AddXmlBool("invert_yaw", &invertYaw);
    AddXmlBool("use_metric_system", &useMetricSystem);
    AddXmlBool("idleDetection", &idleDetection);
    AddXmlFloat("controller_sensitivity", &controllerSensitivity);
    AddXmlFloat("sfx_volume", &sfxVolume);
    AddXmlFloat("mfx_volume", &mfxVolume);
    AddXmlFloat("voice_volume", &voiceVolume);
    AddXmlFloat("terrainDetail", &terrainDetail);
    AddXmlFloat("fxDetail", &fxDetail);
    AddXmlInt("langIdx", &langIdx);
    AddXmlInt("cameraType", &cameraType);
    AddXmlInt("selectedTankUniqueID", &selectedTankUniqueID);
    AddXmlWCharArray("playerName", playerName, OPTIONS_TEXT_CAPACITY);
    AddXmlInt("currentDifficulty", &currentDifficulty);
    AddXmlFloat("difficulty", &difficulty);
    AddXmlBool("enableAutoStabilize", &enableAutoStabilize);
    AddXmlBool("allowVibrations", &allowVibrations);
    AddXmlBool("enableEjectByShake", &enableEjectByShake);
    AddXmlInt("rendererClassType", &rendererClassType);
    AddXmlBool("useFXAA_DOF", &useFXAA_DOF);
    AddXmlBool("useDOF", &useDOF);
    AddXmlBool("useFXAA", &useFXAA);
    AddXmlBool("useSSR", &useSSR);
    AddXmlBool("usePCF4", &usePCF4);
    AddXmlBool("fpsLimit", &fpsLimit);
    AddXmlIntArray("gamecontroller_buttons_mapping", gamecontrollerButtonsMapping, ACTION_TABLE_SIZE);
    AddXmlIntArray("gamecontroller_axis_mapping", gamecontrollerAxisMapping, ACTION_TABLE_SIZE);
    AddXmlIntArray("keyboard_keys_mapping", keyboardKeysMapping, ACTION_TABLE_SIZE);
    AddXmlIntArray("gamecontroller_buttons_mapping_ios", gamecontrollerButtonsMappingIos, ACTION_TABLE_SIZE);
    AddXmlIntArray("gamecontroller_axis_mapping_ios", gamecontrollerAxisMappingIos, ACTION_TABLE_SIZE);
    AddXmlInt("fbLike", &fbLike);
    AddXmlInt("gamecontroller_default_change", &gamecontrollerDefaultChange);
    AddXmlFloat("m_camDistance", &camDistance);
    AddXmlBool("retinaDisabled", &retinaDisabled);
    AddXmlBool("enableUHQ", &enableUHQ);
    for (int i = 0; i < QUICK_CHAT_COUNT; ++i)
    {
        // The prefix takes 15 characters and an int at most 11, so 32 bytes hold every key with
        // its terminator.
        char key[32];
        snprintf(key, sizeof(key), "customMessages_%d", i);
        AddXmlWCharArray(key, customMessages[i], OPTIONS_TEXT_CAPACITY);
    }
    AddXmlBool("disableOnlineChat", &disableOnlineChat);
    for (int i = 0; i < UI_OFFSET_COUNT; ++i)
        AddXmlVector3(kOptionsUiOffsetKeys[i], &uiOffsets[i]);
}

// Writes the corrected value back to the field as well, so that the saved setting and the global
// agree: 5.0 becomes 1.9 in both, an infinity becomes 1.0.
void Options::ApplyControlSensitivity()
{
    // A damaged file's NaN falls back to the default like any out-of-range value is clamped.
    mouseSensitivity = std::isfinite(mouseSensitivity) ? std::clamp(mouseSensitivity, 0.1f, 1.9f) : 1.0f;
    // The global is a copy: a later change of mouseSensitivity does not reach it until this method
    // runs again.
    ControlSensitivity = mouseSensitivity;
}

void Options::SetDefaults()
{
    desktopInputType = INPUT_DEVICE_KEYBOARD;
    keyboardSensitivity = 1.0f;
    mouseSensitivity = 1.0f;
    joystickSensitivity = 1.0f;
    controlType = 1;
    naturalReverse = true;
    controlFlags = 1;
    autoAimEnabled = false;
    airplayEnabled = true;
    invertPitch = false;
    invertYaw = false;
    useMetricSystem = false;
    idleDetection = false;
    controllerSensitivity = 1.0f;
    sfxVolume = 1.0f;
    mfxVolume = 1.0f;
    voiceVolume = 1.0f;
    terrainDetail = 1.0f;
    fxDetail = 1.0f;
    // Lies outside the 0 to 10 that ClampValues accepts, so a language still unset when that runs
    // becomes 0.
    langIdx = -1;
    cameraType = 0;
    // Names no particular build; KelvoInventory::FindStack answers -1 with the first stack.
    selectedTankUniqueID = -1;
    currentDifficulty = 1;
    difficulty = 1.0f;
    enableAutoStabilize = false;
    allowVibrations = false;
    enableEjectByShake = true;
    rendererClassType = -100;
    useFXAA_DOF = false;
    // The device classes: upper from tier -2 down, top when the video memory is large as well.
    const bool upper = g_GraphicsInfo.qualityTier <= -2;
    const bool top = upper && g_GraphicsInfo.TopQuality();
    // Example: tier -2 without TopQuality gets usePCF4 but none of these three; tier -1 gets none
    // of the four.
    useDOF = top;
    useFXAA = top;
    useSSR = top;
    usePCF4 = upper;
    fpsLimit = false;
    std::fill(std::begin(gamecontrollerButtonsMapping), std::end(gamecontrollerButtonsMapping), UNSET_CONTROLLER_ENTRY);
    std::fill(std::begin(gamecontrollerAxisMapping), std::end(gamecontrollerAxisMapping), UNSET_CONTROLLER_ENTRY);
    std::fill(std::begin(gamecontrollerButtonsMappingIos), std::end(gamecontrollerButtonsMappingIos),
              UNSET_CONTROLLER_ENTRY);
    std::fill(std::begin(gamecontrollerAxisMappingIos), std::end(gamecontrollerAxisMappingIos), UNSET_CONTROLLER_ENTRY);
    fbLike = 0;
    gamecontrollerDefaultChange = 0;
    camDistance = 0.275f;
    retinaDisabled = false;
    enableUHQ = true;
    for (int i = 0; i < QUICK_CHAT_COUNT; ++i)
        OptionsCopyAscii(customMessages[i], kOptionsChatTexts[i]);
    disableOnlineChat = false;
    for (Vector3& offset : uiOffsets)
        offset = Vector3();
    ApplyControlSensitivity();
    // Must follow the fills above, which would otherwise wipe whatever this wrote into the
    // controller tables.
    ResetBindings(this, false);
    MakeDefaultPlayerName(GetStorePersonaName(), playerName);
}

void Options::ResetInputMappings()
{
    ResetBindings(this, false);
    gamecontrollerDefaultChange = 0;
}

void Options::SetDefaultKeyBindings() { WriteDefaultKeyBindings(*this); }

// The tables are written for the pad type current at the time of the call; a later change of pad
// does not alter them until this is called again.
void Options::BuildInputMappingTables() { WritePadMappingTables(*this, padCurrent.inputType); }

// Only the first character decides, so a message of spaces counts as filled, while one the player
// emptied gets its default text back.
void Options::FillEmptyChatTexts()
{
    for (int i = 0; i < QUICK_CHAT_COUNT; ++i)
        if (customMessages[i][0] == 0)
            OptionsCopyAscii(customMessages[i], kOptionsChatTexts[i]);
}

// Two strengths of repair: the first four values only lose NaN and infinity and keep any finite
// number, the others are also forced into their range. An sfxVolume of 1.7 becomes 1.0, a
// voiceVolume of 1.7 stays.
void Options::ClampValues()
{
    keyboardSensitivity = OptionsFinite(keyboardSensitivity, 1.0f);
    joystickSensitivity = OptionsFinite(joystickSensitivity, 1.0f);
    voiceVolume = OptionsFinite(voiceVolume, 1.0f);
    difficulty = OptionsFinite(difficulty, 1.0f);
    controllerSensitivity = std::clamp(OptionsFinite(controllerSensitivity, 1.0f), 0.1f, 1.9f);
    sfxVolume = std::clamp(OptionsFinite(sfxVolume, 1.0f), 0.0f, 1.0f);
    mfxVolume = std::clamp(OptionsFinite(mfxVolume, 1.0f), 0.0f, 1.0f);
    terrainDetail = std::clamp(OptionsFinite(terrainDetail, 1.0f), 0.0f, 1.0f);
    if (langIdx < 0 || langIdx > 10)
        langIdx = 0;
    // Fixed at full detail, whatever was loaded.
    fxDetail = 1.0f;
    camDistance = std::clamp(OptionsFinite(camDistance, 0.275f), 0.0f, 1.0f);
    // One bad coordinate resets the whole offset, since the remaining two would place the control
    // somewhere the player never chose.
    for (Vector3& offset : uiOffsets)
        if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
            offset = Vector3();
    ApplyControlSensitivity();
}

// While a test user is active both arguments are ignored and the test name is stored. Otherwise a
// null text gives an empty name.
void Options::SetPlayerName(const char16_t* text, int length)
{
    const TestUserInfo& test = GetTestUserInfo();
    if (test.active)
    {
        OptionsCopyAscii(playerName, test.name);
        return;
    }
    int limit = OPTIONS_TEXT_CAPACITY - 1;
    // A length of 1 or more counts the terminator: 6 lets five characters through, 1 gives an
    // empty name. With 0 or less only the field's own size limits the copy.
    if (length >= 1)
        limit = std::min(limit, length - 1);
    int i = 0;
    for (; text && text[i] && i < limit; ++i)
        playerName[i] = text[i];
    playerName[i] = 0;
}

// An index out of range changes nothing. A null or empty text empties the slot, which
// FillEmptyChatTexts later turns back into the default.
void Options::SetChatMessage(int index, const char16_t* text)
{
    if (index < 0 || index >= QUICK_CHAT_COUNT)
        return;
    int i = 0;
    for (; text && text[i] && i < OPTIONS_TEXT_CAPACITY - 1; ++i)
        customMessages[index][i] = text[i];
    customMessages[index][i] = 0;
}

// The pointer leads into this object, so a later SetChatMessage for the slot changes the text
// behind it. A bad index gives an empty string, not null.
const char16_t* Options::GetChatMessage(int index) const
{
    return index >= 0 && index < QUICK_CHAT_COUNT ? customMessages[index] : u"";
}

// Expects text widened the way MakeDefaultPlayerName does it: the UTF-8 bytes E2 80 99 of a curly
// apostrophe, sign-extended to FFE2 FF80 FF99. The three units shrink to one plain apostrophe.
// Working in place is possible because the write position never passes the read position.
void Options::FixApostrophes(char16_t* name)
{
    int out = 0;
    for (int in = 0; name[in];)
    {
        // The tests run left to right and stop at the first mismatch, so a terminator after the
        // first unit ends the look-ahead before it reads past the string.
        if (name[in] == 0xFFE2 && name[in + 1] == 0xFF80 && name[in + 2] == 0xFF99)
        {
            name[out++] = u'\'';
            in += 3;
        }
        else
            name[out++] = name[in++];
    }
    name[out] = 0;
}

// Needs three characters other than the plain space, all below 256: "A B" has two and fails, "A
// BC" passes. The name must not be null.
bool Options::IsPlayerNameValid(const char16_t* name)
{
    int visible = 0;
    for (int i = 0; name[i]; ++i)
    {
        if (name[i] >= 256)
            return false;
        if (name[i] != u' ')
            ++visible;
    }
    return visible >= 3;
}

// The length test counts bytes before FixApostrophes shortens the text, so a curly apostrophe
// counts as three. A null store name ends as "Player", because the empty result fails the validity
// check. The out buffer needs room for OPTIONS_TEXT_CAPACITY units.
void Options::MakeDefaultPlayerName(const char* storeName, char16_t* out)
{
    // From the environment or the login: a name cut to the field would be another player's name.
    if (storeName && std::strlen(storeName) >= static_cast<size_t>(OPTIONS_TEXT_CAPACITY))
    {
        DebugLog("\nThe player name of %zu characters is longer than a player name (%d at most): \"Player\" is used",
                 std::strlen(storeName), OPTIONS_TEXT_CAPACITY - 1);
        OptionsCopyAscii(out, "Player");
        return;
    }
    int i = 0;
    // The sign extension is deliberate in effect: a byte such as 0xC3 becomes 0xFFC3, which
    // FixApostrophes can match and IsPlayerNameValid rejects. Widening through unsigned char would
    // break the match and let undecoded UTF-8 bytes pass as Latin-1 letters.
    for (; storeName && storeName[i] && i < OPTIONS_TEXT_CAPACITY - 1; ++i)
        out[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(storeName[i])));
    out[i] = 0;
    FixApostrophes(out);
    if (!IsPlayerNameValid(out))
        OptionsCopyAscii(out, "Player");
}

// An entry of -1 is legal and stays; any other value outside its table's range is replaced in
// place. Controller defaults depend on the pad type, read once so that all actions use the same
// one.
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

// An active test user takes precedence over the profile; 0 means that nobody is logged in.
int64_t GetCurrentUserId()
{
    const TestUserInfo& test = GetTestUserInfo();
    if (test.active)
        return static_cast<int64_t>(test.fifthValue);
    const UserInfo* user = GetProfile()->GetCurrentUser();
    return user ? user->id : 0;
}

// Comes from the server command, not the profile or the test user, so it can differ from
// GetCurrentUserId.
int64_t GetServerOwnerId() { return GetServerCommand()->GetUserId(); }

namespace options_display
{
// Room for the marks, the longest tag kept and the name.
constexpr int kTagMax = 32;
// The marks take six units, so with the terminator the 8 leaves one spare and a full tag and name
// fit uncut.
char16_t s_displayName[8 + kTagMax + OPTIONS_TEXT_CAPACITY];
constexpr int kDefaultNameTextIndex = 1469;
}

// Without a user or squad tag this is playerName itself. Otherwise it is one static buffer shared
// by all Options objects and overwritten by the next such call, so copy the text to keep it. Tag
// "ABC" and name "Kelvo" give unit 5, ";[ABC]", unit 11, ";Kelvo".
const char16_t* Options::GetPlayerDisplayName() const
{
    const UserInfo* user = GetProfile()->GetCurrentUser();
    if (!user || user->squad.tag.empty())
        return playerName;
    std::u16string text;
    text += char16_t(5);
    text += u";[";
    text += user->squad.tag.substr(0, options_display::kTagMax);
    text += u']';
    text += char16_t(11);
    text += u';';
    for (int i = 0; i < OPTIONS_TEXT_CAPACITY && playerName[i]; ++i)
        text += playerName[i];
    constexpr size_t capacity = sizeof(options_display::s_displayName) / sizeof(char16_t);
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::char_traits<char16_t>::copy(options_display::s_displayName, text.data(), n);
    options_display::s_displayName[n] = 0;
    return options_display::s_displayName;
}

// The fallback stands in for a missing user only; a user with an empty squad name gives an empty
// string. The pointer belongs to the user record and must not outlive it.
const char16_t* Options::GetBrigadeName()
{
    const UserInfo* user = GetProfile()->GetCurrentUser();
    return user ? user->squad.name.c_str() : u"Brigade";
}

void ClearCurrentUser(Options& options)
{
    GetProfile()->ForgetCurrentUser();
    if (GetTestUserInfo().active)
    {
        // The arguments do not matter here: SetPlayerName stores the test name for an active test
        // user.
        options.SetPlayerName(nullptr, 0);
        return;
    }
    // The index is valid only when the count is greater than it; with exactly 1469 texts the last
    // index is 1468 and the fallback is used.
    const char16_t* text = StrMgr::GetTextCount() > options_display::kDefaultNameTextIndex
                               ? StrMgr::GetTextByIndex(options_display::kDefaultNameTextIndex)
                               : u"DUMMY";
    options.SetPlayerName(text, 0);
}

// Unlike the OptionsFinite path, only NaN gives full volume by default; infinities are clamped, so
// minus infinity becomes 0.
float VolumeInRange(float volume)
{
    if (std::isnan(volume))
        return 1.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}
