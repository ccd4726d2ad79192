// Placeholder sprite sheets and bitmap fonts.
// Sheets: every sprite table entry as "<base>.bspr" and "<base>_2x.bspr" (art at double size) with their
// PNGs; each frame is a flat panel showing its number. The menu sheet (600 frames) holds nine-piece
// frames at 109, 110, 172 and 435, and bigger panels for the main menu's buttons, arrows and icons; the effects sheet's module 0 is a glow blob (textures fx, fx1024, fx512);
// sprite 7 holds 16 icons; the ranks sheet (3) has 120 square frames (the badge background 112 and a badge per
// level); sheet 0 holds the on-screen keyboard's panel, keys and text box; the HUD sheet
// (sprite 5) holds the match HUD's layout frames, its nine-slice panel and map markers. Fonts: the six
// font table entries at half, normal and double size ("_05x", "", "_2x") plus "font_small_EN", rasterised
// from DejaVu Sans by FreeType: frame 0 the space (module 0 the line-height box), digits at frames 161..170,
// then ASCII, Latin-1 and Cyrillic; each glyph module is the full line box of its advance plus two pixels,
// the character table appended. Also the menu buttons' shine band "data/FX/bt_shine.png".
#include "Datagen.h"

#include "SDK/sprite/SpriteTables.h"
#include "SDK/sprite/SpriteWriter.h"

#include "stb_image_write.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct SprImage
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgba; // row 0 is the top row
    void Init(int width, int height)
    {
        w = width, h = height;
        rgba.assign(size_t(w) * h * 4, 0);
    }
    void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    void Fill(int x0, int y0, int fw, int fh, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        for (int y = y0; y < y0 + fh; ++y)
            for (int x = x0; x < x0 + fw; ++x)
                Put(x, y, r, g, b, a);
    }
};

bool SprWritePng(const std::string& path, const SprImage& image)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return stbi_write_png(path.c_str(), image.w, image.h, 4, image.rgba.data(), image.w * 4) != 0;
}

bool SprWriteSheet(const std::string& path, const SpriteSheetData& sheet)
{
    const std::vector<uint8_t> bytes = WriteSpriteFile(sheet);
    return DatagenWriteFile(path, bytes.data(), bytes.size());
}

// 3 x 5 digits, one row per entry, bit 2 = left column.
const uint8_t kSprDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

void SprDrawNumber(SprImage& img, int number, int cx, int cy, int px)
{
    const std::string text = std::to_string(number);
    const int width = int(text.size()) * 4 * px - px;
    int x = cx - width / 2;
    const int y = cy - 5 * px / 2;
    for (char c : text)
    {
        const uint8_t* rows = kSprDigits[c - '0'];
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 3; ++col)
                if (rows[r] & (4 >> col))
                    img.Fill(x + col * px, y + r * px, px, px, 255, 255, 255, 255);
        x += 4 * px;
    }
}

void SprPanelColor(int seed, uint8_t rgb[3])
{
    const float h = float((seed * 47) % 360) / 60.0f;
    const float f = h - std::floor(h);
    const float v = 0.75f, s = 0.6f;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float r = v, g = t, b = p;
    switch (int(h) % 6)
    {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
    }
    rgb[0] = uint8_t(r * 255), rgb[1] = uint8_t(g * 255), rgb[2] = uint8_t(b * 255);
}

// A particle frame of the effects sheet: a light disc tinted by the panel colour, opaque at the centre and
// fading to nothing at the edge, so particles read as soft puffs with their frame number on top.
void SprSoftPanel(SprImage& img, int x0, int y0, int w, int h, const uint8_t rgb[3])
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
            const float t = std::min(1.0f, std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy)) * 1.6f);
            img.Put(x0 + x, y0 + y, uint8_t((rgb[0] + 3 * 255) / 4), uint8_t((rgb[1] + 3 * 255) / 4),
                    uint8_t((rgb[2] + 3 * 255) / 4), uint8_t(255 * t));
        }
}

// The effects sheet's animations: animation a plays frames 4a .. 4a + 3 (frame 0 is the glow blob).
constexpr int kSprEffectAnims = 8;
constexpr int kSprEffectAnimFrames = 4;

struct SheetLayout
{
    int spriteId;
    int frames;
    int panelW, panelH, columns; // art pixels at 1x
};

constexpr int kPanelGap = 2;
constexpr int kNineCell = 8;
constexpr int kIconSize = 24;
constexpr int kBlobSize = 64;
// 435: the tutorial's hint panel, stretched around its text; 360: the daily page's columns.
const int kNinePieceFrames[5] = {109, 110, 172, 360, 435};
// Menu-sheet frames the main menu and the login choice draw as buttons, arrows and icons: bigger than the
// sheet's plain panels, so that they read and take a press at their natural size (pixels at art scale 1).
struct SprSizedFrame
{
    int frame, w, h;
};
const SprSizedFrame kMenuSizedFrames[] = {
    {71, 40, 40},  {78, 40, 40},  {80, 40, 40},  {83, 40, 40},  {382, 40, 40}, {401, 40, 40}, {75, 64, 48},
    {88, 64, 48},  {106, 16, 16}, {113, 100, 20}, {121, 48, 48}, {325, 40, 64}, {326, 40, 64}, {376, 48, 40},
    {438, 40, 40}, {439, 40, 40}, {440, 40, 40}, {441, 40, 40}, {442, 40, 40}, {443, 40, 40}, {444, 40, 40},
    // The bar pieces (left, middle, right) of the top bar's centre buttons and of the online button's look.
    {343, 16, 48}, {345, 16, 48}, {346, 16, 48}, {347, 16, 48}, {349, 16, 48}, {350, 16, 48},
    // The login choice's store and e-mail buttons.
    {476, 96, 96}, {387, 96, 96},
    // The statistics page's class icons.
    {236, 32, 32}, {237, 32, 32}, {238, 32, 32}, {239, 32, 32}, {240, 32, 32}, {241, 32, 32}, {242, 32, 32},
};
// The splash sheet's two pictures (sprite 4, frames 0 and 1).
const SprSizedFrame kSplashSizedFrames[] = {{0, 320, 180}, {1, 320, 180}};
// The market's chest sheet (sprite 18): the chest pictures (frames 1 to 4, a chest offer's background frame)
// and the card backs of qualities 0 to 4 (frames 15 to 19) drawn over them.
const SprSizedFrame kChestSizedFrames[] = {{1, 200, 120}, {2, 200, 120}, {3, 200, 120}, {4, 200, 120},
                                           {15, 36, 50},  {16, 36, 50},  {17, 36, 50},  {18, 36, 50},
                                           {19, 36, 50}};
constexpr int kSizedRowW = 660; // the band's row width at art scale 1

// The on-screen keyboard's picture on sheet 0 (art pixels at 1x): frame 1 the panel (placement 0 the text
// box, then the body), frame 2 the 31 keys (three rows of ten and a space bar whose size is frame 21's),
// frame 24 the alternate panel, frame 25 the text box alone.
constexpr int kKbPanelW = 480, kKbBodyY = 40, kKbBodyH = 144;
constexpr int kKbBoxX = 20, kKbBoxY = 6, kKbBoxW = 440, kKbBoxH = 28;
constexpr int kKbKeyW = 36, kKbKeyH = 28, kKbKeyPitchX = 46, kKbKeyPitchY = 34, kKbKeyX0 = 12, kKbKeyY0 = 48;
constexpr int kKbSpaceW = 200;
// Two rows of modules (body and text box; alternate body, key and space bar) fit the sheet's width.
constexpr int kKbBandH = 2 * (kKbBodyH + 2);

// The score table's bars on the menu sheet: 388..390 header, 391..396 rows (the player's from 394),
// 397..399 footer; caps narrow, middles stretched by the table.
constexpr int kScoreFirstFrame = 388, kScoreLastFrame = 399;
constexpr int kScoreCapW = 12, kScoreMiddleW = 32, kScoreHeaderH = 30, kScoreRowH = 48;

struct KeyboardModules
{
    int box = -1, body = -1, altBody = -1, key = -1, space = -1;
};

// One sheet at art scale k (1 or 2): panels, then the specials of the menu, effects and icon sheets.
bool SprHasSizedFrame(const std::vector<SprSizedFrame>& list, int frame)
{
    for (const SprSizedFrame& f : list)
        if (f.frame == frame)
            return true;
    return false;
}

