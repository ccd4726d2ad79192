#include "Game/GameModes/GameModeScripted.h"

#include <cmath>
#include <limits>

int GameModeScripted::s_resultGrade = 0;

void GameModeScripted::StoreResultGrade(float result)
{
    // A cast of NaN or of a value beyond the int range is undefined: such results give the nearest bound.
    constexpr float kMax = 2147483520.0f; // the largest float below 2^31
    if (std::isnan(result))
        s_resultGrade = 0;
    else if (result >= kMax)
        s_resultGrade = std::numeric_limits<int>::max();
    else if (result <= -kMax)
        s_resultGrade = std::numeric_limits<int>::min();
    else
        s_resultGrade = static_cast<int>(result);
}
