#pragma once
// A texture whose resolution could follow demand: it always holds a small base texture (at most 64 pixels
// wide) read from the file's smallest levels, and a streaming group could swap in a sharper copy. No
// streaming group exists in this program, so Current() is always the base texture; RequestLevel still
// records what users ask for. One streamed texture per file, shared by every user of that file.
#include "SDK/DataStructures/ManagedArray.h"

#include <cstdint>

class FilterState;
class Texture2D;
class WrapState;

class StreamedTexture : public ManagedArray<StreamedTexture, 2048>
{
public:
    StreamedTexture() = default;
    // Frees the name only: the textures it refers to belong to their users.
    ~StreamedTexture() override;
    StreamedTexture(const StreamedTexture&) = delete;
    StreamedTexture& operator=(const StreamedTexture&) = delete;

    // The texture to draw with: the high-resolution one when present, else the base.
    Texture2D* Current() const;
    // Keeps the smallest level asked for since the last evaluation (-1 = none).
    void RequestLevel(int32_t level);

    FilterState* filter = nullptr;
    WrapState* wrap = nullptr;
    int32_t nameHash = 0;
    Texture2D* highRes = nullptr;
    Texture2D* base = nullptr;
    Texture2D* pending = nullptr;
    int32_t fullSize = 1024; // width of the file's largest level
    char* name = nullptr;    // the file found, with its extension
    int32_t group = 0;
    int32_t currentLevel = -1;
    int32_t requestedLevel = -1;
    int32_t pendingLevel = -1;
};

// The streamed texture of that file (made on first request, with a base of at most 64 pixels), or null when
// no candidate file exists. filter null: linear with nearest mip selection and anisotropy 2; wrap null: clamp.
StreamedTexture* LoadStreamedTexture(const char* name, int32_t group, FilterState* filter, WrapState* wrap);
// Every streamed texture's requested level becomes -1.
void ResetStreamRequests();
// Destroys every streamed texture (tests).
void DestroyAllStreamedTextures();
