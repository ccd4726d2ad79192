#pragma once
// The sprite table (26 sheets) and the font table (6 fonts): the game asks for an id and the table loads
// the file that matches the screen's art scale on first use, with the sprite scale that draws it at the
// size the layout expects. Ids outside the tables are refused (null, false or nothing). Main thread only.
#include <cstdint>

class CFont;
class CSprite;
class Texture2D;

constexpr int kSpriteCount = 26;
constexpr int kFontCount = 6;

// Base names by sprite id and by font id (normal and alternative set).
extern const char* const kSpriteBaseNames[kSpriteCount];
extern const char* const kFontBaseNames[kFontCount];
extern const char* const kFontBaseNamesAlt[kFontCount];

// Letter spacing, x offset, y offset, line spacing per font, by art scale and font set.
struct FontMetrics
{
    float letterSpacing, xOffset, yOffset, lineSpacing;
};
enum FontMetricsBlock
{
    FONT_METRICS_NORMAL_1 = 0,
    FONT_METRICS_NORMAL_4 = 1,
    FONT_METRICS_NORMAL_BELOW_4 = 2,
    FONT_METRICS_ALT_4 = 3,
    FONT_METRICS_ALT_OTHER = 4,
    FONT_METRICS_BLOCK_COUNT = 5,
};
extern const FontMetrics kFontMetrics[FONT_METRICS_BLOCK_COUNT][kFontCount];

// 1 from 2048 x 1536 up, else min(w / 2048, h / 1536) of the screen.
float GetArtResolutionFactor();

CSprite* GetSprite(int spriteId, bool pvrFlag, bool lowFlag);
CFont* GetFont(int fontId);
bool LoadFont(int fontId);
bool LoadFontFile(CFont* font, const char* baseName, float scale);
int GetFontCount();
void ReloadFonts();
// The language code of the current language ("XX" with none).
const char* GetLanguageCode();
int FindSpriteIdByName(const char* name);
int FindStringInList(int count, const char* const* list, const char* text);
void FreeSpriteData(int spriteId, bool releaseTexture);
void ReleaseSpriteTexture(int spriteId);
void SetSpriteTexture(int spriteId, Texture2D* texture);
void RestoreSpriteTexture(int spriteId);
bool IsSpriteLoaded(int spriteId);
void SetLoadingScreenTexture(const char* fileName);
// The loading screens' picture (sprite 2's texture, 2 MB at 1024 x 512) is drawn only while a loading screen
// shows: between loads its GPU copy is dropped (the texture keeps its name and size), and
// GetLoadingScreenTexture brings it back, at full resolution as SetLoadingScreenTexture loads it, before it is
// drawn again. Null when sprite 2 has no texture.
void DropLoadingScreenTexture();
Texture2D* GetLoadingScreenTexture();
// The sheets the menus' first load makes ready before the menus draw: the screen effects' sheet.
void PreloadSprites();
// Starts decoding, on worker threads, the texture files of the given sheets and fonts (FontBit(i) in fontMask:
// font i; kEveryFontMask for all) that are not loaded yet, as their loads will find them at the current art
// scale; the loads then take the decoded pictures (ImagePrefetch.h). Main thread.
constexpr unsigned FontBit(int fontId) { return 1u << fontId; }
constexpr unsigned kEveryFontMask = FontBit(kFontCount) - 1u;
void PrefetchSpriteSheets(const int* spriteIds, int count, unsigned fontMask);
void FreeAllSprites();

// Start-up builds the 26 sprites and clears the font table; shutdown frees and destroys both.
void CreateSpriteTables();
void DestroySpriteTables();
