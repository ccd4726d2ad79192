// The run-time atlas: fresh DXT5 pages holding only the rectangles the marked models use, the models built
// from the stored parts with their coordinates pointing into the final textures, and the shared buffers.
//
// Arrays move, never share: a stored sub-mesh hands its arrays to the built part's sub-mesh (which frees
// them when they are copied into the shared buffers, or when it is deleted) and so counts as not loaded
// again; LoadModel reads them anew for GetModel, and nothing is freed twice.
#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/TexCombiner.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvModelPart.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <string>

namespace
{
// Upper bound in texels for a page side as held on the device; BuildAtlas lowers it to the
// device's own limit if that is smaller.
constexpr int32_t kEnvAtlasPageLimit = 4096;

template <typename V> void EnvAtlasHandOver(EnvAtlasSubMesh<V>& stored, EnvSubMesh<V>& target)
{
    // Clears the target before its pointers are overwritten; in GetModel the target is a part that
    // was filled once already.
    target.Clear();
    target.vertices = stored.vertices;
    target.indices = stored.indices;
    target.vertexCount = stored.vertexCount;
    target.indexCount = stored.indexCount;
    target.boundsCentre = stored.boundsCentre;
    target.boundsHalf = stored.boundsHalf;
    // The largest half extent, not the length of the diagonal: halves of 3, 4 and 2 give 4.
    target.radius = std::max({stored.boundsHalf.x, stored.boundsHalf.y, stored.boundsHalf.z});
    target.surfaceArea = stored.surfaceArea;
    // Only the pointers are given up. Counts, file offset, rectangle and atlas position stay, and
    // GetModel needs them to read and remap the arrays again.
    stored.vertices = nullptr;
    stored.indices = nullptr;
}

float EnvLargest(const Vector3& v) { return std::max({v.x, v.y, v.z}); }
} // namespace

// Builds one run-time part from a stored one: finds the texture of each group, notes where each
// slot's rectangle ended up, remaps the coordinates and hands the arrays over. It reads
// texturesInUse, so BuildAtlas must have filled that list first.
EnvModelPart* EnvAtlas::CreatePart(EnvAtlasPart& stored, const std::vector<AtlasPage>& pages)
{
    auto* part = new EnvModelPart();
    part->slot2Translation = stored.slot2Translation;
    part->slot3Translation = stored.slot3Translation;
    part->boundsCentre = stored.boundsCentre;
    part->boundsHalf = stored.boundsHalf;
    part->slideAxis = stored.slideAxis;
    part->rotationSlot = stored.rotationSlot;
    part->commercialSlot = stored.commercialSlot;
    part->lampCount = stored.lampCount;
    part->damageKind = stored.damageKind;
    part->animBase = stored.animBase;
    part->animAmplitude = stored.animAmplitude;
    part->kind = stored.kind;

    // Where each group's texels ended: a stand-alone texture is its own; an atlased group lies in the page
    // holding all of its rectangles (slots 0 to 3 were recorded as one).
    auto groupPage = [&](EnvAtlasTexture* t, int first, int last, int32_t* page) -> Texture2D* {
        *page = -1;
        if (!t)
            return nullptr;
        // For a stand-alone texture, index is the place in texturesInUse that BuildAtlas assigned,
        // no longer its row in the table.
        if (t->IsStandAlone())
            return t->index >= 0 && size_t(t->index) < texturesInUse.size() ? texturesInUse[size_t(t->index)] : nullptr;
        bool any = false;
        IntRect u;
        for (int s = first; s <= last; ++s)
            if (stored.SlotHasGeometry(s))
            {
                // Forms the same union that MarkModel recorded, so the search looks for a
                // rectangle that was packed as a whole and the group gets a single page.
                u = any ? IntRect::Union(u, stored.SlotRect(s)) : stored.SlotRect(s);
                any = true;
            }
        IntRect mapped;
        // An atlased entry keeps its position as its index: the packing key.
        if (!any || !FindAtlasRect(t->index, u, pages, page, &mapped))
            return nullptr;
        // Pages sit at the end of the list: with three stand-alone textures and two pages, page 1
        // is entry 5 - 2 + 1 = 4.
        return texturesInUse[texturesInUse.size() - size_t(pageCount) + size_t(*page)];
    };
    int32_t pages3[3];
    part->textureA = groupPage(stored.textureA, 0, 3, &pages3[0]);
    part->textureB = groupPage(stored.textureB, 4, 4, &pages3[1]);
    part->textureC = groupPage(stored.textureC, 5, 5, &pages3[2]);
    for (int s = 0; s < EnvAtlasPart::kSlots; ++s)
    {
        if (!stored.SlotHasGeometry(s))
            continue;
        EnvAtlasTexture* t = stored.TextureOf(s);
        // Slots 0 to 3 use entry 0, slot 4 entry 1 and slot 5 entry 2.
        const int32_t page = pages3[s < 4 ? 0 : s - 3];
        // The rectangle's own origin is the default and is right for a stand-alone texture, whose
        // texels have not moved.
        int32_t ax = stored.SlotRect(s).x, ay = stored.SlotRect(s).y;
        if (t && !t->IsStandAlone() && page >= 0)
        {
            IntRect mapped;
            if (AtlasItem* item = pages[size_t(page)].FindItem(t->index, stored.SlotRect(s)))
                if (item->MapRect(stored.SlotRect(s), mapped))
                {
                    ax = mapped.x;
                    ay = mapped.y;
                }
        }
        if (s < 5)
        {
            // Kept in the stored part because GetModel remaps again later, when the list of pages
            // no longer exists.
            stored.packed[s].atlasX = uint16_t(ax);
            stored.packed[s].atlasY = uint16_t(ay);
        }
        else
        {
            stored.slot5.atlasX = uint16_t(ax);
            stored.slot5.atlasY = uint16_t(ay);
        }
    }
    // Has to come before the hand-over, since RemapPart works on the stored arrays and skips a
    // slot whose pointers are null.
    RemapPart(stored, *part);
    for (int s = 0; s < 5; ++s)
        if (stored.packed[s].HasGeometry() && stored.packed[s].IsLoaded())
            EnvAtlasHandOver(stored.packed[s], part->subMeshes.packed[s]);
    if (stored.slot5.HasGeometry() && stored.slot5.IsLoaded())
        EnvAtlasHandOver(stored.slot5, part->subMeshes.slot5);
    if (part->textureB)
        part->textureB->SetFilterState(FilterLinearMipNearest);
    if (part->textureC)
        part->textureC->SetFilterState(FilterLinearMipNearest);
    return part;
}

