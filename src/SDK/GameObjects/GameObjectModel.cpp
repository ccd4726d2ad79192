// GameObjectModel: parts from mesh names, loading, hierarchy, detail, damage, visibility, textures and
// normal maps. The skeleton half is GameObjectModelSkeleton.cpp, the draws GameObjectModelDraw.cpp.
#include "SDK/GameObjects/GameObjectModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Random.h"

#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/StreamedTexture.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/Misc.h"

namespace
{
// Neither argument may be null, unlike in GomContains. GomMeshName supplies an empty string for
// meshes without a name, which makes its result fit to pass here.
bool GomBeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool GomContains(const char* text, const char* piece)
{
    return text && std::strstr(text, piece) != nullptr;
}

// "oh_" at the start or "_oh_" anywhere.
bool GomHasTag(const char* name, const char* tag)
{
    // Eight bytes hold the longest tag in use: "dmg_" becomes "_dmg_", five characters and the
    // terminator. A longer tag would be cut and match too much.
    char inner[8];
    std::snprintf(inner, sizeof(inner), "_%s", tag);
    return GomBeginsWith(name, tag) || GomContains(name, inner);
}

const char* GomMeshName(const Mesh* mesh)
{
    // An empty string stands in for a missing mesh or name, so callers can compare the result
    // without a null test.
    return mesh && mesh->name ? mesh->name : "";
}

// The file name of a mesh's material texture: the resolved path when the model found the file, else the
// name the model file gave; null when the material names none.
const char* GomTextureFile(const Mesh* mesh)
{
    const ModelMaterial* material = mesh ? mesh->GetMaterial() : nullptr;
    if (!material)
        return nullptr;
    if (material->texturePath && material->texturePath[0])
        return material->texturePath;
    return material->name && material->name[0] ? material->name : nullptr;
}

// Whether the candidate parent sits in the part's own subtree (or is the part): such a link would close a
// loop that every recursive walk of the hierarchy would follow forever.
// Takes a part's debris body out of the world it is in and deletes it (with its motion state). The body's
// own world, not the game mode's: a model built outside a match must not leave its bodies behind.
void GomDeletePartBody(ModelPart& part)
{
    if (!part.body)
        return;
    // The order matters: the world must let go of the body before it is deleted, and the shape
    // goes last because the body refers to it. Both pointers are nulled, so a second call does
    // nothing.
    if (PhysicsWorld* world = part.body->GetWorld())
        world->RemoveBody(part.body);
    delete part.body;
    part.body = nullptr;
    delete part.bodyShape;
    part.bodyShape = nullptr;
}

// The ground under a point for falling parts: the scene terrain's height, never below 0; 0 without one.
float GomGroundHeight(float x, float z)
{
    const Scene* scene = GetScene();
    const GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    return terrain ? std::max(0.0f, terrain->GetHeight(x, z)) : 0.0f;
}

// Climbs from the candidate through its parents. With A the parent of B, offering B as the parent
// of A meets A on the way up and is refused. The links made so far hold no loop, so the climb
// ends.
bool GomWouldCycle(const ModelPart* part, const ModelPart* candidate)
{
    for (const ModelPart* p = candidate; p; p = p->parent)
        if (p == part)
            return true;
    return false;
}
} // namespace

bool ComposeModelPartName(char* out, int capacity, const char* name, const char* suffixA, const char* suffixB)
{
    if (!out || capacity <= 0 || !name)
        return false;
    const int n = std::snprintf(out, size_t(capacity), "%s%s%s", name, suffixA ? suffixA : "", suffixB ? suffixB : "");
    // snprintf returns the length the whole name would have had, so a cut name shows as n >=
    // capacity. On false the buffer may hold the cut text and must not be used.
    return n >= 0 && n < capacity && n <= kModelPartNameMax;
}

PhysicsShape* CreateDebrisShape(const Mesh& mesh)
{
    // A flat mesh (a decal, a sign) still gets a box that can rest on the ground.
    const Vector3 half(std::max((mesh.boundsMax.x - mesh.boundsMin.x) * 0.5f, kDebrisMinHalfSize),
                       std::max((mesh.boundsMax.y - mesh.boundsMin.y) * 0.5f, kDebrisMinHalfSize),
                       std::max((mesh.boundsMax.z - mesh.boundsMin.z) * 0.5f, kDebrisMinHalfSize));
    // The box sits inside a compound so that it can be shifted to the centre of the mesh's bounds.
    // The body's origin then stays the part's origin, and its transform can be copied straight
    // into the part's world.
    PhysicsShape* shape = PhysicsShape::CreateCompound();
    PhysicsShape* box = PhysicsShape::CreateBox(half);
    // Either creation may fail alone; deleting null does nothing, so both are simply deleted.
    if (!shape || !box)
    {
        delete box;
        delete shape;
        return nullptr;
    }
    Matrix at;
    at.InitTranslationV(mesh.boundsCentre);
    shape->AddChild(box, at);
    return shape;
}

