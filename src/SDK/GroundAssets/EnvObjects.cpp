/*
 * Owns a map's environment props with their models, bodies, cells, buffers and running falls, and
 * drives them from loading to drawing. BuildFromProps makes objects and bodies from the layer's
 * definitions, AddBodiesToWorld enters the bodies in the physics world, and Build sorts the
 * objects into cells by model and terrain patch and packs their geometry into shared buffers.
 * Update then advances falls, tables and levels of detail before the instance renderer selects
 * what the draws use. A destroyed object moves from the live list to `removed` and is deleted with
 * the manager, so pointers to it stay valid until then.
 */
#include "SDK/GroundAssets/EnvObjects.h"

#include "SDK/GFX/GameObjectGibs.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjectCell.h"
#include "SDK/GroundAssets/EnvObjectFall.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundManager.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Frustum.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstanceRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <cmath>

namespace envobjects_detail
{
constexpr float kDefaultFar = 2000.0f; // world units
constexpr float kDefaultLod = 100.0f;  // world units
// Both tables are indexed by the detail level plus two, so level -2 reads the longest distances
// and level 2 the shortest.
constexpr float kFarByDetail[5] = {3500.0f, 2500.0f, 2000.0f, 1500.0f, 1000.0f};
constexpr float kLodByDetail[5] = {350.0f, 250.0f, 200.0f, 150.0f, 100.0f};
float g_far = kDefaultFar;
float g_lod = kDefaultLod;
} // namespace envobjects_detail

float GetEnvFarDistance() { return envobjects_detail::g_far; }
float GetEnvLodDistance() { return envobjects_detail::g_lod; }

// Levels outside -2 to 2 are clamped: 5 becomes 2, reads index 4 and gives 1000 and 100.
// BuildFromProps copies the current pair into each model it makes without parts, so the level has
// to be set before the props are built for those models to get it.
void SetEnvDistanceCaps(int detailLevel)
{
    const int i = (detailLevel < -2 ? -2 : (detailLevel > 2 ? 2 : detailLevel)) + 2;
    envobjects_detail::g_far = envobjects_detail::kFarByDetail[i];
    envobjects_detail::g_lod = envobjects_detail::kLodByDetail[i];
    EnvRememberDetailLevel(i - 2);
}

void ResetEnvDistanceCaps()
{
    envobjects_detail::g_far = envobjects_detail::kDefaultFar;
    envobjects_detail::g_lod = envobjects_detail::kDefaultLod;
}

namespace envobjects_detail
{
// Collision filter of standing props (the props and forest group).
constexpr uint16_t kPropGroup = kCollisionProps;
constexpr uint16_t kPropMask = kCollisionStaticSceneryMask;
} // namespace envobjects_detail

// Four matrices per record: the turns about X, Y and Z, then an identity that UpdateTables leaves
// alone. Build fills the table and UpdateTables turns it.
Matrix EnvRotationTable[kEnvRotationRecords * 4];
// Rewritten by each UpdateTables: 0 is the steady lamp, 1 the blinking one, 2 the double flash,
// and 3 and 4 both hold the plain sun colour.
Vector4 EnvLightColours[5];

namespace envobjects_detail
{
constexpr float kSoundRadiusSq = 2500.0f; // the destruction sound is heard within 50 units
constexpr float kSoundMinDistance = 25.0f;
constexpr float kPi = 3.14159265f;
constexpr float kDarkestLight = 0.01f; // the floor of a light colour component (a zero would divide by zero)
// Bullet's flag of a body that reports contacts without pushing back.
constexpr int kNoContactResponse = 4;

// One row of the sound table: the file and volume played when a prop of this material is
// destroyed.
struct DestroySound
{
    int material;
    const char* file;
    float volume;
};
// StartDestruction takes the first row whose material matches; a material without a row is
// destroyed silently.
constexpr DestroySound kDestroySounds[] = {
    {ENVTYPE_UNSET, "data/sounds/fx/generic_destroy.wav", 1.0f},
    {ENVTYPE_PROP, "data/sounds/fx/generic_destroy.wav", 1.0f},
    {ENVTYPE_WOOD, "data/sounds/fx/wood_destroy.wav", 0.75f},
    {ENVTYPE_CONCRETE, "data/sounds/fx/expl_terrain.wav", 1.0f},
    {ENVTYPE_STREET, "data/sounds/fx/expl_terrain.wav", 1.0f},
    {ENVTYPE_METAL, "data/sounds/fx/metal_destroy.wav", 0.5f},
    {ENVTYPE_TREE, "data/sounds/fx/tree_folliage_fall.wav", 1.0f},
    {ENVTYPE_FENCE, "data/sounds/fx/fence_crash.wav", 1.0f},
    {ENVTYPE_POLE, "data/sounds/fx/pole_destroy.wav", 0.5f},
};

// The camera's position, or the world origin while there is no scene or camera.
Vector3 CameraPosition()
{
    Scene* scene = GetScene();
    return scene && scene->camera ? scene->camera->position : Vector3::Zero;
}
} // namespace envobjects_detail

void EnvObjectCell::Grow(const Vector3& boxCentre, const Vector3& boxHalf)
{
    const Vector3 hi = boxCentre + boxHalf, lo = boxCentre - boxHalf;
    centre = Vector3(std::max(centre.x, hi.x), std::max(centre.y, hi.y), std::max(centre.z, hi.z));
    half = Vector3(std::min(half.x, lo.x), std::min(half.y, lo.y), std::min(half.z, lo.z));
}

// Works once per round of Grow calls, because it overwrites the running corners with the box. On
// one axis, boxes at 5 with half 2 and at 10 with half 1 leave corners 11 and 3, which become
// centre 7 and half 4. Growing further needs the corners set back to their start values first, as
// RegisterInCell does.
void EnvObjectCell::Finalise()
{
    const Vector3 hi = centre, lo = half;
    half = (hi - lo) * 0.5f;
    // A negative half size means that nothing was added: the start corners are still inverted, the
    // maximum below the minimum.
    if (half.x < 0.0f)
    {
        centre = Vector3::Zero;
        half = Vector3::Zero;
    }
    else
        centre = (hi + lo) * 0.5f;
    radius = std::max(half.x, std::max(half.y, half.z));
}

TextureBucketList::~TextureBucketList() { std::free(entries); }

