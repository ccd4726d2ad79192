#pragma once
// The manager of a map's environment objects: the props placed from the map's props layer, the environment
// models they share, the cells (one per model and terrain patch) that culling and levels of detail run on, the
// texture buckets of the draws, the running destructions (EnvObjectFall) and the process-wide rotation, lamp
// and sway tables its update animates. The map factory builds it (BuildFromProps, then Build); the scene
// updates it once per step; the game mode deletes it with the map.
//
// Ownership: the manager owns its objects, models, cells, buckets, fall records, bodies and shapes. An object
// taken out (RemoveObject) is not deleted at once: the game mode's environment list and the collision records
// still name it by index, so it is kept, unlinked, until the manager goes.
#include "SDK/DataStructures/Array.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstancing.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Random.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"

#include <cstdint>
#include <string>
#include <vector>

class BufferObject;
class EnvInstanceRenderer;
class EnvLODModelProperties;
class EnvModelGeneric;
class EnvModelPart;
class EnvObjectFall;
class Frustum;
class GeoTerrain;
class Texture2D;
class EnvObject;
class EnvObjectDef;
class MapEditor;
class TrafficPathDef;
class EnvPropsLayer;
class PhysicsBody;
class PhysicsShape;
class PhysicsWorld;
class Weapon;
struct EnvObjectCell;
struct TextureBucket;

// The far draw distance and the level-of-detail distance of environment objects (world units): 2000 and
// 100 until a detail level is applied; detail levels -2..2 (lower is richer) give 3500/2500/2000/1500/1000
// and 350/250/200/150/100, levels outside that range the nearest end.
float GetEnvFarDistance();
float GetEnvLodDistance();
void SetEnvDistanceCaps(int detailLevel);
// Back to 2000 and 100 (tests).
void ResetEnvDistanceCaps();

// Process-wide tables the environment draws read, written by whichever manager builds or updates last.
// Rotation table: 16 records of (rotation about x, about y, about z, identity); a part's rotation slot s
// selects matrix s.
constexpr int kEnvRotationRecords = 16;
extern Matrix EnvRotationTable[kEnvRotationRecords * 4];
// Lamp colours by a lamp part's lamp count: 0 steady, 1 blinking (on the first second of every two),
// 2 pulsing (over three seconds), 3 and 4 the light colour itself.
extern Vector4 EnvLightColours[5];

// One billboard slot: three textures in a ring (an image stays valid while the next two are uploaded), the
// slot's bucket (its texture is the image shown), the image folder and frame (-1: not started).
struct EnvCommercialSlot
{
    Texture2D* ring[3] = {}; // owned
    int32_t ringIndex = 0;
    TextureBucket* bucket = nullptr; // owned
    int32_t folder = 0;
    int32_t frame = -1;
};
constexpr int kEnvCommercialSlots = 4;
// The slot that advances on the next update, shared by every manager.
extern int EnvCommercialCursor;
// Draws one prop from its source model (props whose model has no parts), lit or depth only; false when it
// does not stand or has nothing to draw.
bool EnvDrawSourceModel(EnvObject* object, bool depthOnly);

// Traffic (the menu hangar only): vehicles of three kinds (0 air, 1 ground, 2 water) driven along the map's
// traffic paths, drawn instanced from one buffer of kTrafficTypeRecords records per vehicle type.
constexpr int kTrafficKinds = 3;
constexpr int kTrafficTypeRecords = 1024;
// A type's block holds its vehicles' near records and then as many far ones: at most half the block each.
constexpr int kTrafficMaxVehiclesPerType = kTrafficTypeRecords / 2;
// Path indices are 16-bit: a kind's later paths would not be addressed.
constexpr int kTrafficMaxPathsPerKind = 65536;

struct TrafficPathEntry
{
    TrafficPathDef* path = nullptr; // the map's; not owned
    float length = 0.0f;            // the path's total length
    float phase = 0.0f;             // scene time x "max_speed" / length
    int32_t vehicleCount = 0;       // ceil(length / "avg_distance")
};

