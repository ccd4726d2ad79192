/*
 * Collects texture names with the meshes that use them, finds a place for each texture in a square
 * and copies the compressed blocks there. AddTexture fills the blob list, Build measures, sorts,
 * packs and combines, and GetUV then turns a blob's place into texture coordinates. Sorting moves
 * indices in a separate order list, so the blob indices handed out by AddTexture stay valid.
 */
#include "SDK/Graphics/Texture/AtlasBuilder.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/Texture/Texture2D.h"

#include <cstring>

void AtlasBuilder::Clear()
{
    for (int i = 0; i < blobs.count; ++i)
    {
        // The blobs are owned here, but the meshes are not: their list is emptied without deleting
        // them.
        blobs.items[i]->meshes.Clear();
        delete blobs.items[i];
    }
    blobs.Clear();
    freeBlocks.Clear();
    order.Clear();
}

int32_t AtlasBuilder::AddTexture(Mesh* mesh, const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < blobs.count; ++i)
        if (strcmp(blobs.items[i]->name, name) == 0)
        {
            blobs.items[i]->meshes.Add(mesh);
            return i;
        }
    TTexBlob* blob = new TTexBlob();
    strncpy(blob->name, name, sizeof(blob->name) - 1);
    blob->meshes.Add(mesh);
    blobs.Add(blob);
    return blobs.count - 1;
}

// Places the blobs in sorted order, each in the lower left corner of the smallest free block that
// holds it. The rest of that block is split into a right, an upper and a corner piece: a 256 x 256
// source in an empty 512 square leaves three 256 x 256 blocks. Positions from a failed attempt are
// overwritten by the next one.
bool AtlasBuilder::TryPack(int32_t size)
{
    freeBlocks.Clear();
    freeBlocks.Add(TBlock{0, 0, size, size, size * size});
    for (int k = 0; k < order.count; ++k)
    {
        TTexBlob* blob = blobs.items[order.items[k]];
        const int32_t w = blob->source.width, h = blob->source.height;
        int best = -1;
        for (int i = 0; i < freeBlocks.count; ++i)
        {
            const TBlock& b = freeBlocks.items[i];
            if (b.width >= w && b.height >= h && (best < 0 || b.area < freeBlocks.items[best].area))
                best = i;
        }
        if (best < 0)
            return false;
        // Copied by value, because the additions below change the array that holds it. They
        // append, so the index best still fits for the removal.
        const TBlock chosen = freeBlocks.items[best];
        const bool right = chosen.width - w > 0, above = chosen.height - h > 0;
        if (right)
            freeBlocks.Add(TBlock{chosen.x + w, chosen.y, chosen.width - w, h, (chosen.width - w) * h});
        if (above)
            freeBlocks.Add(TBlock{chosen.x, chosen.y + h, w, chosen.height - h, w * (chosen.height - h)});
        if (right && above)
            freeBlocks.Add(TBlock{chosen.x + w, chosen.y + h, chosen.width - w, chosen.height - h,
                                  (chosen.width - w) * (chosen.height - h)});
        blob->x = chosen.x;
        blob->y = chosen.y;
        freeBlocks.RemoveAt(best);
    }
    return true;
}

bool AtlasBuilder::Build(Texture2D** out)
{
    const int32_t level = TextureSkipLevels;
    order.Clear();
    for (int i = 0; i < blobs.count; ++i)
    {
        TTexBlob* blob = blobs.items[i];
        TexCombinerDDS probe;
        if (!probe.OpenSource(blob->name, level, &blob->source))
            blob->source = TexSourceInfo(); // placed as an empty rectangle; the atlas keeps its clear colour there
        blob->area = blob->source.width * blob->source.height;
        order.Add(i);
    }
    // Doubling a width of 0 would never reach the limit, so the size search below could run
    // forever.
    if (blobs.count == 0 || blobs.items[0]->source.width <= 0)
        return false; // no size to start from
    // Largest area first, so that big sources are placed before the space is split up. Equal areas
    // are not swapped, which lets the loop end.
    for (bool swapped = true; swapped && order.count > 1;)
    {
        swapped = false;
        for (int i = 0; i + 1 < order.count; ++i)
            if (blobs.items[order.items[i]]->area < blobs.items[order.items[i + 1]]->area)
            {
                const int32_t t = order.items[i];
                order.items[i] = order.items[i + 1];
                order.items[i + 1] = t;
                swapped = true;
            }
    }
    int32_t limit = sizeLimit;
    if (limit <= 0)
    {
        GraphicsOGL* device = dynamic_cast<GraphicsOGL*>(Graphics::GetInstance());
        limit = device && device->maxTextureSize > 0 ? device->maxTextureSize : int32_t(kMaxTextureSide);
    }
    // The first blob added sets the start, not the largest: with a width of 256 the sizes tried
    // are 512, 1024 and so on up to the limit.
    int32_t size = 2 * blobs.items[0]->source.width;
    for (;; size *= 2)
    {
        if (size > limit)
        {
            DebugLog("\nATLAS DOES NOT FIT IN %d x %d", limit, limit);
            return false;
        }
        atlasSize = size;
        if (TryPack(size))
            break;
    }
    TexCombinerDDS combiner;
    combiner.Init(size, size);
    combiner.Clear();
    for (int i = 0; i < blobs.count; ++i)
        if (blobs.items[i]->source.width > 0)
            combiner.CopySourceBlocks(blobs.items[i]->source, blobs.items[i]->x, blobs.items[i]->y);
    if (out)
    {
        *out = combiner.CreateTexture();
        return *out != nullptr;
    }
    return combiner.SaveToFile("test.dds", "DDS");
}

// Gives the offset and scale as fractions of the atlas side: a 256-wide source at x = 512 in a
// 1024 atlas has u = 0.5 and scale = 0.25. An unknown index gives zeros.
void AtlasBuilder::GetUV(int32_t blob, float* u, float* v, float* scale) const
{
    if (blob < 0 || blob >= blobs.count || atlasSize <= 0)
    {
        *u = *v = *scale = 0.0f;
        return;
    }
    const TTexBlob* b = blobs.items[blob];
    *u = float(b->x) / float(atlasSize);
    *v = float(b->y) / float(atlasSize);
    *scale = float(b->source.width) / float(atlasSize);
}
