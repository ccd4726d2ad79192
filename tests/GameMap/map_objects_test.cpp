// The match's objects made from the map's definitions, the map script step and the saved match state.
#include "GameObjects/CurrentModeFixture.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/utils/DataBuffer.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
// Update does not call the base version; it just counts, so a test can tell how often the map
// script step reached this definition.
struct CrateDef : ActorDef
{
    GameObject* NewGameObject() override { return new GameObject(this); }
    void Update() override { ++updates; }
    int updates = 0;
};

// Pins the two values that definitions are matched against, mode mask 1 and checkpoint 3. The
// expected results in the tests below follow from them.
class MaskedMode : public GameMode
{
public:
    int GetModeMask() override { return 1; }
    uint8_t GetCheckpoint() override { return 3; }
};

struct PlayerLayer : GameLayer
{
    const char16_t* GetPlayerDisplayName() override { return u"Rook"; }
    int GetPlayerLevel() override { return 7; }
    int GetPlayerLanguageIndex() override { return 2; }
};

class MapObjectsTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        masked = new MaskedMode();
        SetCurrentGameMode(masked);
        masked->SetMapEditor(&registry);
    }
    void TearDown() override
    {
        // The loop walks a copy of the list, so it stays valid even if deleting an object changes
        // the mode's own list. This runs while the mode still has its registry.
        for (GameObject* object : Array<GameObject*>(masked->GetObjects()))
            delete object;
        masked->SetMapEditor(nullptr);
        CurrentModeTest::TearDown();
    }
    CrateDef* Add(int actorId, uint32_t mask, int checkpoint, bool atStart)
    {
        CrateDef* def = new CrateDef();
        def->actorId = actorId;
        def->spawnMask = mask;
        def->checkpoint = checkpoint;
        def->spawnAtStart = atStart;
        registry.AddDef(def);
        return def;
    }
    MaskedMode* masked = nullptr;
    MapEditor registry;
};
} // namespace

TEST_F(MapObjectsTest, OnlyDefinitionsOfThisModeCheckpointAndStartMakeObjects)
{
    // With mask 1 and checkpoint 3, mask 3 passes because 3 & 1 is 1, while mask 2 fails because 2
    // & 1 is 0. Checkpoint -1 fits any checkpoint, 3 fits exactly and 2 does not. The last two
    // rows fail for not being made at start and for holding actor slot 0.
    const struct
    {
        int actorId;
        uint32_t mask;
        int checkpoint;
        bool atStart, made;
    } rows[] = {
        {-1, 1, -1, true, true}, {-1, 3, 3, true, true},   {-1, 2, -1, true, false},
        {-1, 1, 2, true, false}, {-1, 1, -1, false, false}, {0, 1, -1, true, false},
    };
    for (const auto& row : rows)
        Add(row.actorId, row.mask, row.checkpoint, row.atStart);
    masked->CreateMapObjects();
    for (int i = 0; i < registry.GetObjectDefCount(); ++i)
        EXPECT_EQ(registry.GetObjectDef(i)->GetObject() != nullptr, rows[i].made) << i;
    EXPECT_EQ(masked->GetObjects().Length(), 2);

    masked->createAllDefinitions = true;
    masked->CreateMapObjects();
    EXPECT_NE(registry.GetObjectDef(5)->GetObject(), nullptr); // the actor slot too

    masked->UpdateMapScript();
    // Index 2 is the row refused for its mask in the first pass. One script step updates it
    // exactly once.
    EXPECT_EQ(static_cast<CrateDef*>(registry.GetObjectDef(2))->updates, 1);
}

TEST_F(MapObjectsTest, SavedMatchStateHoldsDefinitionLinksThenSnapshots)
{
    Add(-1, 1, -1, true);
    Add(-1, 2, -1, true);
    masked->CreateMapObjects();
    uint8_t bytes[4096];
    DataBuffer out(bytes, sizeof(bytes));
    masked->SetSunZenith(0.25f);
    ASSERT_TRUE(masked->SaveMatchState(out));
    EXPECT_EQ(bytes[0], 4); // the state header
    EXPECT_EQ(bytes[1], 0);
    // Two header bytes come first, then six bytes for a definition with its link at offset 4: 2 +
    // 4 = 6 for the first and 2 + 6 + 4 = 12 for the second.
    EXPECT_EQ(bytes[6], 1); // the first definition's object is link 1
    EXPECT_EQ(bytes[12], 0); // the second made none
    EXPECT_EQ(ObjectLinker::GetObjectAt(1), registry.GetObjectDef(0)->GetObject());
    ASSERT_GT(out.GetPos(), 2 + 2 * 6 + 2 + 2 + 16);
    // It ends with the undecided result record (kind 0, values -1) and the sun zenith.
    int32_t result[3];
    float zenith = 0.0f;
    std::memcpy(result, bytes + out.GetPos() - 16, sizeof(result));
    std::memcpy(&zenith, bytes + out.GetPos() - 4, sizeof(zenith));
    EXPECT_EQ(result[0], 0);
    EXPECT_EQ(result[1], -1);
    EXPECT_EQ(result[2], -1);
    EXPECT_EQ(zenith, 0.25f);
}

TEST_F(MapObjectsTest, MatchConfigTakesThePlayerFromTheGameLayer)
{
    PlayerLayer layer;
    SetGameLayer(&layer);
    ActorDef def;
    def.ApplyMatchConfig();
    // The layer is a local of this test, so the global pointer to it is cleared before it goes out
    // of scope.
    SetGameLayer(nullptr);
    EXPECT_STREQ(def.GetName(), "Rook");
    EXPECT_EQ(def.rank, 7);
    EXPECT_EQ(def.languageIndex, 2);
}
