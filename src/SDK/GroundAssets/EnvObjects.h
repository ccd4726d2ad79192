#pragma once
// The manager of a map's environment objects: the props placed from the map's props layer, in cells for
// drawing. So far it holds the objects and the layer's name and flag; the cells, models and drawing grow
// with the environment objects.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector3.h"

#include <string>
#include <vector>

class EnvLODModelProperties;
class EnvModelGeneric;
class EnvModelPart;
class Frustum;
class Texture2D;
class EnvObject;
class EnvPropsLayer;
class PhysicsBody;
class PhysicsShape;
class PhysicsWorld;
class Weapon;

// The far draw distance and the level-of-detail distance of environment objects (world units): 2000 and
// 100 until a detail level is applied; detail levels -2..2 (lower is richer) give 3500/2500/2000/1500/1000
// and 350/250/200/150/100, levels outside that range the nearest end.
float GetEnvFarDistance();
float GetEnvLodDistance();
void SetEnvDistanceCaps(int detailLevel);
// Back to 2000 and 100 (tests).
void ResetEnvDistanceCaps();

class EnvObjects
{
public:
    ~EnvObjects();

    // One object per placed instance of the layer whose model loads: placement, model, the destroy kind
    // (the instance's, or its kind's when the instance inherits) and a static box body over the model's
    // bounds (kCollisionProps), not yet in a world. Each prop kind used is assembled into its environment model
    // once and registered (LoadLodModel); a model none of whose meshes is filed still stands, with no parts.
    // The textures the assembly loaded and the sway masks go with the environment. Returns how many
    // objects were made.
    int BuildFromProps(EnvPropsLayer* props);
    // Registers an assembled model of the prop kind: name tags (no shadows for "_barage", "_pit",
    // "_street", "riverbed", "_podium"; the sway transform for "_boat"), billboard parts listed, material,
    // destroy kind and LOD distances from the caps, the collision shape over the collision mesh, the draw
    // lists sorted largest area first. The manager owns the model from then on. Returns it.
    EnvModelGeneric* AddEnvModel(EnvLODModelProperties* kind, EnvModelGeneric* model);
    // Loads the kind's model, assembles and registers it; null (reported "error loading lod mesh" when the
    // model does not load) when there is nothing to register.
    EnvModelGeneric* LoadLodModel(EnvLODModelProperties* kind);
    // Puts every body of a prop still standing into the world.
    void AddBodiesToWorld(PhysicsWorld* world);
    // The prop falls apart: its body leaves the world first, then every mesh of its model named "oh" with
    // geometry becomes a death visual launched at the prop's placement, textured by the mesh's own texture
    // or the model's first one. The prop is removed.
    int BreakObject(EnvObject* object);
    // Takes the prop out of the environment: no more drawing, no more hits (its body leaves its world).
    void RemoveObject(EnvObject* object);
    // The standing props' models through the material passes (the opaque pass).
    void Render();
    // The same for the props whose model's bounding sphere meets the frustum (all of them without one), with
    // the current view (the sea's mirrored one in its reflection). Returns how many props were drawn.
    int RenderVisible(const Frustum* frustum);
    // The standing props' depth with the current program state (the sun's shadow maps), each prop whose
    // model's bounding sphere meets the frustum. Returns how many props were drawn.
    int RenderDepth(const Frustum& frustum);
    // Takes ownership.
    void AddObject(EnvObject* object) { objects.Add(object); }

    // The grid of cells objects are registered in: count x count cells of cellSize world units from the
    // origin (x, z), stored row by row. False (grid unchanged) for no cells or a size that is not positive.
    bool SetGrid(float originX, float originZ, float cellSize, int count);
    // The cell (clamped into the grid) under a point; -1 without a grid.
    int CellIndexAt(const Vector3& point) const;
    // Registers an object (not taking ownership) in a cell; false outside the grid.
    bool RegisterInCell(EnvObject* object, int cellIndex);
    // Hits every object registered in the cell whose position lies within radius of the point; returns how
    // many were hit. Nothing for a cell outside the grid.
    int ApplySplash(float radius, int cellIndex, const Vector3& point, Weapon* weapon);

    float gridOriginX = 0.0f;
    float gridOriginZ = 0.0f;
    float gridCellSize = 0.0f;
    int gridCount = 0;
    std::vector<Array<EnvObject*>> cells; // not owned (the objects are)
    std::string name;
    bool flag = true;
    Array<EnvObject*> objects; // owned
    Array<EnvModelGeneric*> models; // owned, one per prop kind used
    Array<EnvModelPart*> commercialParts; // not owned: parts showing billboards
    Array<Texture2D*> textures;          // owned: the textures the models' assembly loaded
    Array<PhysicsShape*> shapes;    // owned, one per object with a body
    Array<PhysicsBody*> bodies;     // owned
};