bool TextureBucketList::Push(EnvModelPart* part, const void* batch)
{
    if (count == capacity)
    {
        const int32_t grown = capacity ? capacity * 2 : 16;
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated; the list then keeps its entries and stays usable at its old capacity.
        auto* more = static_cast<TextureBucketEntry*>(std::realloc(entries, sizeof(TextureBucketEntry) * grown));
        if (!more)
            return false;
        entries = more;
        capacity = grown;
    }
    entries[count++] = {part, batch};
    return true;
}

namespace envobjects_detail
{
// Counted across managers, not per manager, so a new manager and a repeated Build each get a
// number that differs from the one before. It marks batches that belong to an earlier build.
uint32_t g_buildSerial = 0;
} // namespace envobjects_detail

EnvObjects::EnvObjects() : buildSerial(++envobjects_detail::g_buildSerial)
{
    instanceRenderer = new EnvInstanceRenderer(this);
}

// Goes from users to what they use: the renderer that points back here, the falls that point to
// objects, bodies before shapes, objects before cells and models, and textures and buffers last.
EnvObjects::~EnvObjects()
{
    delete instanceRenderer;
    instanceRenderer = nullptr;
    ClearTraffic();
    delete trafficBuffer;
    trafficBuffer = nullptr;
    // Records first: each leaves its debris, and none may outlive its object.
    while (!falls.IsEmpty())
        DeleteFall(falls.Length() - 1);
    // Bodies leave their world before their shapes go.
    for (PhysicsBody* body : bodies)
        delete body;
    bodies.Clear();
    for (PhysicsShape* shape : shapes)
        delete shape;
    shapes.Clear();
    for (EnvObject* object : objects)
        delete object;
    objects.Clear();
    for (EnvObject* object : removed)
        delete object;
    removed.Clear();
    for (EnvObjectCell* cell : cells)
        delete cell;
    cells.Clear();
    // Build also enters slot buckets in the bucket list, so the slots are released before that
    // list is deleted, in the same order as in Build.
    ReleaseCommercialSlots();
    for (TextureBucket* bucket : buckets)
        delete bucket;
    buckets.Clear();
    for (EnvModelGeneric* model : models)
        delete model;
    models.Clear();
    commercialParts.Clear();
    animatedParts.Clear();
    // Loaded for this map only: the texture table is left as the map found it.
    for (Texture2D* texture : textures)
        delete texture;
    textures.Clear();
    for (BufferObject* buffer : sharedBuffers)
        delete buffer;
    sharedBuffers.Clear();
    // These two only name the newest pair in sharedBuffers, which was deleted just above, so they
    // are cleared and not deleted themselves.
    vertexBuffer = indexBuffer = nullptr;
}

// The default maker used when BuildFromProps gets no factory. It reads the model from the
// definition's kind, so kind->envModel must be set first; without one it returns null and the
// caller skips the prop. The caller owns the new object until AddObject.
EnvObject* EnvObjects::NewObjectFor(EnvObjectDef& definition)
{
    EnvLODModelProperties* kind = definition.kind;
    EnvModelGeneric* model = kind ? kind->envModel : nullptr;
    if (!model)
        return nullptr;
    auto* object = new EnvObject();
    object->SetPlacement(definition.transform);
    object->SetModel(model);
    // Life grows with size but is at least 1: a model of radius 6 starts with 6, one of radius 0.3
    // with 1.
    object->SetLife(std::max(1.0f, model->radius));
    // The definition's own destroy kind wins; only the inherit value falls back to the kind shared
    // by the props of that model.
    const uint8_t destroyKind =
        definition.destroyKind == EnvObjectDestroyInherit ? kind->destroyKind : definition.destroyKind;
    // A kind past the table stands as an indestructible prop.
    object->SetDestroyKind(destroyKind <= EnvObjectDestroyAuto ? destroyKind : uint8_t(EnvObjectDestroyDisable));
    return object;
}

// Makes one object per usable definition and returns how many were made. Definitions without a
// kind or file name, models that fail to load and a maker that returns null are skipped without
// stopping the rest. The new objects have no cell yet and their bodies are in no world: Build and
// AddBodiesToWorld do those parts.
int EnvObjects::BuildFromProps(EnvPropsLayer* props, ObjectMaker make, void* user)
{
    if (!props)
        return 0;
    int made = 0;
    for (EnvObjectDef* instance : props->instances)
    {
        EnvLODModelProperties* kind = instance ? instance->kind : nullptr;
        if (!kind || kind->fileName.empty())
            continue;
        EnvModelGeneric* model = nullptr;
        // Models are shared by file name, so two kinds that name the same file use one model and
        // their props can later share cells.
        for (EnvModelGeneric* m : models)
            if (m->fileName == kind->fileName)
                model = m;
        if (!model)
        {
            model = LoadLodModel(kind);
            if (!model)
            {
                // A model none of whose meshes carries a tag still stands as a prop, without parts.
                Model* loaded = kind->model ? kind->model : LoadModel(kind->fileName.c_str());
                if (!loaded)
                    continue;
                model = new EnvModelGeneric();
                model->model = loaded;
                model->fileName = kind->fileName;
                model->material = static_cast<int8_t>(kind->material);
                model->destroyKind = kind->destroyKind;
                // Half the extent and the midpoint of the model's box: corners at -1 and 3 give
                // half 2 and centre 1. The radius is the largest half size, not the distance to a
                // corner.
                const Vector3 half = (loaded->boundsMax - loaded->boundsMin) * 0.5f;
                model->boundsCentre = (loaded->boundsMax + loaded->boundsMin) * 0.5f;
                model->boundsHalf = half;
                model->radius = std::max(half.x, std::max(half.y, half.z));
                model->farLodDistance = GetEnvFarDistance();
                model->middleLodDistance = GetEnvLodDistance();
                models.Add(model);
                kind->envModel = model;
            }
            else
                model->fileName = kind->fileName;
        }
        // Set before the object is made, since NewObjectFor finds the model through the kind. This
        // also covers a kind whose model was already loaded under another kind.
        kind->envModel = model;
        // Cleared first so that a maker returning null does not leave the definition pointing to
        // an object of an earlier build.
        instance->object = nullptr;
        EnvObject* object = make ? make(user, *instance) : NewObjectFor(*instance);
        if (!object)
            continue;
        object->SetDefinition(instance);
        Model* m = model->model;
        const Vector3 half = (m->boundsMax - m->boundsMin) * 0.5f;
        const Vector3 centre = (m->boundsMax + m->boundsMin) * 0.5f;
        // A box needs a size on each axis. A flat model therefore gets no body; its object still
        // stands and is drawn, but physics contacts do not find it.
        if (half.x > 0.0f && half.y > 0.0f && half.z > 0.0f)
            if (PhysicsShape* shape = PhysicsShape::CreateOffsetBox(half, centre))
            {
                auto* body = new PhysicsBody(0.0f, instance->transform, shape, envobjects_detail::kPropGroup,
                                             envobjects_detail::kPropMask, false);
                body->SetCollisionObject(object);
                // Destructible props report contacts without stopping what runs into them, so a
                // vehicle drives through while the hit is handled. Props that cannot be destroyed,
                // and those that only get holes, stay solid.
                const uint8_t k = object->GetDestroyKind();
                if (k != EnvObjectDestroyDisable && k != EnvObjectDestroyBooleanDamage)
                    body->SetCollisionFlags(body->GetCollisionFlags() | envobjects_detail::kNoContactResponse);
                object->SetPhysicsBody(body);
                shapes.Add(shape);
                bodies.Add(body);
                if (!model->collisionShape)
                {
                    // The splash and the ram read the model's shape; a model without a collision mesh
                    // answers with the box its props stand in.
                    model->collisionShape = PhysicsShape::CreateOffsetBox(half, centre);
                }
            }
        instance->object = object;
        AddObject(object);
        ++made;
    }
    // Collects the textures loaded for these models into the list that the destructor deletes.
    EnvTakeLoadedTextures(textures);
    // The masks were only needed while the slots were built.
    AnimMaskTex::Clear();
    return made;
}

