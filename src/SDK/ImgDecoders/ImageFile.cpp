// Choosing the image decoder by the file's extension.
#include "SDK/ImgDecoders/ImageFile.h"
#include "SDK/utils/FileSystem.h"

#include <new>

#include <strings.h>
#include <cstdlib>
#include <cstring>

void ImageFileData::Release()
{
    if (pixelsFromMalloc)
        free(pixels);
    else
        delete[] pixels;
    *this = ImageFileData();
}

namespace
{
enum ImageFileKind
{
    IMAGE_KIND_NONE,
    IMAGE_KIND_PNG,
    IMAGE_KIND_TGA,
};

// The extension is the text from the last dot; a name without one, or whose only dot is its first
// character, has none.
ImageFileKind ImageKindOfName(const char* name)
{
    if (!name)
        return IMAGE_KIND_NONE;
    const char* dot = strrchr(name, '.');
    if (!dot || dot == name)
        return IMAGE_KIND_NONE;
    if (strcasecmp(dot, ".png") == 0)
        return IMAGE_KIND_PNG;
    if (strcasecmp(dot, ".tga") == 0)
        return IMAGE_KIND_TGA;
    return IMAGE_KIND_NONE; // ".jpg", ".jpeg" and the rest give an empty image
}
}

ImageFileData LoadImageFromMemory(const char* name, const uint8_t* bytes, size_t size)
{
    switch (ImageKindOfName(name))
    {
    case IMAGE_KIND_PNG: return LoadPngFromMemory(bytes, size);
    case IMAGE_KIND_TGA: return LoadTgaFromMemory(bytes, size);
    default: return ImageFileData();
    }
}

ImageFileData LoadImageFile(const char* path)
{
    if (ImageKindOfName(path) == IMAGE_KIND_NONE)
        return ImageFileData();
    File* file = FileSystem::Open(path);
    if (!file)
        return ImageFileData();
    const int size = file->GetSize();
    uint8_t* bytes = size > 0 ? new (std::nothrow) uint8_t[size] : nullptr;
    int got = 0;
    if (bytes)
    {
        file->Seek(0);
        got = file->Read(bytes, size);
    }
    file->Close();
    delete file;
    ImageFileData image = LoadImageFromMemory(path, bytes, got > 0 ? static_cast<size_t>(got) : 0);
    delete[] bytes;
    return image;
}