SprImage SprBuildSheet(const SheetLayout& layout, int k, SpriteSheetData& sheet)
{
    const int kPanelW = layout.panelW, kPanelH = layout.panelH;
    const int cellW = (kPanelW + kPanelGap) * k, cellH = (kPanelH + kPanelGap) * k;
    const int columns = std::min(layout.frames, layout.columns);
    const int rows = (layout.frames + columns - 1) / columns;
    const int extraY = rows * cellH;
    const int extraH = (kBlobSize + kPanelGap) * k;
    int texW = 64;
    while (texW < columns * cellW || texW < 16 * (kIconSize + kPanelGap) * k)
        texW *= 2;
    const int kbBandY = extraY + extraH;
    const int kbBandH = layout.spriteId == 0 ? kKbBandH * k : 0;
    // The menu sheet's sized frames, in rows below the extras.
    struct SizedPlace
    {
        int frame, x, y, w, h;
    };
    std::vector<SizedPlace> sized;
    int sizedBandH = 0;
    std::vector<SprSizedFrame> sizedList;
    // Frames whose origin is not their top-left corner: (frame, x, y) in art pixels at scale 1.
    std::vector<SprSizedFrame> origins;
    if (layout.spriteId == 14)
    {
        sizedList.assign(std::begin(kMenuSizedFrames), std::end(kMenuSizedFrames));
        for (auto table : {&DatagenMatchFrameSizes, &DatagenPlatoonFrameSizes, &DatagenBrigadeFrameSizes,
                           &DatagenGarageFrameSizes, &DatagenInventoryFrameSizes, &DatagenBadgeFrameSizes,
                           &DatagenDailyPageFrameSizes})
        {
            int count = 0;
            const DatagenSizedFrame* frames = table(&count);
            for (int i = 0; i < count; ++i)
            {
                // Pages share some pictures (the statistics icons): the first page to size a frame decides.
                if (SprHasSizedFrame(sizedList, frames[i].frame))
                    continue;
                sizedList.push_back({frames[i].frame, frames[i].w, frames[i].h});
                if (frames[i].originX != 0 || frames[i].originY != 0)
                    origins.push_back({frames[i].frame, frames[i].originX, frames[i].originY});
            }
        }
    }
    else if (layout.spriteId == 4)
        sizedList.assign(std::begin(kSplashSizedFrames), std::end(kSplashSizedFrames));
    else if (layout.spriteId == 18)
        sizedList.assign(std::begin(kChestSizedFrames), std::end(kChestSizedFrames));
    else if (layout.spriteId == 13)
    {
        // The garage's tank card and its pieces, then the inventory's card tiles.
        for (auto table : {&DatagenGarageCardFrameSizes, &DatagenCardSheetFrameSizes})
        {
            int count = 0;
            const DatagenSizedFrame* frames = table(&count);
            for (int i = 0; i < count; ++i)
                if (!SprHasSizedFrame(sizedList, frames[i].frame))
                    sizedList.push_back({frames[i].frame, frames[i].w, frames[i].h});
        }
    }
    if (!sizedList.empty())
    {
        int sx = 0, sy = kbBandY, rowH = 0;
        for (const SprSizedFrame& f : sizedList)
        {
            if (sx + f.w * k > kSizedRowW * k)
            {
                sx = 0;
                sy += rowH + kPanelGap * k;
                rowH = 0;
            }
            sized.push_back({f.frame, sx, sy, f.w * k, f.h * k});
            sx += (f.w + kPanelGap) * k;
            rowH = std::max(rowH, f.h * k);
        }
        sizedBandH = sy + rowH - kbBandY;
    }
    // The menu sheet's score-table bars (388..399) are as tall as a table's header, two-line rows and footer.
    const int scoreBandY = kbBandY + kbBandH + sizedBandH;
    const int scoreBandH = layout.spriteId == 14 ? (kScoreRowH + kPanelGap) * k : 0;
    int texH = 64;
    while (texH < scoreBandY + scoreBandH)
        texH *= 2;
    SprImage img;
    img.Init(texW, texH);
    sheet.textureWidth = uint16_t(texW);
    sheet.textureHeight = uint16_t(texH);

    std::vector<int> panelModules(size_t(layout.frames));
    for (int i = 0; i < layout.frames; ++i)
    {
        const int x = (i % columns) * cellW, y = (i / columns) * cellH;
        uint8_t rgb[3];
        SprPanelColor(layout.spriteId * 31 + i, rgb);
        // The badge icons (sprite 25) are tinted with each layer's colour: a light grey panel, its number white.
        if (layout.spriteId == 25)
            rgb[0] = rgb[1] = rgb[2] = 200;
        // The screen effects' drops (frames 11..13) and dirt specks (16..30) are soft spots as well: pale blue
        // water and brown dirt, unnumbered, since they sit on the player's view.
        const bool lensDrop = layout.spriteId == 9 && i >= 11 && i <= 13;
        const bool lensDirt = layout.spriteId == 9 && i >= 16 && i <= 30;
        const bool selectionFrame = layout.spriteId == 16 && i == 9;
        // The scope picture (sprite 8, frame 6) covers the screen while zoomed: dark round a clear circle with a
        // thin ring and cross hairs at its edge; the film grain (sprite 10) is scattered faint specks, clear
        // elsewhere, so the match shows through both.
        const bool scopeRing = layout.spriteId == 8 && i == 6;
        const bool grain = layout.spriteId == 10;
        if (scopeRing)
        {
            const int w = kPanelW * k, h = kPanelH * k;
            for (int py = 0; py < h; ++py)
                for (int px = 0; px < w; ++px)
                {
                    const float dx = (px + 0.5f) / w * 2 - 1, dy = (py + 0.5f) / h * 2 - 1;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d > 0.9f)
                        img.Put(x + px, y + py, 0, 0, 0, 255);
                    else if (d > 0.86f)
                        img.Put(x + px, y + py, 20, 30, 20, 255);
                }
        }
        else if (grain)
        {
            const int w = kPanelW * k, h = kPanelH * k;
            uint32_t seed = 0x9E3779B9u * uint32_t(i + 1);
            for (int n = 0; n < w * h / 24; ++n)
            {
                seed = seed * 1664525u + 1013904223u;
                const int px = int((seed >> 8) % uint32_t(w));
                seed = seed * 1664525u + 1013904223u;
                const int py = int((seed >> 8) % uint32_t(h));
                const uint8_t v = uint8_t(160 + (seed >> 24) % 96);
                img.Put(x + px, y + py, v, v, v, 90);
            }
        }
        else if (lensDrop || lensDirt)
        {
            const int w = kPanelW * k, h = kPanelH * k;
            for (int py = 0; py < h; ++py)
                for (int px = 0; px < w; ++px)
                {
                    const float dx = (px + 0.5f) / w * 2 - 1, dy = (py + 0.5f) / h * 2 - 1;
                    const float t = std::min(1.0f, std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy)) * 1.6f);
                    if (lensDrop)
                        img.Put(x + px, y + py, 150, 190, 230, uint8_t(160 * t));
                    else
                        img.Put(x + px, y + py, 60, 40, 20, uint8_t(200 * t));
                }
        }
        else if (selectionFrame)
        {
            // The maps' selection frame is drawn over a picture: a border, clear inside.
            const int w = kPanelW * k, h = kPanelH * k, b = 4 * k;
            img.Fill(x, y, w, b, 255, 200, 40, 255);
            img.Fill(x, y + h - b, w, b, 255, 200, 40, 255);
            img.Fill(x, y, b, h, 255, 200, 40, 255);
            img.Fill(x + w - b, y, b, h, 255, 200, 40, 255);
        }
        else if (layout.spriteId == 1)
            SprSoftPanel(img, x, y, kPanelW * k, kPanelH * k, rgb);
        else
            img.Fill(x, y, kPanelW * k, kPanelH * k, rgb[0], rgb[1], rgb[2], 255);
        if (!lensDrop && !lensDirt && !selectionFrame && !scopeRing && !grain)
            SprDrawNumber(img, i, x + kPanelW * k / 2, y + kPanelH * k / 2, k * (i < 100 ? 3 : 2));
        panelModules[size_t(i)] = sheet.AddModule(x, y, kPanelW * k, kPanelH * k);
    }
    for (const SizedPlace& place : sized)
    {
        uint8_t rgb[3];
        SprPanelColor(layout.spriteId * 31 + place.frame, rgb);
        if (layout.spriteId == 13 && place.frame == 13)
        {
            // The tank card's label overlay lies over the card: a frame, clear inside.
            const int b = 3 * k;
            img.Fill(place.x, place.y, place.w, b, 240, 220, 90, 255);
            img.Fill(place.x, place.y + place.h - b, place.w, b, 240, 220, 90, 255);
            img.Fill(place.x, place.y, b, place.h, 240, 220, 90, 255);
            img.Fill(place.x + place.w - b, place.y, b, place.h, 240, 220, 90, 255);
        }
        else if (layout.spriteId == 13 && place.frame == 15)
        {
            // The quality dot: a white disc the card tints.
            for (int py = 0; py < place.h; ++py)
                for (int px = 0; px < place.w; ++px)
                {
                    const float dx = (px + 0.5f) / place.w * 2 - 1, dy = (py + 0.5f) / place.h * 2 - 1;
                    if (dx * dx + dy * dy <= 1.0f)
                        img.Put(place.x + px, place.y + py, 255, 255, 255, 255);
                }
        }
        else
        {
            img.Fill(place.x, place.y, place.w, place.h, rgb[0], rgb[1], rgb[2], 255);
            img.Fill(place.x, place.y, place.w, k, 255, 255, 255, 255); // a light top edge shows the extent
            SprDrawNumber(img, place.frame, place.x + place.w / 2, place.y + place.h / 2, k * 2);
        }
        panelModules[size_t(place.frame)] = sheet.AddModule(place.x, place.y, place.w, place.h);
    }
    // Nine pieces cut from a bordered 24 x 24 panel.
    int nine[9] = {};
    const int nineX = 0, nineY = extraY;
    img.Fill(nineX, nineY, 3 * kNineCell * k, 3 * kNineCell * k, 230, 230, 230, 255);
    img.Fill(nineX + 2 * k, nineY + 2 * k, (3 * kNineCell - 4) * k, (3 * kNineCell - 4) * k, 40, 60, 110, 255);
    for (int i = 0; i < 9; ++i)
        nine[i] = sheet.AddModule(nineX + (i % 3) * kNineCell * k, nineY + (i / 3) * kNineCell * k, kNineCell * k,
                                  kNineCell * k);
    // Glow blob: white, alpha falling off from the centre.
    const int blobX = (3 * kNineCell + kPanelGap) * k, blobS = kBlobSize * k;
    for (int y = 0; y < blobS; ++y)
        for (int x = 0; x < blobS; ++x)
        {
            const float dx = (x + 0.5f) / blobS * 2 - 1, dy = (y + 0.5f) / blobS * 2 - 1;
            const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            img.Put(blobX + x, extraY + y, 255, 255, 255, uint8_t(255 * t * t));
        }
    const int blobModule = sheet.AddModule(blobX, extraY, blobS, blobS);
    // The blob's corner texel is clear: the named boxes of a frame stretch it, so they draw nothing.
    const int clearModule =
        layout.spriteId == 13 || layout.spriteId == 14 ? sheet.AddModule(blobX, extraY, 1, 1) : -1;
    // Icons: coloured discs with their number.
    std::vector<int> icons;
    const int iconX0 = blobX + blobS + kPanelGap * k, iconS = kIconSize * k;
    for (int i = 0; i < 16 && layout.spriteId == 7; ++i)
    {
        const int ix = iconX0 + (i % 8) * (iconS + kPanelGap * k), iy = extraY + (i / 8) * (iconS + kPanelGap * k);
        uint8_t rgb[3];
        SprPanelColor(i * 5 + 3, rgb);
        for (int y = 0; y < iconS; ++y)
            for (int x = 0; x < iconS; ++x)
            {
                const float dx = (x + 0.5f) / iconS * 2 - 1, dy = (y + 0.5f) / iconS * 2 - 1;
                if (dx * dx + dy * dy <= 1.0f)
                    img.Put(ix + x, iy + y, rgb[0], rgb[1], rgb[2], 255);
            }
        SprDrawNumber(img, i, ix + iconS / 2, iy + iconS / 2, k * 2);
        icons.push_back(sheet.AddModule(ix, iy, iconS, iconS));
    }

    KeyboardModules kb;
    if (layout.spriteId == 0)
    {
        // Modules of the keyboard picture in their own band, two rows.
        int bx = 0, by = kbBandY;
        const auto cut = [&](int w, int h, uint8_t r, uint8_t g, uint8_t b) {
            img.Fill(bx, by, w * k, h * k, r, g, b, 255);
            img.Fill(bx, by, w * k, k, 255, 255, 255, 255); // a light top edge shows each piece's extent
            const int m = sheet.AddModule(bx, by, w * k, h * k);
            bx += (w + kPanelGap) * k;
            return m;
        };
        kb.body = cut(kKbPanelW, kKbBodyH, 40, 52, 78);
        kb.box = cut(kKbBoxW, kKbBoxH, 225, 225, 230);
        bx = 0;
        by += (kKbBodyH + kPanelGap) * k;
        kb.altBody = cut(kKbPanelW, kKbBodyH, 78, 40, 52);
        kb.key = cut(kKbKeyW, kKbKeyH, 120, 134, 160);
        kb.space = cut(kKbSpaceW, kKbKeyH, 120, 134, 160);
    }

    if (layout.spriteId == 7)
    {
        // Icon k is module k and frame k.
        std::vector<SpriteModule> ordered;
        for (int m : icons)
            ordered.push_back(sheet.modules[size_t(m)]);
        for (size_t m = 0; m < sheet.modules.size(); ++m)
            if (std::find(icons.begin(), icons.end(), int(m)) == icons.end())
                ordered.push_back(sheet.modules[m]);
        sheet.modules = ordered;
        for (int i = 0; i < layout.frames; ++i)
            sheet.AddModuleFrame(i);
        return img;
    }
    if (layout.spriteId == 1)
    {
        // Module 0 is the glow blob.
        std::swap(sheet.modules[0], sheet.modules[size_t(blobModule)]);
        sheet.AddModuleFrame(0);
        for (int i = 1; i < layout.frames; ++i)
            sheet.AddModuleFrame(i == blobModule ? 0 : i);
        for (int a = 0; a < kSprEffectAnims; ++a)
        {
            sheet.anims.push_back(SpriteAnim{int16_t(sheet.animFrames.size()), int16_t(kSprEffectAnimFrames)});
            for (int f = 0; f < kSprEffectAnimFrames; ++f)
                sheet.animFrames.push_back(SpriteAnimFrame{int16_t(a * kSprEffectAnimFrames + f), 0, 0, 2, 0});
        }
        return img;
    }
    std::vector<int> scoreModules;
    if (layout.spriteId == 14)
    {
        int bx = 0;
        for (int f = kScoreFirstFrame; f <= kScoreLastFrame; ++f)
        {
            const int part = (f - kScoreFirstFrame) % 3; // left cap, right cap, middle
            const int w = (part == 2 ? kScoreMiddleW : kScoreCapW) * k;
            const int h = (f <= 390 ? kScoreHeaderH : f <= 396 ? kScoreRowH : kScoreHeaderH) * k;
            uint8_t r = 30, g = 40, b = 64; // rows
            if (f <= 390 || f >= 397)
                r = 70, g = 44, b = 24; // header and footer
            else if (f >= 394)
                r = 34, g = 74, b = 40; // the player's row
            img.Fill(bx, scoreBandY, w, h, r, g, b, 220);
            img.Fill(bx, scoreBandY + h - k, w, k, 120, 120, 120, 255); // a line under each bar
            scoreModules.push_back(sheet.AddModule(bx, scoreBandY, w, h));
            bx += w + kPanelGap * k;
        }
    }
    for (int i = 0; i < layout.frames; ++i)
    {
        if (!scoreModules.empty() && i >= kScoreFirstFrame && i <= kScoreLastFrame)
        {
            sheet.AddModuleFrame(scoreModules[size_t(i - kScoreFirstFrame)]);
            continue;
        }
        const auto addKeys = [&]() {
            int first = -1;
            for (int key = 0; key < 31; ++key)
            {
                const int row = key / 10, col = key % 10;
                const int piece = key < 30 ? sheet.AddPiece(kb.key, (kKbKeyX0 + col * kKbKeyPitchX) * k,
                                                            (kKbKeyY0 + row * kKbKeyPitchY) * k)
                                           : sheet.AddPiece(kb.space, (kKbPanelW - kKbSpaceW) / 2 * k,
                                                            (kKbKeyY0 + 3 * kKbKeyPitchY) * k);
                first = first < 0 ? piece : first;
            }
            return first;
        };
        if (layout.spriteId == 0 && (i == 1 || i == 24))
        {
            // The picture: text box, keys, body (the last piece of a frame is drawn first, under the others).
            const int first = sheet.AddPiece(kb.box, kKbBoxX * k, kKbBoxY * k);
            addKeys();
            sheet.AddPiece(i == 1 ? kb.body : kb.altBody, 0, kKbBodyY * k);
            sheet.AddFrame(first, 33);
            continue;
        }
        if (layout.spriteId == 0 && i == 2)
        {
            sheet.AddFrame(addKeys(), 31);
            continue;
        }
        if (layout.spriteId == 0 && (i == 21 || i == 25))
        {
            if (i == 21)
                sheet.AddModuleFrame(kb.space);
            else
                sheet.AddFrame(sheet.AddPiece(kb.box, kKbBoxX * k, kKbBoxY * k), 1);
            continue;
        }
        const bool ninePiece = layout.spriteId == 14 &&
                               std::find(std::begin(kNinePieceFrames), std::end(kNinePieceFrames), i) !=
                                   std::end(kNinePieceFrames);
        const auto origin = std::find_if(origins.begin(), origins.end(),
                                         [i](const SprSizedFrame& o) { return o.frame == i; });
        int boxCount = 0;
        const DatagenNamedBox* boxes = layout.spriteId == 13   ? DatagenGarageCardBoxes(i, &boxCount)
                                       : layout.spriteId == 14 ? DatagenBadgeBoxes(i, &boxCount)
                                                               : nullptr;
        if (boxes && clearModule >= 0)
        {
            // The named boxes first, the card last (the last piece is drawn first, under the others).
            const int first = int(sheet.frameModules.size());
            for (int b = 0; b < boxCount; ++b)
            {
                sheet.AddPiece(clearModule, boxes[b].x * k, boxes[b].y * k, 0, 0.0f, boxes[b].w * k, boxes[b].h * k);
                sheet.frameModules.back().name = int16_t(sheet.AddName(boxes[b].name));
            }
            sheet.AddPiece(panelModules[size_t(i)], 0, 0);
            sheet.AddFrame(first, boxCount + 1);
            continue;
        }
        if (!ninePiece && origin != origins.end())
        {
            sheet.AddFrame(sheet.AddPiece(panelModules[size_t(i)], -origin->w * k, -origin->h * k), 1);
            continue;
        }
        if (!ninePiece)
        {
            sheet.AddModuleFrame(panelModules[size_t(i)]);
            continue;
        }
        // Pieces at offset 0: the stretched and tiled drawings place them by the corners' sizes.
        const int first = int(sheet.frameModules.size());
        for (int p = 0; p < 9; ++p)
            sheet.AddPiece(nine[p], 0, 0);
        sheet.AddFrame(first, 9);
    }
    if (layout.spriteId == 14)
    {
        // The menus' animated background: the sheet's first animation runs over frames 181..188.
        constexpr int kBackgroundFirstFrame = 181, kBackgroundFrames = 8;
        sheet.anims.push_back(SpriteAnim{int16_t(sheet.animFrames.size()), int16_t(kBackgroundFrames)});
        for (int f = 0; f < kBackgroundFrames; ++f)
            sheet.animFrames.push_back(SpriteAnimFrame{int16_t(kBackgroundFirstFrame + f), 0, 0, 1, 0});
    }
    return img;
}

