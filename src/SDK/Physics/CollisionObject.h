#pragma once
// CollisionObject: the face of everything a ray or a contact can hit. A physics body keeps a pointer to its
// owner's CollisionObject, and whoever gets the body back from a hit asks these queries to learn what it
// struck. Each query answers null in the base; a class overrides the one that names itself (a game object
// answers AsGameObject, the terrain AsGeoTerrain), so no caller needs a cast or a kind switch.
//
// The slot order is fixed: bodies forward the first six queries under the same names.

class GameObject;
class EnvObject;
class BooleanDamage;
class ProceduralForest;
class GeoTerrain;
class Water;

class CollisionObject
{
public:
    virtual GameObject* AsGameObject() { return nullptr; }
    virtual EnvObject* AsEnvObject() { return nullptr; }
    virtual BooleanDamage* AsBooleanDamage() { return nullptr; }
    virtual ProceduralForest* AsProceduralForest() { return nullptr; }
    virtual GeoTerrain* AsGeoTerrain() { return nullptr; }
    virtual Water* AsWater() { return nullptr; }
    // Two further queries that no hittable kind answers yet; kept so that later kinds slot in after AsWater.
    virtual void* AsReservedKind7() { return nullptr; }
    virtual void* AsReservedKind8() { return nullptr; }
    virtual ~CollisionObject() = default;
};
