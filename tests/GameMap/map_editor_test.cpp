// The map's definition registry: names, the definitions section, index lists and saved states.
#include "GameObjects/CurrentModeFixture.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// A definition whose object is a plain game object, as the game's object classes make theirs.
class BoxTestDef : public ObjectDef
{
    KV_RCLASS_DECLARE(BoxTestDef, ObjectDef)
    GameObject* NewGameObject() override { return new GameObject(this); }
};
KV_RCLASS_IMPLEMENT(BoxTestDef, ObjectDef)

// A reflected class with a factory that is no definition.
class NotADefinition : public RObject
{
    KV_RCLASS_DECLARE(NotADefinition, RObject)
};
KV_RCLASS_IMPLEMENT(NotADefinition, RObject)

namespace
{
// The definition is named before AddDef, so the registry never receives it unnamed. Callers keep
// the returned pointer to compare with what the registry finds later.
template <typename T> T* Named(MapEditor& registry, const char* name)
{
    T* def = new T();
    def->SetName(name);
    registry.AddDef(def);
    return def;
}

// Saves into a 65536-byte buffer and trims it to the write position, so two results can be
// compared with == without unused tail bytes taking part.
std::vector<uint8_t> SaveSection(MapEditor& registry)
{
    std::vector<uint8_t> bytes(1 << 16);
    DataBuffer out(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(registry.Save(out));
    bytes.resize(out.GetPos());
    return bytes;
}

// Hands back Load's verdict instead of asserting it, because some tests expect a refusal.
bool LoadSection(MapEditor& registry, const std::vector<uint8_t>& bytes)
{
    DataBuffer in(bytes.data(), static_cast<int>(bytes.size()));
    return registry.Load(in);
}

// A section from (list, class name, text) rows: list 0 objects, 2 others; trigger count given apart.
std::vector<uint8_t> Section(const std::vector<std::pair<std::string, std::string>>& objects, uint32_t triggers,
                             const std::vector<std::pair<std::string, std::string>>& others)
{
    std::vector<uint8_t> bytes;
    // Writes the lowest byte first whatever the host's byte order: 3 becomes 03 00 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // The extra byte is the terminating zero, so an empty text still takes one byte.
    auto text = [&](const std::string& s) { bytes.insert(bytes.end(), s.c_str(), s.c_str() + s.size() + 1); };
    u32(static_cast<uint32_t>(objects.size()));
    for (const auto& [c, t] : objects)
        text(c), text(t);
    // Only the count is written, with no trigger rows after it. Any value above zero therefore
    // promises data that the section does not hold.
    u32(triggers);
    u32(static_cast<uint32_t>(others.size()));
    for (const auto& [c, t] : others)
        text(c), text(t);
    return bytes;
}

class MapEditorTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        mode->SetMapEditor(&registry);
    }
    // Undoes SetUp in reverse: the mode lets go of the registry before the base fixture tears
    // down, and the link pool is emptied so that unresolved links do not leak into the next test.
    void TearDown() override
    {
        mode->SetMapEditor(nullptr);
        LinkPool::Reset();
        CurrentModeTest::TearDown();
    }
    MapEditor registry;
};
} // namespace

TEST_F(MapEditorTest, UniqueNamesTakeTheFirstFreeNumber)
{
    Named<ObjectDef>(registry, "plane_001");
    Named<ObjectDef>(registry, "plane_003");
    char name[140];
    const struct
    {
        const char* base;
        const char* made;
    } cases[] = {{"plane", "plane_002"}, {"plane_17", "plane_002"}, {"plane7", "plane_002"}, {"plane_", "plane_002"},
                 {"tank", "tank_001"}};
    for (const auto& c : cases)
    {
        // The made name is not added to the registry, so all four plane cases get the same gap
        // between 001 and 003.
        registry.MakeUniqueName(c.base, name, sizeof(name));
        EXPECT_STREQ(name, c.made) << c.base;
    }
    const std::string longBase(300, 'b');
    registry.MakeUniqueName(longBase.c_str(), name, sizeof(name));
    // The 300-character base is cut to 127, and "_001" adds 4, giving 131 characters, which fit in
    // the 140-byte buffer with their terminator.
    EXPECT_EQ(strlen(name), 127u + 4u);
}

