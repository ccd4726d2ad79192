// The billboards of the environment objects: image sequences from numbered folders played on the parts
// whose commercial slot is 0 to 3, one slot advancing per update.
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjectCell.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/Texture/TextureFormat.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/math/Random.h"

#include <cstdio>

int EnvCommercialCursor = 0;

namespace
{
void CommercialName(char* out, size_t capacity, int folder, int frame)
{
    std::snprintf(out, capacity, "data/commercials/%d/%d", folder, frame);
}

bool CommercialExists(int folder, int frame)
{
    char name[64], found[128];
    CommercialName(name, sizeof(name), folder, frame);
    return FindTextureFile(name, found, sizeof(found)) != nullptr;
}
} // namespace

int CountCommercialFolders()
{
    int n = 0;
    // Bounded: a data folder of a thousand sequences is already far more than the slots can show.
    while (n < 1000 && CommercialExists(n, 0))
        ++n;
    return n;
}

bool EnvObjects::AdvanceCommercialSlot(EnvCommercialSlot& slot)
{
    if (slot.frame < 0)
    {
        slot.frame = 0;
        slot.folder = int(random.NextU32() % uint32_t(commercialFolderCount));
    }
    else
    {
        slot.frame += 1;
        slot.ringIndex = (slot.ringIndex + 1) % 3;
    }
    char name[64], file[128];
    CommercialName(name, sizeof(name), slot.folder, slot.frame);
    if (!FindTextureFile(name, file, sizeof(file)))
        return false;
    TextureImage image = DecodeImageFile(file, false, true);
    if (image.IsEmpty())
        return false;
    if (Graphics::GetInstance())
    {
        Texture2D*& texture = slot.ring[slot.ringIndex];
        if (texture && (texture->format != image.format || texture->width != int32_t(image.width) ||
                        texture->height != int32_t(image.height)))
        {
            delete texture;
            texture = nullptr;
        }
        if (!texture)
            texture = new Texture2DOGL();
        texture->UploadImage(image, FilterState::Linear, WrapState::Clamp, 0);
        if (slot.bucket)
            slot.bucket->texture = texture;
    }
    image.Free();
    return true;
}

void EnvObjects::UpdateCommercials()
{
    if (commercialParts.IsEmpty())
        return;
    // Without any folder there is nothing to choose from: the slots stay without images.
    if (commercialFolderCount > 0)
        for (int i = 0; i < kEnvCommercialSlots; ++i)
        {
            EnvCommercialSlot& slot = commercialSlots[i];
            if (i != EnvCommercialCursor && slot.frame != -1)
                continue;
            if (AdvanceCommercialSlot(slot))
                continue;
            // The sequence ended: a new folder's first frame, in this same update.
            slot.frame = -1;
            if (!AdvanceCommercialSlot(slot))
                slot.frame = -1; // a folder whose frame 0 went missing: tried again next time
        }
    for (EnvModelPart* part : commercialParts)
        if (part->commercialSlot >= 0 && part->commercialSlot < kEnvCommercialSlots)
            if (TextureBucket* bucket = commercialSlots[part->commercialSlot].bucket)
                part->textureA = bucket->texture;
    EnvCommercialCursor = (EnvCommercialCursor + 1) % kEnvCommercialSlots;
}

void EnvObjects::ReleaseCommercialSlots()
{
    for (EnvCommercialSlot& slot : commercialSlots)
    {
        // The bucket is also listed in `buckets` once a part used it: deleted there.
        if (slot.bucket && !buckets.Contains(slot.bucket))
            delete slot.bucket;
        slot.bucket = nullptr;
        for (Texture2D*& texture : slot.ring)
        {
            delete texture;
            texture = nullptr;
        }
        slot.frame = -1;
        slot.ringIndex = 0;
    }
    // The parts would keep showing a deleted image.
    for (EnvModelPart* part : commercialParts)
        part->textureA = nullptr;
}