// The HUD sheet (sprite 5): numbered panels for every frame, and the frames the match HUD lays itself out
// from (art pixels at 1x, offsets times the art scale k):
//   frame 0 empty (a group's own frame draws nothing);
//   layout frame 1 ("right_top", anchored top right): "map" = nested frame 11 and "pause" = nested frame 12;
//   layout frame 3 ("right_bottom"): "save" = nested frame 41;
//   layout frame 4 ("hcenter_top", anchored top middle): "time_small" = nested frame 44 and "main_message" =
//   nested frame 13 under it, "time_big" (the campaign's clock) = nested frame 44 in the clock's place;
//   layout frame 7 ("left_top"): "console1" = nested frame 40, "lifebar" = nested frame 42 under it and
//   "skullScore" = nested frame 45 under that; frame 1 also holds "chat0" = nested frame 43 and "camera" =
//   nested frame 20 left of it; layout frame 10 (the camera distance buttons, placed beside "camera"):
//   "camMinus" = nested frame 46 and "camPlus" = nested frame 22 right of it;
//   frames 20, 46 and 22 the camera button and the distance buttons (a minus and a plus);
//   frame 43 the chat button, 44 the match clock's dark box with its four digit cells "H1", "H0", "M1", "M0",
//   45 a clear box for the skull rows; frames 195, 196 and 197 the skull icons (worth 1, 10 and 50);
//   frame 11 the minimap's dark square centred on its position, 12 the pause button, 13 and 40 clear boxes that give the message
//   queue and the console their rectangles, 41 the save indicator, 42 a clear box for the life bar;
//   the tank crosshair: frames 16 and 17 the centre reticle's two layers (a cross, four ticks), 18 the reticle
//   of the second aiming type, 19 and 21 their faint backgrounds, all centred; modules 33 and 34 the reload
//   sweep's square rings; the on-screen markers: frames 14 and 15 the life bar's back and fill (62 x 6 from
//   the point they are drawn at), 133 the marker icon (a wedge above the point), 201 the stealth mark,
//   161..166 the critical icons; the objects' icons 153..160 and 168 (white shapes, centred);
//   frame 172 a nine-slice panel; frames 134, 156 and 173 white map markers (a disc, a square, a ring);
//   frame 28 the damage arrows, one piece for each kind (red, orange, yellow wedges pointing up), each placed
//   kHudArrowRadius above the point the arrows circle.
constexpr int kHudFrames = 207;
constexpr int kHudPanelW = 24, kHudPanelH = 16, kHudColumns = 20;
constexpr int kHudMapSize = 96, kHudButton = 24, kHudMarker = 12;
constexpr int kHudMessageW = 300, kHudMessageH = 40, kHudConsoleW = 280, kHudConsoleH = 90;
constexpr int kHudLifeBarW = 160, kHudLifeBarH = 12;
constexpr int kHudCounterW = 96, kHudCounterH = 28, kHudCellW = 20;
constexpr int kHudSkullBoxW = 90, kHudSkullBoxH = 64, kHudSkull = 16;
constexpr int kHudArrowW = 20, kHudArrowH = 24, kHudArrowRadius = 110;
// The crosshair's and the markers' pictures, in a row below the band.
constexpr int kHudSweep = 48, kHudReticle = 32, kHudCrossBg = 40, kHudIcon = 16;
constexpr int kHudMarkerBarW = 62, kHudMarkerBarH = 6;
constexpr int kHudCriticalFirst = 161, kHudCriticalCount = 6;
// Frames the layout nests by name (boxes the widgets take their rectangles from).
constexpr int kHudConsoleBox = 40, kHudSaveBox = 41, kHudLifeBarBox = 42, kHudChatBox = 43, kHudClockBox = 44,
              kHudSkullsBox = 45, kHudCamMinus = 46;

// The HUD sheet's control widgets (art pixels at 1x, offsets times the art scale k), drawn in a row of their
// own under the crosshair's pictures:
//   layout frame 2 ("right_middle", anchored right middle): "fire1" and "fire2" (one place: "fire2" shows only
//   in the mortar view, when "fire1" is hidden) = nested frame 202, "zoom" = nested frame 205 above it,
//   "mortar_activate" = nested frame 194 left of "fire1", "mine_layer" = nested frame 202 above the mortar;
//   layout frame 8 ("left_middle"): "fire1m" = nested frame 202; layout frame 1 also names "ammo_selection"
//   (nested frame 126) under the minimap;
//   frame 202 the fire button's layout: "bg_on" = nested frame 203 (the ready background), "bg_off" = nested
//   frame 204 (greyed), and clear places "icon", "ammo", "reload" and "fill" (where the 48 x 48 sweep lies);
//   module 122 the sweep's square ring; frames 105..110 the ammunition icons by kind code (AP, missile, HEAT,
//   APCR, mortar, mine), 115 the mine layer's mine (base 110 plus the mine's code 5), 112 a plain shell shown
//   before a weapon is found; all icons centred on their point;
//   the ammunition selector: 127 the tab, 126 the body (stretched), 125 the edge piece, 123 / 124 the tab's
//   arrow (pointing left while closed, right while open), 119 the ring behind the selected icon (centred);
//   the chat keyboard's toggle: 175 (everyone, cyan) and 176 (own team, green);
//   the mortar button: 194 its background with a clear "icon" place in its middle, 179 the mortar icon;
//   frame 206 the speed gauge: modules "bg" (a dark disc), "needle" (a bar lit on its left half, turning about
//   the disc's middle) and a clear "text" place under the disc;
//   frame 42 (the life bar's box) names "life_bg" (a light border, drawn over the bar) and "life_bar" (the green
//   fill), both modules.
constexpr int kHudFireLayout = 202, kHudFireOn = 203, kHudFireOff = 204, kHudZoomButton = 205, kHudSpeedGauge = 206;
constexpr int kHudSweepModule = 122;
constexpr int kHudControlButton = 48, kHudControlIcon = 16, kHudSelectorH = 48, kHudGauge = 64;
constexpr int kHudControlsRowH = kHudGauge + 16;
constexpr int kHudAmmoKinds = 6;

