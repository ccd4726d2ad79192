/*
 * Sorts the meshes of a prop model into definitions by the tags in their names and textures, then
 * turns each definition into a drawable part. AddMesh picks or creates a definition, files the
 * mesh in one of its groups and records its texture and flags; CreatePart later builds the part's
 * slots from those groups, so every mesh must be filed before parts are made. The definitions live
 * in one shared scratch list that owns them. Animation masks and the textures loaded here sit in
 * two further shared lists, each with its own release call.
 */
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"

#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelMaterial.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/GroundAssets/EnvObjects/EnvModelPart.h"
#include "SDK/math/Random.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
bool EnvHas(const char* text, const char* tag) { return text && std::strstr(text, tag) != nullptr; }

// The rotation axis of a "_rot<axis>" tag (0 to 2), or -1 without a valid one.
int EnvRotationAxis(const char* name)
{
    // A tag at the very end of the name leaves the terminator at p[4], which lies outside x to z
    // and gives -1. "_roty" gives 1.
    const char* p = std::strstr(name, "_rot");
    if (!p)
        return -1;
    const char c = p[4];
    return c >= 'x' && c <= 'z' ? c - 'x' : -1;
}

bool EnvSameAnimation(const EnvMeshDef& d, bool rotation, int axis, int slideAxis, int slideDistance)
{
    // A rotation is matched by axis alone; a slide must agree in both axis and distance.
    return rotation ? d.rotationAxis == axis : d.slideAxis == slideAxis && d.slideDistance == slideDistance;
}

Array<Texture2D*> g_envTextures; // the textures the environment loaded itself
} // namespace

// Returns an empty string rather than null, so callers can test the first character and compare
// directly.
const char* EnvMeshTextureName(const Mesh* mesh)
{
    const ModelMaterial* material = mesh ? mesh->GetMaterial() : nullptr;
    return material && material->name ? material->name : "";
}

bool EnvMeshDef::AddToGroup(int group, Mesh* mesh)
{
    if (counts[group] >= kGroupMax)
        return false;
    groups[group][counts[group]++] = mesh;
    return true;
}

EnvMeshDef* EnvMeshDefList::FindForTextures(const char* texture, const char* meshName)
{
    const bool flagA = EnvHas(texture, "_ah") || EnvHas(meshName, "ah_");
    const bool flagB = EnvHas(texture, "_al") || EnvHas(texture, "tree_l") || EnvHas(meshName, "al_");
    for (EnvMeshDef* d : *this)
    {
        if (!d)
            continue;
        // A definition with a free texture role accepts a newcomer for it. One that holds only
        // "leaf_ah" has no main texture yet, so a mesh textured "bark" joins it and fills that
        // role. The first match in list order wins, so the order in which meshes arrive shapes the
        // definitions.
        if (d->mainTexture == texture || d->alphaHighTexture == texture || d->alphaLowTexture == texture ||
            d->mainTexture.empty() || (d->alphaHighTexture.empty() && flagA) || (d->alphaLowTexture.empty() && flagB))
            return d;
    }
    return nullptr;
}

EnvMeshDef* EnvMeshDefList::FindDamageDef(const char* texture, int damageKind)
{
    // The kind must match as well as the texture, so soft and hard pieces of one texture end up in
    // separate definitions.
    for (EnvMeshDef* d : *this)
        if (d && d->damageKind == damageKind && !d->mainTexture.empty() && d->mainTexture == texture)
            return d;
    return nullptr;
}

void EnvMeshDefList::DeleteAll()
{
    for (EnvMeshDef* d : *this)
        delete d;
    // The pointers are dangling after the loop, so the list must be emptied before anyone walks it
    // again.
    Clear();
}

