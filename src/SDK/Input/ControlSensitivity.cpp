/*
 * Defines the shared look sensitivity, which starts out at 1.0.
 */
#include "SDK/Input/ControlSensitivity.h"

float ControlSensitivity = 1.0f;