struct HudControlArt
{
    int clear = 0, fireOn = 0, fireOff = 0, zoom = 0, shell = 0, mine = 0;
    int ammo[kHudAmmoKinds] = {};
    int selected = 0, arrowLeft = 0, arrowRight = 0, edge = 0, body = 0, tab = 0;
    int toggleAll = 0, toggleTeam = 0, mortarIcon = 0, mortarBack = 0;
    int gaugeBack = 0, gaugeNeedle = 0, lifeBack = 0, lifeFill = 0;
};

// The row's width at 1x, for the texture size.
constexpr int kHudControlsRowW = 2 + 4 * kHudControlButton + 32 + 8 * kHudControlIcon + 36 + 2 * 16 + 8 + 16 + 24 +
                                 2 * 40 + 24 + kHudGauge + 56 + 2 * 160 + 30 * 2;

HudControlArt SprDrawHudControls(SprImage& img, SpriteSheetData& sheet, int k, int rowY)
{
    HudControlArt art;
    int x = 0;
    const auto cut = [&](int w, int h) {
        const int m = sheet.AddModule(x, rowY, w * k, h * k);
        x += (w + 2) * k;
        return m;
    };
    // A disc (or ring, inner > 0) of the colour in a size x size box at the row's next place.
    const auto disc = [&](int size, float inner, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        const int px = size * k;
        for (int yy = 0; yy < px; ++yy)
            for (int xx = 0; xx < px; ++xx)
            {
                const float dx = (xx + 0.5f) / px * 2 - 1, dy = (yy + 0.5f) / px * 2 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d <= 1.0f && d >= inner)
                    img.Put(x + xx, rowY + yy, r, g, b, a);
            }
    };
    art.clear = cut(2, 2);
    disc(kHudControlButton, 0.0f, 40, 44, 56, 210);
    disc(kHudControlButton, 0.9f, 230, 230, 230, 255);
    art.fireOn = cut(kHudControlButton, kHudControlButton);
    disc(kHudControlButton, 0.0f, 28, 28, 28, 160);
    disc(kHudControlButton, 0.9f, 110, 110, 110, 200);
    art.fireOff = cut(kHudControlButton, kHudControlButton);
    img.Fill(x, rowY, 32 * k, 32 * k, 60, 60, 70, 220);
    disc(24, 0.7f, 240, 240, 240, 255);
    img.Fill(x + 18 * k, rowY + 18 * k, 12 * k, 4 * k, 240, 240, 240, 255);
    art.zoom = cut(32, 32);
    // A shell: a body and a pointed nose, in the kind's colour.
    const auto shellIcon = [&](uint8_t r, uint8_t g, uint8_t b) {
        const int s = kHudControlIcon * k;
        for (int yy = 0; yy < s; ++yy)
            for (int xx = 0; xx < s; ++xx)
            {
                const float dx = (xx + 0.5f) / s * 2 - 1, dy = (yy + 0.5f) / s * 2 - 1;
                const bool body = std::fabs(dx) <= 0.4f && dy >= -0.3f;
                const bool nose = dy < -0.3f && std::fabs(dx) <= (dy + 1.0f) / 0.7f * 0.4f;
                if (body || nose)
                    img.Put(x + xx, rowY + yy, r, g, b, 255);
            }
        return cut(kHudControlIcon, kHudControlIcon);
    };
    const uint8_t kinds[kHudAmmoKinds][3] = {{200, 200, 200}, {240, 140, 40}, {240, 220, 50},
                                             {80, 160, 255}, {120, 220, 120}, {200, 120, 240}};
    for (int a = 0; a < kHudAmmoKinds; ++a)
        art.ammo[a] = shellIcon(kinds[a][0], kinds[a][1], kinds[a][2]);
    art.shell = shellIcon(255, 255, 255);
    disc(kHudControlIcon, 0.45f, 200, 120, 240, 255);
    art.mine = cut(kHudControlIcon, kHudControlIcon);
    disc(36, 0.8f, 255, 230, 80, 255);
    art.selected = cut(36, 36);
    // The tab's arrows: wedges pointing left (closed: the panel comes out) and right (open).
    for (int side = 0; side < 2; ++side)
    {
        const int w = 16 * k, h = 24 * k;
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx)
            {
                const float fy = std::fabs((yy + 0.5f) / h * 2 - 1);
                const float fx = (xx + 0.5f) / w;
                if ((side == 0 ? 1.0f - fx : fx) >= fy * 0.8f + 0.1f && fx > 0.15f && fx < 0.85f)
                    img.Put(x + xx, rowY + 12 * k + yy, 240, 240, 240, 255);
            }
        (side == 0 ? art.arrowLeft : art.arrowRight) = sheet.AddModule(x, rowY + 12 * k, w, h);
        x += (16 + 2) * k;
    }
    img.Fill(x, rowY, 8 * k, kHudSelectorH * k, 50, 60, 80, 220);
    art.edge = cut(8, kHudSelectorH);
    img.Fill(x, rowY, 16 * k, kHudSelectorH * k, 30, 40, 60, 200);
    art.body = cut(16, kHudSelectorH);
    img.Fill(x, rowY, 24 * k, kHudSelectorH * k, 70, 80, 110, 230);
    art.tab = cut(24, kHudSelectorH);
    img.Fill(x, rowY, 40 * k, 24 * k, 0, 200, 220, 230);
    art.toggleAll = cut(40, 24);
    img.Fill(x, rowY, 40 * k, 24 * k, 60, 200, 80, 230);
    art.toggleTeam = cut(40, 24);
    disc(24, 0.0f, 230, 230, 230, 255);
    img.Fill(x + 10 * k, rowY + 2 * k, 4 * k, 12 * k, 60, 60, 70, 255);
    art.mortarIcon = cut(24, 24);
    img.Fill(x, rowY, kHudControlButton * k, kHudControlButton * k, 55, 50, 40, 220);
    art.mortarBack = cut(kHudControlButton, kHudControlButton);
    disc(kHudGauge, 0.0f, 25, 30, 40, 200);
    disc(kHudGauge, 0.92f, 220, 220, 220, 255);
    art.gaugeBack = cut(kHudGauge, kHudGauge);
    img.Fill(x, rowY, 28 * k, 4 * k, 255, 60, 40, 255); // the lit half points at standstill (left)
    art.gaugeNeedle = cut(56, 4);
    // The life bar's background is drawn over the bar: a light border, clear inside.
    img.Fill(x, rowY, 160 * k, k, 230, 230, 230, 255);
    img.Fill(x, rowY + 11 * k, 160 * k, k, 230, 230, 230, 255);
    img.Fill(x, rowY, k, 12 * k, 230, 230, 230, 255);
    img.Fill(x + 159 * k, rowY, k, 12 * k, 230, 230, 230, 255);
    art.lifeBack = cut(160, 12);
    img.Fill(x, rowY + k, 160 * k, 10 * k, 110, 200, 110, 255);
    art.lifeFill = cut(160, 12);
    return art;
}

// The frames of the controls (see above); false for a frame that is not one of them.
bool SprHudControlFrame(int frame, SpriteSheetData& sheet, const HudControlArt& art, int k)
{
    const auto named = [&](int nested, int px, int py, const char* name) {
        const int piece = sheet.AddPiece(nested, px * k, py * k, SPRITE_NESTED_FRAME);
        sheet.frameModules.back().name = int16_t(sheet.AddName(name));
        return piece;
    };
    const auto place = [&](int module, int px, int py, const char* name) {
        const int piece = sheet.AddPiece(module, px * k, py * k);
        sheet.frameModules.back().name = int16_t(sheet.AddName(name));
        return piece;
    };
    const auto centred = [&](int module, int size) {
        sheet.AddFrame(sheet.AddPiece(module, -size * k / 2, -size * k / 2), 1);
    };
    const int b = kHudControlButton, gap = 12;
    switch (frame)
    {
    case 2:
    {
        const int first = named(kHudFireLayout, -(b + gap), -b / 2, "fire1");
        named(kHudFireLayout, -(b + gap), -b / 2, "fire2");
        named(kHudZoomButton, -(b + gap) + 8, -b / 2 - 32 - gap, "zoom");
        named(194, -2 * (b + gap), -b / 2, "mortar_activate");
        named(kHudFireLayout, -2 * (b + gap), -b / 2 - b - gap, "mine_layer");
        sheet.AddFrame(first, 5);
        return true;
    }
    case 8: sheet.AddFrame(named(kHudFireLayout, gap, -b / 2, "fire1m"), 1); return true;
    case kHudFireLayout:
    {
        const int first = named(kHudFireOn, 0, 0, "bg_on");
        named(kHudFireOff, 0, 0, "bg_off");
        place(art.clear, b / 2, b / 2, "icon");
        place(art.clear, b * 3 / 4, b * 3 / 4, "ammo");
        place(art.clear, b / 2, b + 6, "reload");
        place(art.clear, 0, 0, "fill");
        sheet.AddFrame(first, 6);
        return true;
    }
    case kHudFireOn: sheet.AddModuleFrame(art.fireOn); return true;
    case kHudFireOff: sheet.AddModuleFrame(art.fireOff); return true;
    case kHudZoomButton: sheet.AddModuleFrame(art.zoom); return true;
    case kHudSpeedGauge:
    {
        const int first = place(art.gaugeBack, 0, 0, "bg");
        place(art.gaugeNeedle, kHudGauge / 2 - 28, kHudGauge / 2 - 2, "needle");
        place(art.clear, kHudGauge / 2 - 24, kHudGauge + 8, "text");
        sheet.AddFrame(first, 3);
        return true;
    }
    case 42:
    {
        const int first = place(art.lifeBack, 0, 0, "life_bg");
        place(art.lifeFill, 0, 0, "life_bar");
        sheet.AddFrame(first, 2);
        return true;
    }
    case 112: centred(art.shell, kHudControlIcon); return true;
    case 115: centred(art.mine, kHudControlIcon); return true;
    case 119: centred(art.selected, 36); return true;
    case 123: sheet.AddModuleFrame(art.arrowLeft, 4 * k, 12 * k); return true;
    case 124: sheet.AddModuleFrame(art.arrowRight, 4 * k, 12 * k); return true;
    case 125: sheet.AddModuleFrame(art.edge); return true;
    case 126: sheet.AddModuleFrame(art.body); return true;
    case 127: sheet.AddModuleFrame(art.tab); return true;
    case 175: sheet.AddModuleFrame(art.toggleAll); return true;
    case 176: sheet.AddModuleFrame(art.toggleTeam); return true;
    case 179: centred(art.mortarIcon, 24); return true;
    case 194:
    {
        const int first = sheet.AddPiece(art.mortarBack, 0, 0);
        place(art.clear, b / 2, b / 2, "icon");
        sheet.AddFrame(first, 2);
        return true;
    }
    default:
        if (frame >= 105 && frame < 105 + kHudAmmoKinds)
        {
            centred(art.ammo[frame - 105], kHudControlIcon);
            return true;
        }
        return false;
    }
}