bool ComposeNormalMapName(const char* diffuseFile, char letter, char* out, int capacity)
{
    if (!diffuseFile || !out || capacity <= 0)
        return false;
    const size_t length = std::strlen(diffuseFile);
    // Room for the longest result: the name plus "_N.tga".
    if (length + 6 > size_t(kNormalMapNameMax) || length + 7 > size_t(capacity))
        return false;
    std::memcpy(out, diffuseFile, length + 1);
    // A diffuse mark is swapped in place and the extension kept: "hull_D.dds" with N gives
    // "hull_N.dds". Without a mark the extension is replaced: "hull.dds" gives "hull_N.tga".
    char* mark = std::strstr(out, "_D.");
    if (!mark)
        mark = std::strstr(out, "_d.");
    if (!mark)
    {
        // Only a dot after the last folder separator starts an extension.
        char* dot = std::strrchr(out, '.');
        const char* slash = std::strrchr(out, '/');
        if (dot && (!slash || dot > slash))
            *dot = '\0';
        mark = out + std::strlen(out);
        // Seven bytes are copied: the six characters and the terminator.
        std::memcpy(mark, "_N.tga", 7);
    }
    // Both paths leave mark on the underscore, so the wanted letter goes right behind it.
    mark[1] = letter;
    return true;
}

GameObjectModel::GameObjectModel()
{
    detailTexture = Graphics::NullTexture();
    opaqueDepthState = DepthDefault;
    alphaBlendState = static_cast<BlendStateSeparate*>(BlendState::AlphaBlend);
    alphaDepthState = DepthTestOnly;
}

GameObjectModel::~GameObjectModel()
{
    // Must come before the lists are freed, since it walks parts to delete them. Textures are not
    // deleted here; that takes a call to DeleteTextures.
    DeleteParts();
    parts.Free();
    roots.Free();
    effectPoints.Free();
}

void GameObjectModel::Reload()
{
    // Rebuilds each part from the same model, so changes made to parts since the last load, such
    // as visibility or textures, are lost. Without a model it just applies high detail again.
    Load(model);
}

bool GameObjectModel::HasNodeAnimation() const
{
    return model && model->podScene && model->keepPodScene;
}

// Looks up four variants by name. For "body", "l" and "d" these are "body", "bodyl", "bodyd" and
// "bodyld". The caller takes the new part over, normally by adding it to parts.
ModelPart* GameObjectModel::CreatePart(const char* name, const char* lowSuffix, const char* damagedSuffix)
{
    if (!model || !name)
        return nullptr;
    char composed[4][kModelPartNameMax + 1];
    const char* pieces[4][2] = {{"", ""}, {lowSuffix, ""}, {damagedSuffix, ""}, {lowSuffix, damagedSuffix}};
    Mesh* found[4] = {};
    for (int i = 0; i < 4; ++i)
        // An over-long composed name names no mesh.
        if (ComposeModelPartName(composed[i], int(sizeof(composed[i])), name, pieces[i][0], pieces[i][1]))
            found[i] = model->FindMesh(composed[i]);
    // Damaged meshes alone do not make a part: a high or a low undamaged mesh has to exist.
    if (!found[0] && !found[1])
        return nullptr;
    return new ModelPart(found[0], found[1], found[2], found[3]);
}

