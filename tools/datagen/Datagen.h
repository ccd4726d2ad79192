#pragma once
// The sample-data generator. Each generator file registers its steps with DATAGEN_STEP; main runs them
// in order (then by name) and stops at the first failure. Everything written is placeholder art.
#include <cstdint>
#include <string>
#include <vector>

class Serializable;

struct DatagenContext
{
    std::string buildDir;  // run layout root: data/ and paks/ go below it (trailing '/')
    std::string sourceDir; // the source tree (shaders/, fixtures), trailing '/'
    std::string dataDir;   // buildDir + "data/"
};

using DatagenFn = bool (*)(const DatagenContext& ctx);

struct DatagenStep
{
    DatagenStep(const char* name, int order, DatagenFn fn);
};

// order: lower runs first. Steps that pack files (the pak) use a high order so they run last.
#define DATAGEN_STEP(name, order, fn) static DatagenStep s_datagenStep_##name(#name, order, fn)

// Small shared helpers for generators.
bool DatagenWriteFile(const std::string& path, const void* bytes, size_t size);
// A model part's texture set: base + "_D.tga", "_N.tga" (loaded one by one) and "_D.dds", "_N.dds" (DXT5,
// packed into atlases), a 64 x 64 check of colour and a flat normal map.
bool DatagenWritePartTextures(const std::string& base, const uint8_t colour[3]);
// The same set for a part that can show damage: 128 x 128, its left three quarters the part's check (the
// 64 x 64 check continued, so any 64 x 64 square of it is that check) and its right quarter the charred look,
// a dark soot check. The intact meshes map their faces onto the upper-left quarter (DatagenIntactPartUv), the
// damaged ones onto the rightmost 32 x 32 (DatagenDamagedPartUv): a tank draws a node's looks from one place in
// its atlas, and the check between them keeps the soot from bleeding into the intact faces' edges.
bool DatagenWriteDamageablePartTextures(const std::string& base, const uint8_t colour[3]);
// A square PNG picture (its folders made first) of two colours in squares of `cell` pixels: the skins that a
// model's own texture set gives way to.
bool DatagenWriteCheckPng(const std::string& path, int side, int cell, const uint8_t a[3], const uint8_t b[3]);
// A DXT5 DDS file (128-byte header, full mip chain, stb_dxt) of RGBA pixels; block row 0 holds pixel rows 0 to 3.
std::vector<uint8_t> DatagenDxt5Dds(const std::vector<uint8_t>& rgba, int w, int h);
void DatagenIntactPartUv(std::vector<float>& vertices);
void DatagenDamagedPartUv(std::vector<float>& vertices);
bool DatagenWriteText(const std::string& path, const std::string& text);
// Box-filters RGBA pixels (row 0 at the top) to half size, at least 1 x 1.
std::vector<uint8_t> DatagenHalveRgba(const std::vector<uint8_t>& rgba, int w, int h, int* outW, int* outH);
// One ".str" string table image of the strings, width bytes per character (1 keeps the low byte).
std::string DatagenEncodeStrTable(const std::vector<std::u16string>& strings, int width);
// Writes the tutorial's texts into the main table's English and French texts (TutorialGen.cpp).
void DatagenTutorialTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr);
// A frame of a sheet drawn at its own size (art pixels at scale 1), with its origin inside it.
struct DatagenSizedFrame
{
    int frame, w, h, originX, originY;
};
// One worded text of a page: its index in the main table, English and French.
struct DatagenPageText
{
    int index;
    const char16_t* en;
    const char16_t* fr;
};
// Words the table's placeholders ("Text <index>") with the page's texts; a text another page already words
// is left as it is, and an index outside the tables is skipped.
void DatagenWordPlaceholders(const DatagenPageText* texts, size_t count, std::vector<std::u16string>& en,
                             std::vector<std::u16string>& fr);