TEST_F(MapEditorTest, FindsByNameAndSeesDuplicates)
{
    ObjectDef* a = Named<ObjectDef>(registry, "a");
    // The second "a" has another class, which shows that duplicates are found across classes.
    // Lookup still returns the one added first.
    ObjectDef* b = Named<ActorDef>(registry, "a");
    ObjectDef* c = Named<ObjectDef>(registry, "c");
    EXPECT_EQ(registry.FindDef("a"), a);
    EXPECT_EQ(registry.FindDef("A"), nullptr);
    EXPECT_TRUE(registry.HasDuplicateName(a));
    EXPECT_TRUE(registry.HasDuplicateName(b));
    EXPECT_FALSE(registry.HasDuplicateName(c));

    ResetScriptValuePool();
    c->RebuildProperties();
    EXPECT_EQ(c->ValidateProperty(c->FindProperty("name")), 0);
    EXPECT_STREQ(c->FindProperty("name")->message, "");
}

TEST_F(MapEditorTest, SectionRoundTripsByteForByteWithLinksResolved)
{
    ObjectDef* base = Named<ObjectDef>(registry, "base");
    ActorDef* actor = Named<ActorDef>(registry, "player");
    actor->actorId = 0;
    actor->parent = base;
    MapPointDef* point = Named<MapPointDef>(registry, "point_001");
    point->SetPosition(Vector3(3, 0, -4));
    const std::vector<uint8_t> first = SaveSection(registry);

    MapEditor loaded;
    mode->SetMapEditor(&loaded);
    ASSERT_TRUE(LoadSection(loaded, first));
    ASSERT_EQ(loaded.GetObjectDefCount(), 3);
    EXPECT_STREQ(loaded.GetObjectDef(1)->GetClassName(), "ActorDef");
    // The parent must be the new registry's own copy. A link still pointing at `base` would fail
    // here.
    EXPECT_EQ(loaded.GetObjectDef(1)->parent, loaded.GetObjectDef(0));
    EXPECT_EQ(LinkPool::GetCount(), 0);
    // Saving again also covers what is not checked one by one, such as the point's position.
    EXPECT_EQ(SaveSection(loaded), first);
    // `loaded` is a local, so the mode must stop pointing at it before it goes out of scope.
    mode->SetMapEditor(&registry);
}

TEST_F(MapEditorTest, SectionsNamingOtherClassesOrImpossibleCountsAreRefused)
{
    // In order: an unknown class, three known names that are not accepted as object definitions, a
    // MapPointDef in the wrong list, malformed property text, a trigger count without its trigger,
    // and a count of 0x7FFFFFFF followed by two bytes.
    const std::vector<std::vector<uint8_t>> bad = {
        Section({{"NoSuchDef", ""}}, 0, {}),
        Section({{"NotADefinition", ""}}, 0, {}),
        Section({{"RObject", ""}}, 0, {}),
        Section({{"BaseDef", ""}}, 0, {}),
        Section({}, 0, {{"MapPointDef", ""}}),
        Section({{"ObjectDef", "mass = ;"}}, 0, {}),
        Section({{"ObjectDef", ""}}, 1, {}),
        {0xFF, 0xFF, 0xFF, 0x7F, 'O', 0},
    };
    for (size_t i = 0; i < bad.size(); ++i)
    {
        MapEditor loaded;
        EXPECT_FALSE(LoadSection(loaded, bad[i])) << i;
        // A refused load may leave one definition behind, so callers cannot take false to mean an
        // empty registry.
        EXPECT_LE(loaded.GetObjectDefCount(), 1) << i;
    }
    MapEditor good;
    // A parent name that matches nothing does not fail the load; the link just ends as null.
    EXPECT_TRUE(LoadSection(good, Section({{"ObjectDef", "name = \"x\"; Parent = nobody;"}}, 0, {})));
    EXPECT_EQ(good.GetObjectDef(0)->parent, nullptr);
}

