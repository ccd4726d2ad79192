// The map file: what is written reads back to the same bytes, old versions fill their defaults, and
// contents the records cannot hold refuse the file instead of writing past a field.
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Copies up to the write position, so comparing two results compares what was written and not how
// far the buffer has grown.
std::vector<uint8_t> Bytes(const DataBufferExpandable& b) { return {b.GetData(), b.GetData() + b.GetPos()}; }

// EXPECT rather than ASSERT, because the function returns a value: a failed write marks the test
// as failed, yet the bytes written so far still come back and the caller goes on.
std::vector<uint8_t> WriteDocument(MapDocument& document)
{
    DataBufferExpandable out(64);
    EXPECT_TRUE(document.Write(out));
    return Bytes(out);
}

// Gives terrain, settings, props, forest and water something other than their defaults, so that a
// section lost on the way shows up in the round trip.
void FillDocument(MapDocument& d)
{
    std::strcpy(d.title, "Sample");
    std::strcpy(d.subtitle, "sub");
    std::strcpy(d.navigationFile, "sample.nav");
    std::strcpy(d.ambientSound, "wind");
    // Holds two place names in one string. The reader is expected to derive both paperEffect and
    // leavesEffect from it; neither is set here.
    std::strcpy(d.terrainFolder, "Ukraine_Syria");
    std::strcpy(d.mapEffectTexture, "fx.tga");
    d.terrain = new MapTerrainRecord();
    MapTerrainRecord& t = *d.terrain;
    t.position = Vector3(1.0f, -2.0f, 3.5f);
    // With 2 rows and 3 columns, the cell [1][2] set below is the last one in use. It comes back
    // only if the grid is read with the same extents and in the same row and column order as it
    // was written.
    t.gridRows = 2;
    t.gridColumns = 3;
    t.tileGridA[1][2] = 7;
    t.terrainTextureCount = 1;
    std::strcpy(t.terrainTextureNames[0], "terrain/sample/color.tga");
    t.heightmapCount = 1;
    std::strcpy(t.heightmapNames[0], "terrain/sample/height.raw");
    t.detailTextureCount = 5;
    // The tiling differs from layer to layer, so mixed-up layers are noticed: layer 4 gets 48 + 4
    // = 52, the value checked after reading.
    for (int i = 0; i < 5; ++i)
    {
        std::snprintf(t.detailTextureNames[i], 512, "detail%d.tga", i);
        t.detailTilings[i][0] = 48.0f + i;
        t.detailFlags[i] = uint8_t(i);
    }
    // Entry 2 is the one GetEffectMapName returns.
    std::strcpy(t.furtherNames[2], "terrain/sample/fx_map.bit");
    std::strcpy(t.lightmapName, "terrain/sample/light.tga");
    d.settings = new MapEnvironmentRecord();
    std::strcpy(d.settings->cloudTexture, "clouds.tga");
    d.settings->flag = 1;
    d.settings->value = -4;
    // Steps of one half are exact in a float, so the values can be compared for equality: the last
    // one, index 45, is 22.5 - 3 = 19.5.
    for (int i = 0; i < ENV_SETTING_COUNT; ++i)
        d.settings->settings[i] = 0.5f * i - 3.0f;
    d.props = new EnvPropsLayer();
    auto* kind = new EnvLODModelProperties();
    kind->fileName = "data/models/env/wood_fence.POD";
    kind->UpdateNameHash();
    // As the reader classifies it, so that the file reads back to itself.
    kind->ClassifyMaterial(kind->fileName.c_str());
    d.props->kinds.Add(kind);
    auto* instance = new EnvObjectDef();
    // The instance points at a kind of the same layer. The file holds an index into the kind list
    // instead, which the reader turns back into a pointer.
    instance->kind = kind;
    instance->position = Vector3(10.0f, 0.0f, -20.0f);
    instance->rotation = Vector3(0.0f, 1.0f, 0.0f);
    instance->destroyKind = 3;
    instance->secondValue = 0x50;
    instance->values[2] = -7;
    d.props->instances.Add(instance);
    d.forest = new ForestSettings();
    d.forest->seed[0] = 0x01020304u;
    d.forest->seed[1] = 0xA0B0C0D0u;
    std::strcpy(d.forest->fileNames[0], "forest.dat");
    d.water = new WaterSettings();
    // Values 6 and 7 are the ones older versions lack. -3 and 4 differ from their defaults of
    // -1.75 and 1, so a reader that skipped them would be caught.
    d.water->values[6] = -3.0f;
    d.water->values[7] = 4.0f;
}
}

