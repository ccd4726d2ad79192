#pragma once
// The tank HUD's status dial: one icon per tank system (1 gun, 2 and 3 turret, 4 tracks, 6 engine, 8 optics;
// the others unused), each shown in its hit state or its normal state. The hit record of the followed tank
// switches them as its critical hits start and end; the dial only keeps and answers the states.
#include <cstdint>

class TankStatusHudDial
{
public:
    static constexpr int ICON_COUNT = 9;
    static constexpr int STATE_HIT = 0;
    static constexpr int STATE_NORMAL = 2;

    // The icon's hit state; an icon outside 0..8 is ignored.
    void StartPartDamage(int icon) { Set(icon, STATE_HIT); }
    // The icon's normal state; an icon outside 0..8 is ignored.
    void EndPartDamage(int icon) { Set(icon, STATE_NORMAL); }
    // STATE_NORMAL for an icon outside 0..8.
    int GetIconState(int icon) const { return icon >= 0 && icon < ICON_COUNT ? states[icon] : STATE_NORMAL; }
    bool shown = true; // a mode may hide the whole dial
    void ResetIcons()
    {
        for (int& s : states)
            s = STATE_NORMAL;
    }

private:
    void Set(int icon, int state)
    {
        if (icon >= 0 && icon < ICON_COUNT)
            states[icon] = state;
    }
    int states[ICON_COUNT] = {STATE_NORMAL, STATE_NORMAL, STATE_NORMAL, STATE_NORMAL, STATE_NORMAL,
                              STATE_NORMAL, STATE_NORMAL, STATE_NORMAL, STATE_NORMAL};
};