// One loaded vehicle model of a kind and its vehicles: where each sits along its path (a fraction in [0, 1)
// before the path's phase is added) and which path of the kind it runs on.
struct TrafficType
{
    EnvModelGeneric* model = nullptr; // registered with the manager (owned there)
    uint32_t nearOffset = 0;          // byte offsets of this update's records in the traffic buffer
    uint32_t farOffset = 0;
    int32_t nearCount = 0;
    int32_t farCount = 0;
    Array<float> positions;
    Array<uint16_t> pathIndices;
};

struct TrafficKind
{
    Array<TrafficPathEntry> paths;
    Array<TrafficType*> types; // owned
};

// How many billboard image folders "data/commercials/<n>/0" exist, counting from 0 to the first gap.
int CountCommercialFolders();

// Copies the sub-meshes still in memory of the models' parts into one new vertex and one new index buffer
// named `name`: slots 0 to 3 (every model's slot 0, then slot 1, ...), then slot 4 and slot 5 (model by
// model, the lamp parts after the others), in three regions of 65,536-vertex windows. Fills the parts' draw
// ranges and frees their arrays; appends the models that were packed. False, with no buffers, when nothing
// was in memory or a buffer could not be made.
bool PackEnvSharedBuffers(EnvModelGeneric* const* models, int modelCount, const char* name, BufferObject*& vb,
                          BufferObject*& ib, Array<EnvModelGeneric*>& packed);

class EnvObjects
{
public:
    EnvObjects();
    ~EnvObjects();
    EnvObjects(const EnvObjects&) = delete;
    EnvObjects& operator=(const EnvObjects&) = delete;

    // One object per placed instance of the layer whose model loads: placement, model, the destroy kind
    // (the instance's, or its kind's when the instance inherits), life max(1, model size), the definition,
    // and a static box body over the model's bounds (kCollisionProps), not yet in a world; a body of a prop
    // that falls or breaks (destroy kinds other than 0 and 7) gives no contact response, so a vehicle drives
    // through it and the contact fells it. Each prop kind used is assembled into its environment model once
    // and registered (LoadLodModel); a model none of whose meshes is filed still stands, with no parts.
    // The textures the assembly loaded and the sway masks go with the environment. Returns how many
    // objects were made.
    // `make` (null: NewObjectFor) makes each instance's object from its definition once the kind's model is
    // attached to the kind; a null object leaves the instance without one.
    using ObjectMaker = EnvObject* (*)(void* user, EnvObjectDef& definition);
    int BuildFromProps(EnvPropsLayer* props, ObjectMaker make = nullptr, void* user = nullptr);
    // A placed instance's object: no owner, cell or body; the instance's transform, its kind's environment
    // model, life max(1, the model's radius) and the destroy kind (the instance's, or its kind's when the
    // instance inherits; a kind past the table stands indestructible). Null when the kind has no model.
    static EnvObject* NewObjectFor(EnvObjectDef& definition);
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

    // Takes ownership (null ignored); sets the object's owner.
    void AddObject(EnvObject* object);
    // As AddObject, and puts the object into its patch's cell and its body into `world` when the body is
    // in none.
    void InsertObject(EnvObject* object, PhysicsWorld* world = nullptr);
    // Takes the object out of the manager: its fall record first (a record must not step an object that
    // left), then the object list, its cell (deleted when it empties), its body's world. Null and objects of
    // another manager are ignored. The object is kept (see above) and counts as removed.
    void RemoveObject(EnvObject* object);
    // Removes every object of the model, then the model itself (deleted).
    void RemoveModel(EnvModelGeneric* model);

