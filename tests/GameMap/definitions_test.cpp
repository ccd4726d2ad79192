// Map definitions: their text form, placement, saved state, and the object, actor and point kinds.
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// Exercises single definitions without a registry: a test fills one from text through the
// fixture's Parse or by its setters, then checks its fields, its printed text, its saved bytes or
// the object it spawns. Parse resets the shared reader before each text but leaves the definition
// alone, so fields and counts carry over from one parse to the next within a test. The link pool
// is static state, so it is reset after each test.
constexpr float kPi = 3.14159265358979f;

// Counts how often the load hook runs and still forwards to ObjectDef, so loading behaves as
// usual.
struct CountingDef : ObjectDef
{
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override
    {
        ++loaded;
        ObjectDef::OnPropertiesLoaded(edited, reload);
    }
    int loaded = 0;
};

class DefinitionsTest : public ::testing::Test
{
protected:
    void SetUp() override { reader.reset(new ScriptReader()); }
    void TearDown() override { LinkPool::Reset(); }
    bool Parse(ScriptDef& def, const char* text)
    {
        reader->Reset();
        reader->SetText("def", text);
        return def.ParseProperties(*reader);
    }
    // The return value copies the characters into a std::string before the buffer is freed. EXPECT
    // is used because ASSERT cannot be used in a function that returns a value.
    static std::string Print(ScriptDef& def)
    {
        std::unique_ptr<char[]> text(new char[32768]);
        ScriptWriter writer(text.get(), 32768);
        EXPECT_TRUE(def.WriteProperties(writer));
        return text.get();
    }
    std::unique_ptr<ScriptReader> reader;
};

// Expects entries of the form "key = value;\n", with no ";\n" inside a value. For "mass = 5;\n"
// the key ends at 4, the terminator is found at 8 and the next entry starts at 10.
std::string Keys(const std::string& text)
{
    std::string keys;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t end = text.find(" = ", at);
        keys += text.substr(at, end - at) + " ";
        at = text.find(";\n", end) + 2;
    }
    return keys;
}
} // namespace

TEST_F(DefinitionsTest, TextFormReadsDeclaredKeysAndSkipsOthers)
{
    CountingDef def;
    // Text with only blanks and comments is a successful load, so the hook runs.
    EXPECT_TRUE(Parse(def, "  /* nothing */ // here\n"));
    EXPECT_EQ(def.loaded, 1);

    // The unknown key is skipped up to the semicolon after x; the one inside the quotes does not
    // end it.
    EXPECT_TRUE(Parse(def, "name = \"Box\"; rot = (7, 0, 0); unknown = 12 \"a;b\" x; team = TEAM2; mass = 5;"));
    EXPECT_EQ(def.loaded, 2);
    EXPECT_STREQ(def.GetName(), "Box");
    EXPECT_FLOAT_EQ(def.rot.x, 7.0f); // text keeps what it says
    EXPECT_EQ(def.team, 1);
    EXPECT_FLOAT_EQ(def.mass, 5.0f);

    // Without the closing semicolon the parse fails and the hook is not run, so the count stays at
    // 2.
    EXPECT_FALSE(Parse(def, "mass = 6"));
    EXPECT_FLOAT_EQ(def.mass, 6.0f); // read before the failure
    EXPECT_EQ(def.loaded, 2);
    EXPECT_FALSE(Parse(def, "mass 6;"));
    // An overlong key fails the parse, unlike a short unknown one, which is skipped.
    const std::string longKey(200, 'm');
    EXPECT_FALSE(Parse(def, (longKey + " = 1;").c_str()));
}

TEST_F(DefinitionsTest, PrintedTextReadsBackToTheSameText)
{
    ActorDef def;
    def.SetName("tank_one");
    def.SetPosition(Vector3(1, 2, 3));
    def.team = 126;
    def.actorId = 3;
    def.spawnAtStart = false;
    def.checkpoint = 2;
    const std::string text = Print(def);
    ActorDef copy;
    ASSERT_TRUE(Parse(copy, text.c_str()));
    // Equal prints alone could hide a value lost on both sides, hence the field checks below.
    EXPECT_EQ(Print(copy), text);
    EXPECT_EQ(copy.actorId, 3);
    EXPECT_FALSE(copy.spawnAtStart);
}