// A null model leaves the present parts and textures as they are and goes on to the detail step.
// Otherwise the root is added first, the other meshes follow in model order, and links are made
// once all parts exist.
void GameObjectModel::Load(Model* newModel)
{
    if (newModel)
    {
        // The old parts point at meshes of the old model, so they go before the model pointer
        // changes.
        DeleteParts();
        ClearTextures();
        model = newModel;
        LoadRootPart();
        for (uint32_t i = 0; i < model->meshCount; ++i)
        {
            Mesh* mesh = &model->meshes[i];
            const char* name = GomMeshName(mesh);
            // Names starting with "body" belong to the root that LoadRootPart looks for, its
            // variants such as "bodyl" included. Taking them here would give the root's meshes a
            // second part.
            if (GomBeginsWith(name, "colz") || GomBeginsWith(name, "body") || GomBeginsWith(name, "smoke"))
                continue;
            struct Row
            {
                const char* tag;
                int slot; // 0 high, 1 low, 2 high damaged
                int kind;
            };
            static const Row kRows[] = {{"oh_", 0, PART_KIND_OPAQUE}, {"ol_", 1, PART_KIND_OPAQUE},
                                        {"ah_", 0, PART_KIND_ALPHA},  {"al_", 1, PART_KIND_ALPHA},
                                        {"dmg_", 2, PART_KIND_OPAQUE}};
            const Row* row = nullptr;
            // The first matching row wins, so the order of the table decides for a name that
            // carries two tags.
            for (const Row& r : kRows)
                if (GomHasTag(name, r.tag))
                {
                    row = &r;
                    break;
                }
            Mesh* slots[4] = {};
            // Each mesh becomes a part of its own with one slot filled. "ol_wheel" gives a part
            // with just a low mesh; a name without a tag goes into the high slot.
            slots[row ? row->slot : 0] = mesh;
            ModelPart* part = new ModelPart(slots[0], slots[1], slots[2], slots[3]);
            if (row)
                part->kind = row->kind;
            // The part's index is a byte; 255 means unset, so meshes past it keep that.
            part->index = uint8_t(i < 255 ? i : 255);
            part->diffuse = mesh->GetTexture();
            part->visible = !mesh->hidden;
            const ModelMaterial* material = mesh->GetMaterial();
            // The texture name is judged before the mesh name, because ApplyMeshNameKind leaves a
            // part alone once it is alpha. Both may override the kind from the table row.
            ApplyTextureNameKind(*part, material ? material->name : nullptr);
            ApplyMeshNameKind(*part, name);
            part->nodeAnimated = HasNodeAnimation();
            parts.Add(part);
        }
        FinishPartsLoad();
    }
    // Always re-applies the detail level to every visible part.
    highDetail = false;
    SetHighDetail(true);
}

void GameObjectModel::LoadRootPart()
{
    ModelPart* root = CreatePart("body", "l", "d");
    // "base" is tried when no "body" mesh was found. With neither, rootPart stays null and
    // FinishPartsLoad takes the first part.
    if (!root)
        root = CreatePart("base", "l", "d");
    if (root)
    {
        root->index = 0;
        root->nodeAnimated = HasNodeAnimation();
        parts.Add(root);
        rootPart = root;
    }
}

void GameObjectModel::FinishPartsLoad()
{
    if (!rootPart && parts.Length() > 0)
        rootPart = parts[0];
    BuildHierarchy();
    // Binds each part to the first skin made for the mesh it currently shows. The inner loop stops
    // there, so later skins for the same mesh are ignored.
    for (ModelPart* part : parts)
        for (Skin* skin : model->skins)
            if (skin && skin->mesh && skin->mesh == part->currentMesh)
            {
                part->skinBinding = skin;
                break;
            }
    BuildJoints();
}

void ApplyTextureNameKind(ModelPart& part, const char* textureName)
{
    if (!textureName)
        return;
    static const struct
    {
        const char* piece;
        int kind;
    } kTextureKinds[] = {{"_oh", PART_KIND_OPAQUE}, {"_ah", PART_KIND_ALPHA}, {"_al", PART_KIND_ALPHA}, {"_em", PART_KIND_EMISSIVE}};
    // There is no break, so the last matching row wins: a texture name with both "_al" and "_em"
    // ends as emissive. A name that matches nothing leaves the kind as it was.
    for (const auto& t : kTextureKinds)
        if (GomContains(textureName, t.piece))
            part.kind = t.kind;
}

void ApplyMeshNameKind(ModelPart& part, const char* meshName)
{
    // Alpha outranks what the mesh name says, so a transparent part turns neither emissive nor
    // metal here.
    if (part.kind == PART_KIND_ALPHA || !meshName)
        return;
    // The two are exclusive: a name with both "_em" and "_metal" becomes emissive and its metal
    // flag is not set.
    if (GomContains(meshName, "em_") || GomContains(meshName, "_em"))
        part.kind = PART_KIND_EMISSIVE;
    else if (GomContains(meshName, "_metal") || GomContains(meshName, "metal_"))
        part.metal = true;
}

