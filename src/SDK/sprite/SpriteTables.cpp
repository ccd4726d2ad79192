/*
 * Turns sprite and font ids into loaded sheets, choosing among the resolution sets by ArtScale.
 * GetSprite and GetFont create and load an entry when it is first asked for; a loaded one is
 * returned as it is, so ArtScale has to be right before the first request. CreateSpriteTables sets
 * ArtScale to 1 and deletes the fonts, so it belongs before both. The two searches can also run
 * with a probe buffer, where they only name the texture file; PrefetchSpriteSheets uses this to
 * read images ahead. Freeing data keeps the objects, and sprite pointers last until
 * DestroySpriteTables.
 */
#include "SDK/sprite/SpriteTables.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/ImagePrefetch.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The position is the sprite id, so entries must not be reordered: the particles use 20, the
// loading screen functions 2 and PreloadSprites 9.
const char* const kSpriteBaseNames[kSpriteCount] = {
    "data/sprites/keyboard",     "data/FX/fx",          "data/sprites/loadingScreen", "data/sprites/ranks",
    "data/sprites/splashes",     "data/sprites/hud",    "data/sprites/flagThumbs",    "data/fonts/ranks",
    "data/sprites/scope",        "data/particles/screenfx", "data/sprites/filmgrain", "data/sprites/titleScreen",
    "data/sprites/chat_icons",   "data/sprites/cards",  "data/sprites/menu",          "data/sprites/menu_blue_bg",
    "data/sprites/maps",         "data/sprites/missions", "data/sprites/buy",         "data/sprites/loading_tips",
    "data/sprites/lvl",          "data/sprites/tutorial", "data/sprites/play_icons",  "data/sprites/tutorial_remote",
    "data/sprites/tutorial_controller", "data/sprites/badge_icons",
};

const char* const kFontBaseNames[kFontCount] = {
    "data/fonts/font_small", "data/fonts/font_big", "data/fonts/font_hud",
    "data/fonts/font_lvlup", "data/fonts/lvl_font", "data/fonts/lvl_money_font",
};

// Used for languages whose entry sets altFontSet. Ids 2 and 3 take the big font's file here, each
// loaded into a CFont of its own.
const char* const kFontBaseNamesAlt[kFontCount] = {
    "data/fonts/font_small", "data/fonts/font_big", "data/fonts/font_big",
    "data/fonts/font_big",   "data/fonts/lvl_font", "data/fonts/lvl_money_font",
};

// The row is chosen in LoadFont by language set and search step, the column is the font id. Values
// hold for art scale 2 and are scaled from there; the last three fonts have all zeros.
const FontMetrics kFontMetrics[FONT_METRICS_BLOCK_COUNT][kFontCount] = {
    {{-3, 0, 0, 0}, {-3, 0, 0, 0}, {0, 0, 0, 0}, {}, {}, {}},
    {{-1, 0, 0, 2}, {-1, 0, 0, 4}, {-1, 0, 0, 6}, {}, {}, {}},
    {{-2, 0, 0, 2}, {-2, 0, 0, 4}, {-2, 0, 0, 6}, {}, {}, {}},
    {{0, 0, 0, 2}, {0, 0, 0, 4}, {0, 0, 0, 2}, {}, {}, {}},
    {{0, 0, 0, 2}, {0, 0, 0, 4}, {0, 0, 0, 2}, {}, {}, {}},
};

