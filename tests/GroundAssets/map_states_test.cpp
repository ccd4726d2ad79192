// Map files of older versions and a match's saved state, each through a real file in a temp folder: what an
// old form leaves at its defaults, the place-named wind effects, the state's round trip, and short or damaged
// input that must be refused without reading past the end.
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using ByteVector = std::vector<uint8_t>;

ByteVector Taken(const DataBufferExpandable& b) { return {b.GetData(), b.GetData() + b.GetPos()}; }

// Through the disk, as the game reads its maps.
ByteVector ThroughFile(const TempDir& dir, const std::string& name, const ByteVector& bytes)
{
    const std::string path = dir.Write(name, std::string(bytes.begin(), bytes.end()));
    std::ifstream in(path, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The terrain section with an empty second name: its effect-map name is the byte at offset 24.
constexpr size_t kTerrainEffectNameAt = 24;

// A whole map file of the given old version: each section in the form that version had.
ByteVector OldFile(int version, const char* folder)
{
    DataBufferExpandable out(256);
    out.WriteUInt8(uint8_t(version));
    for (const char* text : {"Old title", "Old sub", "old.nav", "extra"})
        out.WriteString(text);
    if (version > 18)
        out.WriteString("wind");
    if (version > 20)
        out.WriteString(folder);
    if (version > 21)
    {
        out.WriteString("maps/edt/mine.vsn");
        out.WriteString("maps/edt/mine_large.vsn");
    }
    ByteVector file = Taken(out);
    // Terrain: the current form less the effect-map name before version 31.
    MapTerrainRecord terrain;
    DataBufferExpandable t(256);
    terrain.Write(t);
    ByteVector terrainBytes = Taken(t);
    if (version < 31)
        terrainBytes.erase(terrainBytes.begin() + kTerrainEffectNameAt);
    file.insert(file.end(), terrainBytes.begin(), terrainBytes.end());
    DataBufferExpandable rest(256);
    rest.WriteString("");
    rest.WriteUInt8(0);
    rest.WriteInt32(0);
    if (version < 23)
    {
        // The sky record's old form: cloud name, flag, value, 42 floats.
        for (int i = 0; i < 42; ++i)
            rest.WriteFloat(0.0f);
    }
    else
    {
        // Versions 30 to 33: the second value, then 46 settings; no lighting name.
        rest.WriteInt32(0);
        for (int i = 0; i < 46; ++i)
            rest.WriteFloat(0.0f);
    }
    rest.WriteUInt8(1);
    // Props layer: two names (version 20 on: two further names), the distance (version 26 on: a flag
    // byte), no kinds, no instances.
    rest.WriteString("");
    rest.WriteString("");
    if (version > 19)
    {
        rest.WriteString("");
        rest.WriteString("");
    }
    rest.WriteUInt32(0);
    if (version > 25)
        rest.WriteUInt8(0);
    rest.WriteUInt32(0);
    rest.WriteUInt32(0);
    // Definitions: three empty lists.
    for (int i = 0; i < 3; ++i)
        rest.WriteUInt32(0);
    // Forest without tilts (before version 33), no water (before version 28).
    rest.WriteUInt64(0x0000000500000007ull);
    rest.WriteFloat(12.0f);
    for (int k = 0; k < 8; ++k)
    {
        rest.WriteString("");
        rest.WriteUInt32(1);
        rest.WriteInt32(3);
    }
    for (int i = 0; i < 5; ++i)
        rest.WriteString("");
    // Water from version 28: values 1 to 6, (29 on) 8, then 7 and 9 to 12.
    if (version >= 28)
        for (int i = 0; i < (version >= 29 ? 12 : 11); ++i)
            rest.WriteFloat(0.5f);
    const ByteVector restBytes = Taken(rest);
    file.insert(file.end(), restBytes.begin(), restBytes.end());
    return file;
}
}

TEST(MapFileVersions, Version18KeepsItsDefaults)
{
    TempDir dir;
    const ByteVector file = ThroughFile(dir, "maps/edt/mine.edt", OldFile(18, ""));
    MapDocument document;
    document.SetMapName("mine");
    DataBuffer in(file.data(), int(file.size()));
    ASSERT_TRUE(document.Read(in));
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(document.version, 18);
    EXPECT_STREQ(document.ambientSound, "");
    EXPECT_STREQ(document.terrainFolder, "");
    EXPECT_STREQ(document.mapEffectTexture, "");
    EXPECT_STREQ(document.smallVsnFile, "maps/edt/mine.vsn");
    EXPECT_STREQ(document.largeVsnFile, "maps/edt/mine_large.vsn");
    ASSERT_NE(document.terrain, nullptr);
    EXPECT_STREQ(document.terrain->GetEffectMapName(), "");
    EXPECT_EQ(document.GetEffectMapPath(), "terrain//fx_map.bit");
    // The forest's tilts and the water stay at their defaults.
    EXPECT_EQ(document.forest->treeKinds[5].maxTiltDegrees, 10.0f);
    EXPECT_EQ(document.forest->treeKinds[5].weight, 3);
    EXPECT_EQ(document.water->values[0], 0.005f);
}

TEST(MapFileVersions, PlaceNamedFoldersChooseTheirWindEffects)
{
    struct Case
    {
        const char* folder;
        const char* paper;
        const char* leaves;
    };
    const Case cases[] = {
        {"Syria_desert", "paper_in_wind.psc", ""},
        {"Ukraine_fields", "", "leafs_in_wind.psc"},
        {"Island", "", ""},
        {"syria", "", ""}, // the test is case-sensitive
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        const ByteVector file = ThroughFile(dir, std::string("maps/edt/") + c.folder + ".edt", OldFile(30, c.folder));
        MapDocument document;
        DataBuffer in(file.data(), int(file.size()));
        ASSERT_TRUE(document.Read(in)) << c.folder;
        EXPECT_STREQ(document.terrainFolder, c.folder);
        EXPECT_STREQ(document.dustEffect, "dust_in_wind.psc");
        EXPECT_STREQ(document.sootEffect, "soot_in_wind.psc");
        EXPECT_STREQ(document.paperEffect, c.paper) << c.folder;
        EXPECT_STREQ(document.leavesEffect, c.leaves) << c.folder;
        // Version 30 has no effect-map name: the folder's default is used.
        EXPECT_EQ(document.GetEffectMapPath(), std::string("terrain/") + c.folder + "/fx_map.bit");
    }
}

TEST(MapFileVersions, EveryShortenedFileIsRefused)
{
    TempDir dir;
    for (int version : {18, 30, 35})
    {
        ByteVector file = OldFile(version == 35 ? 30 : version, "Island");
        if (version == 35)
        {
            MapDocument full;
            DataBuffer in(file.data(), int(file.size()));
            ASSERT_TRUE(full.Read(in));
            DataBufferExpandable out(256);
            ASSERT_TRUE(full.Write(out));
            file = Taken(out);
        }
        file = ThroughFile(dir, "maps/edt/short.edt", file);
        // Every prefix is a file cut short; a file that is one string short or more is refused.
        for (size_t n = 0; n + 1 < file.size(); n += (n < 64 ? 1 : 7))
        {
            MapDocument document;
            DataBuffer in(file.data(), int(n));
            EXPECT_FALSE(document.Read(in)) << "version " << version << " cut at " << n;
            EXPECT_LE(in.GetPos(), int(n));
        }
    }
}

// Each record's old form: what the reader leaves at its default.
TEST(MapRecordVersions, OldFormsKeepTheirDefaults)
{
    // Terrain of version 30: no effect-map name.
    {
        MapTerrainRecord written;
        std::strcpy(written.furtherNames[2], "terrain/x/fx.bit");
        std::strcpy(written.minimapName, "mini.tga");
        DataBufferExpandable out(256);
        written.Write(out);
        ByteVector bytes = Taken(out);
        const size_t nameLength = std::strlen(written.furtherNames[2]) + 1;
        bytes.erase(bytes.begin() + kTerrainEffectNameAt, bytes.begin() + kTerrainEffectNameAt + nameLength);
        MapTerrainRecord read;
        DataBuffer in(bytes.data(), int(bytes.size()));
        ASSERT_TRUE(read.Read(in, 30));
        EXPECT_EQ(in.Remaining(), 0);
        EXPECT_STREQ(read.GetEffectMapName(), "");
        EXPECT_STREQ(read.minimapName, "mini.tga");
    }
    // Forest of version 32: no tilts, every kind keeps 10 degrees.
    {
        ForestSettings written;
        for (ForestTreeKind& kind : written.treeKinds)
            kind.maxTiltDegrees = 25.0f;
        std::strcpy(written.treeKinds[2].modelName, "pine.POD");
        DataBufferExpandable out(256);
        written.Write(out);
        ByteVector bytes = Taken(out);
        // Each kind's tilt is its last four bytes, after the model name, flags and weight.
        size_t at = 12;
        for (const ForestTreeKind& kind : written.treeKinds)
        {
            at += std::strlen(kind.modelName) + 1 + 8;
            bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
        }
        ForestSettings read;
        DataBuffer in(bytes.data(), int(bytes.size()));
        ASSERT_TRUE(read.Read(in, 32));
        EXPECT_EQ(in.Remaining(), 0);
        for (const ForestTreeKind& kind : read.treeKinds)
            EXPECT_EQ(kind.maxTiltDegrees, 10.0f);
        EXPECT_STREQ(read.treeKinds[2].modelName, "pine.POD");
    }
}

TEST(MapRecordVersions, Version35DropsReservedBytesAndWritesTheByteOrderAsZeroOrOne)
{
    MapTerrainRecord source;
    source.heightScale = 2.5f;
    std::strcpy(source.grassMaskName, "terrain/x/grass.raw");
    DataBufferExpandable out(256);
    source.Write(out);
    const ByteVector clean = Taken(out);
    // Offsets with empty names and no texture, heightmap or detail entries: byte order at 26, reserved count
    // at 29.
    ASSERT_EQ(clean[26], 0);
    ASSERT_EQ(clean[29], 0);
    ByteVector stored = clean;
    stored[26] = 7;
    stored[29] = 3;
    stored.insert(stored.begin() + 30, {0xAA, 0xBB, 0xCC});
    TempDir dir;
    stored = ThroughFile(dir, "terrain.bin", stored);

    MapTerrainRecord read;
    DataBuffer in(stored.data(), int(stored.size()));
    ASSERT_TRUE(read.Read(in, 35));
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_TRUE(read.heightmapLowByteFirst);
    EXPECT_EQ(read.heightScale, 2.5f);
    EXPECT_STREQ(read.grassMaskName, "terrain/x/grass.raw");
    DataBufferExpandable again(256);
    read.Write(again);
    ByteVector expected = clean;
    expected[26] = 1;
    EXPECT_EQ(Taken(again), expected);
}

namespace
{
// A document with two triggers and a props layer of three instances, each with an object.
struct StatefulDocument
{
    StatefulDocument()
    {
        document.definitions = new MapEditor();
        for (int i = 0; i < 2; ++i)
        {
            triggers[i] = new TriggerDef();
            document.definitions->AddDef(triggers[i]);
        }
        document.props = new EnvPropsLayer();
        auto* kind = new EnvLODModelProperties();
        kind->fileName = "crate.POD";
        document.props->kinds.Add(kind);
        for (int i = 0; i < 3; ++i)
        {
            auto* def = new EnvObjectDef();
            def->kind = kind;
            def->layer = document.props;
            auto* object = new EnvObject();
            object->SetDefinition(def);
            def->object = object;
            document.props->instances.Add(def);
        }
    }
    ~StatefulDocument()
    {
        for (EnvObjectDef* def : document.props->instances)
            delete def->object;
    }
    MapDocument document;
    TriggerDef* triggers[2] = {};
};
}

TEST(MapDocumentState, TwoChangedDefinitionsAndAFallenPropRoundTrip)
{
    StatefulDocument saved;
    ASSERT_TRUE(saved.document.HasState());
    saved.triggers[0]->SetEnabled(false);
    saved.triggers[1]->SetEnabled(false);
    delete saved.document.props->instances[1]->object;
    saved.document.props->instances[1]->object = nullptr;
    DataBufferExpandable out(64);
    ASSERT_TRUE(saved.document.SaveState(out));
    TempDir dir;
    const ByteVector state = ThroughFile(dir, "save/state.bin", Taken(out));

    StatefulDocument loaded;
    ASSERT_TRUE(loaded.triggers[0]->IsEnabled());
    DataBuffer in(state.data(), int(state.size()));
    ASSERT_TRUE(loaded.document.LoadState(in));
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_FALSE(loaded.triggers[0]->IsEnabled());
    EXPECT_FALSE(loaded.triggers[1]->IsEnabled());
    EXPECT_NE(loaded.document.props->instances[0]->object, nullptr);
    EXPECT_EQ(loaded.document.props->instances[1]->object, nullptr);
    EXPECT_NE(loaded.document.props->instances[2]->object, nullptr);

    // Saved again, the loaded document gives the same bytes.
    DataBufferExpandable again(64);
    ASSERT_TRUE(loaded.document.SaveState(again));
    EXPECT_EQ(Taken(again), state);
}

TEST(MapDocumentState, ShortOrDamagedStateIsRefusedWithinTheBuffer)
{
    StatefulDocument saved;
    saved.triggers[1]->SetEnabled(false);
    DataBufferExpandable out(64);
    ASSERT_TRUE(saved.document.SaveState(out));
    const ByteVector state = Taken(out);

    for (size_t n = 0; n < state.size(); ++n)
    {
        StatefulDocument loaded;
        DataBuffer in(state.data(), int(n));
        EXPECT_FALSE(loaded.document.LoadState(in)) << "cut at " << n;
        EXPECT_LE(in.GetPos(), int(n));
        // A refused props part changes no prop.
        for (EnvObjectDef* def : loaded.document.props->instances)
            EXPECT_NE(def->object, nullptr);
    }
    // A wrong check word at the start.
    ByteVector damaged = state;
    damaged[0] ^= 0xFF;
    StatefulDocument loaded;
    DataBuffer in(damaged.data(), int(damaged.size()));
    EXPECT_FALSE(loaded.document.LoadState(in));
}
