// The pad records' bookkeeping; opening, closing and polling the devices is platform code.
#include "SDK/Input/InputDefs.h"

#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// PadRecord cannot be copied, so this form relies on each element being constructed in place from
// its initialiser.
PadRecord g_padRecords[PAD_RECORDS] = {PadRecord(0), PadRecord(1)};

// Null becomes an empty name. The snprintf bound keeps at most 14 characters and the terminator,
// so an overlong text cannot overrun the field even if execution continues past the assertion.
void CopyPadName(char* out, const char* text)
{
    if (!text)
        text = "";
    if (strlen(text) >= PadNameSet::MAX_NAME_LEN)
        KV_ASSERT_MSG(false, "Expression: strlen(name) < MAX_NAME_LEN");
    snprintf(out, PadNameSet::MAX_NAME_LEN, "%s", text);
}
}

// Names count from 1 while indexes count from 0: record 0, button 0 gets "Joy1 B1", "J1_B1" and
// "B1". The ids are written only here in this file; the name setters leave them alone.
PadRecord::PadRecord(int number)
{
    memset(buttons, 0, sizeof(buttons));
    memset(axes, 0, sizeof(axes));
    memset(axisFlags, 0, sizeof(axisFlags));
    ResetStates();
    padNumber = number;
    deviceIndex = -1;
    instanceId = -1;
    axisCount = buttonCount = hatCount = 0;
    // Must be null before SetDeviceName or the destructor runs, since both call delete[] on it.
    deviceName = nullptr;
    controller = nullptr;
    joystick = nullptr;
    char text[32];
    for (int i = 0; i < PAD_BUTTONS; ++i)
    {
        snprintf(text, sizeof(text), "Joy%d B%d", number + 1, i + 1);
        CopyPadName(buttons[i].name, text);
        snprintf(text, sizeof(text), "J%d_B%d", number + 1, i + 1);
        CopyPadName(buttons[i].id, text);
        snprintf(text, sizeof(text), "B%d", i + 1);
        CopyPadName(buttons[i].shortName, text);
    }
    for (int i = 0; i < PAD_AXES; ++i)
    {
        snprintf(text, sizeof(text), "Joy%d A%d", number + 1, i + 1);
        CopyPadName(axes[i].name, text);
        snprintf(text, sizeof(text), "J%d_A%d", number + 1, i + 1);
        CopyPadName(axes[i].id, text);
        snprintf(text, sizeof(text), "A%d", i + 1);
        CopyPadName(axes[i].shortName, text);
    }
}

// The devices are left to SDL's own shutdown: the records outlive SDL_Quit.
PadRecord::~PadRecord() { delete[] deviceName; }

// The live states and their latches have to be cleared together: a change left pending would later
// be read as a press or release that never happened. Names, axis flags and device handles are
// kept.
void PadRecord::ResetStates()
{
    memset(buttonsPrevious, 0, sizeof(buttonsPrevious));
    memset(buttonsCurrent, 0, sizeof(buttonsCurrent));
    memset(buttonsLive, 0, sizeof(buttonsLive));
    memset(buttonLatches, 0, sizeof(buttonLatches));
    memset(axisValues, 0, sizeof(axisValues));
    memset(axisPrevious, 0, sizeof(axisPrevious));
    memset(axisSnapshot, 0, sizeof(axisSnapshot));
    hatX = hatY = 0.0f;
}

// The latch counts changes without storing their direction, so a repeated down must be filtered
// out or it would be read as a release. A press and release between two reads leave the live state
// at 0 with two changes pending, which the next reads show as 1, then 0.
void PadRecord::OnButtonEvent(int button, bool down)
{
    if (button < 0 || button >= PAD_BUTTONS || buttonsLive[button] == (down ? 1 : 0))
        return;
    buttonsLive[button] = down ? 1 : 0;
    buttonLatches[button].Push();
}

// Reading uses up a pending change, so call it once per button and frame; a second call would
// already show the next change.
uint8_t PadRecord::ReadButton(int button)
{
    if (button < 0 || button >= PAD_BUTTONS)
        return 0;
    return buttonLatches[button].Read(buttonsLive[button]);
}

// Writes this frame's state directly, bypassing the live state and the latch. It counts as a press
// only while buttonsPrevious still holds 0.
void PadRecord::SetButtonDown(int button)
{
    if (button >= 0 && button < PAD_BUTTONS)
        buttonsCurrent[button] = 1;
}

void PadRecord::SetButtonUp(int button)
{
    if (button >= 0 && button < PAD_BUTTONS)
        buttonsCurrent[button] = 0;
}

// The lowest index wins when several buttons go down in one frame; -1 means none, which
// AnyButtonPressed relies on.
int PadRecord::FirstButtonPressed() const
{
    for (int i = 0; i < PAD_BUTTONS; ++i)
        if (buttonsCurrent[i] && !buttonsPrevious[i])
            return i;
    return -1;
}

