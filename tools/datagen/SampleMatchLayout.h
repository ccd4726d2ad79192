#pragma once
// The sample match's ground for navigation: its terrain "sample" (2000 m, centred, base -100 m) and the boxes
// that stand on its plateau. The generator builds "maps/edt/sample_match.nav" and "sample_match.rsm" from
// it; tests read the same numbers.
#include "SDK/math/Vector3.h"

namespace SampleMatch
{
constexpr float kTerrainSize = 2000.0f;   // metres, as the map's terrain record says
constexpr float kTerrainBase = -100.0f;   // metres
constexpr float kNavHalfExtent = 128.0f;  // metres: the mesh covers [-128, 128] in x and z
constexpr float kSampleStep = 2.0f;       // metres between terrain samples
constexpr int kSpawnSide = 1024;          // spawn grid cells per side
constexpr float kTileSize = 64.0f;        // metres: 4 x 4 tiles

struct Box
{
    float x0, z0, x1, z1, height; // metres above the ground under the box's centre
};
// Obstacles; the last one is a raised platform whose top is an island apart.
constexpr Box kBoxes[] = {
    {-30.0f, -6.0f, -18.0f, 6.0f, 4.0f},
    {10.0f, 14.0f, 22.0f, 26.0f, 4.0f},
    {20.0f, -40.0f, 30.0f, -20.0f, 4.0f},
    {-70.0f, 40.0f, -50.0f, 60.0f, 6.0f},
};
constexpr int kBoxCount = sizeof(kBoxes) / sizeof(kBoxes[0]);

// The team-1 ground units, made only in free roam (the mode whose mask alone holds this bit): where they
// stand (x, z; on the ground), what they carry (weapon list keys), and the free-roam start they aim at.
constexpr unsigned kGroundUnitsModeBit = 256;
constexpr int kGroundUnitsCarWeapon = 1; // "machinegun_1"
constexpr int kGroundUnitsGunWeapon = 8; // "canon_sample": shells
struct GroundUnitsLayout
{
    float carX, carZ, truckX, truckZ, cannonX, cannonZ, artilleryX, artilleryZ;
};
constexpr GroundUnitsLayout kGroundUnits = {50.0f, 95.0f, 70.0f, 70.0f, -45.0f, -45.0f, -75.0f, -5.0f};
constexpr float kGroundUnitsCarYaw = 1.5707963f; // the car faces west (-x), along its way

// The team-1 airplane of free roam ("plane_001"), a computer flying the looped path "plane_path_001": a square
// of corners (+-kPlaneLoopHalf, +-kPlaneLoopHalf) round the map's middle, all kPlaneAboveHills over the
// highest hill (the airplanes' ceiling is 50 over it), at its AI's speed of three quarters of the trainer's
// top speed. Unarmed: the airplane definition's weapon id has no key in map files.
constexpr float kPlaneLoopHalf = 200.0f;  // metres
constexpr float kPlaneAboveHills = 25.0f; // metres
constexpr float kPlaneStartSpeed = 24.0f; // metres a second
// Its wing man "plane_002" on the same loop, with a random formation offset of at most these (x, y, z), starting
// beside the first corner inside the loop.
constexpr const char* kWingmanName = "plane_002";
constexpr Vector3 kWingmanMaxOffset = {40.0f, 10.0f, 40.0f};
constexpr Vector3 kWingmanStart = {0.0f, 10.0f, 40.0f};

// The sea vehicles: a naval vehicle sailing a looped square on the basin's water (centre and half side in
// metres), a helicopter and a second path mover on "path_001".
constexpr float kSeaCentreX = 600.0f;
constexpr float kSeaCentreZ = -600.0f;
constexpr float kSeaLoopHalf = 50.0f;
constexpr float kNavalVehicleMaxSpeed = 8.0f;
constexpr const char* kSeaPathName = "sea_path_001";
constexpr const char* kNavalVehicleName = "navalvehicle_001";
constexpr const char* kHelicopterName = "heli_001";
constexpr const char* kArmedMoverName = "freemoveobj_002";

// The model files of the map's prop kinds (the wall and the crate by the start, the blocks of every material,
// the world props in the ring around the plateau and the boat): the sample environment database holds them.
constexpr const char* kPropModels[] = {
    "data/models/town/models/walls/wall_01.POD",       "data/models/props/crate_break.POD",
    "data/models/town/models/props/block_m1.POD",      "data/models/town/models/props/block_m2.POD",
    "data/models/town/models/props/block_m3.POD",      "data/models/town/models/props/block_m4.POD",
    "data/models/town/models/props/block_m5.POD",      "data/models/town/models/props/block_m6.POD",
    "data/models/town/models/props/block_m7.POD",      "data/models/town/models/props/block_m8.POD",
    "data/models/town/models/props/block_m9.POD",      "data/models/town/models/props/block_m10.POD",
    "data/models/town/models/props/block_m11.POD",     "data/models/town/models/props/block_m12.POD",
    "data/models/town/models/props/block_m13.POD",     "data/models/town/models/props/fence_01.POD",
    "data/models/town/models/props/palm_01.POD",       "data/models/town/models/props/rock_01.POD",
    "data/models/town/models/props/house_01.POD",      "data/models/town/models/props/billboard_01.POD",
    "data/models/town/models/props/fishing_boat.POD"};
// Where the sample environment database lives (the loader's folder).
constexpr const char* kEnvDatabaseFolder = "data/models/envatlas/";
} // namespace SampleMatch