// Enters each standing prop's body in the world. Bodies already in a world are passed over, so the
// call can be repeated after more props are added. Removed and falling props are left out, because
// StartDestruction and RemoveObject took their bodies out on purpose.
void EnvObjects::AddBodiesToWorld(PhysicsWorld* world)
{
    if (!world)
        return;
    for (EnvObject* object : objects)
        if (!object->IsRemoved() && object->GetPhysicsBody() && !object->GetPhysicsBody()->GetWorld() &&
            !FindFall(object))
            world->AddBody(object->GetPhysicsBody());
}

// Only sets the owner and appends to the live list. The cell and the body's entry into the world
// are left to Build or InsertObject.
void EnvObjects::AddObject(EnvObject* object)
{
    if (!object)
        return;
    object->SetOwner(this);
    objects.Add(object);
}

// Adds a prop to a map that is already built, without running Build again. An object that already
// names a cell joins that cell; otherwise one is found or made for it by patch. Without a grid
// CellIndexAt gives -1, which is raised to patch 0. A null world leaves the body outside physics.
void EnvObjects::InsertObject(EnvObject* object, PhysicsWorld* world)
{
    if (!object)
        return;
    AddObject(object);
    if (EnvObjectCell* cell = object->GetCell())
        cell->objects.Add(object);
    else
        RegisterInCell(object, std::max(0, CellIndexAt(object->GetBoundsCentre())));
    PhysicsBody* body = object->GetPhysicsBody();
    if (world && body && !body->GetWorld())
        world->AddBody(body);
}

// The running fall of an object, or null. There is at most one, since StartDestruction refuses an
// object that already has a record.
EnvObjectFall* EnvObjects::FindFall(const EnvObject* object) const
{
    for (EnvObjectFall* fall : falls)
        if (fall->object == object)
            return fall;
    return nullptr;
}

// Takes the record out of the list before deleting it, so the list holds no dangling pointer while
// the destructor spawns the debris effect. The index must be valid.
void EnvObjects::DeleteFall(int index)
{
    EnvObjectFall* fall = falls[index];
    falls.RemoveAt(index);
    delete fall;
}

// Takes a prop out of play but keeps its memory: it leaves the live list, its cell, the physics
// world and its definition, and goes to `removed`. The owner check makes a second call for the
// same object do nothing, so it cannot enter `removed` twice.
void EnvObjects::RemoveObject(EnvObject* object)
{
    if (!object || object->GetOwner() != this)
        return;
    // A record stepping an object that left the manager would write through a pointer nobody keeps.
    for (int i = falls.Length() - 1; i >= 0; --i)
        if (falls[i]->object == object)
            DeleteFall(i);
    object->SetOwner(nullptr);
    object->SetRemoved(true);
    const int at = objects.IndexOf(object);
    if (at >= 0)
        objects.RemoveAt(at);
    if (EnvObjectCell* cell = object->GetCell())
    {
        const int slot = cell->objects.IndexOf(object);
        if (slot >= 0)
        {
            // The last object fills the gap: taking B from A, B, C, D leaves A, D, C. Order within
            // a cell is therefore not kept.
            cell->objects[slot] = cell->objects[cell->objects.Length() - 1];
            cell->objects.RemoveAt(cell->objects.Length() - 1);
        }
        if (cell->objects.IsEmpty())
        {
            const int c = cells.IndexOf(cell);
            if (c >= 0)
                cells.RemoveAt(c);
            // The main view's lists of the last update name it until the next one, and a draw may come first
            // (a prop destroyed between the frame's update and its draw); the other views update before they
            // draw, and the new revision makes every view rebuild.
            ++revision;
            if (instanceRenderer)
                instanceRenderer->ForgetCell(cell);
            delete cell;
        }
        object->SetCell(nullptr);
    }
    // The body only leaves its world here; it stays in `bodies`, which deletes it with the
    // manager.
    if (PhysicsBody* body = object->GetPhysicsBody())
        if (PhysicsWorld* world = body->GetWorld())
            world->RemoveBody(body);
    // The link is cut on both sides, so the definition no longer leads to a prop that is gone and
    // the kept object does not reach back to a definition.
    if (object->GetDefinition())
    {
        object->GetDefinition()->object = nullptr;
        object->SetDefinition(nullptr);
    }
    removed.Add(object);
}