TEST_F(MapEditorTest, IndexListsRoundTripAndForeignDefinitionsComeBackAsNone)
{
    ObjectDef* a = Named<ObjectDef>(registry, "a");
    ObjectDef* b = Named<ObjectDef>(registry, "b");
    ObjectDef stranger;
    Array<ObjectDef*> list;
    list.Add(b);
    list.Add(&stranger);
    list.Add(a);
    uint8_t bytes[64];
    DataBuffer out(bytes, sizeof(bytes));
    registry.WriteObjectDefRefs(list, out);
    // A two-byte count and three two-byte indices: 2 + 3 * 2 = 8.
    EXPECT_EQ(out.GetPos(), 8);

    Array<ObjectDef*> back;
    DataBuffer in(bytes, out.GetPos());
    registry.ReadObjectDefRefs(back, in);
    ASSERT_EQ(back.Length(), 3);
    EXPECT_EQ(back[0], b);
    // The unregistered definition keeps its place as null, so later entries do not shift.
    EXPECT_EQ(back[1], nullptr);
    EXPECT_EQ(back[2], a);

    // The count reads as 0x4000, or 16384 entries, with bytes for just one. `back` still holds
    // three entries from above, so a length of 0 proves it was cleared.
    const uint8_t tooMany[] = {0x00, 0x40, 1, 0};
    DataBuffer shortIn(tooMany, sizeof(tooMany));
    registry.ReadObjectDefRefs(back, shortIn);
    EXPECT_EQ(back.Length(), 0);
}

TEST_F(MapEditorTest, SavedStatesRecreateTheObjectsAtTheirLinkIndices)
{
    BoxTestDef* first = Named<BoxTestDef>(registry, "box_001");
    Named<BoxTestDef>(registry, "box_002");
    BoxTestDef* third = Named<BoxTestDef>(registry, "box_003");
    GameObject* one = mode->CreateObject(first, nullptr);
    GameObject* three = mode->CreateObject(third, nullptr);
    ASSERT_NE(one, nullptr);
    const std::vector<uint8_t> section = SaveSection(registry);

    // Starts the numbering afresh, so that the saved objects get indices 1 and 2.
    ObjectLinker::Reset();
    uint8_t state[64];
    DataBuffer out(state, sizeof(state));
    ASSERT_TRUE(registry.SaveStates(out));
    // Each definition takes six bytes, including box_002, which has no object and uses up no link
    // index.
    EXPECT_EQ(out.GetPos(), 3 * 6);
    EXPECT_EQ(ObjectLinker::GetObjectAt(1), one);
    EXPECT_EQ(ObjectLinker::GetObjectAt(2), three);

    MapEditor loaded;
    mode->SetMapEditor(&loaded);
    ASSERT_TRUE(LoadSection(loaded, section));
    // Clears the entries left by saving, so the checks below see only what LoadStates puts in the
    // table.
    ObjectLinker::Reset();
    DataBuffer in(state, out.GetPos());
    ASSERT_TRUE(loaded.LoadStates(in));
    ASSERT_NE(loaded.GetObjectDef(0)->GetObject(), nullptr);
    EXPECT_EQ(loaded.GetObjectDef(1)->GetObject(), nullptr);
    EXPECT_EQ(ObjectLinker::GetObjectAt(1), loaded.GetObjectDef(0)->GetObject());
    EXPECT_EQ(ObjectLinker::GetObjectAt(2), loaded.GetObjectDef(2)->GetObject());

    // A removed object is no longer the definition's.
    mode->RemoveObject(three);
    EXPECT_EQ(third->GetObject(), nullptr);

    // Deleting the null object of the second definition is harmless.
    for (ObjectDef* def : loaded.GetObjectDefs())
        delete def->GetObject();
    mode->SetMapEditor(&registry);
    delete one;
    delete three;
}

TEST_F(MapEditorTest, LinkerRefusesIndicesItCannotCarry)
{
    GameObject object(nullptr);
    // 32768 is one more than a signed 16-bit index can hold, and the table must not grow to take
    // it.
    ObjectLinker::SetObjectAt(32768, &object);
    EXPECT_LT(ObjectLinker::GetTableSize(), 32768);
    // Both slots start non-null, so the nulls at the end must have been written.
    GameObject* slots[2] = {&object, &object};
    const uint8_t refs[] = {0xFF, 0xFF, 0x05, 0x00};
    DataBuffer in(refs, sizeof(refs));
    EXPECT_EQ(ObjectLinker::ReadObjectRef(&slots[0], in), -1);
    // The index is returned as read, 05 00 giving 5, though this test puts no object there; the
    // slot is null once links are resolved.
    EXPECT_EQ(ObjectLinker::ReadObjectRef(&slots[1], in), 5);
    ObjectLinker::ResolveLinks();
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[1], nullptr);
}
