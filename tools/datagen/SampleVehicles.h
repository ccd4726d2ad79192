#pragma once
// The sample match's vehicles (VehicleDefGen.cpp): a boat and a mover on the sample path "path_001" and a
// ground vehicle of car record 0. The path must be in the registry first.
class MapEditor;

void AddSampleVehicles(MapEditor& registry);
// The sea vehicles (SampleMatch's sea names): the naval vehicle on its loop, the helicopter and the second
// mover on "path_001"; AddSampleVehicles adds them.
void AddSampleSeaVehicles(MapEditor& registry);
// The team-1 ground units of free roam (SampleMatch::kGroundUnits); AddSampleVehicles adds them.
void AddSampleGroundUnits(MapEditor& registry);
// The team-1 airplane of free roam on its looped path (SampleMatch::kPlaneLoopHalf), path and points in free
// roam's mask too.
void AddSampleAirplane(MapEditor& registry);