// Removes a model with the props that use it. Whatever points to the model or its parts is cleared
// before the delete at the end: first the objects, then the two part lists, then the renderer's
// batches. A model that is not in this manager's list loses its objects but is not deleted.
void EnvObjects::RemoveModel(EnvModelGeneric* model)
{
    if (!model)
        return;
    // Runs backwards because RemoveObject takes the entry out of the list being walked.
    for (int i = objects.Length() - 1; i >= 0; --i)
        if (objects[i]->GetModel() == model)
            RemoveObject(objects[i]);
    // The kept objects no longer name the model they lost.
    for (EnvObject* object : removed)
        if (object->GetModel() == model)
            object->SetModel(nullptr);
    for (int i = commercialParts.Length() - 1; i >= 0; --i)
        if (commercialParts[i]->owner == model)
            commercialParts.RemoveAt(i);
    for (int i = animatedParts.Length() - 1; i >= 0; --i)
        if (animatedParts[i]->owner == model)
            animatedParts.RemoveAt(i);
    const int at = models.IndexOf(model);
    if (at < 0)
        return;
    models.RemoveAt(at);
    // The views' batches may name the model: the main view forgets them now, the others at their next update.
    ++revision;
    if (instanceRenderer)
        instanceRenderer->Reset();
    delete model;
}

// Sorts the loaded props for drawing. It can run again on the same manager: objects, models,
// bodies and textures are kept, while falls, cells, buckets and the list of sliding parts are made
// anew. The order matters, since buckets need the parts, cells need the objects sorted by model,
// and the boxes need the finished cells.
void EnvObjects::Build(const GeoTerrain* terrain)
{
    using namespace envobjects_detail;
    // 1. Start over.
    while (!falls.IsEmpty())
        DeleteFall(falls.Length() - 1);
    for (EnvObjectCell* cell : cells)
        delete cell;
    cells.Clear();
    ReleaseCommercialSlots();
    for (TextureBucket* bucket : buckets)
        delete bucket;
    buckets.Clear();
    animatedParts.Clear();
    for (EnvObject* object : objects)
        object->SetCell(nullptr);
    // The views' batches name cells and models of the build that ends here.
    buildSerial = ++g_buildSerial;
    if (instanceRenderer)
        instanceRenderer->Reset();
    InitTraffic();
    // Without a terrain the grid keeps the values it had; if none was ever set, CellIndexAt
    // answers -1 and the objects below go to patch 0.
    if (terrain && terrain->GetPatchCount() > 0)
        SetGrid(terrain->GetOrigin().x, terrain->GetOrigin().z, terrain->GetPatchSize(),
                terrain->GetPatchesPerSide());

    // 2. Billboards: the folders, an empty bucket per slot, the first images.
    if (!commercialParts.IsEmpty())
    {
        commercialFolderCount = CountCommercialFolders();
        for (EnvCommercialSlot& slot : commercialSlots)
            slot.bucket = new TextureBucket();
        UpdateCommercials();
    }
    // 3. The rotation table: a speed and three starting angles per record.
    for (int k = 0; k < kEnvRotationRecords; ++k)
    {
        // The top 53 random bits divided by 2 to the power 53 give a number from 0 up to but not
        // including 1, so a record turns at 1 to just under 6 radians a second.
        rotationSpeeds[k] = 1.0f + 5.0f * float(double(random.NextU64() >> 11) * (1.0 / 9007199254740992.0));
        float angles[3];
        for (float& a : angles)
            a = (float(random.NextU32() >> 8) / 8388608.0f - 1.0f) * kPi;
        EnvRotationTable[k * 4 + 0] = Matrix::MakeRotationX(angles[0]);
        EnvRotationTable[k * 4 + 1] = Matrix::MakeRotationY(angles[1]);
        EnvRotationTable[k * 4 + 2] = Matrix::MakeRotationZ(angles[2]);
        EnvRotationTable[k * 4 + 3] = Matrix::Identity;
    }
    // 4. Without props there is nothing to sort or place, but the traffic's vehicle models (the hangar has
    // vehicles and no props) still draw from the shared buffers.
    if (objects.IsEmpty())
    {
        PackSharedBuffers();
        return;
    }

    // 6. Moving parts and the texture buckets.
    for (EnvModelGeneric* model : models)
        for (EnvModelPart* part : model->allParts)
        {
            // Only parts with an amplitude are listed, so Update does not visit the ones that
            // stand still.
            if (part->animAmplitude != 0.0f)
                animatedParts.Add(part);
            part->textureBucket = nullptr;
            // A billboard part draws from its slot's bucket and not from one found by texture, so
            // a change of the slot's image reaches the parts of that slot together. Several parts
            // can share a slot, hence the check before the bucket is listed.
            if (part->commercialSlot >= 0 && part->commercialSlot < kEnvCommercialSlots)
            {
                TextureBucket* bucket = commercialSlots[part->commercialSlot].bucket;
                if (bucket && !buckets.Contains(bucket))
                    buckets.Add(bucket);
                part->textureBucket = bucket;
                continue;
            }
            // An untextured part draws too, from a bucket of its own with no texture.
            if (part->commercialSlot >= 0)
                continue;
            TextureBucket* found = nullptr;
            for (TextureBucket* bucket : buckets)
                if (bucket->texture == part->textureA)
                    found = bucket;
            if (!found)
            {
                found = new TextureBucket();
                found->texture = part->textureA;
                buckets.Add(found);
            }
            part->textureBucket = found;
        }

    // 7. Models by surface, largest first; objects by their model's place (objects of one model adjacent).
    std::stable_sort(models.begin(), models.end(),
                     [](const EnvModelGeneric* a, const EnvModelGeneric* b) { return a->totalArea > b->totalArea; });
    // The place in the sorted list is stored on the model because the object sort below compares
    // by it. Objects without a model get -1 and come first.
    for (int i = 0; i < models.Length(); ++i)
        models[i]->sortIndex = i;
    std::stable_sort(objects.begin(), objects.end(), [](const EnvObject* a, const EnvObject* b) {
        const int ia = a->GetModel() ? a->GetModel()->sortIndex : -1;
        const int ib = b->GetModel() ? b->GetModel()->sortIndex : -1;
        return ia < ib;
    });

    // 8. Cells: only the cells made since this object's model began are searched.
    int modelFirstCell = 0;
    const EnvModelGeneric* current = nullptr;
    for (EnvObject* object : objects)
    {
        // A model marked for holes overrides what the single definition asked for.
        if (object->GetModel() && object->GetModel()->destroyKind == EnvObjectDestroyBooleanDamage)
            object->SetDestroyKind(EnvObjectDestroyBooleanDamage);
        object->ComputeBounds();
        if (object->GetModel() != current || cells.IsEmpty())
        {
            current = object->GetModel();
            modelFirstCell = cells.Length();
        }
        // The patch is chosen by the centre of the bounds, so a large prop belongs to one cell
        // even where it reaches over a patch border; the cell's box still covers it whole.
        const int patch = std::max(0, CellIndexAt(object->GetBoundsCentre()));
        EnvObjectCell* cell = nullptr;
        for (int c = modelFirstCell; c < cells.Length() && !cell; ++c)
            if (cells[c]->patch == patch)
                cell = cells[c];
        if (!cell)
        {
            cell = new EnvObjectCell();
            cell->patch = patch;
            cell->model = object->GetModel();
            cells.Add(cell);
        }
        cell->objects.Add(object);
        cell->Grow(object->GetBoundsCentre(), object->GetBoundsHalf());
        object->SetCell(cell);
    }
    // 9.
    for (EnvObjectCell* cell : cells)
        cell->Finalise();
    // 10. and 11.
    PackSharedBuffers();
}