// Remaps every loaded slot that does not wrap into the part's final texture (border 0 for slots 0 to 3,
// 4 for slots 4 and 5), once.
void EnvAtlas::RemapPart(EnvAtlasPart& stored, EnvModelPart& part)
{
    // Rectangles are in full-size texels while the texture's width and height are shifted back up
    // by q: at q = 1, a width of 1024 counts as 2048.
    const int32_t q = TextureSkipLevels;
    auto remap = [&](auto& sub, Texture2D* t, int32_t border) {
        // Wrapping coordinates already refer to the whole texture and stay as they are. Without
        // the remapped test, a second pass would scale coordinates that are already final.
        if (!sub.HasGeometry() || !sub.IsLoaded() || sub.wraps || sub.remapped || !t)
            return;
        sub.remapped = 1;
        EnvAtlasRemapCoordinates(sub.vertices, sub.vertexCount, sub.rect, sub.atlasX, sub.atlasY, border,
                                 t->width << q, t->height << q);
    };
    for (int s = 0; s < 4; ++s)
        remap(stored.packed[s], part.textureA, 0);
    // With a rectangle 64 wide at x 128 in a width of 1024, the border of 4 maps u = 0 to 132/1024
    // and u = 1 to 188/1024, four texels inside each edge.
    remap(stored.packed[4], part.textureB, 4);
    remap(stored.slot5, part.textureC, 4);
}