namespace
{
CSprite* g_sprites[kSpriteCount] = {};
CFont* g_fonts[kFontCount] = {};

bool SpriteIdValid(int id) { return id >= 0 && id < kSpriteCount; }

// Every buffer passed as probe must have this size, because the searches hand this capacity on
// without knowing the real one.
constexpr int kProbeNameCapacity = 512;

// One attempt of the file search: base name + suffix at a scale. With probe, the sheet's texture file is
// found (into probe) instead of loading the sheet.
bool SpriteTry(CSprite* sprite, const char* base, const char* format, float scale, bool pvr, bool low, char* probe)
{
    char name[512];
    snprintf(name, sizeof(name), format, base);
    if (probe)
        return sprite->FindSheetTextureFile(name, pvr, probe, kProbeNameCapacity);
    return sprite->LoadFromFile(name, scale, pvr, low);
}

// Walks down from the set that fits ArtScale until a file loads. s is the current step, while the
// scale passed on is still worked out from the real art scale a. At a = 1.5 it tries _15x at 1,
// the plain name at 0.75, _2x at 0.375, then _05x at 1.5. The low sheets are loaded at four times
// the scale (L).
bool SpriteSearch(CSprite* sprite, const char* base, bool pvr, bool low, char* probe = nullptr)
{
    const float a = ArtScale;
    const float F = GetArtResolutionFactor();
    const float L = low ? 4.0f : 1.0f;
    // The steps are compared exactly, so up to 4 only 4, 2, 1.5 and 1 match; an art scale of 3
    // tries no file at all.
    float s = a;
    if (s > 4.0f)
    {
        // Above 4 the normal _2x sheet is tried first even if low is asked for, and without the
        // resolution factor.
        if (SpriteTry(sprite, base, "%s_2x.bspr", a / 4.0f, pvr, low, probe))
            return true;
        s = 4.0f;
    }
    if (s == 4.0f)
    {
        // Only this step applies F: at a = 4 on a 1024 x 768 screen the scale is 0.5 * 4 / 4 =
        // 0.5.
        if (SpriteTry(sprite, base, low ? "%s_low_2x.bspr" : "%s_2x.bspr", F * L * a / 4.0f, pvr, low, probe))
            return true;
        s = 2.0f;
    }
    else if (s == 1.5f)
    {
        if (SpriteTry(sprite, base, low ? "%s_low_15x.bspr" : "%s_15x.bspr", a * L / 1.5f, pvr, low, probe))
            return true;
        s = 2.0f;
    }
    if (s == 2.0f)
    {
        if (SpriteTry(sprite, base, low ? "%s_low.bspr" : "%s.bspr", a * L / s, pvr, low, probe))
            return true;
        if (SpriteTry(sprite, base, low ? "%s_low_2x.bspr" : "%s_2x.bspr", a * L / 4.0f, pvr, low, probe))
            return true;
        s = 1.0f;
    }
    if (s == 1.0f)
    {
        // Larger art scales can fall through to here, so the enlargement is capped: a = 4 loads
        // _05x at 2, not at 4.
        const float m = a < 2.0f ? a : 2.0f;
        if (SpriteTry(sprite, base, low ? "%s_low.bspr" : "%s_05x.bspr", m * L, pvr, low, probe))
            return true;
        return SpriteTry(sprite, base, low ? "%s_low_2x.bspr" : "%s_2x.bspr", a * L / 4.0f, pvr, low, probe);
    }
    return false; // an art scale the sheets have no set for
}

bool FontTry(CFont* font, const char* base, const char* format, float scale, char* probe)
{
    char name[512];
    snprintf(name, sizeof(name), format, base);
    if (!probe)
        return LoadFontFile(font, name, scale);
    // The same two names LoadFontFile tries: the language's own, then the common one.
    char file[sizeof(name) + 16];
    snprintf(file, sizeof(file), "%s_%s.bspr", name, GetLanguageCode());
    if (font->FindSheetTextureFile(file, false, probe, kProbeNameCapacity))
        return true;
    snprintf(file, sizeof(file), "%s.bspr", name);
    return font->FindSheetTextureFile(file, false, probe, kProbeNameCapacity);
}

// The font's file search by art scale; returns the scale step it ended on (the metrics depend on it).
// With probe, the texture file is found (into probe) instead of loading the font.
float FontSearch(CFont* font, int fontId, bool alt, char* probe)
{
    const char* base = alt ? kFontBaseNamesAlt[fontId] : kFontBaseNames[fontId];
    const float a = ArtScale;
    const float F = GetArtResolutionFactor();
    float s = a;
    bool done = false;
    if (s > 4.0f)
    {
        done = FontTry(font, base, "%s_2x", a / 4.0f, probe);
        if (!done)
            s = 4.0f;
    }
    if (!done && s == 4.0f)
    {
        done = FontTry(font, base, "%s_2x", a * F / 4.0f, probe);
        if (!done)
            s = 2.0f;
    }
    if (!done && s == 2.0f)
    {
        done = FontTry(font, base, "%s", a / 2.0f, probe);
        if (!done)
        {
            // s is set before the try, since a font loaded from _2x must also report step 4 to get
            // the matching metrics.
            s = 4.0f;
            done = FontTry(font, base, "%s_2x", a / 4.0f, probe);
            if (!done)
                s = 1.0f;
        }
    }
    if (!done && s == 1.5f)
    {
        // There is no 1.5 set for fonts; the plain one is scaled to 0.75 and reported as step 2.
        s = 2.0f;
        done = FontTry(font, base, "%s", a / 2.0f, probe);
        if (!done)
            s = 1.0f;
    }
    if (!done && s == 1.0f)
    {
        done = FontTry(font, base, "%s_05x", a, probe);
        // The result of this last try is not reported, so the return value does not tell whether a
        // file was found. Callers look at IsLoaded or at the probe buffer.
        if (!done)
            FontTry(font, base, "%s", a / 2.0f, probe);
    }
    return s;
}
} // namespace

