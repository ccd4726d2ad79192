#pragma once
// GameModeScripted: the mode of a scripted mission. So far only the grade it keeps of its last result: the
// mission's float result value, truncated, stored when the mode fills its result information. The campaign's
// computer tanks of team 1 are levelled by it (TankDef). The mission flow grows here with the scripted modes.
#include "Game/GameModes/GameModeKelvo.h"

class GameModeScripted : public GameModeKelvo
{
public:
    // The grade last stored; 0 until a scripted mode has filled its result information.
    static int GetResultGrade() { return s_resultGrade; }
    // Stores the result value truncated toward zero; values beyond the int range are clamped to it.
    static void StoreResultGrade(float result);
    // Back to 0 (tests and a new session).
    static void ResetResultGrade() { s_resultGrade = 0; }

private:
    static int s_resultGrade;
};
