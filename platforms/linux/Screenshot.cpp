// Screenshots and BMP files: 32-bit, uncompressed, BGRA pixels, rows bottom-up.
#include "SDK/utils/PlatformServices.h"

#include "SDK/Graphics/Graphics.h"
#include "SDK/utils/Debug.h"

#include <GL/glew.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Number of the last screenshot attempt. It goes up before the file is opened, so a failed attempt
// uses up its number and 0 stays free to mean failure.
int g_screenshotCounter = 0;

// Shifts the value apart instead of copying memory, so the low byte comes first whatever the
// host's byte order: 0x1234 becomes 34 12.
void BmpPutU16(uint8_t* at, uint16_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void BmpPutU32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 14-byte file header and the 40-byte information header, little-endian as the format wants.
void BuildBmpHeaders(uint8_t (&headers)[BMP_HEADER_BYTES], int width, int height, uint32_t pixelBytes)
{
    memset(headers, 0, sizeof(headers));
    headers[0] = 'B';
    headers[1] = 'M';
    BmpPutU32(headers + 2, BMP_HEADER_BYTES + pixelBytes);
    BmpPutU32(headers + 10, BMP_HEADER_BYTES);
    BmpPutU32(headers + 14, 40);
    BmpPutU32(headers + 18, static_cast<uint32_t>(width));
    // A positive height tells BMP readers that the first stored row is the bottom one; a negative
    // height would mean top-down.
    BmpPutU32(headers + 22, static_cast<uint32_t>(height));
    BmpPutU16(headers + 26, 1);
    BmpPutU16(headers + 28, 32);
    BmpPutU32(headers + 30, 0);
    BmpPutU32(headers + 34, pixelBytes);
}

// Both writers refuse sizes whose pixel count does not fit the format's 32-bit sizes.
bool BmpSizeOk(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    // Widened before multiplying: in 32 bits 65536 x 65536 x 4 would wrap to 0 and pass. The
    // largest int sides still stay below 2^64.
    uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    return bytes + BMP_HEADER_BYTES <= 0xFFFFFFFFull;
}

// Writes rows in file order (bottom row first); rowOf maps a file row to a source row.
template <typename RowOf>
bool WriteBmpFile(FILE* file, const uint8_t* rgba, int width, int height, RowOf rowOf, bool logCounts)
{
    // Callers check BmpSizeOk first, so this 32-bit product cannot wrap.
    uint32_t pixelBytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u;
    uint8_t headers[BMP_HEADER_BYTES];
    BuildBmpHeaders(headers, width, height, pixelBytes);
    size_t ret1 = fwrite(headers, 1, 14, file);
    size_t ret2 = fwrite(headers + 14, 1, 40, file);
    // BMP rows are padded to multiples of 4 bytes; 4-byte pixels fill that exactly, so no padding
    // is written.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4u);
    size_t ret3 = 0;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* src = rgba + static_cast<size_t>(rowOf(y)) * row.size();
        for (int x = 0; x < width; ++x)
        {
            // Red and blue change places while green and alpha stay: RGBA 10 20 30 255 is written
            // as 30 20 10 255.
            row[x * 4 + 0] = src[x * 4 + 2];
            row[x * 4 + 1] = src[x * 4 + 1];
            row[x * 4 + 2] = src[x * 4 + 0];
            row[x * 4 + 3] = src[x * 4 + 3];
        }
        ret3 += fwrite(row.data(), 1, row.size(), file);
    }
    if (logCounts)
    {
        DebugLog("\n RET1 %d\n", static_cast<int>(ret1));
        DebugLog("\n RET2 %d\n", static_cast<int>(ret2));
        DebugLog("\n RET3 %d\n", static_cast<int>(ret3));
    }
    return ret1 == 14 && ret2 == 40 && ret3 == pixelBytes;
}
}

int SaveScreenshotPixels(const uint8_t* rgbaBottomUp, int width, int height)
{
    if (!rgbaBottomUp || !BmpSizeOk(width, height))
        return 0;
    DebugLog("\n BUFFER SIZE: %d X %d \n", width, height);
    ++g_screenshotCounter;
    char name[64];
    snprintf(name, sizeof(name), "screen_%d.bmp", g_screenshotCounter);
    FILE* file = fopen(name, "w+b");
    if (!file)
    {
        DebugLog("\nCannot create %s", name);
        return 0;
    }
    DebugLog("\n FILE SIZE:  %u\n", BMP_HEADER_BYTES + static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u);
    bool ok = WriteBmpFile(file, rgbaBottomUp, width, height, [](int y) { return y; }, true);
    // fclose comes first in the expression so that it runs even after a failed write, and its
    // result counts because buffered bytes may reach the disk only now.
    ok = (fclose(file) == 0) && ok;
    return ok ? g_screenshotCounter : 0;
}

int SaveScreenshot()
{
    // The device reads its current render target whole (and keeps its caches true while doing so).
    Graphics* device = Graphics::GetInstance();
    if (device && device->GetCurrentRenderBuffer())
    {
        const int width = device->GetCurrentRenderBuffer()->GetWidth();
        const int height = device->GetCurrentRenderBuffer()->GetHeight();
        if (!BmpSizeOk(width, height))
            return 0;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
        device->ReadCurrentRenderBuffer(READ_FORMAT_RGBA8, pixels.data());
        return SaveScreenshotPixels(pixels.data(), width, height);
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    int width = viewport[2];
    int height = viewport[3];
    if (!BmpSizeOk(width, height))
        return 0;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    // Rows must lie tightly packed, since the writer steps by width x 4 bytes. Under an alignment
    // of 8, a width of 3 would be padded from 12 to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return SaveScreenshotPixels(pixels.data(), width, height);
}

bool WriteBmp(const char* path, const uint8_t* rgbaTopDown, int width, int height)
{
    if (!path || !rgbaTopDown || !BmpSizeOk(width, height))
        return false;
    FILE* file = fopen(path, "wb");
    if (!file)
        return false;
    // The source starts with its top row, so the order is flipped: with a height of 3, file row 0
    // takes source row 2.
    bool ok = WriteBmpFile(file, rgbaTopDown, width, height, [height](int y) { return height - 1 - y; }, false);
    ok = (fclose(file) == 0) && ok;
    return ok;
}

// The next screenshot is again screen_1.bmp, and opening it truncates an existing file of that
// name.
void ResetScreenshotCounter() { g_screenshotCounter = 0; }