float GetArtResolutionFactor()
{
    const float w = static_cast<float>(ScreenWidth), h = static_cast<float>(ScreenHeight);
    if (w >= 2048.0f && h >= 1536.0f)
        return 1.0f;
    // The smaller ratio wins, so the art fits both ways: 1280 x 720 gives 0.625 and 0.469, hence
    // 0.469. At least one side is too small here, so the result is below 1.
    const float fw = w / 2048.0f, fh = h / 1536.0f;
    return fw < fh ? fw : fh;
}

// Can be called again: existing sprites are kept, but every font is deleted, so CFont pointers
// fetched earlier are no longer valid.
void CreateSpriteTables()
{
    for (int i = 0; i < kSpriteCount; ++i)
    {
        if (!g_sprites[i])
            g_sprites[i] = new CSprite();
        g_sprites[i]->m_kind = i;
    }
    ArtScale = 1.0f;
    for (CFont*& f : g_fonts)
    {
        delete f;
        f = nullptr;
    }
}

void DestroySpriteTables()
{
    FreeAllSprites();
    for (CSprite*& s : g_sprites)
    {
        delete s;
        // Cleared so that a later GetSprite makes a new object and a second call here finds
        // nothing to delete.
        s = nullptr;
    }
    for (CFont*& f : g_fonts)
    {
        delete f;
        f = nullptr;
    }
}

// Null comes back only for an id out of range. If no file was found the sprite is returned
// unloaded, and the next call searches again. The two flags matter only while the sheet is not
// loaded.
CSprite* GetSprite(int spriteId, bool pvrFlag, bool lowFlag)
{
    if (!SpriteIdValid(spriteId))
        return nullptr;
    // A sprite asked for before the tables were made gets its own entry; making the whole tables here
    // would free fonts (and reset the art scale) that callers fetched earlier.
    if (!g_sprites[spriteId])
    {
        g_sprites[spriteId] = new CSprite();
        g_sprites[spriteId]->m_kind = spriteId;
    }
    CSprite* sprite = g_sprites[spriteId];
    if (!sprite->IsLoaded())
        SpriteSearch(sprite, kSpriteBaseNames[spriteId], pvrFlag, lowFlag);
    return sprite;
}

int GetFontCount() { return kFontCount; }

const char* GetLanguageCode() { return StrMgr::GetLanguageCode(StrMgr::GetLanguage()); }

// The resolution suffix is already part of baseName, so the language code follows it:
// font_big_2x_<code>.bspr, then font_big_2x.bspr.
bool LoadFontFile(CFont* font, const char* baseName, float scale)
{
    if (!font || !baseName)
        return false;
    char name[512];
    snprintf(name, sizeof(name), "%s_%s.bspr", baseName, GetLanguageCode());
    if (font->LoadFromFile(name, scale, false, false))
        return true;
    snprintf(name, sizeof(name), "%s.bspr", baseName);
    return font->LoadFromFile(name, scale, false, false);
}

