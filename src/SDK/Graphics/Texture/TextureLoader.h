#pragma once
// File names into resident textures: the cache by name (the texture registry itself), the search for a
// texture file among the supported extensions, the image-file decoder and the loaders. Every loader reports
// failures to the log ("\n[2] CANNOT LOAD TEXTURE %s" and the like) and returns null; none throws.
//
// Every reader checks the sizes, level counts and format ids its header declares against the bytes the
// file really has; a short or inconsistent file is refused, never uploaded from memory it does not fill.
#include "SDK/Graphics/Texture/Texture2D.h"

class FilterState;
class WrapState;

// Compressed formats the driver accepts (the candidate extensions and the .pvr fallbacks depend on them).
struct TextureFormatSupport
{
    bool pvrtcRgb4 = false;
    bool dxt1 = false;
    bool etc2 = false;
    bool atcRgb = false;
    bool astc = false;
};
// What the OpenGL device read from the driver (all false without a device), or the override.
TextureFormatSupport GetTextureFormatSupport();
// Tests pin the answer (null restores the driver's).
void SetTextureFormatSupportOverride(const TextureFormatSupport* support);
// The device's video-memory figure in bytes (0x80000000 while it has not been measured); at 600 MiB or
// less the shared scratch buffer is freed after every upload.
uint32_t TextureVideoMemory();

// The cached texture whose stored name equals `name` (hash first, then the whole string), or null.
Texture2D* FindTexture(const char* name);
// Writes baseName + "." + the first candidate extension ("dds" when DXT1 is accepted, "tga", "png", "bmp")
// that exists in the data folders or paks into out (capacity bytes); returns out, or null when none does.
char* FindTextureFile(const char* baseName, char* out, int capacity);
// The same after removing the name's own extension.
char* FindTextureFileFor(const char* name, char* out, int capacity);
// Hands the file LoadTexture(name) would decode to the loading workers (ImagePrefetch.h); nothing when that
// texture is loaded (or being loaded) already or no file has the name.
void PrefetchTextureFile(const char* name);

// Decodes a PNG, TGA (generic loader, premultiplied), DDS, PVR, ETC or ATC file. Width 0 means failure.
// useScratch puts the data into the shared scratch buffer (not owned); dataFoldersOnly keeps PVR lookups
// out of the user folder.
TextureImage DecodeImageFile(const char* name, bool useScratch, bool dataFoldersOnly);
// The same over bytes already in memory; `name` selects the reader by its extension.
TextureImage DecodeImageMemory(const char* name, const uint8_t* bytes, size_t size);
// The whole file, as DecodeImageFile reads it, in a new[] block; null (and size 0) when it cannot be opened
// or read.
uint8_t* ReadImageFileBytes(const char* name, size_t* size);

// The common entry point: name with or without extension; cached under the name without it. `reapply`
// gives a cached texture the filter and wrap states again.
Texture2D* LoadTexture(const char* name, FilterState* filter, WrapState* wrap, bool reapply);
// A colour picture with a grey one in its alpha, texel for texel, for a program that reads both with one
// lookup: both decoded as LoadTexture decodes them, of one size, each RGBA8 or RGB8, the grey one's three
// channels equal in every pixel (so that as a texture of its own it samples as (grey, grey, grey)). Its
// colour channels and, in alpha, the grey channel filter and make their mip levels as the two pictures'
// textures do. Cached under "<colour>|<grey>" (names without extension; a name with '|' is refused) and
// reloaded from both when dropped. Null when either cannot be read or they do not fit: the caller loads
// them apart then.
Texture2D* LoadTextureWithGreyAlpha(const char* colourName, const char* greyName, FilterState* filter,
                                    WrapState* wrap);
// Six face files folder/right, left, up, down, back, front (or one PVR cube file).
Texture2D* LoadCubeTexture(const char* folder);
// The raw container: format id, kind, width, height, levels, then the pixels.
Texture2D* LoadRawTexture(const char* name);
// A headerless file of level-0 pixels.
Texture2D* LoadRawPixels(TextureFormat format, const char* name, int32_t width, int32_t height, FilterState* filter,
                         WrapState* wrap);
// One byte per pixel, expanded to RGBA8 (g, g, g, g).
Texture2D* LoadGreyRawTexture(const char* name, int32_t width, int32_t height, WrapState* wrap);

// Raw container header (little-endian, 20 bytes).
struct RawTextureHeader
{
    int32_t format;
    int32_t kind;
    int32_t width;
    int32_t height;
    int32_t levels;
};
static_assert(sizeof(RawTextureHeader) == 20, "raw container header is 20 bytes");
// Checks a raw container header against the file size: an uncompressed format id below 40, kind 0 or 1,
// sides 1..16384, at most 32 levels, and enough bytes for the first level's faces.
bool CheckRawTextureHeader(const RawTextureHeader& header, size_t fileSize);