// The two kinds of check cover for each other: the byte comparison at the end reaches fields not
// named here, while the single expectations catch a field that is neither written nor read, which
// would leave the bytes equal.
TEST(MapDocument, WrittenFileReadsBackAndRewritesByteForByte)
{
    MapDocument source;
    FillDocument(source);
    const std::vector<uint8_t> first = WriteDocument(source);
    ASSERT_EQ(first[0], MAP_FILE_VERSION);

    MapDocument read;
    DataBuffer in(first.data(), int(first.size()));
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_STREQ(read.title, "Sample");
    EXPECT_STREQ(read.terrain->GetEffectMapName(), "terrain/sample/fx_map.bit");
    EXPECT_EQ(read.terrain->tileGridA[1][2], 7);
    EXPECT_EQ(read.terrain->detailTilings[4][0], 52.0f);
    EXPECT_EQ(read.settings->settings[45], source.settings->settings[45]);
    ASSERT_EQ(read.props->instances.Length(), 1);
    // Compares pointers, not contents: the instance must refer to the kind held in the list that
    // was read, not to a copy.
    EXPECT_EQ(read.props->instances[0]->kind, read.props->kinds[0]);
    EXPECT_EQ(read.props->kinds[0]->material, ENVTYPE_WOOD);
    EXPECT_EQ(read.props->instances[0]->secondValue, 0x50);
    EXPECT_EQ(read.props->instances[0]->values[2], -7);
    EXPECT_EQ(read.forest->seed[1], 0xA0B0C0D0u);
    EXPECT_EQ(read.water->values[7], 4.0f);
    // Both place names give their wind effects.
    EXPECT_STREQ(read.paperEffect, "paper_in_wind.psc");
    EXPECT_STREQ(read.leavesEffect, "leafs_in_wind.psc");

    EXPECT_EQ(WriteDocument(read), first);
}

// Nothing is filled in, yet after reading there are water settings with their default first value,
// and writing them out again must not change the file.
TEST(MapDocument, EmptyDocumentWritesThreeZeroDefinitionCounts)
{
    MapDocument empty;
    const std::vector<uint8_t> bytes = WriteDocument(empty);
    MapDocument read;
    DataBuffer in(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(read.water->values[0], 0.005f);
    EXPECT_EQ(WriteDocument(read), bytes);
}

// Each case spoils one thing a record cannot hold; the whole file is refused.
TEST(MapDocument, RefusesWhatTheRecordsCannotHold)
{
    struct Case
    {
        const char* what;
        // A case either edits the finished bytes or changes the document and writes it again,
        // which is why it gets both.
        void (*spoil)(MapDocument&, std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"title of 512 characters",
         [](MapDocument&, std::vector<uint8_t>& bytes) { bytes.insert(bytes.begin() + 1, 512, 'x'); }},
        {"grid of 17 rows",
         [](MapDocument& d, std::vector<uint8_t>& bytes) {
             // WriteDocument expects this write to succeed, so the refusal has to come from the
             // reader.
             d.terrain->gridRows = 17;
             bytes = WriteDocument(d);
         }},
        {"grid of 17 columns",
         [](MapDocument& d, std::vector<uint8_t>& bytes) {
             d.terrain->gridColumns = 17;
             bytes = WriteDocument(d);
         }},
        {"cut short", [](MapDocument&, std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() - 1); }},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, since a case may change the document itself.
        MapDocument document;
        FillDocument(document);
        std::vector<uint8_t> bytes = WriteDocument(document);
        c.spoil(document, bytes);
        MapDocument read;
        DataBuffer in(bytes.data(), int(bytes.size()));
        EXPECT_FALSE(read.Read(in)) << c.what;
    }
}