EnvMeshDef* EnvMeshDefList::AddMesh(Mesh* mesh)
{
    if (!mesh || !mesh->indexCount || !mesh->vertexCount)
        return nullptr;
    const char* name = mesh->name ? mesh->name : "";
    const char* texture = EnvMeshTextureName(mesh);
    // Our materials carry one name: it serves as the texture name and as the material name.
    const char* materialName = texture;

    // Damage pieces go with the opaque high meshes of a definition of their own kind.
    if (EnvHas(name, "dmg_"))
    {
        if (!*texture)
            return nullptr;
        // A "dmg_" name with neither suffix gets kind 0, the value ordinary definitions carry, so
        // it can join one that has the same main texture.
        const int kind = EnvHas(name, "dmg_soft") ? 1 : (EnvHas(name, "dmg_hard") ? 2 : 0);
        EnvMeshDef* d = FindDamageDef(texture, kind);
        if (!d)
        {
            d = new EnvMeshDef();
            d->damageKind = kind;
            d->mainTexture = texture;
            d->emissive = EnvHas(materialName, "_em");
            d->metal = EnvHas(name, "_metal");
            Add(d);
        }
        d->AddToGroup(EnvMeshDef::OpaqueHigh, mesh);
        return d;
    }

    if (!*texture)
    {
        // Without a texture only a '$' mesh is kept, as an extra. It borrows the name of the
        // model's first material to find a definition, and so ends up beside that material's
        // meshes if they were filed earlier.
        if (!std::strchr(name, '$'))
            return nullptr;
        const char* first = "";
        if (mesh->model && mesh->model->materials.count > 0 && mesh->model->materials[0] &&
            mesh->model->materials[0]->name)
            first = mesh->model->materials[0]->name;
        EnvMeshDef* d = FindForTextures(first, name);
        if (!d)
        {
            d = new EnvMeshDef();
            Add(d);
        }
        if (d->extraCount < EnvMeshDef::kExtraMax)
            d->extra[d->extraCount++] = mesh;
        return d;
    }

    EnvMeshDef* d = FindForTextures(texture, name);
    // Holds a new definition outside the list until its mesh is really filed. If filing fails, the
    // early return frees it and the list never sees an empty definition.
    std::unique_ptr<EnvMeshDef> fresh;
    if (!d)
    {
        fresh = std::make_unique<EnvMeshDef>();
        d = fresh.get();
    }

    // Animation tags: a valid rotation wins over any slide tag.
    const int rotationAxis = EnvRotationAxis(name);
    const bool rotation = rotationAxis >= 0;
    bool slide = false;
    int slideAxis = 0, slideDistance = 0;
    if (!rotation)
        if (const char* p = std::strstr(name, "_trans"))
        {
            // Set before the suffix is parsed: a malformed tag still counts as a slide, with axis
            // 0 and distance 0. "_transy12" gives axis 1 and distance 12.
            slide = true;
            char c = 0;
            int distance = 0;
            if (std::sscanf(p + 6, "%c%d", &c, &distance) == 2 && c >= 'x' && c <= 'z')
            {
                slideAxis = c - 'x';
                slideDistance = distance;
            }
        }
    const bool animated = rotation || slide;

    // One animation per detail level in a definition: a second animated mesh goes to a definition holding
    // only the other level's animation of the same kind, or to a new one.
    auto split = [&](int has, int lacks) {
        // A definition whose group for this level is still empty can take the mesh as it is. That
        // covers every newly made one, so `fresh` is never replaced while d points into it.
        if (!animated || d->counts[has] == 0)
            return;
        EnvMeshDef* found = nullptr;
        // The search runs to the end of the list, so the last fitting definition is taken, not the
        // first.
        for (EnvMeshDef* other : *this)
            if (other && other->mainTexture == texture && other->counts[lacks] > 0 && other->counts[has] == 0 &&
                EnvSameAnimation(*other, rotation, rotationAxis, slideAxis, slideDistance))
                found = other;
        if (found)
            d = found;
        else
        {
            fresh = std::make_unique<EnvMeshDef>();
            d = fresh.get();
        }
    };
    if (EnvHas(name, "oh_"))
        split(EnvMeshDef::AnimatedHigh, EnvMeshDef::AnimatedLow);
    else if (EnvHas(name, "ol_"))
        split(EnvMeshDef::AnimatedLow, EnvMeshDef::AnimatedHigh);

    // Texture role.
    enum Role
    {
        AlphaHighRole,
        EmissiveRole,
        AlphaLowRole,
        PlainRole
    } role;
    bool alpha = false;
    bool tagged = true;
    // The order decides between competing tags: alpha high beats emissive, and emissive beats
    // alpha low. The role settles which texture field the mesh fills; the group is settled
    // separately below.
    if (EnvHas(texture, "_ah") || EnvHas(name, "ah_"))
    {
        role = AlphaHighRole;
        alpha = true;
    }
    else if (EnvHas(texture, "_em"))
        role = EmissiveRole;
    else if (EnvHas(texture, "_al") || EnvHas(texture, "tree_l") || EnvHas(name, "al_"))
    {
        role = AlphaLowRole;
        alpha = true;
    }
    else
    {
        role = PlainRole;
        tagged = false;
    }

    // Detail level.
    bool high = true;
    bool special = false;
    if (EnvHas(name, "oh_"))
        tagged = true;
    if (EnvHas(name, "_ohflag"))
        special = tagged = true;
    const bool metal = EnvHas(name, "_metal");
    if (EnvHas(name, "_olflag"))
    {
        high = false;
        special = tagged = true;
    }
    if (EnvHas(name, "ah_"))
        high = alpha = tagged = true;
    if (EnvHas(name, "ol_"))
    {
        high = false;
        tagged = true;
    }
    if (EnvHas(name, "al_")) // also inside "metal_"
    {
        high = false;
        tagged = true;
    }

    int lamps = -1;
    if (const char* p = std::strstr(name, "_bulb"))
    {
        const char c = p[5];
        // "_bulb3" gives 3 and "_bulb7" gives 5. A bare "_bulb" at the end of the name reads the
        // terminator, which is below '1', and gives 0. Without the tag the value stays -1 and the
        // definition's own count is left alone.
        lamps = c < '1' ? 0 : (c <= '4' ? c - '0' : 5);
    }

    if (EnvHas(name, "box"))
        tagged = true;
    if (EnvHas(name, "wheel"))
    {
        // A wheel is high detail even when an earlier tag said low. Unless its name contains
        // "med", it is also forced opaque when the material has no "_ah".
        high = true;
        if (EnvHas(materialName, "_ah"))
            alpha = tagged = true;
        else if (!EnvHas(name, "med"))
        {
            alpha = false;
            tagged = true;
        }
    }
    // Comes last so that it cancels every tag before it; such a mesh can then be filed only as a
    // '$' extra.
    if (EnvHas(name, "om_"))
        tagged = false;

    bool filed = false;
    if (tagged && animated)
    {
        if (!alpha)
            filed = d->AddToGroup(high ? EnvMeshDef::AnimatedHigh : EnvMeshDef::AnimatedLow, mesh);
        else
            filed = true; // recorded, but an alpha-tested animated mesh has no group
        if (rotation)
            d->rotationAxis = rotationAxis;
        else
        {
            d->slideAxis = slideAxis;
            d->slideDistance = slideDistance;
        }
    }
    else if (tagged)
    {
        // For example, an untagged-alpha "ol_" mesh goes to OpaqueLow, and a mesh with an "_ah"
        // texture and no low tag goes to AlphaHigh.
        const int group = high ? (alpha ? EnvMeshDef::AlphaHigh : EnvMeshDef::OpaqueHigh)
                               : (alpha ? EnvMeshDef::AlphaLow : EnvMeshDef::OpaqueLow);
        filed = d->AddToGroup(group, mesh);
    }
    else if (std::strchr(name, '$'))
    {
        if (d->extraCount < EnvMeshDef::kExtraMax)
        {
            d->extra[d->extraCount++] = mesh;
            filed = true;
        }
    }
    if (!filed)
        return nullptr; // a fresh definition goes with `fresh`

    // What the mesh tells its definition, once it is filed.
    switch (role)
    {
    case AlphaHighRole:
        d->alphaHighTexture = texture;
        break;
    case EmissiveRole:
        d->emissive = true;
        d->randomBillboard = d->randomBillboard || EnvHas(texture, "_emcom");
        d->mainTexture = texture;
        break;
    case AlphaLowRole:
        d->alphaLowTexture = texture;
        break;
    case PlainRole:
        d->mainTexture = texture;
        break;
    }
    if (special)
        d->special = true;
    if (metal)
        d->metal = true;
    if (lamps >= 0)
        d->lamps = lamps;
    // Ownership passes from the pointer to the list here, and DeleteAll frees the definition
    // later.
    if (fresh)
        Add(fresh.release());
    return d;
}

