/*
 * Hands out one shared object per texture file, with a small base texture that Current returns
 * until a high-resolution one is set. Level requests collect in requestedLevel until
 * ResetStreamRequests clears them.
 */
#include "SDK/Graphics/Texture/StreamedTexture.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/TextureAsync.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Strings/String.h"
#include "SDK/utils/FilePath.h"

#include <cstdlib>
#include <cstring>

StreamedTexture::~StreamedTexture() { free(name); }

Texture2D* StreamedTexture::Current() const { return highRes ? highRes : base; }

void StreamedTexture::RequestLevel(int32_t level)
{
    // -1 means no request yet; otherwise the lowest level asked for wins.
    if (requestedLevel == -1 || level < requestedLevel)
        requestedLevel = level;
}

StreamedTexture* LoadStreamedTexture(const char* name, int32_t group, FilterState* filter, WrapState* wrap)
{
    if (!name)
    {
        OutputDebugText("\nInvalid value for file [NULL]!");
        return nullptr;
    }
    char found[512];
    if (!FindTextureFileFor(name, found, sizeof(found)))
        return nullptr;
    const int32_t hash = CharSum(found);
    for (int i = 0; i < StreamedTexture::ManagedCount(); ++i)
    {
        StreamedTexture* existing = StreamedTexture::ManagedAt(i);
        // The hash is a quick filter and the name comparison decides, since different names can
        // share a sum. An existing texture keeps its own filter, wrap and group.
        if (existing->nameHash == hash && existing->name && strcmp(existing->name, found) == 0)
            return existing;
    }
    StreamedTexture* streamed = new StreamedTexture();
    streamed->name = strdup(found);
    streamed->nameHash = hash;
    streamed->filter = filter ? filter : FilterState::LinearMipNearestAniso2;
    streamed->wrap = wrap ? wrap : WrapState::Clamp;
    streamed->group = group;
    streamed->base = LoadTextureAsync(found, 64, streamed->filter, streamed->wrap);
    // Each skipped level doubles the side: 3 skipped levels give 64 << 3 = 512.
    if (streamed->base && streamed->base->skippedLevels > 0)
        streamed->fullSize = 64 << streamed->base->skippedLevels;
    // No streaming group exists in this program: nothing to add the texture to.
    return streamed;
}

void ResetStreamRequests()
{
    for (int i = 0; i < StreamedTexture::ManagedCount(); ++i)
        StreamedTexture::ManagedAt(i)->requestedLevel = -1;
}

void DestroyAllStreamedTextures()
{
    // The loop relies on each deletion shortening the managed list.
    while (StreamedTexture::ManagedCount() > 0)
        delete StreamedTexture::ManagedAt(StreamedTexture::ManagedCount() - 1);
}