void GameObjectModel::BuildHierarchy()
{
    // Old links are dropped first in a pass of their own. Clearing them while linking would wipe
    // children that earlier parts had just added.
    roots.Clear();
    for (ModelPart* part : parts)
    {
        part->parent = nullptr;
        part->children.Clear();
    }
    for (ModelPart* part : parts)
    {
        if (!part->currentMesh)
            continue;
        // The link comes from the mesh shown now, but the parent is searched among all four
        // variants of each part. A child whose parent mesh is the low variant thus still finds its
        // part.
        Mesh* parentMesh = part->currentMesh->parent;
        if (!parentMesh)
        {
            roots.Add(part);
            continue;
        }
        for (ModelPart* candidate : parts)
        {
            if (candidate->highMesh != parentMesh && candidate->lowMesh != parentMesh &&
                candidate->highDamagedMesh != parentMesh && candidate->lowDamagedMesh != parentMesh)
                continue;
            // A parent mesh that is one of the part's own variants (or below it) leaves it outside.
            if (!GomWouldCycle(part, candidate))
            {
                part->parent = candidate;
                candidate->children.Add(part);
            }
            // The search ends at the first part that owns the parent mesh, even when the link was
            // refused. Such a part has no parent and is not in roots either.
            break;
        }
    }
    for (ModelPart* root : roots)
        root->UpdateTransform();
}

void GameObjectModel::SetHighDetail(bool high)
{
    // forceHighDetail overrides a request for low detail. The comparison below uses the resulting
    // level, so with it set a call with false changes nothing once high detail is on.
    const bool level = forceHighDetail || high;
    if (level == highDetail)
        return;
    highDetail = level;
    for (ModelPart* part : parts)
    {
        // Hidden parts keep the level they had.
        if (!part->visible)
            continue;
        part->SetHighDetail(level);
        if (part->currentMesh)
        {
            // The other variant is a different mesh with transforms of its own, so both matrices
            // are taken again from the mesh now shown.
            part->world = part->currentMesh->transform;
            part->rest = part->currentMesh->localTransform;
        }
    }
}

// parts is the list that owns; roots, effectPoints and rootPart point into it. They are emptied
// together so that none of them keeps a deleted part.
void GameObjectModel::DeleteParts()
{
    for (ModelPart* part : parts)
    {
        GomDeletePartBody(*part);
        // The system is told to stop but is not deleted here.
        if (part->effect)
            part->effect->Stop();
        delete part;
    }
    parts.Clear();
    roots.Clear();
    effectPoints.Clear();
    rootPart = nullptr;
    FreeJoints();
}

// Forgets the pointers without deleting the textures. Load uses it, so whoever still needs to free
// them must keep pointers of their own.
void GameObjectModel::ClearTextures()
{
    primaryTexture = nullptr;
    detailTexture = nullptr;
    secondaryTexture = nullptr;
}

void GameObjectModel::DeleteTextures()
{
    // The device's default texture belongs to the device.
    for (Texture2D** slot : {&primaryTexture, &detailTexture})
    {
        // The textures given to parts are separate pointers that this call leaves alone. Parts
        // that were handed one of these need another before they are drawn again.
        if (*slot && *slot != Graphics::NullTexture())
            delete *slot;
        *slot = nullptr;
    }
}

// Without apply the texture is just remembered and the parts keep what they show.
void GameObjectModel::SetPrimaryTexture(Texture2D* texture, bool apply)
{
    primaryTexture = texture;
    if (apply)
        ApplyTextureToKind(texture, PART_KIND_OPAQUE);
}

void GameObjectModel::SetSecondaryTexture(Texture2D* texture, bool apply)
{
    secondaryTexture = texture;
    if (apply)
        ApplyTextureToKind(texture, PART_KIND_ALPHA);
}

// Hidden parts are passed over, so a part shown later still has its earlier texture until this is
// applied again.
void GameObjectModel::ApplyTextureToKind(Texture2D* texture, int kind)
{
    for (ModelPart* part : parts)
        if (part->visible && part->kind == kind)
            part->diffuse = texture;
}

void GameObjectModel::SetAllPartsOpaque()
{
    // Afterwards no part is alpha, so SetSecondaryTexture with apply finds nothing to change until
    // kinds are set anew.
    for (ModelPart* part : parts)
        part->kind = PART_KIND_OPAQUE;
}

void GameObjectModel::SetDetailTexture(Texture2D* texture)
{
    detailTexture = texture;
}

ModelPart* GameObjectModel::GetRootPart()
{
    return rootPart;
}

void GameObjectModel::UseStreamedTextures(int group, FilterState* filter, WrapState* wrap)
{
    for (ModelPart* part : parts)
    {
        // The shown mesh names the texture; a part that shows none falls back to its high and then
        // its low mesh. With no mesh at all the part keeps the streamed texture it had, while a
        // mesh without a texture file sets it to null.
        const Mesh* mesh = part->currentMesh ? part->currentMesh : part->highMesh ? part->highMesh : part->lowMesh;
        if (!mesh)
            continue;
        const char* file = GomTextureFile(mesh);
        part->streamedTexture = file ? LoadStreamedTexture(file, group, filter, wrap) : nullptr;
    }
}