// Runs in a fixed order: number the stand-alone textures and collect rectangles, pack them, fill
// the pages, load the stand-alone textures, then create the models, which take their texture
// pointers from the finished list. Marking has to be done beforehand.
bool EnvAtlas::BuildAtlas()
{
    // Pages and buffers are made on the device; a second build waits for Release.
    GraphicsOGL* device = dynamic_cast<GraphicsOGL*>(Graphics::GetInstance());
    if (!device || !texturesInUse.empty() || vertexBuffer || indexBuffer)
        return false;
    const int32_t q = TextureSkipLevels;
    int32_t standAlone = 0;
    std::vector<AtlasItem> itemStore;
    const int32_t deviceLimit = device && device->maxTextureSize > 0 ? device->maxTextureSize : kEnvAtlasPageLimit;
    // Shifted up because the rectangles are measured in full-size texels: a device limit of 2048
    // with q = 1 admits sides up to 4096.
    const int32_t limit = std::min(deviceLimit, kEnvAtlasPageLimit) << q;
    std::vector<std::string> sources(textures.size());
    for (size_t i = 0; i < textures.size(); ++i)
    {
        EnvAtlasTexture& t = *textures[i];
        if (!t.used)
            continue;
        if (t.IsStandAlone())
        {
            // Renumbered from 0 over the used stand-alone textures only. Atlased entries keep
            // their table position, which equals the key given to their items below.
            t.index = standAlone++;
            continue;
        }
        // A nameless page is found by its table position, so entry 12 reads "12.dds" from the
        // database folder.
        sources[i] = t.nameSum == -1 ? folder + std::to_string(i) + ".dds" : t.name + ".dds";
        t.CompactRects(q);
        for (const IntRect& r : t.usedRects)
        {
            // A rectangle no page can hold is left out: its sub-meshes find no page and keep no texture.
            if (r.width > limit || r.height > limit)
                continue;
            itemStore.emplace_back(r.width, r.height, r.x, r.y, int32_t(i));
        }
    }
    // Pointers are taken only once itemStore is complete, as further growth could move the items.
    // It must also outlive the pages, which list their items by pointer.
    std::vector<AtlasItem*> items;
    for (AtlasItem& item : itemStore)
        items.push_back(&item);
    std::vector<AtlasPage> pages;
    PackAtlas(items, limit, pages);
    pageCount = int32_t(pages.size());
    // Starts with nulls, so a page that cannot be made leaves an empty place without shifting the
    // others; RemapPart and Release both skip null textures.
    texturesInUse.assign(size_t(standAlone + pageCount), nullptr);

    for (int32_t p = 0; p < pageCount; ++p)
    {
        AtlasPage& page = pages[size_t(p)];
        const int32_t side = AtlasPowerOfTwoSide(page.width, page.height);
        page.width = page.height = side;
        int32_t levels = 0;
        uint8_t* image = FillDxt5Chain(side, side, &levels);
        if (!image)
            continue;
        for (const AtlasItem* item : page.items)
        {
            const EnvAtlasTexture& t = *textures[size_t(item->textureIndex)];
            // Size and place in the page come first, then the corner in the source texture from
            // which the texels are taken.
            const AtlasRect rect{item->width, item->height, item->x, item->y, item->sourceX, item->sourceY};
            CopyDxt5Region(image, sources[size_t(item->textureIndex)].c_str(), rect, t.width, t.height, side, side);
        }
        BuildSmallDxt5Levels(image, levels - 4, side, side);
        texturesInUse[size_t(standAlone + p)] = CreateDxt5Texture(image, side, side);
    }
    FreeScratchBuffer();
    for (const auto& t : textures)
        if (t->used && t->IsStandAlone())
            texturesInUse[size_t(t->index)] = LoadTexture(t->name.c_str(), FilterLinearMipNearestAniso, WrapRepeat, false);

    std::vector<EnvModelGeneric*> built;
    for (const auto& m : models)
    {
        if (!m->used)
            continue;
        if (!m->built)
        {
            auto* model = new EnvModelGeneric();
            model->boundsCentre = m->boundsCentre;
            model->boundsHalf = m->boundsHalf;
            model->radius = EnvLargest(m->boundsHalf);
            model->totalArea = m->totalArea;
            model->name = m->name.c_str();
            model->fileName = m->name;
            // Collision vertices are bare positions, so they move across without remapping.
            if (m->collision.HasGeometry() && m->collision.IsLoaded())
                EnvAtlasHandOver(m->collision, model->collisionMesh);
            // Parts are added in stored order, because GetModel later pairs stored and built parts
            // by position.
            for (const auto& p : m->parts)
                model->AddPart(CreatePart(*p, pages));
            m->built = model;
        }
        built.push_back(m->built);
    }
    Array<EnvModelGeneric*> packed;
    if (!built.empty() &&
        PackEnvSharedBuffers(built.data(), int(built.size()), "EnvAtlas", vertexBuffer, indexBuffer, packed))
        for (EnvModelGeneric* model : built)
        {
            // The built models all point at the same two buffers, which belong to the atlas and
            // are deleted in Release.
            model->vertexBuffer = vertexBuffer;
            model->indexBuffer = indexBuffer;
        }
    return true;
}

