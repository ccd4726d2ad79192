#pragma once
// The sample tank's build, shared by the generators that place a tank (its definition in sample_match).
#include <string>

struct DatagenContext;

// The full text form of the sample tank's build (a medium tank with gun, mortar and accessories, completed
// with its ammunition and the bonus cards its card sets give), read from the cards generated so far.
// Empty when the cards cannot be read.
std::string SampleTankBuildText(const DatagenContext& ctx);