EnvMeshDefList& GetEnvMeshDefs()
{
    static EnvMeshDefList list;
    return list;
}

bool IsEnvTopDetail(int detailLevel, int secondSetting, bool featureA, bool featureB, bool featureC)
{
    return detailLevel < -1 && secondSetting != 1 && (featureA || featureB || featureC);
}

IntRect IntRect::Union(const IntRect& a, const IntRect& b)
{
    // Widths are rebuilt from the outer edges: (0,0,4,4) with (6,2,2,2) gives right 8 and bottom
    // 4, so (0,0,8,4). A rectangle of zero size still stretches the result to its corner.
    IntRect r;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    r.Set(left, top, right - left, bottom - top);
    return r;
}

bool IntRect::Contains(const IntRect& o) const
{
    return o.x >= x && o.y >= y && o.x + o.width <= x + width && o.y + o.height <= y + height;
}

Array<AnimMaskTex*>& AnimMaskTex::GetCache()
{
    static Array<AnimMaskTex*> cache;
    return cache;
}

AnimMaskTex* AnimMaskTex::Get(const char* name)
{
    if (!name)
        return nullptr;
    Array<AnimMaskTex*>& cache = GetCache();
    for (AnimMaskTex* m : cache)
        if (m->name == name)
            return m;
    // The entry is cached even when the file is missing or rejected, so a failed name is not
    // opened again until Clear. Callers must check `loaded` before using the data.
    auto* mask = new AnimMaskTex();
    mask->name = name;
    if (File* file = FileSystem::Open(name))
    {
        const int size = file->GetSize();
        // Rounding gives the nearest candidate side and the exact product below confirms it: 4096
        // bytes give 64, while 5000 bytes give 71, whose square is 5041, and are rejected.
        const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(size > 0 ? size : 0))));
        // Read whole, and only a square of at least 2 x 2: anything else would be sampled past its end.
        if (side >= 2 && side * side == size)
        {
            auto* data = new uint8_t[static_cast<size_t>(size)];
            if (file->Read(data, size) == size)
            {
                mask->data = data;
                mask->side = side;
                mask->loaded = true;
            }
            else
                delete[] data;
        }
        file->Close();
        delete file;
    }
    cache.Add(mask);
    return mask;
}