// The status dial, the map's frame, the warnings, the domination bar and the hit mark, cut from a third row
// under the art row (art pixels at 1x):
//   frame 36 the map's frame, a light edge round a clear square centred on the map's position;
//   frames 76, 77 and 78 the dial's layouts (modes 0, 2 and 1, the same placements): the elements "bg",
//   "body", "leftT", "rightT", "engine", "ram", "turret", "antenna", "radar", "scope", "mortar" nest the
//   part frames 80..90 (white outlines, centred) and "body_dmg" .. "mortar_dmg" the damage frames 91..100
//   (filled red); frame 200 the hit mark (a small white dot, centred);
//   frame 34 the warnings, named pieces (white bars) "FIRE", "STEALTH", "ATTK" above the point they are drawn
//   around, "DROWN" and the air bar "DROWN_FILL" below it;
//   frames 137 and 138 the hill and base icons, 139 the bar's body (white, centred across its point), 140 its
//   outline, 141..143 the trend arrows (left, still, right) centred on the split.
constexpr int kHudDialPartFirst = 80, kHudDialDamageFirst = 91, kHudDialParts = 11;
constexpr int kHudBarW = 240, kHudBarH = 12, kHudBarIcon = 14, kHudTrendW = 12, kHudTrendH = 18;
constexpr int kHudWarningH = 14, kHudDrownFillW = 80, kHudDrownFillH = 8;
struct HudDialPartArt
{
    const char* name;
    int w, h, x, y; // size, and the centre's place in the dial
};
constexpr HudDialPartArt kHudDialPartArt[kHudDialParts] = {
    {"bg", 84, 84, 0, 0},       {"body", 28, 44, 0, 0},     {"leftT", 8, 48, -18, 0}, {"rightT", 8, 48, 18, 0},
    {"engine", 16, 10, 0, 14},  {"ram", 28, 5, 0, -25},     {"turret", 18, 18, 0, -2}, {"antenna", 3, 14, -32, -30},
    {"radar", 10, 10, 32, -30}, {"scope", 8, 8, 32, 30},    {"mortar", 8, 12, -32, 30},
};
struct HudWarningArt
{
    const char* name;
    int w, h, x, y; // size, and the centre's offset from the screen's middle
};
constexpr HudWarningArt kHudWarningArt[5] = {
    {"FIRE", 40, kHudWarningH, 0, -130},          {"STEALTH", 64, kHudWarningH, 0, -108},
    {"ATTK", 44, kHudWarningH, 0, -86},           {"DROWN", 52, kHudWarningH, 0, 90},
    {"DROWN_FILL", kHudDrownFillW, kHudDrownFillH, -kHudDrownFillW / 2, 104},
};
// The frame numbers the third row fills, each with its first piece; -1 for frames it leaves alone.
struct HudRowThree
{
    int mapFrame = -1;
    int parts[kHudDialParts] = {};
    int damage[kHudDialParts] = {};
    int mark = -1;
    int warnings[5] = {};
    int barBody = -1, barOutline = -1, icons[2] = {}, trends[3] = {};
};
int SprHudRowThreeWidth()
{
    int w = 96 + 4 + kHudBarW * 2 + 2 * kHudBarIcon + 3 * kHudTrendW;
    for (const HudDialPartArt& p : kHudDialPartArt)
        w += 2 * p.w;
    for (const HudWarningArt& a : kHudWarningArt)
        w += a.w;
    return w + 60 * kPanelGap;
}
// Cuts the third row's modules at y0.
HudRowThree SprCutHudRowThree(int k, int y0, SprImage& img, SpriteSheetData& sheet)
{
    HudRowThree r;
    int x = 0;
    const auto cut = [&](int w, int h) {
        const int m = sheet.AddModule(x, y0, w * k, h * k);
        x += (w + kPanelGap) * k;
        return m;
    };
    const auto outline = [&](int w, int h, int t, uint8_t a) {
        img.Fill(x, y0, w * k, t * k, 255, 255, 255, a);
        img.Fill(x, y0 + (h - t) * k, w * k, t * k, 255, 255, 255, a);
        img.Fill(x, y0, t * k, h * k, 255, 255, 255, a);
        img.Fill(x + (w - t) * k, y0, t * k, h * k, 255, 255, 255, a);
    };
    outline(96, 96, 2, 230);
    r.mapFrame = cut(96, 96);
    for (int i = 0; i < kHudDialParts; ++i)
    {
        const HudDialPartArt& p = kHudDialPartArt[i];
        if (i == 0)
        {
            for (int yy = 0; yy < p.h * k; ++yy)
                for (int xx = 0; xx < p.w * k; ++xx)
                {
                    const float dx = (xx + 0.5f) / (p.w * k) * 2 - 1, dy = (yy + 0.5f) / (p.h * k) * 2 - 1;
                    if (dx * dx + dy * dy <= 1.0f)
                        img.Put(x + xx, y0 + yy, 30, 34, 44, 170);
                }
        }
        else
            outline(p.w, p.h, p.w < 6 || p.h < 6 ? 1 : 2, 255);
        r.parts[i] = cut(p.w, p.h);
        img.Fill(x, y0, p.w * k, p.h * k, 255, 40, 30, 255);
        r.damage[i] = cut(p.w, p.h);
    }
    img.Fill(x, y0, 4 * k, 4 * k, 255, 255, 255, 255);
    r.mark = cut(4, 4);
    for (int i = 0; i < 5; ++i)
    {
        const HudWarningArt& a = kHudWarningArt[i];
        img.Fill(x, y0, a.w * k, a.h * k, 255, 255, 255, 255);
        if (i < 4) // a dark notch per letter, so the labels tell apart by their width and pattern
            for (int n = 0; n < a.w / 10; ++n)
                img.Fill(x + (4 + n * 10) * k, y0 + 4 * k, 4 * k, (a.h - 8) * k, 40, 40, 40, 255);
        r.warnings[i] = cut(a.w, a.h);
    }
    img.Fill(x, y0, kHudBarW * k, kHudBarH * k, 255, 255, 255, 255);
    r.barBody = cut(kHudBarW, kHudBarH);
    outline(kHudBarW, kHudBarH, 1, 255);
    img.Fill(x + (kHudBarW / 2 - 1) * k, y0, 2 * k, kHudBarH * k, 255, 255, 255, 255);
    r.barOutline = cut(kHudBarW, kHudBarH);
    // The hill icon, a wedge; the base icon, a square.
    for (int yy = 0; yy < kHudBarIcon * k; ++yy)
        for (int xx = 0; xx < kHudBarIcon * k; ++xx)
            if (std::fabs(xx + 0.5f - 0.5f * kHudBarIcon * k) <= (yy + 0.5f) * 0.5f)
                img.Put(x + xx, y0 + yy, 255, 255, 255, 255);
    r.icons[0] = cut(kHudBarIcon, kHudBarIcon);
    img.Fill(x + 2 * k, y0 + 2 * k, (kHudBarIcon - 4) * k, (kHudBarIcon - 4) * k, 255, 255, 255, 255);
    r.icons[1] = cut(kHudBarIcon, kHudBarIcon);
    for (int t = 0; t < 3; ++t)
    {
        // 141 points left, 142 is a still bar, 143 points right.
        for (int yy = 0; yy < kHudTrendH * k; ++yy)
            for (int xx = 0; xx < kHudTrendW * k; ++xx)
            {
                const float fx = (xx + 0.5f) / (kHudTrendW * k), fy = std::fabs((yy + 0.5f) / (kHudTrendH * k) * 2 - 1);
                const bool in = t == 1 ? std::fabs(fx - 0.5f) < 0.2f : (t == 0 ? fy <= fx : fy <= 1.0f - fx);
                if (in)
                    img.Put(x + xx, y0 + yy, 255, 255, 255, 255);
            }
        r.trends[t] = cut(kHudTrendW, kHudTrendH);
    }
    return r;
}

