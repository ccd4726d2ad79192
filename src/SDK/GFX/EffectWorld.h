#pragma once
// The world the destruction effects act in: the physics world their bodies join and the terrain they land
// on. By default the current game mode's physics world and the scene's terrain; tests and tools point them
// elsewhere with the setters (null puts the default back).
class GeoTerrain;
struct Vector3;
class PhysicsWorld;
class Scene;

PhysicsWorld* GetEffectPhysicsWorld();
void SetEffectPhysicsWorld(PhysicsWorld* world);
GeoTerrain* GetEffectTerrain();
void SetEffectTerrain(GeoTerrain* terrain);
// Tests: a height function standing in for the terrain and the grid (null removes it).
using EffectGroundFn = float (*)(float x, float z);
void SetEffectGroundOverride(EffectGroundFn fn);
// The terrain height under (x, z) for landing tests: 0 without terrain, negative heights taken as 0.
float GetEffectGroundHeight(float x, float z);
// The terrain height and normal under (x, z): height 0 and normal up without terrain or where the terrain
// is not above 0.
float GetEffectGroundHeightAndNormal(float x, float z, Vector3& normal);
// The height grid value at or below (x, z) (never below 0, 0 without terrain): the scene's grid lookup.
float GetEffectGridHeight(float x, float z);