void GameObjectModel::SetPartsStreamedTexture(StreamedTexture* texture)
{
    // Hidden parts get it as well, and null takes streaming off every part.
    for (ModelPart* part : parts)
        part->streamedTexture = texture;
}

void GameObjectModel::RequestStreamedLevel(int level)
{
    // Hidden parts request nothing, so they do not cause detail to be loaded for something that is
    // not seen.
    for (ModelPart* part : parts)
        if (part->visible && part->streamedTexture)
            part->streamedTexture->RequestLevel(level);
}

void GameObjectModel::HideAllParts()
{
    for (ModelPart* part : parts)
        part->visible = false;
}

void GameObjectModel::SetPartsVisibleByPattern(const char* pattern, bool visible)
{
    if (!pattern || std::strlen(pattern) > size_t(kPartPatternMax))
        return;
    for (ModelPart* part : parts)
    {
        // Parts without a shown or named mesh are left alone, even by a pattern that matches
        // everything. Overlong names are passed over in the same way as overlong patterns.
        const char* name = part->currentMesh ? GomMeshName(part->currentMesh) : "";
        if (name[0] && std::strlen(name) <= size_t(kPartPatternMax) && MatchWildcard(name, pattern))
            part->visible = visible;
    }
}

namespace
{
// Shows or hides every part the test picks; the last one changed, or null.
template <typename Pick> ModelPart* GomSetVisibleWhere(Array<ModelPart*>& parts, bool visible, Pick pick)
{
    // All matches are changed, not just the first; the return value tells the caller whether there
    // was one.
    ModelPart* last = nullptr;
    for (ModelPart* part : parts)
        if (pick(*part))
        {
            part->visible = visible;
            last = part;
        }
    return last;
}
} // namespace

ModelPart* GameObjectModel::SetPartVisibleByName(const char* name, bool visible)
{
    if (!name)
        return nullptr;
    return GomSetVisibleWhere(parts, visible, [name](const ModelPart& p) {
        // Compares with the mesh shown now, so the name depends on detail and damage: a root
        // showing its low variant answers to "bodyl" and not to "body".
        return p.currentMesh && std::strcmp(GomMeshName(p.currentMesh), name) == 0;
    });
}

ModelPart* GameObjectModel::SetPartVisibleByMesh(Mesh* mesh, bool visible)
{
    if (!mesh)
        return nullptr;
    return GomSetVisibleWhere(parts, visible, [mesh](const ModelPart& p) { return p.currentMesh == mesh; });
}

void GameObjectModel::SetPartsDamaged(bool on)
{
    // Hidden parts are switched too, so they have the right state when they are shown.
    for (ModelPart* part : parts)
        part->SetDamaged(on);
}

void GameObjectModel::SetPartDamaged(bool on, ModelPart* part)
{
    if (part)
        part->SetDamaged(on);
}

void GameObjectModel::SetPartDamagedByIndex(bool on, int index)
{
    if (ModelPart* part = FindPartByIndex(index))
        SetPartDamaged(on, part);
}

ModelPart* GameObjectModel::FindPartByName(const char* name)
{
    if (!name)
        return nullptr;
    // Like SetPartVisibleByName this goes by the shown mesh, whereas CollectPartsByName compares
    // the part's own name. The first match in load order is returned.
    for (ModelPart* part : parts)
        if (part->currentMesh && std::strcmp(GomMeshName(part->currentMesh), name) == 0)
            return part;
    return nullptr;
}

ModelPart* GameObjectModel::FindPartByIndex(int index)
{
    // Indices are bytes and 255 marks a part that has none: anything else names no part.
    if (index < 0 || index >= 255)
        return nullptr;
    for (ModelPart* part : parts)
        if (part->index == index)
            return part;
    return nullptr;
}

void GameObjectModel::UseAlternateMeshes(bool on)
{
    alternateMeshesOn = on;
    for (ModelPart* part : parts)
        if (part->alternateMesh)
        {
            // Switching off restores the mesh the part began with. ChooseMesh has to follow,
            // because currentMesh would otherwise still point at the mesh just replaced.
            part->highMesh = on ? part->alternateMesh : part->initialHighMesh;
            part->ChooseMesh();
        }
}

void GameObjectModel::CollectTextureNames(Array<String>& out)
{
    // Names are not made unique: two parts sharing one diffuse texture add its name twice.
    // Textures without a file name are left out.
    for (ModelPart* part : parts)
        for (const Texture2D* texture : {part->diffuse, part->normalMap})
            if (texture && texture->fileName)
                out.Add(String(texture->fileName));
}