// Copies the parts' geometry into one vertex and one index buffer. A first pass counts the bytes
// per region, a second appends through one cursor per region; both must visit the same parts with
// the same rules or the reserved room would not fit. On success the caller owns both buffers and
// `packed` lists each contributing model once. When there is nothing to pack, too much of it, or a
// buffer cannot be made, it returns false with both null.
bool PackEnvSharedBuffers(EnvModelGeneric* const* models, int modelCount, const char* name, BufferObject*& vb,
                          BufferObject*& ib, Array<EnvModelGeneric*>& packed)
{
    vb = ib = nullptr;
    // Region 0: slots 0 to 3 (24-byte vertices); region 1: slot 4 (24); region 2: slot 5 (20). Only what is
    // still in memory: geometry packed by an earlier build stays in the pair it went to.
    uint64_t vertexBytes[3] = {}, indexCount[3] = {};
    // Reserves room for one submesh. An odd index count gets three more, so 7 reserves 10 while 6
    // stays 6, and the reserved total remains even.
    auto count = [&](const auto& sub, int region, uint64_t vertexSize) {
        if (!sub.vertices || sub.vertexCount <= 0)
            return;
        vertexBytes[region] += uint64_t(sub.vertexCount) * vertexSize;
        indexCount[region] += uint64_t(sub.indexCount) + (sub.indexCount & 1 ? 3u : 0u);
    };
    for (int m = 0; m < modelCount; ++m)
    {
        EnvModelGeneric* model = models[m];
        for (int k = 0; k < 4; ++k)
            for (EnvModelPart* part : model->slotParts[k])
                count(part->subMeshes.packed[k], 0, 24);
        for (const EnvPartList* list : {&model->slot4NoLamp, &model->slot4Lamp})
            for (EnvModelPart* part : *list)
                count(part->subMeshes.packed[4], 1, 24);
        for (const EnvPartList* list : {&model->slot5NoLamp, &model->slot5Lamp})
            for (EnvModelPart* part : *list)
                count(part->subMeshes.slot5, 2, 20);
    }
    const uint64_t totalVertexBytes = vertexBytes[0] + vertexBytes[1] + vertexBytes[2];
    const uint64_t totalIndices = indexCount[0] + indexCount[1] + indexCount[2];
    if (totalVertexBytes == 0 || totalIndices == 0)
        return false;
    // Indices take two bytes each, hence the doubling. The sums are 64-bit, so an oversized map is
    // caught here before the casts to 32 bits below.
    if (totalVertexBytes > 0x7FFFFFFFu || totalIndices * 2 > 0x7FFFFFFFu)
    {
        KV_ASSERT_MSG(false, "Expression: shared environment buffers within 2 GB");
        return false;
    }
    std::vector<uint8_t> vertexData(static_cast<size_t>(totalVertexBytes));
    std::vector<uint16_t> indexData(static_cast<size_t>(totalIndices));
    EnvSharedCursor cursors[3];
    uint64_t vertexStart = 0, indexStart = 0;
    // Lays the regions end to end. With 2400, 480 and 200 vertex bytes they start at 0, 2400 and
    // 2880; with 300, 60 and 30 indices their byte offsets are 0, 600 and 720.
    for (int r = 0; r < 3; ++r)
    {
        EnvSharedCursor& c = cursors[r];
        c.vertexCursor = vertexData.data() + vertexStart;
        c.vertexEnd = c.vertexCursor + vertexBytes[r];
        c.indexCursor = indexData.data() + indexStart;
        c.indexEnd = c.indexCursor + indexCount[r];
        c.windowByteOffset = uint32_t(vertexStart);
        c.indexByteOffset = uint32_t(indexStart * 2);
        vertexStart += vertexBytes[r];
        indexStart += indexCount[r];
    }
    // Skips what the count skipped, then writes at the region's cursor and stores the place in the
    // part's draw range.
    auto append = [&](auto& sub, EnvDrawRange& range, EnvModelGeneric* model, int region) {
        if (!sub.vertices || sub.vertexCount <= 0)
            return;
        if (sub.AppendToSharedBuffers(range, cursors[region]) && !packed.Contains(model))
            packed.Add(model);
    };
    // The slot is the outer loop here, so the ranges of one slot lie together across models
    // instead of being grouped by model.
    for (int k = 0; k < 4; ++k)
        for (int m = 0; m < modelCount; ++m)
            for (EnvModelPart* part : models[m]->slotParts[k])
                append(part->subMeshes.packed[k], part->ranges[k], models[m], 0);
    for (int m = 0; m < modelCount; ++m)
        for (const EnvPartList* list : {&models[m]->slot4NoLamp, &models[m]->slot4Lamp})
            for (EnvModelPart* part : *list)
                append(part->subMeshes.packed[4], part->ranges[4], models[m], 1);
    for (int m = 0; m < modelCount; ++m)
        for (const EnvPartList* list : {&models[m]->slot5NoLamp, &models[m]->slot5Lamp})
            for (EnvModelPart* part : *list)
                append(part->subMeshes.slot5, part->ranges[5], models[m], 2);
    vb = CreateBufferObject(BUFFER_TARGET_VERTEX, name, vertexData.data(), uint32_t(totalVertexBytes), false);
    ib = CreateBufferObject(BUFFER_TARGET_INDEX, name, indexData.data(), uint32_t(totalIndices * 2), false);
    // One buffer alone is of no use, so a half success is undone; deleting the null one does
    // nothing.
    if (!vb || !ib)
    {
        delete vb;
        delete ib;
        vb = ib = nullptr;
        return false;
    }
    return true;
}

