#pragma once
// Collision groups and masks: one name per bit of the 16-bit collision and response values every physics body
// carries (the filtering rule is in PhysicsWorld.h), and the masks built from them that bodies and rays use.
// Every body, ray and sweep takes its group and mask from here; no other file writes a mask as a number.
// A mask is written as the groups it meets, so that what a body or a ray stops at can be read off its name.
#include <cstdint>

// --- the bits ---------------------------------------------------------------------------------------------------
// Helicopters' bodies; also the group the library gives objects the wrapper did not make (its default filter).
constexpr uint16_t kCollisionHelicopter = 0x0001;
// Bits 1 to 4 hold no body; the masks that meet "everything" carry them.
constexpr uint16_t kCollisionSpare1 = 0x0002;
constexpr uint16_t kCollisionSpare2 = 0x0004;
constexpr uint16_t kCollisionSpare3 = 0x0008;
constexpr uint16_t kCollisionSpare4 = 0x0010;
// Trigger volumes that only report contacts: a flag's pick-up volume.
constexpr uint16_t kCollisionTrigger = 0x0020;
// Small scenery: props and forest, proxies, rails, the static damage compound of a destroyable object.
constexpr uint16_t kCollisionProps = 0x0040;
// The terrain's height field. Bodies drop it from their mask inside a tunnel, so they pass under the ground.
constexpr uint16_t kCollisionTerrain = 0x0080;
// The flat ground plane under the whole map (height 0).
constexpr uint16_t kCollisionGroundPlane = 0x0100;
// Vehicles and humans: tanks, cars, airplanes, foot soldiers, animated objects, derailed trains, a dying
// tank's wreck; also hazard triggers (mines) that vehicles set off.
constexpr uint16_t kCollisionVehicles = 0x0200;
// Buildings and other static objects: ground objects, tubes, tunnel shells, ruins, capture-base bodies.
constexpr uint16_t kCollisionBuildings = 0x0400;
// A tunnel's inner collision mesh and its entry and exit triggers.
constexpr uint16_t kCollisionTunnels = 0x0800;
// Loose model parts and gibs thrown off a destroyed object.
constexpr uint16_t kCollisionParts = 0x1000;
// The tank camera's sweep sphere and the sensors of animated objects.
constexpr uint16_t kCollisionCamera = 0x2000;
// Every ray of RayTest and the game's aiming, sight and line-of-fire tests.
constexpr uint16_t kCollisionRays = 0x4000;
// The top bit holds no body; a few masks the data gives (trains, animated objects) carry it.
constexpr uint16_t kCollisionTopBit = 0x8000;

// --- masks ------------------------------------------------------------------------------------------------------
// Every group but the top bit: what meets everything (dynamic objects, shells, the default response mask).
constexpr uint16_t kCollisionEverything = uint16_t(0xFFFF & ~kCollisionTopBit);
// Every bit, the top one included: the response mask of library objects the wrapper did not make.
constexpr uint16_t kCollisionAllBits = 0xFFFF;
// Static scenery (props, buildings, ruins, ground objects): everything but triggers and the other scenery
// and ground.
constexpr uint16_t kCollisionStaticSceneryMask =
    uint16_t(kCollisionEverything & ~(kCollisionTrigger | kCollisionProps | kCollisionTerrain | kCollisionGroundPlane));
// Static bodies that triggers may touch (static physics objects, tunnel shells): as the scenery's, with triggers.
constexpr uint16_t kCollisionStaticBodyMask = uint16_t(kCollisionStaticSceneryMask | kCollisionTrigger);
// A vehicle's chassis: everything but the ground plane (its wheel rays add the plane).
constexpr uint16_t kCollisionChassisMask = uint16_t(kCollisionEverything & ~kCollisionGroundPlane);
// An airplane: everything but the terrain.
constexpr uint16_t kCollisionAirplaneMask = uint16_t(kCollisionEverything & ~kCollisionTerrain);
// The terrain: everything but props and the ground plane.
constexpr uint16_t kCollisionTerrainMask = uint16_t(kCollisionEverything & ~(kCollisionProps | kCollisionGroundPlane));
// The ground plane: everything but triggers, props and the terrain.
constexpr uint16_t kCollisionGroundPlaneMask =
    uint16_t(kCollisionEverything & ~(kCollisionTrigger | kCollisionProps | kCollisionTerrain));
// What a vehicle or a human meets and answers: vehicles and buildings (the default response group too).
constexpr uint16_t kCollisionSolids = uint16_t(kCollisionVehicles | kCollisionBuildings);
// Bodies rays and the camera stop at besides vehicles and buildings: rails and capture-base bodies.
constexpr uint16_t kCollisionSolidTargetMask = uint16_t(kCollisionRays | kCollisionCamera | kCollisionSolids);
// A sight or aiming ray: props, terrain, vehicles and buildings.
constexpr uint16_t kCollisionSightMask =
    uint16_t(kCollisionProps | kCollisionTerrain | kCollisionVehicles | kCollisionBuildings);
// A sight ray past the ground (a tunnel's mouth): as the sight mask, without the terrain.
constexpr uint16_t kCollisionSightMaskNoTerrain = uint16_t(kCollisionSightMask & ~kCollisionTerrain);
// A ray looking for the ground under a point: props, terrain and buildings.
constexpr uint16_t kCollisionGroundRayMask = uint16_t(kCollisionProps | kCollisionTerrain | kCollisionBuildings);
// A line of sight over open ground: props, terrain and the ground plane.
constexpr uint16_t kCollisionOpenGroundMask = uint16_t(kCollisionProps | kCollisionTerrain | kCollisionGroundPlane);
// The tank camera's sweep: every body but loose parts, the camera's own group and rays.
constexpr uint16_t kCollisionCameraSweepMask =
    uint16_t(kCollisionEverything & ~(kCollisionParts | kCollisionCamera | kCollisionRays));
// A body that reports what enters it: vehicles, and rays that look for it.
constexpr uint16_t kCollisionVehicleTriggerMask = uint16_t(kCollisionRays | kCollisionVehicles);

// The values the data and the rules were tuned with.
static_assert(kCollisionEverything == 0x7FFF && kCollisionStaticSceneryMask == 0x7E1F &&
              kCollisionStaticBodyMask == 0x7E3F && kCollisionChassisMask == 0x7EFF &&
              kCollisionAirplaneMask == 0x7F7F && kCollisionTerrainMask == 0x7EBF &&
              kCollisionGroundPlaneMask == 0x7F1F && kCollisionSolids == 0x0600 &&
              kCollisionSolidTargetMask == 0x6600 && kCollisionSightMask == 0x06C0 &&
              kCollisionSightMaskNoTerrain == 0x0640 && kCollisionGroundRayMask == 0x04C0 &&
              kCollisionOpenGroundMask == 0x01C0 && kCollisionCameraSweepMask == 0x0FFF &&
              kCollisionVehicleTriggerMask == 0x4200);