TEST(EnvPropsLayer, RefusesAnInstanceWhoseKindIsPastTheList)
{
    // The layer below has one kind, so 0 is the last valid index and 1 the first one past the
    // list.
    for (uint32_t kindIndex : {0u, 1u})
    {
        DataBufferExpandable out(64);
        out.WriteString("envProps");
        out.WriteString("tex.tga");
        out.WriteString("");
        out.WriteString("");
        out.WriteFloat(100.0f);
        out.WriteUInt8(1);
        out.WriteUInt32(1);
        out.WriteString("rock.pod");
        out.WriteUInt8(0);
        out.WriteUInt8(0);
        out.WriteUInt8(2);
        out.WriteUInt32(1);
        out.WriteUInt32(kindIndex);
        for (int i = 0; i < 7; ++i)
            out.WriteFloat(1.0f);
        out.WriteUInt32(0);
        for (int i = 0; i < 3; ++i)
            out.WriteInt16(0);
        EnvPropsLayer layer;
        DataBuffer in(out.GetData(), out.GetPos());
        // Both runs use the same bytes apart from the index, so a different result can only come
        // from the index check.
        EXPECT_EQ(layer.Read(in, 35), kindIndex == 0) << kindIndex;
        if (kindIndex == 0)
        {
            // A distance below the minimum is raised to it.
            EXPECT_EQ(layer.distance, g_MinPropsDistance);
            EXPECT_EQ(layer.kinds[0]->instanceCount, 1);
        }
    }
}

TEST(MapTerrainRecord, RefusesMoreDetailLayersThanItHolds)
{
    // The expected result is computed from MAP_DETAIL_LAYERS. If that constant changes, these two
    // counts must move with it to stay on either side of the limit.
    for (int layers : {16, 17})
    {
        DataBufferExpandable out(64);
        out.WriteUInt8(0);
        out.WriteVector3(Vector3());
        out.WriteFloat(1.0f);
        out.WriteUInt8(0);
        out.WriteUInt8(0);
        out.WriteFloat(100.0f);
        out.WriteString("");
        out.WriteString("");
        out.WriteUInt8(0);
        out.WriteUInt8(0);
        out.WriteUInt8(0);
        // The count is followed by that many sets of name, tiling and flag. Even with 17 layers
        // the record is complete, so a refusal is due to the count and not to missing bytes.
        out.WriteUInt8(uint8_t(layers));
        for (int i = 0; i < layers; ++i)
        {
            out.WriteString("d.tga");
            out.WriteFloat(2.0f);
            out.WriteUInt8(0);
        }
        out.WriteUInt8(3); // reserved bytes, skipped
        out.WriteBytes("abc", 3);
        for (int i = 0; i < 4; ++i)
            out.WriteString("n");
        for (int i = 0; i < 3; ++i)
            out.WriteFloat(1.0f);
        out.WriteString("");
        // Kept on the heap, as the record carries its tables of 512-character names inside itself.
        auto record = std::make_unique<MapTerrainRecord>();
        DataBuffer in(out.GetData(), out.GetPos());
        EXPECT_EQ(record->Read(in, 35), layers <= MAP_DETAIL_LAYERS) << layers;
    }
}

TEST(WaterSettings, OldVersionsKeepTheirDefaults)
{
    DataBufferExpandable out(64);
    for (int i = 0; i < WATER_SETTINGS_VALUES; ++i)
        out.WriteFloat(100.0f + i);
    struct Case
    {
        int version;
        bool read;
        float seventh, eighth;
    };
    // The floats are 100, 101 and so on, so a result tells its place in the file. Version 27 reads
    // nothing and keeps both defaults. Version 28 puts the float at place 6, 106, in the seventh
    // value. Version 29 stores the eighth value ahead of the seventh, so they become 106 and 107.
    for (Case c : {Case{27, false, -1.75f, 1.0f}, Case{28, true, 106.0f, 1.0f}, Case{29, true, 107.0f, 106.0f}})
    {
        WaterSettings water;
        DataBuffer in(out.GetData(), out.GetPos());
        EXPECT_EQ(water.Read(in, c.version), c.read);
        EXPECT_EQ(water.values[6], c.seventh) << c.version;
        EXPECT_EQ(water.values[7], c.eighth) << c.version;
    }
}

