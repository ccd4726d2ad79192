#pragma once
// Switches of the world environment that objects read. Set by the map's environment set-up; false by default.

// The environment allows no dynamic lights: objects release theirs and make none.
extern bool EnvironmentNoLightFlag;