Array<ModelPart*> GameObjectModel::CollectPartsByPattern(const char* pattern)
{
    Array<ModelPart*> found;
    for (ModelPart* part : parts)
        if (part->currentMesh && MatchWildcard(GomMeshName(part->currentMesh), pattern))
            found.Add(part);
    return found;
}

Array<ModelPart*> GameObjectModel::CollectPartsByName(const char* name)
{
    Array<ModelPart*> found;
    if (!name)
        return found;
    // Goes by the part's own name, so the result does not change with the detail or damage variant
    // shown.
    for (ModelPart* part : parts)
        if (part->name && std::strcmp(part->name, name) == 0)
            found.Add(part);
    return found;
}

void GameObjectModel::HidePartByName(const char* name)
{
    // Affects the first match alone; SetPartVisibleByName changes every part of that name.
    if (ModelPart* part = FindPartByName(name))
        part->visible = false;
}

void GameObjectModel::ShowPartByName(const char* name)
{
    if (ModelPart* part = FindPartByName(name))
        part->visible = true;
}

float GameObjectModel::GetBoundingSphere(Vector3& centre) const
{
    if (!model)
    {
        // Without a model the sphere is a point at the origin. Otherwise it is the model's own
        // sphere, with no world transform applied.
        centre = Vector3{0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    centre = model->boundsCentre;
    return model->boundsRadius;
}

void GameObjectModel::LoadNormalMaps()
{
    for (ModelPart* part : parts)
    {
        // Takes the first variant that exists, so the map does not depend on the detail or damage
        // shown at the time.
        Mesh* mesh = part->highMesh       ? part->highMesh
                     : part->lowMesh      ? part->lowMesh
                     : part->highDamagedMesh ? part->highDamagedMesh
                                          : part->lowDamagedMesh;
        // A hidden part, or one without a texture file, is skipped and keeps the normal map it
        // had.
        const char* file = mesh && part->visible ? GomTextureFile(mesh) : nullptr;
        if (!file)
            continue;
        if (part->diffuse)
            part->diffuse->SetFilterState(FilterLinearMipNearest);
        char name[kNormalMapNameMax + 1];
        Texture2D* normal = nullptr;
        // The small letter is tried when the capital one gave no texture: for "hull_D.dds" first
        // "hull_N.dds", then "hull_n.dds". This matters where file names are case-sensitive.
        for (const char letter : {'N', 'n'})
            if (!normal && ComposeNormalMapName(file, letter, name, int(sizeof(name))))
                normal = LoadTexture(name, FilterLinearMipNearest, WrapRepeat, false);
        // Stored even when nothing was loaded, which removes a map from an earlier call.
        part->normalMap = normal;
    }
}

// Effect points and debris.

void GameObjectModel::OnPSystemDeath(PSystem* system)
{
    for (int i = 0; i < effectPoints.Length(); ++i)
        if (effectPoints[i]->effect == system)
        {
            // The part must forget the dying system, since DeleteParts would otherwise call Stop
            // on an object that is gone. Returning right after the removal means the shifted list
            // is not walked further.
            effectPoints[i]->effect = nullptr;
            effectPoints.RemoveAt(i);
            return;
        }
}

void GameObjectModel::GetParentTransform(Matrix& out, PSystem* key)
{
    for (ModelPart* point : effectPoints)
        if (point->effect == key)
        {
            // Places the part by the owner's matrix stored in the last Update. A system that is
            // not attached here gets the identity matrix instead.
            Matrix::Multiply(world, point->world, out);
            return;
        }
    out = Matrix::Identity;
}

void GameObjectModel::AttachEffect(ModelPart* part, PSystem* system)
{
    if (!part || !system)
        return;
    // A part carries one effect: a new one replaces the old, whose system forgets this parent.
    if (part->effect && part->effect != system && part->effect->parent == this)
        part->effect->OnParentDestroyed(this);
    part->effect = system;
    // The zero offset and the +z direction are relative to the part, whose placement
    // GetParentTransform supplies.
    system->SetEmitter(this, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), false);
    system->followParent = true;
    system->noSpawnInterpolation = true;
    // A part is listed once, even when its effect is replaced. OnPSystemDeath removes a single
    // entry, so a duplicate would stay behind with no effect.
    for (ModelPart* point : effectPoints)
        if (point == part)
            return;
    effectPoints.Add(part);
}

PSystem* GameObjectModel::FindEffectByName(const char* pattern)
{
    // The pattern is a plain piece of text, not a wildcard: "exhaust" finds "exhaust_left". The
    // first part whose name contains it decides.
    for (ModelPart* point : effectPoints)
        if (point->name && pattern && std::strstr(point->name, pattern))
            return point->effect;
    return nullptr;
}

void GameObjectModel::GetParticleSystems(Array<PSystem*>& out, const char* pattern)
{
    for (ModelPart* point : effectPoints)
        if (point->effect && point->name && pattern && std::strstr(point->name, pattern))
            out.Add(point->effect);
}

void GameObjectModel::StopEffects()
{
    // The systems stay attached and listed, so StartEffects can switch them on again.
    for (ModelPart* point : effectPoints)
        if (point->effect)
            point->effect->SetEmitting(false);
}

void GameObjectModel::StartEffects()
{
    for (ModelPart* point : effectPoints)
        if (point->effect)
            point->effect->SetEmitting(true);
}

void GameObjectModel::RestartEffects()
{
    for (ModelPart* point : effectPoints)
    {
        if (!point->effect)
            continue;
        // Unlike StartEffects, this also zeroes remaining in each particle group instead of
        // letting the groups carry on with the value they had.
        point->effect->SetEmitting(true);
        for (TSysGrp& group : point->effect->groupStates)
            group.remaining = 0;
    }
}

void GameObjectModel::CreateEffects(const char* effectName, const char* partName)
{
    if (!effectName || !partName)
        return;
    for (ModelPart* part : parts)
    {
        // Each part of this name gets a system of its own: two parts called "exhaust" give two
        // systems.
        if (!part->name || std::strcmp(part->name, partName) != 0)
            continue;
        PConfig* config = PCfgMgr::GetConfig(effectName);
        if (!config)
            continue;
        PSystem* system = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
        AttachEffect(part, system);
        // The mesh only marks where the emitter sits.
        part->visible = false;
        // New systems are silent until StartEffects or RestartEffects is called.
        system->SetEmitting(false);
        AddEffect(system);
    }
}

void GameObjectModel::Update(const Matrix& worldMatrix)
{
    world = worldMatrix;
    // Elements 12, 13 and 14 hold the translation, so this is how far the owner's origin stands
    // above the ground below it.
    const float heightAboveGround = worldMatrix.m[13] - GomGroundHeight(worldMatrix.m[12], worldMatrix.m[14]);
    const float dt = FrameTime;
    for (ModelPart* part : parts)
    {
        if (!part->visible || !part->currentMesh)
            continue;
        // Physics moves a part that has a body: its transform is copied and the simple flight
        // below is skipped, or the part would be moved twice.
        if (part->body)
        {
            part->body->GetTransform(part->world);
            continue;
        }
        if (!exploded)
            continue;
        // Speed is updated before position, so gravity already counts in the frame in which it
        // acts.
        part->velocity.y -= dt * kDebrisGravity;
        part->world.m[12] += part->velocity.x * dt;
        part->world.m[13] += part->velocity.y * dt;
        part->world.m[14] += part->velocity.z * dt;
        // An owner high above the ground (a roof, a bridge) keeps its parts at its own height.
        const float ground = heightAboveGround > kDebrisOwnerHeightLimit
                                 ? worldMatrix.m[13]
                                 : GomGroundHeight(part->world.m[12], part->world.m[14]);
        if (ground > part->world.m[13])
        {
            part->world.m[13] = ground;
            // Landed parts lose speed in each frame they are pushed up: at 0.02 seconds the factor
            // is 0.96. The loss covers all three axes, so sliding dies down as well.
            part->velocity = part->velocity * (1.0f - 2.0f * dt);
        }
    }
}

void GameObjectModel::Clear()
{
    // Must run before roots is emptied, because it walks the roots to restore the parts' places.
    // The parts themselves remain.
    DestroyPartBodies();
    roots.Clear();
}

void GameObjectModel::CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float impulse)
{
    bodiesCreated = true;
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* physicsWorld = mode ? mode->GetPhysicsWorld() : nullptr;
    for (ModelPart* part : parts)
    {
        const Mesh* mesh = part->currentMesh;
        if (!mesh)
            continue;
        // A second call replaces the bodies instead of leaking the first ones.
        GomDeletePartBody(*part);
        PhysicsShape* shape = CreateDebrisShape(*mesh);
        if (!shape)
            continue;
        // The body starts where the part is seen: the owner's matrix combined with the part's
        // place in the model.
        PhysicsBody* body = new PhysicsBody(kDebrisMass, Matrix::Multiply(worldMatrix, part->world), shape,
                                            kDebrisGroup, kDebrisMask, false);
        // Without a physics world the bodies are still made and keep their pushes, but nothing
        // steps them, so the parts rest where they started.
        if (physicsWorld)
            physicsWorld->AddBody(body);
        part->body = body;
        part->bodyShape = shape;
        Vector3 n = direction + Vector3(RandomRange(-0.1f, 0.1f), RandomRange(-0.1f, 0.1f), RandomRange(-0.1f, 0.1f));
        // The random offset of up to 0.1 per axis is normalised away again, so parts scatter in
        // direction while each gets about the same impulse.
        n = n * FastInvSqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        body->ApplyCentralImpulse(n * impulse);
        body->ApplyTorqueImpulse(Vector3(RandomRange(-kDebrisTorque, kDebrisTorque),
                                         RandomRange(-kDebrisTorque, kDebrisTorque),
                                         RandomRange(-kDebrisTorque, kDebrisTorque)));
        body->SetDamping(0.2f, 0.5f);
        body->SetFriction(0.8f);
    }
}