SprImage SprBuildHudSheet(int k, SpriteSheetData& sheet)
{
    const int cellW = (kHudPanelW + kPanelGap) * k, cellH = (kHudPanelH + kPanelGap) * k;
    const int rows = (kHudFrames + kHudColumns - 1) / kHudColumns;
    const int bandY = rows * cellH;
    int texW = 64, texH = 64;
    const int bandW = (kHudMapSize + kHudMessageW + kHudConsoleW + 2 * kHudButton + 3 * kNineCell + 3 * kHudMarker +
                       kHudLifeBarW + kHudCounterW + kHudCellW + kHudButton + kHudSkullBoxW + 3 * kHudSkull +
                       3 * kHudArrowW + 3 * kHudButton + 25 * kPanelGap) * k;
    const int artW = (2 * kHudSweep + 2 * kHudMarkerBarW + kHudIcon + 2 * kHudReticle + 2 * kHudCrossBg +
                      (2 + kHudCriticalCount + 8) * kHudIcon + 24 * kPanelGap) * k;
    while (texW < kHudColumns * cellW || texW < bandW || texW < artW || texW < kHudControlsRowW * k ||
           texW < SprHudRowThreeWidth() * k)
        texW *= 2;
    const int artY = bandY + (kHudMapSize + kPanelGap) * k;
    const int controlsY = artY + (kHudSweep + kPanelGap) * k;
    const int rowThreeY = controlsY + (kHudControlsRowH + kPanelGap) * k;
    while (texH < rowThreeY + 96 * k)
        texH *= 2;
    SprImage img;
    img.Init(texW, texH);
    sheet.textureWidth = uint16_t(texW);
    sheet.textureHeight = uint16_t(texH);

    // The art row: pictures cut left to right.
    int ax = 0;
    const auto art = [&](int w, int h) {
        const int m = sheet.AddModule(ax, artY, w * k, h * k);
        ax += (w + kPanelGap) * k;
        return m;
    };
    // A white ring (inner and outer radius as fractions of the half size) or a disc (inner 0).
    const auto ring = [&](int x0, int size, float inner, float outer, uint8_t a) {
        const int px = size * k;
        for (int y = 0; y < px; ++y)
            for (int x = 0; x < px; ++x)
            {
                const float dx = (x + 0.5f) / px * 2 - 1, dy = (y + 0.5f) / px * 2 - 1;
                const float r = std::sqrt(dx * dx + dy * dy);
                if (r >= inner && r <= outer)
                    img.Put(x0 + x, artY + y, 255, 255, 255, a);
            }
    };

    std::vector<int> panels(static_cast<size_t>(kHudFrames));
    for (int i = 0; i < kHudFrames; ++i)
    {
        if (i == 33 || i == 34 || i == kHudSweepModule)
        {
            // The reload sweep's square pictures (modules 33 and 34): a ring around the reticle, thicker for
            // the second aiming type; module 122 the fire button's sweep.
            const int x0 = ax;
            ring(x0, kHudSweep, i == 33 ? 0.78f : i == 34 ? 0.66f : 0.7f, 0.95f, 230);
            panels[size_t(i)] = art(kHudSweep, kHudSweep);
            continue;
        }
        const int x = (i % kHudColumns) * cellW, y = (i / kHudColumns) * cellH;
        uint8_t rgb[3];
        SprPanelColor(5 * 31 + i, rgb);
        img.Fill(x, y, kHudPanelW * k, kHudPanelH * k, rgb[0], rgb[1], rgb[2], 255);
        SprDrawNumber(img, i, x + kHudPanelW * k / 2, y + kHudPanelH * k / 2, k * (i < 100 ? 2 : 1));
        panels[size_t(i)] = sheet.AddModule(x, y, kHudPanelW * k, kHudPanelH * k);
    }
    int bx = 0;
    const auto cut = [&](int w, int h) {
        const int m = sheet.AddModule(bx, bandY, w * k, h * k);
        bx += (w + kPanelGap) * k;
        return m;
    };
    const int mapX = bx;
    const int mapModule = cut(kHudMapSize, kHudMapSize);
    img.Fill(mapX, bandY, kHudMapSize * k, kHudMapSize * k, 20, 30, 24, 170);
    img.Fill(mapX, bandY, kHudMapSize * k, k, 200, 200, 200, 255); // a light edge on every side
    img.Fill(mapX, bandY + (kHudMapSize - 1) * k, kHudMapSize * k, k, 200, 200, 200, 255);
    img.Fill(mapX, bandY, k, kHudMapSize * k, 200, 200, 200, 255);
    img.Fill(mapX + (kHudMapSize - 1) * k, bandY, k, kHudMapSize * k, 200, 200, 200, 255);
    const int messageModule = cut(kHudMessageW, kHudMessageH); // left clear
    const int consoleModule = cut(kHudConsoleW, kHudConsoleH); // left clear
    const int lifeBarModule = cut(kHudLifeBarW, kHudLifeBarH);  // left clear: the bar draws itself
    const int pauseX = bx;
    const int pauseModule = cut(kHudButton, kHudButton);
    img.Fill(pauseX, bandY, kHudButton * k, kHudButton * k, 60, 60, 70, 220);
    img.Fill(pauseX + 7 * k, bandY + 5 * k, 3 * k, 14 * k, 240, 240, 240, 255);
    img.Fill(pauseX + 14 * k, bandY + 5 * k, 3 * k, 14 * k, 240, 240, 240, 255);
    const int saveX = bx;
    const int saveModule = cut(kHudButton, kHudButton);
    img.Fill(saveX + 4 * k, bandY + 4 * k, 16 * k, 16 * k, 230, 200, 40, 255);
    const int nineX = bx;
    img.Fill(nineX, bandY, 3 * kNineCell * k, 3 * kNineCell * k, 230, 230, 230, 255);
    img.Fill(nineX + 2 * k, bandY + 2 * k, (3 * kNineCell - 4) * k, (3 * kNineCell - 4) * k, 30, 40, 70, 200);
    int nine[9] = {};
    for (int i = 0; i < 9; ++i)
        nine[i] = sheet.AddModule(nineX + (i % 3) * kNineCell * k, bandY + (i / 3) * kNineCell * k, kNineCell * k,
                                  kNineCell * k);
    bx += (3 * kNineCell + kPanelGap) * k;
    const int counterX = bx;
    const int counterModule = cut(kHudCounterW, kHudCounterH);
    img.Fill(counterX, bandY, kHudCounterW * k, kHudCounterH * k, 15, 20, 30, 190);
    img.Fill(counterX + (kHudCounterW / 2 - 1) * k, bandY + 9 * k, 2 * k, 2 * k, 230, 230, 230, 255); // the colon
    img.Fill(counterX + (kHudCounterW / 2 - 1) * k, bandY + 17 * k, 2 * k, 2 * k, 230, 230, 230, 255);
    const int cellModule = cut(kHudCellW, kHudCounterH - 4); // left clear: the digits draw themselves
    const int chatX = bx;
    const int chatModule = cut(kHudButton, kHudButton);
    img.Fill(chatX + 3 * k, bandY + 5 * k, 18 * k, 11 * k, 240, 240, 240, 230);
    img.Fill(chatX + 6 * k, bandY + 16 * k, 4 * k, 4 * k, 240, 240, 240, 230);
    // The camera button (a lens in a box) and the two distance buttons (a minus and a plus).
    int cameraModules[3] = {};
    for (int m = 0; m < 3; ++m)
    {
        const int x0 = bx;
        img.Fill(x0, bandY, kHudButton * k, kHudButton * k, 60, 60, 70, 220);
        if (m == 0)
        {
            img.Fill(x0 + 4 * k, bandY + 8 * k, 16 * k, 10 * k, 240, 240, 240, 255);
            img.Fill(x0 + 10 * k, bandY + 10 * k, 4 * k, 4 * k, 60, 60, 70, 255);
        }
        else
        {
            img.Fill(x0 + 5 * k, bandY + 11 * k, 14 * k, 3 * k, 240, 240, 240, 255);
            if (m == 2)
                img.Fill(x0 + 11 * k, bandY + 5 * k, 3 * k, 14 * k, 240, 240, 240, 255);
        }
        cameraModules[m] = cut(kHudButton, kHudButton);
    }
    const int skullBoxModule = cut(kHudSkullBoxW, kHudSkullBoxH); // left clear
    int skullModules[3] = {};
    const uint8_t skullTints[3][3] = {{235, 235, 225}, {190, 200, 215}, {240, 200, 60}};
    for (int m = 0; m < 3; ++m)
    {
        const int sx0 = bx, s = kHudSkull * k;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x)
            {
                const float dx = (x + 0.5f) / s * 2 - 1, dy = (y + 0.5f) / s * 2 - 1;
                const bool head = dx * dx + dy * dy * 1.3f <= 0.8f;
                const bool eye = ((dx + 0.35f) * (dx + 0.35f) + (dy + 0.05f) * (dy + 0.05f) < 0.04f) ||
                                 ((dx - 0.35f) * (dx - 0.35f) + (dy + 0.05f) * (dy + 0.05f) < 0.04f);
                const bool jaw = dy > 0.45f && dy < 0.9f && dx > -0.4f && dx < 0.4f;
                if (eye)
                    img.Put(sx0 + x, bandY + y, 20, 20, 20, 255);
                else if (head || jaw)
                    img.Put(sx0 + x, bandY + y, skullTints[m][0], skullTints[m][1], skullTints[m][2], 255);
            }
        skullModules[m] = cut(kHudSkull, kHudSkull);
    }
    int markers[3] = {};
    for (int m = 0; m < 3; ++m)
    {
        const int mx = bx, s = kHudMarker * k;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x)
            {
                const float dx = (x + 0.5f) / s * 2 - 1, dy = (y + 0.5f) / s * 2 - 1;
                const float r2 = dx * dx + dy * dy;
                const bool in = m == 0 ? r2 <= 1.0f : (m == 1 ? true : (r2 <= 1.0f && r2 >= 0.36f));
                if (in)
                    img.Put(mx + x, bandY + y, 255, 255, 255, 255);
            }
        markers[m] = cut(kHudMarker, kHudMarker);
    }
    int arrows[3] = {};
    const uint8_t arrowTints[3][3] = {{230, 40, 30}, {240, 140, 30}, {240, 220, 50}};
    for (int m = 0; m < 3; ++m)
    {
        // A wedge whose tip is the top middle: the arrow points away from the centre it circles.
        const int ax = bx, w = kHudArrowW * k, h = kHudArrowH * k;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const float half = (y + 0.5f) / h * 0.5f * w;
                if (std::fabs(x + 0.5f - 0.5f * w) <= half)
                    img.Put(ax + x, bandY + y, arrowTints[m][0], arrowTints[m][1], arrowTints[m][2], 255);
            }
        arrows[m] = cut(kHudArrowW, kHudArrowH);
    }

    // The markers' life bar (a dark back and a white fill the marker tints), the crosshair's reticle layers
    // and backgrounds, the marker icon, the stealth mark, the critical icons and the objects' icons.
    int x0 = ax;
    img.Fill(x0, artY, kHudMarkerBarW * k, kHudMarkerBarH * k, 20, 20, 20, 200);
    const int barBackModule = art(kHudMarkerBarW, kHudMarkerBarH);
    x0 = ax;
    img.Fill(x0, artY, kHudMarkerBarW * k, kHudMarkerBarH * k, 255, 255, 255, 255);
    const int barFillModule = art(kHudMarkerBarW, kHudMarkerBarH);
    x0 = ax; // 16: a small cross
    img.Fill(x0 + 7 * k, artY, 2 * k, kHudIcon * k, 255, 255, 255, 255);
    img.Fill(x0, artY + 7 * k, kHudIcon * k, 2 * k, 255, 255, 255, 255);
    const int crossModule = art(kHudIcon, kHudIcon);
    x0 = ax; // 17: four ticks around the middle
    for (int t = 0; t < 4; ++t)
    {
        const int c = (kHudReticle / 2 - 1) * k, len = 8 * k, thick = 2 * k;
        const int tx = t == 0 ? 0 : t == 1 ? kHudReticle * k - len : c;
        const int ty = t == 2 ? 0 : t == 3 ? kHudReticle * k - len : c;
        img.Fill(x0 + tx, artY + ty, t < 2 ? len : thick, t < 2 ? thick : len, 255, 255, 255, 255);
    }
    const int ticksModule = art(kHudReticle, kHudReticle);
    x0 = ax; // 18: a dot between two bars
    img.Fill(x0, artY + 15 * k, 12 * k, 2 * k, 255, 255, 255, 255);
    img.Fill(x0 + 20 * k, artY + 15 * k, 12 * k, 2 * k, 255, 255, 255, 255);
    img.Fill(x0 + 15 * k, artY + 15 * k, 2 * k, 2 * k, 255, 255, 255, 255);
    const int barsModule = art(kHudReticle, kHudReticle);
    x0 = ax; // 19: a faint disc behind the reticle
    ring(x0, kHudCrossBg, 0.0f, 1.0f, 60);
    const int backDiscModule = art(kHudCrossBg, kHudCrossBg);
    x0 = ax; // 21: a faint square for the second aiming type
    img.Fill(x0, artY, kHudCrossBg * k, kHudCrossBg * k, 255, 255, 255, 50);
    const int backSquareModule = art(kHudCrossBg, kHudCrossBg);
    x0 = ax; // 133: the marker icon, a wedge pointing down at the object
    for (int y = 0; y < 12 * k; ++y)
        for (int x = 0; x < kHudIcon * k; ++x)
        {
            const float half = (1.0f - (y + 0.5f) / (12.0f * k)) * 0.5f * kHudIcon * k;
            if (std::fabs(x + 0.5f - 0.5f * kHudIcon * k) <= half)
                img.Put(x0 + x, artY + y, 255, 255, 255, 255);
        }
    const int markerIconModule = art(kHudIcon, 12);
    x0 = ax; // 201: the stealth mark, a ring with a pupil
    ring(x0, kHudIcon, 0.6f, 1.0f, 255);
    ring(x0, kHudIcon, 0.0f, 0.25f, 255);
    const int stealthModule = art(kHudIcon, kHudIcon);
    int criticalModules[kHudCriticalCount] = {};
    const uint8_t criticalTints[kHudCriticalCount][3] = {{240, 80, 40}, {240, 200, 40}, {120, 200, 240},
                                                         {200, 120, 240}, {120, 240, 120}, {240, 240, 240}};
    for (int c = 0; c < kHudCriticalCount; ++c)
    {
        x0 = ax;
        img.Fill(x0, artY, kHudIcon * k, kHudIcon * k, 255, 255, 255, 255);
        img.Fill(x0 + 2 * k, artY + 2 * k, (kHudIcon - 4) * k, (kHudIcon - 4) * k, criticalTints[c][0],
                 criticalTints[c][1], criticalTints[c][2], 255);
        criticalModules[c] = art(kHudIcon, kHudIcon);
    }
    // The objects' icons (153..160 but the square 156, and 168): white shapes the team colour tints, one
    // shape per frame so that the map tells them apart.
    const int objectIconFrames[8] = {153, 154, 155, 157, 158, 159, 160, 168};
    int objectIconModules[8] = {};
    for (int o = 0; o < 8; ++o)
    {
        x0 = ax;
        const int px = kHudIcon * k;
        for (int y = 0; y < px; ++y)
            for (int x = 0; x < px; ++x)
            {
                const float dx = (x + 0.5f) / px * 2 - 1, dy = (y + 0.5f) / px * 2 - 1;
                bool in = false;
                switch (o % 4)
                {
                case 0: in = std::fabs(dx) + std::fabs(dy) <= 1.0f; break;            // diamond
                case 1: in = dy >= -0.9f && std::fabs(dx) <= (dy + 0.9f) * 0.55f; break; // wedge up
                case 2: in = std::fabs(dx) <= 0.3f || std::fabs(dy) <= 0.3f; break;  // plus
                default: in = dx * dx + dy * dy <= 1.0f && dx * dx + dy * dy >= 0.3f; break; // ring
                }
                if (in && (o < 4 || std::fabs(dx) > 0.12f || std::fabs(dy) > 0.12f)) // the second four: a hole
                    img.Put(x0 + x, artY + y, 255, 255, 255, 255);
            }
        objectIconModules[o] = art(kHudIcon, kHudIcon);
    }

    const HudControlArt controlArt = SprDrawHudControls(img, sheet, k, controlsY);
    const HudRowThree rowThree = SprCutHudRowThree(k, rowThreeY, img, sheet);

    // Pieces whose offsets are the module's own placement: markers centred on the drawing point.
    const auto centred = [&](int module, int size) {
        return sheet.AddFrame(sheet.AddPiece(module, -size * k / 2, -size * k / 2), 1);
    };
    const auto named = [&](int frame, int x, int y, const char* name) {
        const int piece = sheet.AddPiece(frame, x * k, y * k, SPRITE_NESTED_FRAME);
        sheet.frameModules.back().name = int16_t(sheet.AddName(name));
        return piece;
    };
    for (int i = 0; i < kHudFrames; ++i)
    {
        if (SprHudControlFrame(i, sheet, controlArt, k))
            continue;
        switch (i)
        {
        case 0: sheet.AddFrame(int(sheet.frameModules.size()), 0); break;
        case 1:
        {
            // The map draws its markers around its position: its frame is centred there.
            const int first = named(11, -(kHudMapSize / 2 + 8), kHudMapSize / 2 + 8, "map");
            named(12, -(kHudMapSize + 8 + kHudButton + 8), 8, "pause");
            named(kHudChatBox, -(kHudMapSize + 8 + 2 * (kHudButton + 8)), 8, "chat0");
            named(20, -(kHudMapSize + 8 + 3 * (kHudButton + 8)), 8, "camera");
            named(126, -(kHudMapSize + 8), kHudMapSize + 24, "ammo_selection");
            // Placed and offset, never shown: the recording and streaming buttons under the pause button.
            named(12, -(kHudMapSize + 8 + kHudButton + 8), 8 + kHudButton + 8, "record");
            named(12, -(kHudMapSize + 8 + kHudButton + 8), 8 + 2 * (kHudButton + 8), "stream");
            sheet.AddFrame(first, 7);
            break;
        }
        case 3:
        {
            const int first = named(kHudSaveBox, -(kHudButton + 8), -(kHudButton + 8), "save");
            named(12, -2 * (kHudButton + 8), -(kHudButton + 8), "skipcinematic");
            sheet.AddFrame(first, 2);
            break;
        }
        case 5: sheet.AddFrame(named(200, 0, 0, "camera_control"), 1); break;
        case 6: sheet.AddFrame(int(sheet.frameModules.size()), 0); break; // "hcenter_bottom" holds nothing
        case 9:
        {
            // The cinematic pause and the move pad of the bottom-left group (never shown here).
            const int first = named(12, 8, -(kHudButton + 8), "pause");
            named(200, 8 + kHudButton + 8 + 40, -(kHudButton + 8 + 40), "dpadA");
            sheet.AddFrame(first, 2);
            break;
        }
        case 4:
        {
            // The campaign names its clock "time_big"; it shares the box and place of the plain clock.
            const int first = named(kHudClockBox, -kHudCounterW / 2, 6, "time_small");
            // The message queue centres its panel and text on its place, so the place is the middle of the
            // line and the box (frame 13) reaches half its width either side.
            named(13, 0, 6 + kHudCounterH + 8, "main_message");
            named(kHudClockBox, -kHudCounterW / 2, 6, "time_big");
            // The team scores either side of the clock (the blue one's text ends at its place), the
            // domination bar under the message line.
            named(200, -kHudCounterW / 2 - 8, 6 + kHudCounterH / 2, "blue_score");
            named(200, kHudCounterW / 2 + 8, 6 + kHudCounterH / 2, "red_score");
            named(139, 0, 6 + kHudCounterH + 8 + kHudMessageH + 8, "dominationbar");
            sheet.AddFrame(first, 6);
            break;
        }
        case 7:
        {
            const int first = named(kHudConsoleBox, 8, 8, "console1");
            named(kHudLifeBarBox, 8, 8 + kHudConsoleH + 8, "lifebar");
            named(kHudSkullsBox, 8, 8 + kHudConsoleH + 8 + kHudLifeBarH + 24, "skullScore");
            // The status dial right of the skulls, centred on its place.
            named(76, 8 + kHudSkullBoxW + 16 + 42, 8 + kHudConsoleH + 8 + kHudLifeBarH + 24 + 42, "tankStatus");
            sheet.AddFrame(first, 4);
            break;
        }
        case 11: centred(mapModule, kHudMapSize); break;
        case 12: sheet.AddModuleFrame(pauseModule); break;
        case 13: sheet.AddModuleFrame(messageModule, -kHudMessageW * k / 2, 0); break;
        case kHudConsoleBox: sheet.AddModuleFrame(consoleModule); break;
        case kHudSaveBox: sheet.AddModuleFrame(saveModule); break;
        case kHudLifeBarBox: sheet.AddModuleFrame(lifeBarModule); break;
        case kHudChatBox: sheet.AddModuleFrame(chatModule); break;
        case kHudClockBox:
        {
            // The box, then the four cells by name: two for the minutes, two for the seconds past the colon.
            const int first = sheet.AddPiece(counterModule, 0, 0);
            const char* const cells[4] = {"H1", "H0", "M1", "M0"};
            const int cellX[4] = {4, 4 + kHudCellW + 2, kHudCounterW / 2 + 4, kHudCounterW / 2 + 4 + kHudCellW + 2};
            for (int c = 0; c < 4; ++c)
            {
                sheet.AddPiece(cellModule, cellX[c] * k, 2 * k);
                sheet.frameModules.back().name = int16_t(sheet.AddName(cells[c]));
            }
            sheet.AddFrame(first, 5);
            break;
        }
        case 10:
        {
            const int first = named(kHudCamMinus, 0, 0, "camMinus");
            named(22, kHudButton + 8, 0, "camPlus");
            sheet.AddFrame(first, 2);
            break;
        }
        case kHudSkullsBox: sheet.AddModuleFrame(skullBoxModule); break;
        case 20: sheet.AddModuleFrame(cameraModules[0]); break;
        case kHudCamMinus: sheet.AddModuleFrame(cameraModules[1]); break;
        case 14: sheet.AddModuleFrame(barBackModule); break;
        case 15: sheet.AddModuleFrame(barFillModule); break;
        case 16: centred(crossModule, kHudIcon); break;
        case 17: centred(ticksModule, kHudReticle); break;
        case 18: centred(barsModule, kHudReticle); break;
        case 19: centred(backDiscModule, kHudCrossBg); break;
        case 21: centred(backSquareModule, kHudCrossBg); break;
        case 133: sheet.AddFrame(sheet.AddPiece(markerIconModule, -kHudIcon * k / 2, -12 * k), 1); break;
        case 201: centred(stealthModule, kHudIcon); break;
        case 22: sheet.AddModuleFrame(cameraModules[2]); break;
        case 28:
        {
            const int first = sheet.AddPiece(arrows[0], 0, -kHudArrowRadius * k);
            sheet.AddPiece(arrows[1], 0, -kHudArrowRadius * k);
            sheet.AddPiece(arrows[2], 0, -kHudArrowRadius * k);
            sheet.AddFrame(first, 3);
            break;
        }
        case 36: centred(rowThree.mapFrame, 96); break;
        case 34:
        {
            int first = -1;
            for (int w = 0; w < 5; ++w)
            {
                const HudWarningArt& a = kHudWarningArt[w];
                // The labels are drawn centred on these offsets, the air bar from its top-left corner.
                const int piece = sheet.AddPiece(rowThree.warnings[w], a.x * k, a.y * k);
                sheet.frameModules.back().name = int16_t(sheet.AddName(a.name));
                if (first < 0)
                    first = piece;
            }
            sheet.AddFrame(first, 5);
            break;
        }
        case 76:
        case 77:
        case 78:
        {
            int first = -1;
            for (int p = 0; p < kHudDialParts; ++p)
            {
                const HudDialPartArt& a = kHudDialPartArt[p];
                const int piece = named(kHudDialPartFirst + p, a.x, a.y, a.name);
                if (first < 0)
                    first = piece;
                if (p > 0)
                {
                    const std::string damageName = std::string(a.name) + "_dmg";
                    named(kHudDialDamageFirst + p - 1, a.x, a.y, damageName.c_str());
                }
            }
            sheet.AddFrame(first, 2 * kHudDialParts - 1);
            break;
        }
        case 137: sheet.AddModuleFrame(rowThree.icons[0]); break;
        case 138: sheet.AddModuleFrame(rowThree.icons[1]); break;
        case 139: sheet.AddFrame(sheet.AddPiece(rowThree.barBody, -kHudBarW * k / 2, 0), 1); break;
        case 140: sheet.AddFrame(sheet.AddPiece(rowThree.barOutline, -kHudBarW * k / 2, 0), 1); break;
        case 141:
        case 142:
        case 143:
            sheet.AddFrame(sheet.AddPiece(rowThree.trends[i - 141], -kHudTrendW * k / 2, (kHudBarH - kHudTrendH) * k / 2), 1);
            break;
        case 200: centred(rowThree.mark, 4); break;
        case 195: sheet.AddModuleFrame(skullModules[0]); break;
        case 196: sheet.AddModuleFrame(skullModules[1]); break;
        case 197: sheet.AddModuleFrame(skullModules[2]); break;
        case 134: centred(markers[0], kHudMarker); break;
        case 156: centred(markers[1], kHudMarker); break;
        case 173: centred(markers[2], kHudMarker); break;
        case 172:
        {
            const int first = int(sheet.frameModules.size());
            for (int p = 0; p < 9; ++p)
                sheet.AddPiece(nine[p], 0, 0);
            sheet.AddFrame(first, 9);
            break;
        }
        default:
        {
            if (i >= kHudCriticalFirst && i < kHudCriticalFirst + kHudCriticalCount)
            {
                centred(criticalModules[i - kHudCriticalFirst], kHudIcon);
                break;
            }
            if (i >= kHudDialPartFirst && i < kHudDialDamageFirst + kHudDialParts - 1)
            {
                // The dial's part images: outlines 80..90, then the red damage images of parts 1..10.
                const int part = i < kHudDialDamageFirst ? i - kHudDialPartFirst : i - kHudDialDamageFirst + 1;
                const HudDialPartArt& a = kHudDialPartArt[part];
                const int module = i < kHudDialDamageFirst ? rowThree.parts[part] : rowThree.damage[part];
                sheet.AddFrame(sheet.AddPiece(module, -a.w * k / 2, -a.h * k / 2), 1);
                break;
            }
            const int* icon = std::find(std::begin(objectIconFrames), std::end(objectIconFrames), i);
            if (icon != std::end(objectIconFrames))
            {
                centred(objectIconModules[icon - objectIconFrames], kHudIcon);
                break;
            }
            sheet.AddModuleFrame(panels[size_t(i)]);
            break;
        }
        }
    }
    return img;
}