// True means a valid id, not a loaded font; ask IsLoaded for that. Metrics and tint are set again
// on each call.
bool LoadFont(int fontId)
{
    if (fontId < 0 || fontId >= kFontCount)
        return false;
    if (!g_fonts[fontId])
    {
        g_fonts[fontId] = new CFont();
        g_fonts[fontId]->m_fontId = fontId;
    }
    CFont* font = g_fonts[fontId];
    const bool alt = StrMgr::GetLanguageEntry(StrMgr::GetLanguage()).altFontSet != 0;
    const float a = ArtScale;
    const float s = FontSearch(font, fontId, alt, nullptr);
    font->InitColorCodes();
    // A search that ends above 4 matches no row for the normal set, so block stays -1 and
    // SetMetrics is not called.
    int block = -1;
    if (alt)
        block = s == 4.0f ? FONT_METRICS_ALT_4 : FONT_METRICS_ALT_OTHER;
    else if (s == 1.0f)
        block = FONT_METRICS_NORMAL_1;
    else if (s == 4.0f)
        block = FONT_METRICS_NORMAL_4;
    else if (s < 4.0f)
        block = FONT_METRICS_NORMAL_BELOW_4;
    if (block >= 0)
    {
        const FontMetrics& m = kFontMetrics[block][fontId];
        // Scaled by the real art scale, not by the step found: a metric of -2 becomes -4 at art
        // scale 4 and -1 at 1.
        const float k = a / 2.0f;
        font->SetMetrics(m.letterSpacing * k, m.xOffset * k, m.yOffset * k, m.lineSpacing * k);
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    font->SetTint(white);
    return true;
}

CFont* GetFont(int fontId)
{
    if (fontId < 0 || fontId >= kFontCount)
        return nullptr;
    if (!g_fonts[fontId] || !g_fonts[fontId]->IsLoaded())
        LoadFont(fontId);
    return g_fonts[fontId];
}

// Loads the fonts again under the current language and art scale while keeping the CFont objects,
// so pointers stay valid. Fonts not loaded yet are left to GetFont. Tints go back to white through
// LoadFont.
void ReloadFonts()
{
    for (int i = 0; i < kFontCount; ++i)
        if (g_fonts[i] && g_fonts[i]->IsLoaded())
        {
            g_fonts[i]->FreeData(true);
            LoadFont(i);
        }
}

int FindSpriteIdByName(const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < kSpriteCount; ++i)
        if (strcmp(kSpriteBaseNames[i], name) == 0)
            return i;
    return -1;
}

// 0 means the first entry or no match, and callers cannot tell which. Null entries are skipped.
int FindStringInList(int count, const char* const* list, const char* text)
{
    if (!list || !text)
        return 0;
    for (int i = 0; i < count; ++i)
        if (list[i] && strcmp(list[i], text) == 0)
            return i;
    return 0;
}

// The sprite object stays in the table, so pointers from GetSprite remain valid.
void FreeSpriteData(int spriteId, bool releaseTexture)
{
    if (SpriteIdValid(spriteId) && g_sprites[spriteId])
        g_sprites[spriteId]->FreeData(releaseTexture);
}

void ReleaseSpriteTexture(int spriteId)
{
    if (SpriteIdValid(spriteId) && g_sprites[spriteId])
        g_sprites[spriteId]->ReleaseTexture();
}

void SetSpriteTexture(int spriteId, Texture2D* texture)
{
    if (SpriteIdValid(spriteId) && g_sprites[spriteId])
        g_sprites[spriteId]->SetTexture(texture);
}

void RestoreSpriteTexture(int spriteId)
{
    if (SpriteIdValid(spriteId) && g_sprites[spriteId])
        g_sprites[spriteId]->RestoreTexture();
}

bool IsSpriteLoaded(int spriteId) { return SpriteIdValid(spriteId) && g_sprites[spriteId] && g_sprites[spriteId]->IsLoaded(); }

