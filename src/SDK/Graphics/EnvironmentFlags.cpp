/*
 * Provides the single storage behind the switch that the header declares.
 */
#include "SDK/Graphics/EnvironmentFlags.h"

bool EnvironmentNoLightFlag = false;