TEST(EnvLODModelProperties, MaterialFromTheFirstMatchingWord)
{
    struct Case
    {
        const char* name;
        uint8_t stored, expected;
    };
    // A stored material of 0 is worked out from the name, and a name without a known word, such as
    // box.pod, becomes a prop. A material already stored is kept whatever the name says.
    for (Case c : {Case{"models/runway_a.pod", 0, ENVTYPE_STREET}, Case{"tree_wood.pod", 0, ENVTYPE_WOOD},
                   Case{"box.pod", 0, ENVTYPE_PROP}, Case{"rock.pod", ENVTYPE_METAL, ENVTYPE_METAL}})
    {
        EnvLODModelProperties kind;
        kind.material = c.stored;
        kind.ClassifyMaterial(c.name);
        EXPECT_EQ(kind.material, c.expected) << c.name;
    }
}

// The versioned record: written form of version 35, then what each older form leaves or derives.
class MapEnvironmentRecordVersions : public ::testing::Test
{
protected:
    // A record of the given version: the fields its form holds, each float its own position + 1.
    static std::vector<uint8_t> Form(int version, int floats)
    {
        DataBufferExpandable out(64);
        out.WriteString("clouds.tga");
        out.WriteUInt8(1);
        out.WriteInt32(77);
        for (int i = 0; i < floats; ++i)
            out.WriteFloat(float(i + 1));
        if (version > 33)
            out.WriteString("ibl.raw");
        return Bytes(out);
    }
};

TEST_F(MapEnvironmentRecordVersions, Version35WrittenAndReadBackUnchanged)
{
    MapEnvironmentRecord source;
    std::strcpy(source.cloudTexture, "c.tga");
    std::strcpy(source.lightingTexture, "l.raw");
    source.flaggedValue = 9;
    source.value = 11;
    for (int i = 0; i < ENV_SETTING_COUNT; ++i)
        source.settings[i] = float(i) * 1.25f;
    DataBufferExpandable out(64);
    source.Write(out);
    // Two strings of five letters and their extra byte, the flag byte, two 32-bit integers and 46
    // floats: 6 + 1 + 4 + 4 + 184 + 6 = 205 bytes.
    EXPECT_EQ(out.GetPos(), 6 + 1 + 4 + 4 + 46 * 4 + 6);
    MapEnvironmentRecord read;
    DataBuffer in(out.GetData(), out.GetPos());
    ASSERT_TRUE(read.Read(in, 35));
    EXPECT_EQ(std::memcmp(&read.settings, &source.settings, sizeof(EnvSettings)), 0);
    EXPECT_STREQ(read.lightingTexture, "l.raw");
    EXPECT_EQ(read.value, 11);
}

TEST_F(MapEnvironmentRecordVersions, Version22KeepsTheDefaultSettings)
{
    const std::vector<uint8_t> bytes = Form(22, 42);
    MapEnvironmentRecord read;
    // Copied before Read, so the comparison does not depend on what the defaults are.
    const EnvSettings defaults = read.settings;
    DataBuffer in(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(read.Read(in, 22));
    // The 42 floats do not reach the settings, but they must still be consumed, or whatever
    // follows the record in a map file would be read from the wrong place.
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(read.flaggedValue, 77);
    EXPECT_EQ(read.value, 0);
    EXPECT_EQ(std::memcmp(&read.settings, &defaults, sizeof(EnvSettings)), 0);
}

// The form holds 37 floats in all, numbered from 1, and the last lands in setting 39. Setting 40
// is not stored and follows from it: 0.4 * 37 = 14.8.
TEST_F(MapEnvironmentRecordVersions, Version26DerivesTheMissingSettings)
{
    // value, 28 common floats, 37 and 38, then 0..2, 41, 42 and the single float at 39.
    const std::vector<uint8_t> bytes = Form(26, 1 + 28 + 2 + 3 + 2 + 1);
    MapEnvironmentRecord read;
    DataBuffer in(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(read.Read(in, 26));
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(read.value, int32_t(0x3F800000)); // the first float's bits
    EXPECT_FLOAT_EQ(read.settings[40], 0.4f * read.settings[39]);
    EXPECT_EQ(read.settings[39], 37.0f);
    EXPECT_EQ(read.settings[24], read.settings[22]);
    // Setting 23 lies 40 percent of the way from setting 21 to setting 22: values of 10 and 20
    // there would give 14.
    EXPECT_FLOAT_EQ(read.settings[23], (read.settings[22] - read.settings[21]) * 0.4f + read.settings[21]);
}