TEST_F(DefinitionsTest, PlacementSettersWrapAnglesAndScale)
{
    ObjectDef def;
    def.SetRotation(Vector3(7, -kPi, 0));
    // 7 wraps to about 0.717, and -pi becomes +pi.
    EXPECT_NEAR(def.rot.x, 7.0f - 2 * kPi, 1e-5f);
    EXPECT_NEAR(def.rot.y, kPi, 1e-5f);
    def.SetScale(2);
    EXPECT_FLOAT_EQ(def.GetScale(), 2);
    EXPECT_FLOAT_EQ(def.scl.z, 2);
    def.SetScaleVector(Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(def.GetScale(), 1);
    def.SetPosition(Vector3(4, 5, 6));
    EXPECT_FLOAT_EQ(def.GetMatrix().m[12], 4);
    EXPECT_FLOAT_EQ(def.GetMatrix().m[14], 6);
}

TEST_F(DefinitionsTest, SavedStateOfADefinitionWithoutObjectIsTheCheckWordAndNoLink)
{
    ObjectDef def;
    uint8_t bytes[8] = {};
    DataBuffer out(bytes, sizeof(bytes));
    // The qualified call bypasses overrides, so only the base part is written: 0x12345678, low
    // byte first.
    ASSERT_TRUE(def.BaseDef::SaveState(out));
    EXPECT_EQ(out.GetPos(), 4);
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[1], 0x56);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[3], 0x12);

    DataBuffer in(bytes, 4);
    EXPECT_TRUE(def.BaseDef::LoadState(in));
    bytes[0] = 0;
    DataBuffer bad(bytes, 4);
    EXPECT_FALSE(def.BaseDef::LoadState(bad));
}

TEST_F(DefinitionsTest, PointsPrintOnlyPlacementAndTheirOwnKeys)
{
    MapPointDef point;
    EXPECT_EQ(Keys(Print(point)),
              "name pos rot scl layer draw selectable ground offset mass light_ON checkpoint floating ");
    EXPECT_EQ(point.NewGameObject(), nullptr);
    EXPECT_FLOAT_EQ(point.GetScale(), 5);
}

TEST_F(DefinitionsTest, ActorKindFollowsTheSlot)
{
    const struct
    {
        // 255 and 256 sit on either side of a boundary between kinds.
        int id, kind;
    } cases[] = {{255, 0}, {0, 0}, {256, 2}, {-1, 1}};
    ActorDef def;
    for (const auto& c : cases)
    {
        def.actorId = c.id;
        EXPECT_EQ(def.GetActorKind(), c.kind) << c.id;
    }
}

TEST_F(DefinitionsTest, CloneCopiesTheDefinitionButNotItsSpawnState)
{
    ActorDef def;
    def.SetName("a");
    def.actorId = 5;
    def.spawnAtStart = false;
    def.mass = 42;
    std::unique_ptr<ScriptDef> clone(def.Clone());
    ActorDef* copy = RCast<ActorDef>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "a");
    EXPECT_EQ(copy->actorId, 5);
    EXPECT_FLOAT_EQ(copy->mass, 42);
    // The source had false, so the clone did not take this field over.
    EXPECT_TRUE(copy->spawnAtStart);
}

TEST_F(DefinitionsTest, PlainDefinitionsMakePlainObjectsWhilePointsAndPathsMakeNone)
{
    ObjectDef plain;
    // The caller owns the spawned object; the definition only points to it.
    std::unique_ptr<GameObject> object(plain.SpawnObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(plain.GetObject(), object.get());
    EXPECT_EQ(object->GetDefinition(), &plain);
    object.reset(); // the definition forgets an object that goes
    EXPECT_EQ(plain.GetObject(), nullptr);

    MapPointDef point;
    EXPECT_EQ(point.SpawnObject(), nullptr);
    MapPathDef path;
    EXPECT_EQ(path.SpawnObject(), nullptr);
}