// Packs what is still in memory and points the contributing models at the new pair. Earlier pairs
// stay in sharedBuffers, because models packed by a previous build keep drawing from them. Without
// a graphics device nothing is packed.
void EnvObjects::PackSharedBuffers()
{
    if (!Graphics::GetInstance())
        return;
    BufferObject* vb = nullptr;
    BufferObject* ib = nullptr;
    Array<EnvModelGeneric*> packed;
    if (!PackEnvSharedBuffers(models.items, models.Length(), "EnvObjects", vb, ib, packed))
        return;
    sharedBuffers.Add(vb);
    sharedBuffers.Add(ib);
    vertexBuffer = vb;
    indexBuffer = ib;
    for (EnvModelGeneric* model : packed)
    {
        model->vertexBuffer = vb;
        model->indexBuffer = ib;
    }
}

// The per-frame entry. The cells get their distances and levels of detail first, then the traffic
// moves, and the view is selected last so that it sees both up to date. Without a scene the
// simulation still runs, seen from the origin at time 0, but no view is made.
void EnvObjects::Update()
{
    Scene* scene = GetScene();
    Update(FrameTime, scene ? scene->sceneTime : 0.0f, envobjects_detail::CameraPosition(), 1.0f);
    if (scene)
    {
        UpdateTraffic(scene->sceneTime, scene->frustum);
        UpdateView(scene->frustum);
    }
}

void EnvObjects::UpdateView(const Frustum& frustum)
{
    if (!instanceRenderer)
        return;
    instanceRenderer->manager = this;
    instanceRenderer->Update(frustum, EnvFilterMainView);
}

void EnvObjects::UpdateTables(float dt, float sceneTime)
{
    using namespace envobjects_detail;
    // Rotation table: each record's three matrices turn further about their own axes.
    for (int k = 0; k < kEnvRotationRecords; ++k)
    {
        const float angle = dt * rotationSpeeds[k];
        // Turns by this frame's small angle on top of the stored matrix, so the random starting
        // angle from Build is kept.
        EnvRotationTable[k * 4 + 0] = Matrix::Multiply(Matrix::MakeRotationX(angle), EnvRotationTable[k * 4 + 0]);
        EnvRotationTable[k * 4 + 1] = Matrix::Multiply(Matrix::MakeRotationY(angle), EnvRotationTable[k * 4 + 1]);
        EnvRotationTable[k * 4 + 2] = Matrix::Multiply(Matrix::MakeRotationZ(angle), EnvRotationTable[k * 4 + 2]);
    }
    // Lamps.
    const float t = std::fmod(std::max(sceneTime, 0.0f), 60.0f);
    // On for the first second of every two: at 2.5 the fraction 0.25 doubles to 0.5 and the lamp
    // is lit; at 3.5 it gives 1.5 and the lamp is dark.
    const float blink = (t / 2.0f - std::floor(t / 2.0f)) * 2.0f < 1.0f ? 1.0f : 0.0f;
    // Runs from 0 to 3 in about three seconds. During the first third the absolute sine peaks at
    // 0.25 and 0.75, which makes two quick flashes; the lamp is dark for the rest.
    const float phase = (0.333f * t - std::floor(0.333f * t)) * 3.0f;
    const float pulse = phase < 1.0f ? std::fabs(std::sin(2.0f * kPi * phase)) : 0.0f;
    const float steady = 1.0f, flashing = 1.0f;
    Vector3 c(1.0f, 1.0f, 1.0f);
    if (AtmosphereState* atmosphere = AtmosphereState::Get())
        c = atmosphere->sunColor;
    if (!(c.x > 0.0f) || !(c.y > 0.0f) || !(c.z > 0.0f))
    {
        // Dividing by a dark component would give an infinite lamp: report it, then floor it.
        KV_ASSERT_MSG(false, "Expression: v->x != 0.f && v->y != 0.f && v->z != 0.f");
        c = Vector3(std::max(c.x, kDarkestLight), std::max(c.y, kDarkestLight), std::max(c.z, kDarkestLight));
    }
    // The inverse of the sun colour: a component of 0.5 gives 2, and multiplying the two gives 1
    // again. The lamp colours below are built from it, with the lamp's brightness repeated in the
    // fourth component.
    const Vector3 b(1.0f / c.x, 1.0f / c.y, 1.0f / c.z);
    EnvLightColours[0] = Vector4(b.x * steady, b.y * steady, b.z * steady, 1.0f);
    EnvLightColours[1] = Vector4(b.x * flashing * blink, b.y * flashing * blink, b.z * flashing * blink, blink);
    EnvLightColours[2] = Vector4(b.x * flashing * pulse, b.y * flashing * pulse, b.z * flashing * pulse, pulse);
    EnvLightColours[3] = EnvLightColours[4] = Vector4(c.x, c.y, c.z, 1.0f);
    // The boats' sway.
    EnvSwayMatrix.SetEulerRotation(std::sin(t * kPi / 3.0f) * (kPi / 4.0f) * 0.01f,
                                   std::cos(t * kPi / 2.0f) * (kPi / 2.0f) * 0.01f,
                                   std::cos(t * kPi / 3.0f) * kPi * 0.01f);
}

