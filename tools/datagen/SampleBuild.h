#pragma once
// The sample tank's build, shared by the generators that place a tank (its definition in sample_match).
#include <string>

// The full text form of the sample tank's build (a medium tank with gun, mortar and accessories, completed
// with its ammunition and the bonus cards its card sets give), made from the components, cards and card
// sets below the current data root (the managers are loaded for the call when empty, and left as found).
// Empty when a card is missing.
std::string SampleTankBuildText();
// A named sample build's full text form ("sample_light", "sample_medium", "sample_heavy", "sample_hover", ...),
// made the same way; empty for another name or when a card is missing.
std::string SampleBuildText(const char* buildName);