// Every pointer handed out by Get is invalid after this.
void AnimMaskTex::Clear()
{
    Array<AnimMaskTex*>& cache = GetCache();
    for (int i = cache.count - 1; i >= 0; --i)
        delete cache[i];
    cache.Clear();
}

std::string EnvMaskNameFor(const char* texture)
{
    if (!texture)
        return std::string();
    const char* dot = std::strrchr(texture, '.');
    // Without a '.', the whole name is the stem, so "barkd" becomes "barkn.raw".
    const size_t stem = dot ? static_cast<size_t>(dot - texture) : std::strlen(texture);
    // One character is dropped before "n.raw"; a stem of fewer than two would leave no name.
    if (stem < 2)
        return std::string();
    return std::string(texture, stem - 1) + "n.raw";
}

namespace
{
// CreatePart reads this to choose the filter of the alpha textures, so it has to be set before
// parts are built.
int g_envDetailLevel = 0;
}

int GetEnvDetailLevel() { return g_envDetailLevel; }
void EnvRememberDetailLevel(int level) { g_envDetailLevel = level; }

namespace
{
EnvOfflineTextureMaker g_offlineTextureMaker = nullptr;
}

void SetEnvOfflineTextureMaker(EnvOfflineTextureMaker maker) { g_offlineTextureMaker = maker; }

Texture2D* EnvLoadTexture(const char* name, bool anisotropic)
{
    if (!name || !*name)
        return nullptr;
    // Without a device nothing is drawn: no texture objects are made for nothing.
    if (!Graphics::GetInstance())
        return g_offlineTextureMaker ? g_offlineTextureMaker(name) : nullptr;
    // A larger count after the call means the texture was newly made. One that was already loaded
    // belongs to someone else and must stay off the list, or it would be deleted under its owner.
    const int before = Texture2D::ManagedCount();
    Texture2D* texture = LoadTexture(name, anisotropic ? FilterLinearMipNearestAniso : FilterTrilinear, WrapRepeat, false);
    if (texture && Texture2D::ManagedCount() > before)
        g_envTextures.Add(texture);
    return texture;
}

void EnvTakeLoadedTextures(Array<Texture2D*>& owner)
{
    for (Texture2D* texture : g_envTextures)
        owner.Add(texture);
    // Clearing completes the hand-over; otherwise EnvReleaseTextures would delete textures that
    // now have another owner.
    g_envTextures.Clear();
}

void EnvReleaseTextures()
{
    for (Texture2D* texture : g_envTextures)
        delete texture;
    g_envTextures.Clear();
}

int EnvLoadedTextureCount() { return g_envTextures.count; }

namespace
{
// The texture of a mesh as the part loads it: the material's resolved path when it has one.
const char* EnvMeshTexturePath(const Mesh* mesh)
{
    // Without a material the result is null, which EnvLoadTexture accepts and answers with no
    // texture.
    const ModelMaterial* material = mesh ? mesh->GetMaterial() : nullptr;
    if (!material)
        return nullptr;
    return material->texturePath && *material->texturePath ? material->texturePath : material->name;
}

uint32_t EnvHighRandom() { return static_cast<uint32_t>(GlobalRandom().NextU64() >> 32); }
} // namespace

