#pragma once
// Where the sample skirmish ("maps/edt/sample_skirmish.edt") stands its props and its capture bases' poles:
// the generator places them and builds the map's navigation round them; the tests read the same numbers.
namespace SampleSkirmish
{
// The hills ground's plateau round the centre lies at this height (world units): the bases stand on it.
constexpr float kGround = 20.0f;

struct Prop
{
    const char* name;
    const char* file;
    float x, z; // each stands at the terrain's height under it
};
// Towards the rim of the shared spawn area (radius 80): a computer tank halts to shoot and does not look for
// another firing place when cover blocks its line of fire, so props in the middle stall the free-for-all.
constexpr Prop kProps[] = {
    {"bunker_001", "data/models/ground/bunker.POD", 15.0f, -55.0f},
    {"rocks_001", "data/models/ground/rocks.POD", -85.0f, -40.0f},
    {"bunker_002", "data/models/ground/bunker.POD", -60.0f, 50.0f},
};

constexpr unsigned kHillMode = 32; // king of the hill's mask bit
constexpr unsigned kBaseMode = 64; // capture the base's bit
struct Base
{
    const char* name;
    float x, z, radius, maxInfluence;
    unsigned mask;
};
// One near each start area and one between them; the hill at the centre. Each has a solid pole.
constexpr Base kBases[] = {
    {"base_west", -110.0f, -70.0f, 25.0f, 15.0f, kBaseMode},
    {"base_north", 0.0f, 110.0f, 25.0f, 15.0f, kBaseMode},
    {"base_east", 110.0f, -70.0f, 25.0f, 15.0f, kBaseMode},
    {"hill", 0.0f, -10.0f, 30.0f, 30.0f, kHillMode},
};
} // namespace SampleSkirmish