// The step without a scene: time, camera and detail factor come from the caller. A lodFactor above
// 1 makes cells count as farther away, so they drop to the far model and vanish sooner.
void EnvObjects::Update(float dt, float sceneTime, const Vector3& cameraPosition, float lodFactor)
{
    // 1.
    clock.x += dt;
    clock.y += dt;
    clock.z += dt;
    // 2. to 4.
    UpdateTables(dt, sceneTime);
    // 5. Falls; a finished one takes its object out.
    for (int i = 0; i < falls.Length();)
    {
        EnvObjectFall* fall = falls[i];
        if (!fall->Step(dt))
        {
            ++i;
            continue;
        }
        // The object is read before its record is deleted, and the record leaves the list first,
        // so RemoveObject finds no fall to delete a second time. The index is not advanced here
        // because the next record has moved into this place.
        EnvObject* object = fall->object;
        falls.RemoveAt(i);
        delete fall;
        RemoveObject(object);
    }
    // 6. Billboards; the traffic moves with the view (Update without arguments).
    UpdateCommercials();
    // 7. Sliding parts.
    for (EnvModelPart* part : animatedParts)
    {
        // Models of one kind move together; different models are out of phase.
        const int index = std::max(0, models.IndexOf(part->owner));
        // The squared cosine stays between 0 and 1, so the part slides between animBase and
        // animBase plus the amplitude and back, about once in 31 seconds. The model's index shifts
        // the phase.
        const float c = std::cos(0.1f * sceneTime + 4.0f * float(index % 16));
        const float value = part->animBase + part->animAmplitude * c * c;
        // An axis past 2 is treated as X. The writes below index from the x member, so they depend
        // on x, y and z lying next to each other in Vector3.
        const int axis = part->slideAxis < 3 ? part->slideAxis : 0;
        (&part->slot2Translation.x)[axis] = value;
        (&part->slot3Translation.x)[axis] = value;
    }
    // 8. Distances and levels of detail per cell.
    for (EnvObjectCell* cell : cells)
    {
        const float d = Vector3::Distance(cameraPosition, cell->centre);
        // Measured roughly to the cell's near edge: 300 units from the centre with radius 50 gives
        // 250. With limits of 2000 and 100 that is the far level, and the near level starts once
        // the result is 100 or less. Inside the radius the distance is negative, which is why the
        // bias below is floored at 0.
        cell->distance = lodFactor * d - cell->radius;
        cell->heightBias = std::max(0.0f, 0.001f * cell->distance);
        const EnvModelGeneric* model = cell->model;
        const float far = model ? model->farLodDistance : 0.0f;
        const float middle = model ? model->middleLodDistance : 0.0f;
        cell->lod = cell->distance > far ? 0 : (cell->distance > middle ? 2 : 1);
    }
}

// Starts a fall towards the target and returns its record, which the manager keeps and deletes
// when it finishes; the caller may fill in more, such as the effect offset, but must not delete
// it. Returns null without an object or when it is already falling, so a second hit does not
// restart the motion. The body leaves the world at once, so the moving prop is no longer hit.
EnvObjectFall* EnvObjects::StartDestruction(EnvObject* object, const Matrix& target, float duration)
{
    using namespace envobjects_detail;
    if (!object || FindFall(object))
        return nullptr;
    if (PhysicsBody* body = object->GetPhysicsBody())
        if (PhysicsWorld* world = body->GetWorld())
            world->RemoveBody(body);
    auto* fall = new EnvObjectFall();
    fall->object = object;
    fall->startPosition = object->GetPosition();
    fall->targetPosition = target.GetTranslation();
    fall->placement = object->GetPlacementTransform();
    fall->startRotation = Quaternion::FromRotationMatrix(fall->placement);
    fall->targetRotation = Quaternion::FromRotationMatrix(target);
    fall->duration = duration;
    // A duration of exactly 0 skips both phases: Step returns true for state 3, so the next Update
    // removes the object.
    fall->state = duration == 0.0f ? 3 : 0;
    falls.Add(fall);
    // Compares squared distances, which avoids a square root; beyond 50 units the sample is not
    // even loaded.
    if (Vector3::DistanceSquared(CameraPosition(), object->GetPosition()) < kSoundRadiusSq)
    {
        const int material = object->GetMaterial();
        for (const DestroySound& row : kDestroySounds)
            if (row.material == material)
            {
                if (SoundData* sample = LoadSoundData(row.file))
                    SoundManager::GetInstance()->AddSoundInfo(sample, object->GetPosition(), kSoundMinDistance,
                                                              row.volume);
                break;
            }
    }
    return fall;
}

// Replaces the prop by flying pieces. It opens with a zero-length fall so that the usual path in
// Update removes the object, and the prop is hidden at once without waiting for that. Null when
// there is no object, it is already removed or it is falling.
EnvObjectFall* EnvObjects::BreakObject(EnvObject* object)
{
    if (!object || object->IsRemoved() || FindFall(object))
        return nullptr;
    const Matrix target = object->GetPlacementTransform();
    if (PhysicsBody* body = object->GetPhysicsBody())
        if (PhysicsWorld* world = body->GetWorld())
            world->RemoveBody(body);
    Model* model = object->GetModel() ? object->GetModel()->model : nullptr;
    if (model && model->meshes)
    {
        // Pieces without a texture of their own borrow the first mesh's.
        Texture2D* fallback = model->meshCount ? model->meshes[0].GetTexture() : nullptr;
        for (uint32_t i = 0; i < model->meshCount; ++i)
        {
            const Mesh& mesh = model->meshes[i];
            // Only meshes with geometry and with "oh" somewhere in their name become debris;
            // strstr needs a name, so unnamed ones are sorted out before it.
            if (!mesh.vertexCount || !mesh.indexCount || !mesh.name || !std::strstr(mesh.name, "oh"))
                continue;
            auto* visual = new GameObjectDeathVisualBF(mesh);
            visual->Launch(object->GetPlacement());
            Texture2D* texture = mesh.GetTexture();
            visual->SetTexture(texture ? texture : fallback);
        }
    }
    EnvObjectFall* fall = StartDestruction(object, target, 0.0f);
    // The debris stands in for the prop from now on: it is neither drawn nor hit again.
    object->SetRemoved(true);
    return fall;
}

namespace
{
// The prop's drawing placement, or false when it does not stand, has no model, or its model's bounding
// sphere (grown by the placement's largest axis scale) misses the frustum (when one is given).
bool EnvPropPlacement(EnvObject* object, const Frustum* frustum, Model*& model, Matrix& placement)
{
    // A removed prop and one without a model share the null result, so the caller sees a single
    // false for both.
    model = object->IsRemoved() || !object->GetModel() ? nullptr : object->GetModel()->model;
    if (!model || !model->meshes)
        return false;
    placement = object->GetTransform();
    // Element 13 is the vertical translation, so the offset lifts only this copy and the object's
    // own transform stays as it is.
    placement.m[13] += object->GetHeightOffset();
    if (!frustum || !(model->boundsRadius > 0.0f))
        return true;
    // Measures how long each unit axis becomes under the placement and takes the longest.
    // Stretched by 1, 2 and 1, a sphere of radius 3 is tested with radius 6, so a scaled prop is
    // not culled while part of it is in view.
    float scale = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        scale = std::max(scale, placement.TransformDirection(Vector3(axis == 0, axis == 1, axis == 2)).Length());
    return frustum->IntersectsSphere(placement.TransformPoint(model->boundsCentre), model->boundsRadius * scale);
}
} // namespace

void EnvObjects::Render()
{
    RenderOpaque();
    RenderSecondary();
}