    // Builds the cells and the rotation table: objects sorted by model (largest surface first), each put
    // into the cell of its model on the terrain patch under its bounds' centre (the nearest border patch
    // outside the grid). With a terrain its patches are the grid; without one, the grid SetGrid gave, or
    // one patch. Running destructions are dropped (each leaving its debris).
    void Build(const GeoTerrain* terrain = nullptr);
    // One scene step: the clock, rotation, lamp and sway tables, the falls (finished ones remove their
    // objects), the moving parts and every cell's distance, height bias and level of detail. The second
    // form takes the step, the scene time (seconds), the camera and the scene's LOD distance factor
    // explicitly; the first reads them from the scene.
    void Update();
    void Update(float dt, float sceneTime, const Vector3& cameraPosition, float lodFactor = 1.0f);
    // The main view's renderer culls and writes its instances for the view (the first form's last step).
    void UpdateView(const Frustum& frustum);

    // The grid of terrain patches: count x count patches of cellSize world units from the origin (x, z),
    // row by row. False (grid unchanged) for no patches or a size that is not positive.
    bool SetGrid(float originX, float originZ, float cellSize, int count);
    // The patch (clamped into the grid) under a point; -1 without a grid.
    int CellIndexAt(const Vector3& point) const;
    // Puts an object into the cell of its model on the patch (made when there is none); false for a
    // negative patch.
    bool RegisterInCell(EnvObject* object, int patch);
    // Hits (EnvObject::OnSplash) every object in the patch's cells that can be destroyed, has a model with a
    // collision shape, is not falling, and whose position lies strictly within radius of the point.
    // Returns how many were hit.
    int ApplySplash(float radius, int patch, const Vector3& point, Weapon* weapon);

    // Starts the object's destruction toward the target transform over `duration` seconds (0: finished at
    // the next update): its body leaves the world, the material's sound plays when the camera is within 50
    // units. Null when the object already has one.
    EnvObjectFall* StartDestruction(EnvObject* object, const Matrix& target, float duration);
    // The prop falls apart: its body leaves the world first, then every mesh of its model named "oh" with
    // geometry becomes a death visual launched at the prop's placement, textured by the mesh's own texture
    // or the model's first one; a destruction of duration 0 removes the prop at the next update. The prop
    // counts as removed at once. Null when the prop is already going.
    EnvObjectFall* BreakObject(EnvObject* object);
    // The running destruction of the object, or null.
    EnvObjectFall* FindFall(const EnvObject* object) const;

    // Billboards: the slot under the cursor (and every slot not started) shows its next image
    // "data/commercials/<folder>/<frame>"; a sequence that ends starts a random folder's at frame 0; every
    // billboard part shows its slot's image; the cursor moves on. Nothing without billboard parts, and no
    // image at all without a folder.
    void UpdateCommercials();

    // Traffic, built once per manager and only while the current game mode is the menu hangar's: the
    // traffic paths of its map definitions, then each kind's vehicle models.
    void InitTraffic();
    // The same from the given definitions whatever the game mode (the hangar's step and tests).
    void InitTrafficFrom(MapEditor* definitions);
    // Loads the kind's vehicle models "data/models/<trafficFolderName>/traffic/traffic_<kind><i>.POD" (i from
    // 0 while the file exists; a model that does not load is reported and gives no type) and spreads the
    // kind's vehicles one per equal stretch of each path, at a random place within the stretch, at most
    // kTrafficMaxVehiclesPerType per type. A kind without a type gets no traffic.
    void LoadTrafficModels(int kind);
    // Deletes every traffic type and empties every kind's paths.
    void ClearTraffic();
    // Moves the vehicles to the scene time and writes each visible one's record, near (depth below the
    // middle cap, at most 250) or far (below the far cap, at most 2500). The first form reads the scene.
    void UpdateTraffic();
    void UpdateTraffic(float sceneTime, const Frustum& frustum);
    // Every type's near vehicles with its model's slot-0 parts, its far ones with the slot-1 parts.
    void DrawTraffic();
    // The vehicles written by the last traffic update.
    int GetTrafficVehiclesWritten() const;

