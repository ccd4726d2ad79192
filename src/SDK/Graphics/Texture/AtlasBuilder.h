#pragma once
// Packs several DXT5 texture files into one square DXT5 atlas at run time, remembering for each source
// file the meshes that use it and where it landed, so their texture coordinates can be remapped.
// Packing is a best-fit rectangle split over power-of-two sizes, never above the device's largest texture;
// the pixels move as compressed blocks through TexCombinerDDS.
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/Texture/TexCombiner.h"

struct Mesh;
class Texture2D;

class AtlasBuilder
{
public:
    struct TTexBlob
    {
        char name[256] = {};
        TexSourceInfo source;
        int32_t area = 0;
        Array<Mesh*> meshes;
        int32_t x = 0; // pixels, y from the bottom row
        int32_t y = 0;
    };
    struct TBlock
    {
        int32_t x, y, width, height, area;
    };

    ~AtlasBuilder() { Clear(); }

    void Clear();
    // The blob of that exact name gets the mesh; a new name appends a blob. Returns the blob index.
    int32_t AddTexture(Mesh* mesh, const char* name);
    // Packs and combines. With `out` the atlas texture is returned there; without, "test.dds" is written to
    // the user folder. False without blobs, when the first source has no size, or when the blobs do not fit
    // the largest texture the device can make.
    bool Build(Texture2D** out);
    void GetUV(int32_t blob, float* u, float* v, float* scale) const;

    int32_t BlobCount() const { return blobs.count; }
    const TTexBlob& GetBlob(int32_t i) const { return *blobs.items[i]; }
    int32_t GetAtlasSize() const { return atlasSize; }

    // Largest side Build may use (tests lower it; 0 means the device's maximum texture size).
    int32_t sizeLimit = 0;

private:
    bool TryPack(int32_t size);

    Array<TTexBlob*> blobs;
    Array<int32_t> order;
    Array<TBlock> freeBlocks;
    int32_t atlasSize = 0;
};