void GameObjectModel::ThrowPartsAsBodies(const Array<ModelPart*>& thrown, const Matrix& worldMatrix,
                                         const Vector3& direction, float strength, float mass, uint16_t group,
                                         uint16_t mask, float torque, const ModelPart* unspun)
{
    bodiesCreated = true;
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* physicsWorld = mode ? mode->GetPhysicsWorld() : nullptr;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // A zero push has no direction: the parts only fall and spin.
    const Vector3 push = length > 1e-6f && std::isfinite(length) ? direction * (strength / length) : Vector3();
    for (ModelPart* part : thrown)
    {
        const Mesh* mesh = part ? part->currentMesh : nullptr;
        // A part that already has a body keeps it, so parts thrown earlier are not thrown afresh.
        if (!mesh || part->body)
            continue;
        PhysicsShape* shape = CreateDebrisShape(*mesh);
        if (!shape)
            continue;
        auto* body = new PhysicsBody(mass, Matrix::Multiply(worldMatrix, part->world), shape, group, mask, false);
        if (physicsWorld)
            physicsWorld->AddBody(body);
        part->body = body;
        part->bodyShape = shape;
        body->ApplyCentralImpulse(push);
        // One part may be named to go without spin; null spins them all.
        if (part != unspun)
            body->ApplyTorqueImpulse(
                Vector3(RandomRange(-torque, torque), RandomRange(-torque, torque), RandomRange(-torque, torque)));
        body->SetDamping(0.8f, 0.5f);
        body->SetFriction(100.0f);
        // Update would copy this in the next frame. Doing it now puts part->world in world space
        // at once, for anything that reads it before then.
        body->GetTransform(part->world);
    }
}