// Does nothing unless entry 2 already exists, since it does not create one. If the file cannot be
// loaded the old picture stays.
void SetLoadingScreenTexture(const char* fileName)
{
    CSprite* sprite = g_sprites[2];
    if (!fileName || !sprite)
        return;
    // This setting is global, so it is put back right after the load, or later textures would
    // ignore the chosen quality.
    const int32_t saved = TextureSkipLevels;
    TextureSkipLevels = 0;
    Texture2D* texture = LoadTexture(fileName, FilterState::StdLinear, WrapState::Clamp, false);
    TextureSkipLevels = saved;
    if (texture && texture != sprite->GetTexture())
    {
        sprite->SetTexture(texture);
    }
}

void DropLoadingScreenTexture()
{
    CSprite* sprite = g_sprites[2];
    Texture2D* texture = sprite ? sprite->GetTexture() : nullptr;
    // Only a picture read from a file can come back; one the sprite does not hold through the loader stays.
    if (texture && texture->GetFileName() && texture->GetHandle())
        texture->Release();
}

// Brings back a picture dropped by DropLoadingScreenTexture, recognised by a file name without a
// handle. The result may be null.
Texture2D* GetLoadingScreenTexture()
{
    CSprite* sprite = g_sprites[2];
    Texture2D* texture = sprite ? sprite->GetTexture() : nullptr;
    if (texture && !texture->GetHandle() && texture->GetFileName())
    {
        // As SetLoadingScreenTexture loads it: at full resolution, whatever the texture quality.
        const int32_t saved = TextureSkipLevels;
        TextureSkipLevels = 0;
        texture->EnsureLoaded();
        TextureSkipLevels = saved;
    }
    return texture;
}

void PreloadSprites()
{
    // The HUD sheet (8 MB at 1280 x 720) and the fonts load when first drawn: the menus draw from neither
    // the HUD sheet nor three of the six fonts, and a match's load decodes them ahead on its workers.
    GetSprite(9, false, false);
}

void FreeAllSprites()
{
    for (CSprite* s : g_sprites)
        if (s)
            s->FreeData(false);
    for (CFont* f : g_fonts)
        if (f)
            f->FreeData(false);
}

// ArtScale and the language decide the file names, so both must be set before this call. Ids that
// are invalid or already loaded are skipped.
void PrefetchSpriteSheets(const int* spriteIds, int count, unsigned fontMask)
{
    std::vector<std::string> files;
    char file[kProbeNameCapacity];
    for (int i = 0; spriteIds && i < count; ++i)
    {
        const int id = spriteIds[i];
        if (!SpriteIdValid(id) || (g_sprites[id] && g_sprites[id]->IsLoaded()))
            continue;
        // A temporary sprite does the search, so the table entry is left as it is and GetSprite
        // still loads it later. Both flags are false, so the file matches a later request made
        // with false flags.
        CSprite probe;
        probe.m_kind = id;
        if (SpriteSearch(&probe, kSpriteBaseNames[id], false, false, file))
            files.emplace_back(file);
    }
    if (fontMask)
    {
        const bool alt = StrMgr::GetLanguageEntry(StrMgr::GetLanguage()).altFontSet != 0;
        for (int id = 0; id < kFontCount; ++id)
        {
            // Bit n stands for font n: a mask of 5 asks for fonts 0 and 2.
            if (!(fontMask & (1u << id)) || (g_fonts[id] && g_fonts[id]->IsLoaded()))
                continue;
            CFont probe;
            probe.m_fontId = id;
            // The buffer may still hold an earlier name, and an empty one is the only sign that
            // FontSearch found nothing.
            file[0] = 0;
            FontSearch(&probe, id, alt, file);
            if (file[0])
                files.emplace_back(file);
        }
    }
    // The pointers are collected only once files is complete, because adding to it can move the
    // strings they point into.
    std::vector<const char*> names;
    for (const std::string& name : files)
        names.push_back(name.c_str());
    PrefetchImageFiles(names.data(), int(names.size()));
}