    // The main view through the instanced renderer: the textured pass, lamps, then the alpha-tested slots.
    // Update (or UpdateView) must have run for this frame's view. The deferred frame draws the alpha-tested
    // slots alone, later, under the vegetation mark: RenderOpaque, then RenderSecondary.
    void Render();
    void RenderOpaque();
    void RenderSecondary();
    // The props one by one from their source models (the instanced draws' reference in tests).
    void RenderFromSources();
    // The same for the props whose model's bounding sphere meets the frustum (all of them without one), with
    // the current view (the sea's mirrored one in its reflection). Returns how many props were drawn.
    int RenderVisible(const Frustum* frustum);
    // The standing props' depth with the current program state (the sun's shadow maps), each prop whose
    // model's bounding sphere meets the frustum. Returns how many props were drawn.
    int RenderDepth(const Frustum& frustum);

    float gridOriginX = 0.0f;
    float gridOriginZ = 0.0f;
    float gridCellSize = 0.0f;
    int gridCount = 0;
    std::string name;   // the props layer's name
    bool flag = true;   // the props layer's distant-props flag
    float rotationSpeeds[kEnvRotationRecords] = {}; // radians per second
    Vector4 clock;      // x, y and z advance by the step: the tint of the secondary draws
    Array<EnvObject*> objects;           // owned
    Array<EnvObjectCell*> cells;         // owned
    Array<EnvObjectFall*> falls;         // owned
    Array<EnvModelGeneric*> models;      // owned, one per prop kind used
    Array<EnvModelPart*> commercialParts; // not owned: parts showing billboards
    Array<EnvModelPart*> animatedParts;  // not owned: parts that slide
    Array<TextureBucket*> buckets;       // owned
    Array<Texture2D*> textures;          // owned: the textures the models' assembly loaded
    Texture2D* defaultTexture = nullptr; // not owned: the layer's texture, or the engine's default
    Array<PhysicsShape*> shapes;         // owned, one per object with a body
    Array<PhysicsBody*> bodies;          // owned
    Array<EnvObject*> removed;           // owned: objects taken out, kept until the manager goes
    EnvCommercialSlot commercialSlots[kEnvCommercialSlots];
    int commercialFolderCount = 0;
    // The rotation table's speeds and angles and the billboards' folders draw from here, not from the
    // global generator: a map's decorations must not move the seeded sequence a match's outcome rests on.
    Random random{0x59EEC5Au};
    // The shared geometry buffers ("EnvObjects"): every Build with a device packs the sub-meshes not yet
    // packed into a new pair, and the models name the pair their geometry lies in. Owned, in pairs (vertex,
    // index); vertexBuffer and indexBuffer are the latest pair.
    Array<BufferObject*> sharedBuffers;
    BufferObject* vertexBuffer = nullptr;
    BufferObject* indexBuffer = nullptr;
    EnvInstanceRenderer* instanceRenderer = nullptr; // owned: the main view's
    TrafficKind trafficKinds[kTrafficKinds];
    std::string trafficFolderName;        // the traffic models' folder under data/models ("" for data/models/)
    bool trafficBuilt = false;            // traffic is built once per manager
    BufferObject* trafficBuffer = nullptr; // owned: "traffic inst", kTrafficTypeRecords records per type
    std::vector<InstancePosRot> trafficRecords; // the last update's records (copied into the buffer)
    // Distinct for every Build of every manager: views keep their instances only for the build they made
    // them from.
    uint32_t buildSerial = 0;
    // Advances whenever a prop stops being drawn without leaving the object list (broken, holed).
    uint32_t revision = 0;

private:
    void DeleteFall(int index);
    // Copies every sub-mesh still in memory into a new pair of shared buffers (slots 0-3, slot 4 and slot 5
    // in three regions); nothing without a device.
    void PackSharedBuffers();
    // Shows the slot's next image; false when the frame does not exist (the sequence ended).
    bool AdvanceCommercialSlot(EnvCommercialSlot& slot);
    void ReleaseCommercialSlots();
    void UpdateTables(float dt, float sceneTime);
};