void GameObjectModel::DestroyPartBodies()
{
    for (ModelPart* part : parts)
    {
        GomDeletePartBody(*part);
        // While a body led the part, world held a place in the world. It returns to the mesh's own
        // placement, and worldChanged marks it as altered.
        part->world = part->rest;
        part->worldChanged = true;
    }
    // A part's rest is relative to its parent: below the roots the world comes from the parent's.
    for (ModelPart* root : roots)
        root->PropagateWorld();
    bodiesCreated = false;
}

void GameObjectModel::ExplodeParts(const Matrix& worldMatrix, const Vector3& direction, float speed, float spread)
{
    exploded = true;
    const float length2 = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    // A zero direction has no orientation: the parts fly forward.
    const Vector3 forward = length2 > 1e-12f ? direction * FastInvSqrt(length2) : Vector3(0.0f, 0.0f, -1.0f);
    const Quaternion q = Quaternion::FromDirection(forward);
    for (ModelPart* part : parts)
    {
        if (!part->currentMesh)
            continue;
        const float r1 = RandomUnit();
        const float r2 = RandomUnit();
        const float r3 = RandomUnit();
        // Each part turns the common direction about three axes by its own random amounts. A
        // spread of 0 makes every angle 0, so all parts fly straight along forward.
        Quaternion flight = Quaternion::Multiply(q, Quaternion::FromAngleZ(r1 * spread));
        flight = Quaternion::Multiply(flight, Quaternion::FromAngleX(r2 * spread));
        flight = Quaternion::Multiply(flight, Quaternion::FromAngleY(r3 * spread));
        // The speed is scaled by a further random value, which keeps the parts from moving as one
        // block.
        part->velocity = flight.GetForward() * (RandomUnit() * speed);
        // From here on the part's matrix is in world space. Update relies on that when it adds the
        // velocity and compares the height with the ground.
        part->world = Matrix::Multiply(worldMatrix, part->world);
    }
}

// The bodies of these three are empty, so running them changes nothing.
void GameObjectModel::ModelHookA() {}
void GameObjectModel::ModelHookB() {}
void GameObjectModel::ModelHookC() {}