// Draws from the lists that the last UpdateView made, so it shows nothing newer than that update.
void EnvObjects::RenderOpaque()
{
    if (!instanceRenderer)
        return;
    instanceRenderer->DrawMain();
    instanceRenderer->DrawEmissive();
}

void EnvObjects::RenderSecondary()
{
    if (instanceRenderer)
        instanceRenderer->DrawSecondary();
}

// Draws from the source models and does without cells, batches and shared buffers; the null
// frustum turns culling off.
void EnvObjects::RenderFromSources() { RenderVisible(nullptr); }

namespace
{
// Each shown mesh of the model at the prop's placement: flat (depth only) or textured.
void DrawPlacedModel(Graphics* device, const Model* model, const Matrix& placement, bool depthOnly)
{
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        const Mesh& mesh = model->meshes[i];
        if (mesh.hidden)
            continue;
        Matrix local;
        mesh.GetModelMatrix(local);
        if (depthOnly)
            mesh.RenderFlat(Matrix::Multiply(placement, local));
        else
        {
            device->BindTexture(mesh.GetTexture(), 0);
            // The mesh's own matrix applies first and the prop's placement second, so parts keep
            // their place within the model.
            mesh.RenderPass(Matrix::Multiply(placement, local), 0);
        }
    }
}

// The props inside the frustum drawn one by one from their source models; how many.
int DrawVisibleSources(const Array<EnvObject*>& objects, const Frustum* frustum, bool depthOnly)
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return 0;
    int drawn = 0;
    for (EnvObject* object : objects)
    {
        Model* model = nullptr;
        Matrix placement;
        if (!EnvPropPlacement(object, frustum, model, placement))
            continue;
        DrawPlacedModel(device, model, placement, depthOnly);
        ++drawn;
    }
    return drawn;
}
} // namespace

// Draws a single prop without culling. False means that nothing was drawn: no device, no object,
// or a prop that is removed or has no meshes.
bool EnvDrawSourceModel(EnvObject* object, bool depthOnly)
{
    Model* model = nullptr;
    Matrix placement;
    Graphics* device = Graphics::GetInstance();
    if (!device || !object || !EnvPropPlacement(object, nullptr, model, placement))
        return false;
    DrawPlacedModel(device, model, placement, depthOnly);
    return true;
}

int EnvObjects::RenderVisible(const Frustum* frustum) { return DrawVisibleSources(objects, frustum, false); }

int EnvObjects::RenderDepth(const Frustum& frustum) { return DrawVisibleSources(objects, &frustum, true); }

// Sets the square patch grid that CellIndexAt uses. Bad values are refused and the previous grid
// stays. The limit of 4096 per side keeps the largest index, about 16.8 million, well within an
// int.
bool EnvObjects::SetGrid(float originX, float originZ, float cellSize, int count)
{
    if (count <= 0 || !(cellSize > 0.0f) || count > 4096)
        return false;
    gridOriginX = originX;
    gridOriginZ = originZ;
    gridCellSize = cellSize;
    gridCount = count;
    return true;
}

// The patch index, row by Z and column by X. With origin -500, patches of 100 and 10 per side, x
// 250 gives column 7 and z 50 gives row 5, so the index is 57. A point outside is moved to the
// nearest edge patch; -1 comes back only while no grid is set.
int EnvObjects::CellIndexAt(const Vector3& point) const
{
    if (gridCount <= 0)
        return -1;
    auto cell = [this](float v, float origin) {
        const float f = std::floor((v - origin) / gridCellSize);
        // Clamped to the last patch, not to the count: a point past the far edge belongs to the edge patch.
        if (!(f > 0.0f))
            return 0;
        return f >= float(gridCount - 1) ? gridCount - 1 : static_cast<int>(f);
    };
    return cell(point.z, gridOriginZ) * gridCount + cell(point.x, gridOriginX);
}

// Puts an object into the cell of its patch and model, making the cell when there is none. Unlike
// Build it searches the whole list, since cells added later are not grouped by model. Returns
// false for a null object or a negative patch.
bool EnvObjects::RegisterInCell(EnvObject* object, int patch)
{
    if (!object || patch < 0)
        return false;
    EnvObjectCell* cell = nullptr;
    for (EnvObjectCell* c : cells)
        if (c->patch == patch && c->model == object->GetModel())
            cell = c;
    if (!cell)
    {
        cell = new EnvObjectCell();
        cell->patch = patch;
        cell->model = object->GetModel();
        cells.Add(cell);
    }
    cell->objects.Add(object);
    object->SetCell(cell);
    // The cell's box again over all its objects: culling and the level of detail read it before any build.
    object->ComputeBounds();
    // The finished box cannot be grown, so the corners go back to their inverted start values and
    // each object is added again.
    cell->centre = Vector3(-1e37f, -1e37f, -1e37f);
    cell->half = Vector3(1e37f, 1e37f, 1e37f);
    for (EnvObject* o : cell->objects)
        cell->Grow(o->GetBoundsCentre(), o->GetBoundsHalf());
    cell->Finalise();
    return true;
}

// Passes a shot's impact on to the props near it and returns how many were struck. Only cells of
// the given patch are searched, so a prop across the border is not reached even inside the radius.
int EnvObjects::ApplySplash(float radius, int patch, const Vector3& point, Weapon* weapon)
{
    int hits = 0;
    const float r2 = radius * radius;
    // A hit may take objects out of the cells (and a cell out of the list): collect first.
    Array<EnvObject*> struck;
    for (EnvObjectCell* cell : cells)
    {
        if (cell->patch != patch)
            continue;
        for (EnvObject* object : cell->objects)
        {
            // Props that cannot be destroyed, have no collision shape or are already removed do
            // not react.
            if (object->GetDestroyKind() == EnvObjectDestroyDisable || !object->GetModel() ||
                !object->GetModel()->collisionShape || object->IsRemoved())
                continue;
            // Measured to the object's position, not to its bounds, and the limit itself is
            // outside: with radius 5, a prop 3 and 4 units off on two axes has 25 against 25 and
            // is not struck. Falling props are left to finish.
            if (!(Vector3::DistanceSquared(object->GetPosition(), point) < r2) || FindFall(object))
                continue;
            struck.Add(object);
        }
    }
    // The collected pointers hold even if one hit removes another prop of this list, since
    // RemoveObject keeps the object's memory.
    for (EnvObject* object : struck)
    {
        object->OnSplash(point, weapon);
        ++hits;
    }
    return hits;
}