int PadRecord::FirstButtonReleased() const
{
    for (int i = 0; i < PAD_BUTTONS; ++i)
        if (!buttonsCurrent[i] && buttonsPrevious[i])
            return i;
    return -1;
}

bool PadRecord::AnyButtonPressed() const { return FirstButtonPressed() >= 0; }
bool PadRecord::AnyButtonReleased() const { return FirstButtonReleased() >= 0; }

void PadRecord::SnapshotAxes() { memcpy(axisSnapshot, axisValues, sizeof(axisSnapshot)); }

// The snapshot mode suits axes that do not rest at 0. An axis resting at -1 gives 1.0 in absolute
// mode and is reported untouched; against a snapshot of -1 it gives 0 and must rise above -0.25.
// The lowest moved index is returned, and exactly 0.75 does not count.
int PadRecord::FindMovedAxis(bool fromSnapshot) const
{
    for (int i = 0; i < PAD_AXES; ++i)
    {
        float moved = fromSnapshot ? std::fabs(axisSnapshot[i] - axisValues[i]) : std::fabs(axisValues[i]);
        if (moved > 0.75f)
            return i;
    }
    return -1;
}

// A null id skips the loop and gives -1.
int PadRecord::FindButtonById(const char* id) const
{
    for (int i = 0; id && i < PAD_BUTTONS; ++i)
        if (strcmp(buttons[i].id, id) == 0)
            return i;
    return -1;
}

int PadRecord::FindAxisById(const char* id) const
{
    for (int i = 0; id && i < PAD_AXES; ++i)
        if (strcmp(axes[i].id, id) == 0)
            return i;
    return -1;
}

// Either output pointer may be null. An axis out of range reads as false for both flags, and the
// range test comes first so the array is not indexed with it.
void PadRecord::GetAxisFlags(int axis, bool* halfRange, bool* invert) const
{
    bool valid = axis >= 0 && axis < PAD_AXES;
    if (halfRange)
        *halfRange = valid && axisFlags[axis].halfRange;
    if (invert)
        *invert = valid && axisFlags[axis].invert;
}

void PadRecord::SetAxisFlags(int axis, bool halfRange, bool invert)
{
    if (axis < 0 || axis >= PAD_AXES)
        return;
    axisFlags[axis].halfRange = halfRange ? 1 : 0;
    axisFlags[axis].invert = invert ? 1 : 0;
}

// Replaces only the displayed texts; the id stays, so FindButtonById keeps finding the button
// after a rename. A null text empties that field.
void PadRecord::SetButtonNames(int index, const char* name, const char* shortName)
{
    if (index < 0 || index >= PAD_BUTTONS)
        return;
    CopyPadName(buttons[index].name, name);
    CopyPadName(buttons[index].shortName, shortName);
}

void PadRecord::SetAxisNames(int index, const char* name, const char* shortName)
{
    if (index < 0 || index >= PAD_AXES)
        return;
    CopyPadName(axes[index].name, name);
    CopyPadName(axes[index].shortName, shortName);
}

// Values outside the dead zone are not rescaled, so the result jumps from 0 to 0.1 at its edge:
// 0.09 gives 0, 0.1 stays 0.1 and 1.2 gives 1.
float PadRecord::ShapeAxisValue(float v)
{
    if (v > -0.1f && v < 0.1f)
        return 0.0f;
    if (v < -1.0f)
        return -1.0f;
    if (v > 1.0f)
        return 1.0f;
    return v;
}

// Keeps its own copy, freed by the next call or the destructor. The old text is released first, so
// name must not point into the current deviceName. Null just clears it.
void PadRecord::SetDeviceName(const char* name)
{
    delete[] deviceName;
    deviceName = nullptr;
    if (!name)
        return;
    size_t n = strlen(name);
    deviceName = new char[n + 1];
    memcpy(deviceName, name, n + 1);
}

PadRecord& GetPad(int number)
{
    KV_ASSERT(number >= 0 && number < PAD_RECORDS);
    // If execution continues past the assertion, a bad number yields record 0, so the reference is
    // valid in every case.
    return g_padRecords[(number >= 0 && number < PAD_RECORDS) ? number : 0];
}

void OpenPad(int sdlDeviceIndex)
{
    for (PadRecord& pad : g_padRecords)
    {
        if (!pad.IsOpen())
        {
            pad.Open(sdlDeviceIndex);
            // Stops after one attempt, so a device is not opened on both records. If Open fails,
            // the record stays free for a later device.
            return;
        }
    }
}

void ClosePadByInstance(int instanceId)
{
    for (PadRecord& pad : g_padRecords)
    {
        // The IsOpen test matters because an unused record starts with instanceId -1, which would
        // otherwise match a call with -1.
        if (pad.IsOpen() && pad.instanceId == instanceId)
        {
            pad.Close();
            return;
        }
    }
}