// The in-match frames' sized frames of the menu sheet (sprite 14) and their texts (MatchFramesGen.cpp); a text
// another page already words is left as it is.
const DatagenSizedFrame* DatagenMatchFrameSizes(int* count);
void DatagenMatchFrameTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr);
// The platoon lobby's sized frames of the menu sheet and its texts (PlatoonLobbyGen.cpp), likewise.
const DatagenSizedFrame* DatagenPlatoonFrameSizes(int* count);
void DatagenPlatoonTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr);
// The brigade pages' sized frames of the menu sheet and their texts (BrigadePagesGen.cpp), likewise.
const DatagenSizedFrame* DatagenBrigadeFrameSizes(int* count);
void DatagenBrigadeTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr);
// The garage's sheet frames and texts (GarageGen.cpp): sized frames of the card sheet (sprite 13) and of the
// menu sheet, the named boxes of the tank card frames (null for other frames), and the texts, likewise.
struct DatagenNamedBox
{
    const char* name;
    int x, y, w, h;
};
const DatagenSizedFrame* DatagenGarageCardFrameSizes(int* count);
const DatagenNamedBox* DatagenGarageCardBoxes(int frame, int* count);
const DatagenSizedFrame* DatagenGarageFrameSizes(int* count);
void DatagenGarageTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr);
// The inventory pages' sized frames of the menu sheet, of the card sheet (sprite 13) and their texts
// (InventoryPagesGen.cpp), likewise.
// The badge editor's sized frames of the menu sheet (414-419), their named boxes (null for other frames) and its
// texts 1540-1544 (BadgeEditorGen.cpp).
const DatagenSizedFrame* DatagenBadgeFrameSizes(int* count);
const DatagenNamedBox* DatagenBadgeBoxes(int frame, int* count);
void DatagenBadgeTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr);
const DatagenSizedFrame* DatagenInventoryFrameSizes(int* count);
const DatagenSizedFrame* DatagenCardSheetFrameSizes(int* count);
void DatagenInventoryTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr);
// The daily page's and the trade box's frame sizes and texts (DailyPageGen.cpp).
const DatagenSizedFrame* DatagenDailyPageFrameSizes(int* count);
void DatagenDailyPageTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr);
// The card-pack frame's texts (CardPackGen.cpp).
void DatagenCardPackTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr);
// Writes the settings pages' texts and the credits' lines (MenuPagesGen.cpp).
void DatagenMenuPageTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr);

class MapDocument;
// A map on the sample match's terrain "sample" (the hills, 2 km across, base -100 m) with its sky, ambience and
// the title and navigation file given; the caller adds the definitions.
void DatagenSampleTerrainMap(MapDocument& document, const char* title, const char* navigationFile);
// The sample terrain's picture from above, under the data folder; the maps that name it as their minimap
// picture show it on the HUD's maps.
constexpr const char* kSampleTopView = "terrain/sample/topview.png";
// The sample terrain's grass: the mask name (its ".bit" twin "grass_mask.bit" is what is read), a raw-only
// mask (no ".bit" twin) and the blades' texture, whose colour is kSampleGrassColour.
constexpr const char* kSampleGrassMask = "terrain/sample/grass_mask.raw";
constexpr const char* kSampleGrassRawMask = "terrain/sample/grass_raw.raw";
constexpr const char* kSampleGrassTexture = "terrain/sample/grass_tex.png";
constexpr unsigned char kSampleGrassColour[3] = {150, 230, 40};
bool DatagenWriteMapDocument(MapDocument& document, const std::string& path);
// A byte-for-byte copy of a generated file; false when the source is missing or empty.
bool DatagenCopyFile(const std::string& from, const std::string& to);
// A map's own string table (its title "<map>_title" only): "<map>_ID.str", "_EN.str" and "_FR.str" under
// data/localization.
bool DatagenWriteMapTitle(const DatagenContext& ctx, const char* map, const std::u16string& english,
                          const std::u16string& french);
// A map without a mission script listed for the given mode kinds ("FFA TDM"): "<map>.cfg" with its title and
// region, appended at the end of missions.lst unless already there (a networked match names its map by its
// place in the list, so the places of the entries before stay).
// Writes the mission record as name.cfg and lists name in missions.lst once.
bool DatagenAddMission(const DatagenContext& ctx, const char* name, Serializable* mission);
bool DatagenListMapMission(const DatagenContext& ctx, const char* map, const char* types);
class MapEditor;
// The sample match's scripted mission: two targets of team 1 and the triggers that brief and end it.
void AddScriptedTargets(MapEditor& registry);
class GeoTerrain;
// The sample match's terrain "sample" as the map places it (2000 m, centred, base -100 m), without graphics, for
// the generators that set things on its ground; null when the height map cannot be read.
GeoTerrain* LoadSampleMatchTerrain();
// The sample match's train: a looped rail on the ground, an engine with two carts and a box on the track.
void AddSampleTrain(MapEditor& registry);
// The sample match's lights, effect, effect area, walking human and the trigger that changes two lights.
void AddSampleLightsAndEffects(MapEditor& registry);
// The sample match's tunnels: a generated tunnel under a hill and a modelled piece on the plateau.
void AddSampleTunnels(MapEditor& registry);