EnvModelPart* EnvMeshDef::CreatePart()
{
    auto* part = new EnvModelPart();
    const bool richAlpha = GetEnvDetailLevel() < -1;
    // A definition can carry several of these flags but a part has one kind, so emissive wins over
    // metal and metal over special.
    if (emissive)
        part->kind = 3;
    else if (metal)
        part->kind = 4;
    else if (special)
        part->kind = 6;
    // Picks one of four slots, 0 to 3. AddEnvModel later collects the parts whose slot is not
    // negative.
    if (randomBillboard)
        part->commercialSlot = static_cast<int8_t>(EnvHighRandom() % 4);
    part->damageKind = static_cast<uint8_t>(damageKind);

    // The animated slots are built in their meshes' local space; the translation moves them back.
    auto animated = [&](int group, int slot, Vector3& translation) {
        if (counts[group] == 0)
            return;
        Matrix first;
        // The first mesh's translation stands for the whole group, since one slot has one
        // translation.
        groups[group][0]->GetModelMatrix(first);
        translation = first.GetTranslation();
        part->subMeshes.packed[slot].Build(groups[group], counts[group], nullptr, 0, true);
        // The axis takes the low two bits, with 3 for no rotation, and a random number from 0 to
        // 15 sits above them: 5 with axis 1 gives 21. If both levels are animated, the low one is
        // built second and its values remain in these shared fields.
        part->rotationSlot = static_cast<uint8_t>(4 * (EnvHighRandom() & 15) + rotationAxis);
        part->slideAxis = static_cast<uint8_t>(slideAxis);
        part->animAmplitude = static_cast<float>(slideDistance);
        part->animBase = slideAxis == 0 ? translation.x : (slideAxis == 1 ? translation.y : translation.z);
    };
    animated(AnimatedHigh, 2, part->slot2Translation);
    animated(AnimatedLow, 3, part->slot3Translation);
    part->subMeshes.packed[0].Build(groups[OpaqueHigh], counts[OpaqueHigh], nullptr, 0);
    // Must run before slot 1 is built and before the texture test below, as both read the low
    // group. Any low meshes filed earlier are replaced.
    if (iceSheet)
    {
        // The ice sheet's low detail is its high detail.
        for (int i = 0; i < counts[OpaqueHigh]; ++i)
            groups[OpaqueLow][i] = groups[OpaqueHigh][i];
        counts[OpaqueLow] = counts[OpaqueHigh];
    }
    if (counts[OpaqueHigh] || counts[OpaqueLow] || counts[AnimatedHigh] || counts[AnimatedLow])
    {
        // The main texture is filed by its name; it loads from where a mesh of that texture found it.
        const char* path = mainTexture.c_str();
        // The pointer comparison ends both loops at the first mesh whose texture name matches. If
        // none does, the path is still the plain name and the texture is loaded by that.
        for (int group : {OpaqueHigh, AnimatedHigh, OpaqueLow, AnimatedLow})
            for (int i = 0; i < counts[group] && path == mainTexture.c_str(); ++i)
                if (mainTexture == EnvMeshTextureName(groups[group][i]))
                    path = EnvMeshTexturePath(groups[group][i]);
        part->textureA = EnvLoadTexture(path, true);
    }
    if (counts[AlphaHigh])
    {
        const char* path = EnvMeshTexturePath(groups[AlphaHigh][0]);
        part->textureB = EnvLoadTexture(path, richAlpha);
        const std::string maskName = EnvMaskNameFor(path);
        const AnimMaskTex* mask = maskName.empty() ? nullptr : AnimMaskTex::Get(maskName.c_str());
        part->lampCount = static_cast<int8_t>(lamps);
        // A mask that failed to load passes null data and side 0, so the slot is built without
        // sway weights.
        part->subMeshes.packed[4].Build(groups[AlphaHigh], counts[AlphaHigh], mask && mask->loaded ? mask->data : nullptr,
                                        mask ? mask->side : 0);
    }
    part->subMeshes.packed[1].Build(groups[OpaqueLow], counts[OpaqueLow], nullptr, 0);
    // Low alpha meshes go to slot 5 instead of a packed slot, and get no mask.
    if (counts[AlphaLow])
    {
        part->lampCount = static_cast<int8_t>(lamps);
        part->subMeshes.slot5.Build(groups[AlphaLow], counts[AlphaLow], nullptr, 0);
        part->textureC = EnvLoadTexture(EnvMeshTexturePath(groups[AlphaLow][0]), richAlpha);
    }
    return part;
}

EnvModelPart* EnvMeshDef::CreateExtraPart()
{
    if (extraCount == 0)
        return nullptr;
    auto* part = new EnvModelPart();
    part->subMeshes.packed[0].Build(extra, extraCount, nullptr, 0);
    return part;
}