SprImage SprHalve(const SprImage& src)
{
    SprImage out;
    out.rgba = DatagenHalveRgba(src.rgba, src.w, src.h, &out.w, &out.h);
    return out;
}

bool SprGenerateSheets(const DatagenContext& ctx)
{
    for (int id = 0; id < kSpriteCount; ++id)
    {
        // The 600-frame menu sheet has smaller panels so that its double-size texture stays 2048 x 1024.
        // The ranks sheet (3) reaches the rank badges' background (frames 112, 116) and a badge per level
        // up to 61, in square panels.
        // The maps sheet (16) holds the map and drill pictures, the selection frame (9) and the mode
        // highlight (22); the play icons (22) are the single-player page's four large picture buttons.
        const SheetLayout layout = id == 14   ? SheetLayout{id, 600, 24, 16, 32}
                                   : id == 3  ? SheetLayout{id, 120, 48, 48, 12}
                                   : id == 16 ? SheetLayout{id, 32, 240, 140, 8}
                                   : id == 22 ? SheetLayout{id, 8, 280, 170, 4}
                                   : id == 25 ? SheetLayout{id, 42, 32, 32, 14} // the badge editor's 42 icons
                                              : SheetLayout{id, id == 7 ? 16 : 32, 32, 24, 16};
        const std::string base = ctx.buildDir + kSpriteBaseNames[id];
        const std::string stem = std::filesystem::path(base).filename().string();
        for (int k = 1; k <= 2; ++k)
        {
            SpriteSheetData sheet;
            const SprImage img = id == 5 ? SprBuildHudSheet(k, sheet) : SprBuildSheet(layout, k, sheet);
            const std::string suffix = k == 2 ? "_2x" : "";
            sheet.textureName = stem + suffix + ".png";
            if (!SprWriteSheet(base + suffix + ".bspr", sheet))
                return false;
            if (id == 1 && k == 2)
            {
                // The effects sheet's texture follows the texture quality, not the art scale.
                const SprImage half = SprHalve(img);
                if (!SprWritePng(ctx.dataDir + "FX/fx.png", img) || !SprWritePng(ctx.dataDir + "FX/fx1024.png", half) ||
                    !SprWritePng(ctx.dataDir + "FX/fx512.png", SprHalve(half)))
                    return false;
            }
            else if (id != 1 && !SprWritePng(std::filesystem::path(base).parent_path().string() + "/" + sheet.textureName, img))
                return false;
        }
    }
    return true;
}

