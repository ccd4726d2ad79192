#pragma once
// The player's look sensitivity from the controls options (the option's range is 0.1 to 1.9, 1.0 by
// default). The game's options write it when they are loaded or changed; walking humans scale their
// looking by it.
extern float ControlSensitivity;