EnvModelGeneric* EnvAtlas::GetModel(const char* name)
{
    // Reads the arrays from the kept file again where the stored model no longer holds them.
    EnvAtlasModel* m = LoadModel(name);
    if (!m)
        return nullptr;
    if (!m->used || !m->built)
    {
        EnvReportExpression("0");
        return nullptr;
    }
    // The built parts get their arrays again, remapped into their textures.
    for (size_t i = 0; i < m->parts.size() && int32_t(i) < m->built->allParts.count; ++i)
    {
        EnvAtlasPart& stored = *m->parts[i];
        EnvModelPart& part = *m->built->allParts[int(i)];
        // Cleared so that RemapPart accepts the newly read arrays; it reuses the atlas positions
        // that CreatePart stored.
        for (int s = 0; s < 5; ++s)
            stored.packed[s].remapped = 0;
        stored.slot5.remapped = 0;
        RemapPart(stored, part);
        for (int s = 0; s < 5; ++s)
            if (stored.packed[s].HasGeometry() && stored.packed[s].IsLoaded())
                EnvAtlasHandOver(stored.packed[s], part.subMeshes.packed[s]);
        if (stored.slot5.HasGeometry() && stored.slot5.IsLoaded())
            EnvAtlasHandOver(stored.slot5, part.subMeshes.slot5);
    }
    // The collision arrays are not handed to the built model here, so the copy just read is
    // dropped.
    if (m->collision.IsLoaded())
        m->collision.FreeArrays();
    // The atlas still owns the model, and the pointer is valid until Release.
    return m->built;
}

Texture2D* EnvAtlas::GetTexture(const char* name)
{
    EnvAtlasTexture* t = FindTexture(name, EnvAtlasNameSum(name));
    if (!t)
        return nullptr;
    // Before BuildAtlas has run the list is empty, so the range test fails and the texture is
    // loaded by name instead.
    if (t->used && t->IsStandAlone() && t->index >= 0 && size_t(t->index) < texturesInUse.size())
        return texturesInUse[size_t(t->index)];
    return LoadTexture(name, FilterLinearMipNearestAniso, WrapRepeat, false);
}

// Undoes both marking and building, so that models can be marked and BuildAtlas run afresh. The
// destructor calls it too, also for an atlas that was never built.
void EnvAtlas::Release()
{
    for (size_t i = 0; i < texturesInUse.size(); ++i)
    {
        Texture2D* t = texturesInUse[i];
        if (!t)
            continue;
        // The two kinds are told apart by position: of five textures with two pages, entries 3 and
        // 4 are deleted and 0 to 2 go back to the texture cache.
        if (i >= texturesInUse.size() - size_t(pageCount))
            delete t; // a page made here
        else
            t->Release();
    }
    texturesInUse.clear();
    pageCount = 0;
    for (size_t i = 0; i < textures.size(); ++i)
    {
        EnvAtlasTexture& t = *textures[i];
        t.usedRects.clear();
        t.used = 0;
        // MarkModel derives this again from the wrapping slots; listed stays because it was read
        // from the file.
        t.whole = 0;
        // Restores the table position that BuildAtlas replaced for stand-alone textures; the next
        // build may need it as a packing key.
        t.index = int32_t(i);
    }
    for (const auto& m : models)
    {
        for (const auto& p : m->parts)
        {
            // Arrays that were handed over are null here, so only those never passed to a built
            // part are freed.
            for (auto& sub : p->packed)
                sub.FreeArrays();
            p->slot5.FreeArrays();
        }
        m->collision.FreeArrays();
        m->used = 0;
        delete m->built;
        m->built = nullptr;
    }
    // Deleted after the models that point at them; null pointers are fine here when nothing was
    // built.
    delete vertexBuffer;
    delete indexBuffer;
    vertexBuffer = indexBuffer = nullptr;
}