// ---- fonts ---------------------------------------------------------------------------------------------

const char* const kSprFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Pixel sizes of the normal set by font id.
const int kSprFontPixels[kFontCount] = {16, 26, 20, 30, 22, 22};

std::vector<uint16_t> SprFontCodes()
{
    std::vector<uint16_t> codes{32};
    for (int c = 33; c <= 126; ++c)
        if (c < '0' || c > '9')
            codes.push_back(uint16_t(c));
    int latin = 0xA1;
    while (codes.size() < 161)
        codes.push_back(uint16_t(latin++));
    for (int c = '0'; c <= '9'; ++c)
        codes.push_back(uint16_t(c));
    for (; latin <= 0xFF; ++latin)
        codes.push_back(uint16_t(latin));
    codes.push_back(0x401);
    for (int c = 0x410; c <= 0x44F; ++c)
        codes.push_back(uint16_t(c));
    codes.push_back(0x451);
    return codes;
}

bool SprBuildFont(FT_Face face, int pixels, SpriteSheetData& sheet, SprImage& img)
{
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0)
        return false;
    const int ascender = int(std::ceil(face->size->metrics.ascender / 64.0));
    const int descender = int(std::floor(face->size->metrics.descender / 64.0));
    const int lineHeight = ascender - descender;
    const std::vector<uint16_t> codes = SprFontCodes();
    struct Cell
    {
        int w;
        std::vector<uint8_t> alpha; // w x lineHeight
    };
    std::vector<Cell> cells;
    for (uint16_t code : codes)
    {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
            return false;
        const FT_GlyphSlot g = face->glyph;
        // Two pixels beyond the advance: the font metrics' negative letter spacing takes them back.
        Cell cell{int(std::lround(g->advance.x / 64.0)) + 2, {}};
        cell.w = std::max(cell.w, int(g->bitmap.width) + std::max(0, int(g->bitmap_left)) + 1);
        cell.alpha.assign(size_t(cell.w) * lineHeight, 0);
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            for (unsigned c = 0; c < g->bitmap.width; ++c)
            {
                const int x = std::max(0, int(g->bitmap_left)) + int(c);
                const int y = ascender - g->bitmap_top + int(r);
                if (x >= 0 && x < cell.w && y >= 0 && y < lineHeight)
                    cell.alpha[size_t(y) * cell.w + x] = g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + c];
            }
        cells.push_back(std::move(cell));
    }
    int texW = 128;
    for (;;)
    {
        int x = 0, y = 0;
        for (const Cell& c : cells)
        {
            if (x + c.w + 1 > texW)
                x = 0, y += lineHeight + 1;
            x += c.w + 1;
        }
        if (y + lineHeight <= texW)
            break;
        texW *= 2;
    }
    img.Init(texW, texW);
    sheet.textureWidth = sheet.textureHeight = uint16_t(texW);
    int x = 0, y = 0;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const Cell& c = cells[i];
        if (x + c.w + 1 > texW)
            x = 0, y += lineHeight + 1;
        for (int cy = 0; cy < lineHeight; ++cy)
            for (int cx = 0; cx < c.w; ++cx)
                img.Put(x + cx, y + cy, 255, 255, 255, c.alpha[size_t(cy) * c.w + cx]);
        // Module i is glyph i's line box; frame i draws it with its top one line above the base line.
        sheet.AddModuleFrame(sheet.AddModule(x, y, c.w, lineHeight), 0, -lineHeight);
        x += c.w + 1;
    }
    sheet.charCodes = codes;
    return true;
}

bool SprGenerateFonts(const DatagenContext& ctx)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    if (FT_New_Face(library, kSprFontFile, 0, &face) != 0)
    {
        fprintf(stderr, "datagen: cannot open %s (package fonts-dejavu-core)\n", kSprFontFile);
        FT_Done_FreeType(library);
        return false;
    }
    bool ok = true;
    const struct
    {
        const char* suffix;
        float factor;
    } sizes[3] = {{"_05x", 0.5f}, {"", 1.0f}, {"_2x", 2.0f}};
    for (int id = 0; id < kFontCount && ok; ++id)
        for (const auto& size : sizes)
        {
            SpriteSheetData sheet;
            SprImage img;
            ok = SprBuildFont(face, int(std::lround(kSprFontPixels[id] * size.factor)), sheet, img);
            const std::string base = ctx.buildDir + kFontBaseNames[id] + size.suffix;
            const std::string stem = std::filesystem::path(base).filename().string();
            sheet.textureName = stem + ".png";
            ok = ok && SprWriteSheet(base + ".bspr", sheet) && SprWritePng(base + ".png", img);
            // The English variant of the small font (language files are looked for first).
            if (ok && id == 0 && size.factor == 1.0f)
                ok = SprWriteSheet(base + "_EN.bspr", sheet);
            if (!ok)
                break;
        }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

// The four loading-screen pictures: a dark gradient in a colour of its own with the picture's number.
bool SprGenerateLoadingPictures(const DatagenContext& ctx)
{
    for (int n = 1; n <= 4; ++n)
    {
        SprImage img;
        img.w = 1024;
        img.h = 512;
        img.rgba.assign(size_t(img.w) * img.h * 4, 255);
        uint8_t rgb[3];
        SprPanelColor(100 + n, rgb);
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x)
            {
                uint8_t* p = &img.rgba[(size_t(y) * img.w + x) * 4];
                const float shade = 0.35f + 0.45f * float(y) / float(img.h);
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>(rgb[c] * shade);
            }
        SprDrawNumber(img, n, img.w / 2, img.h / 2, 24);
        if (!SprWritePng(ctx.dataDir + "sprites/loadingScreen_" + std::to_string(n) + "_2x.png", img))
            return false;
    }
    return true;
}

// The HUD layout editor's background tile: a 128-pixel checker of two blue-greys with a lighter grid line, so
// the repeat shows on screen.
bool SprGenerateCustomizeBackground(const DatagenContext& ctx)
{
    SprImage img;
    img.w = img.h = 128;
    img.rgba.assign(size_t(img.w) * img.h * 4, 255);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
        {
            uint8_t* p = &img.rgba[(size_t(y) * img.w + x) * 4];
            const bool dark = ((x / 64) + (y / 64)) % 2 == 0;
            const bool line = x == 0 || y == 0;
            const uint8_t v = line ? 200 : dark ? 70 : 110;
            p[0] = v;
            p[1] = static_cast<uint8_t>(v + 10);
            p[2] = static_cast<uint8_t>(v + 30);
        }
    return SprWritePng(ctx.dataDir + "sprites/bg_customize_2x.png", img);
}

// The match loading screen's region pictures: a landscape of bands in the region's own colours with its number.
bool SprGenerateRegionPictures(const DatagenContext& ctx)
{
    const struct
    {
        int region;
        const char* name;
    } kPictures[] = {{0, "0_proving_grounds"}, {1, "1_syria"},    {2, "2_iran_islands"}, {5, "5_somalia"},
                     {6, "6_ukraine1"},        {7, "7_ukraine2"}, {8, "8_assault"}};
    std::filesystem::create_directories(ctx.dataDir + "sprites/maps");
    for (const auto& picture : kPictures)
    {
        SprImage img;
        img.w = 1024;
        img.h = 512;
        img.rgba.assign(size_t(img.w) * img.h * 4, 255);
        uint8_t sky[3], ground[3];
        SprPanelColor(200 + picture.region, sky);
        SprPanelColor(300 + picture.region, ground);
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x)
            {
                uint8_t* p = &img.rgba[(size_t(y) * img.w + x) * 4];
                // A horizon a third of the way down, gently rolling.
                const int horizon = img.h / 3 + int(20.0 * std::sin(double(x) * 0.012));
                const uint8_t* rgb = y < horizon ? sky : ground;
                const float shade = y < horizon ? 0.6f + 0.4f * float(y) / float(img.h)
                                                : 0.9f - 0.5f * float(y - horizon) / float(img.h);
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>(rgb[c] * shade);
            }
        SprDrawNumber(img, picture.region, img.w / 2, img.h / 2, 24);
        if (!SprWritePng(ctx.dataDir + "sprites/maps/" + picture.name + ".png", img))
            return false;
    }
    return true;
}

// The menu buttons' shine band "data/FX/bt_shine.png": a soft white diagonal stripe on clear, the mask a
// button's sweep moves across it.
bool SprGenerateShineBand(const DatagenContext& ctx)
{
    SprImage img;
    img.Init(64, 64);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
        {
            const float d = std::fabs(float(x) - 32.0f + (float(y) - 32.0f) * 0.4f) / 14.0f;
            const float a = std::max(0.0f, 1.0f - d);
            img.Put(x, y, 255, 255, 255, uint8_t(200.0f * a * a));
        }
    return SprWritePng(ctx.dataDir + "FX/bt_shine.png", img);
}

bool GenerateSprites(const DatagenContext& ctx)
{
    return SprGenerateSheets(ctx) && SprGenerateFonts(ctx) && SprGenerateLoadingPictures(ctx) && SprGenerateCustomizeBackground(ctx) &&
           SprGenerateRegionPictures(ctx) && SprGenerateShineBand(ctx);
}
} // namespace

DATAGEN_STEP(sprites, 45, GenerateSprites);
