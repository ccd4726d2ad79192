// Stacks: card queries, the hash id, the derived parameter sets and names, edits and the log file.
#include "TankBuildFixture.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/Configs/WeaponParams.h"
#include "SDK/Strings/String.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/Misc.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Each test starts from the base fixture's configs plus five cards whose masses and names are
// picked so results can be traced back to a card. The tests build stacks with Fill, where a
// trailing "-" on a name adds that card disabled; the other cards start enabled at level 10,
// quality 0.
class Stacks : public TankBuildFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs before cards are added, and Load() comes last so that the new cards
        // are among those loaded.
        TankBuildFixture::SetUp();
        // Masses that add up, so the parameter sets show which cards they took.
        AddCard("Mines", "SECWPN", "WPN_MINE", "mortar", "ops \"*=B\"\nmass_t_1 1000\nmass_t_100 1000\n");
        // The two ammunition masses tell the outcomes apart: 7 means only this card counted, 3
        // only LightAP, 10 both. Giving levels 1 and 100 the same mass keeps the level out of the
        // result.
        AddCard("HeavyAP", "PROJECTILE", "PROJ_PRIMARY", "", "ops \"*=B\"\nmass_t_1 7\nmass_t_100 7\n");
        AddCard("LightAP", "PROJECTILE", "PROJ_PRIMARY", "", "ops \"*=B\"\nmass_t_1 3\nmass_t_100 3\n");
        AddCard("Bonus1", "HELPER", "BONUS", "bonus", "manufacturer \"ARM\"\ncodeName \"arm1\"\n");
        AddCard("Bonus2", "HELPER", "BONUS", "bonus", "manufacturer \"DMG\"\ncodeName \"dmg2\"\n");
        Load();
    }
    static const std::vector<std::string>& Tank()
    {
        // The order matters, because tests address cards by index: class 0, hull 1, turret 2,
        // tracks 3, engine 4, gun 5. Whatever With() appends starts at index 6.
        static const std::vector<std::string> names = {"ClassTank", "Hull", "Turret", "Tracks", "Engine", "Gun"};
        return names;
    }
    // The first list is taken by value, so appending does not change the shared static list that
    // Tank() returns.
    static std::vector<std::string> With(std::vector<std::string> names, const std::vector<std::string>& more)
    {
        names.insert(names.end(), more.begin(), more.end());
        return names;
    }
};

TEST_F(Stacks, NewAndEmptyStacks)
{
    StackCfg stack;
    // -1 marks an id that has not been computed yet; GetUniqueID() fills it in on demand.
    EXPECT_EQ(stack.uniqueID, -1);
    ASSERT_NE(stack.m_paint, nullptr);
    EXPECT_EQ(stack.m_paint->m_colorCount, PAINT_COLORS);
    EXPECT_TRUE(stack.IsEmpty());
    // An empty stack still has a real id: the hash of the single character "0".
    EXPECT_EQ(stack.GetUniqueID(), static_cast<int32_t>(HashBytes("0", 1)));
    EXPECT_EQ(stack.GetCardAt(0), nullptr);
    EXPECT_EQ(stack.GetTankClass(), 0);
    stack.RebuildAll(); // nothing to build
    EXPECT_EQ(stack.m_vehicleParams, nullptr);
    EXPECT_EQ(stack.m_tankAsm, nullptr);
}

TEST_F(Stacks, HashIdFollowsCardsAndOrderOnly)
{
    StackCfg a, b, reordered, other;
    Fill(a, Tank());
    Fill(b, Tank());
    // Seed, paint and enabled flag are changed before the first GetUniqueID() call. Once the id is
    // cached, a change made here could not show up, and the equality below would prove nothing.
    b.asmSeed = a.asmSeed + 1;
    b.m_paint->SetFromSeed(1234);
    b.cards.items[5]->enabled = false;
    std::vector<std::string> swapped = Tank();
    // The same cards at the same levels, but with hull and turret exchanged, so only the order
    // differs.
    std::swap(swapped[1], swapped[2]);
    Fill(reordered, swapped);
    Fill(other, Tank());
    other.cards.items[0]->level = 11;

    EXPECT_EQ(a.GetUniqueID(), b.GetUniqueID());
    EXPECT_NE(a.GetUniqueID(), reordered.GetUniqueID());
    EXPECT_NE(a.GetUniqueID(), other.GetUniqueID());
    char text[STACK_TEXT_SIZE];
    // ToText() returns the length, and the id is the hash of exactly that many bytes.
    const int n = a.ToText(text, false);
    EXPECT_EQ(a.GetUniqueID(), static_cast<int32_t>(HashBytes(text, n)));
    // Cached until a level change.
    a.cards.items[0]->level = 50;
    // Writing the level field directly does not drop the cached id, so it still matches b.
    // SetAllLevels() does drop it, which is why the next comparison differs.
    EXPECT_EQ(a.GetUniqueID(), b.GetUniqueID());
    a.SetAllLevels(50);
    EXPECT_NE(a.GetUniqueID(), b.GetUniqueID());
}

TEST_F(Stacks, CardQueries)
{
    StackCfg stack;
    // The extra cards sit at 6 to 11: disabled mortar, mines, disabled APCR, AP, disabled radar,
    // antenna. With the card pushed below, the stack has 13 entries, of which 12 can be found by a
    // query.
    Fill(stack, With(Tank(), {"Mortar-", "Mines", "APCR-", "AP", "Radar-", "Antenna"}));
    stack.cards.PushItem(new CardCfg()); // no card: never taken
    Array<CardCfg*> out;
    struct Case
    {
        // A type or subtype of -1 matches any value, and max caps the result, so the unfiltered
        // query limited to 3 stops at 3 of its 12 matches.
        int type, subtype, flags, max;
        int count;
    } cases[] = {
        {-1, -1, 0, STACK_ALL_CARDS, 12},
        {CARD_PROJECTILE, -1, 0, STACK_ALL_CARDS, 2},
        {CARD_PROJECTILE, -1, STACK_CARDS_ENABLED, STACK_ALL_CARDS, 1},
        {CARD_ACC, RADAR, 0, STACK_ALL_CARDS, 1},
        {-1, -1, 0, 3, 3},
        {CARD_SECWPN, WPN_MORTAR, STACK_CARDS_ENABLED, STACK_ALL_CARDS, 0},
    };
    // The output list is reused on purpose: without the append flag each query starts it afresh,
    // otherwise the counts would add up from case to case.
    for (const Case& c : cases)
        EXPECT_EQ(stack.GetCardsOfType(out, c.type, c.subtype, c.flags, c.max), c.count) << c.type << "/" << c.flags;
    // Appending keeps what is there; the second flag decides over the enabled flag.
    stack.GetCardsOfType(out, CARD_ACC, -1, 0, STACK_ALL_CARDS);
    // The return value is the length of the whole list, not the number added: two accessories from
    // the call before plus one gun make 3.
    EXPECT_EQ(stack.GetCardsOfType(out, CARD_GUN, -1, STACK_CARDS_APPEND, STACK_ALL_CARDS), 3);
    stack.SaveEnabledFlags();
    stack.cards.items[6]->enabled = true; // the mortar, saved disabled
    // The live flags would give 2, mortar and mines. The saved flags still have the mortar off, so
    // only the mines are counted.
    EXPECT_EQ(stack.GetCardsOfType(out, CARD_SECWPN, -1, STACK_CARDS_ENABLED | STACK_CARDS_SAVED, 9), 1);

    EXPECT_EQ(stack.GetTankClass(), CLS_LIGHT_T);
    EXPECT_EQ(stack.GetClassCard(), stack.cards.items[0]);
    EXPECT_EQ(stack.GetFirstBodyCard(), stack.cards.items[1]);
    EXPECT_EQ(stack.GetPrimaryWeaponCard(), stack.cards.items[5]);
    EXPECT_EQ(stack.GetSecondaryWeaponCard(), stack.cards.items[6]); // enabled again above
    stack.cards.items[6]->enabled = false;
    EXPECT_EQ(stack.GetSecondaryWeaponCard(), stack.cards.items[7]);
    EXPECT_FALSE(stack.HasRocketLauncher());
    EXPECT_EQ(stack.FindCardByComponent(FindComponentCfg("turret")), stack.cards.items[2]);
    EXPECT_EQ(stack.FindCardByComponent(FindComponentCfg("rocket")), nullptr);
    EXPECT_EQ(stack.IndexOfCard(stack.cards.items[4]), 4);
    // 255 is the "not found" result of IndexOfCard().
    EXPECT_EQ(stack.IndexOfCard(nullptr), 255);
    // The stack has 13 entries, so 13 is the first index past the end. 256 and 268 would land on
    // entries 0 and 12 if the index were cut to eight bits.
    for (int index : {-1, 13, 256, 268})
        EXPECT_EQ(stack.GetCardAt(index), nullptr) << index;
}

TEST_F(Stacks, GetCardAtTakesTheWholeIndex)
{
    StackCfg stack;
    // Each card's level equals its index, so a lookup shows which entry it reached: index 257 cut
    // to a byte would return level 1.
    for (int i = 0; i < 300; ++i)
        stack.AddCardByName("Engine", i, 0);
    EXPECT_EQ(stack.GetCardAt(257)->level, 257);
    EXPECT_EQ(stack.GetCardAt(299)->level, 299);
    EXPECT_EQ(stack.GetCardAt(300), nullptr);
}

TEST_F(Stacks, WeaponParameterSets)
{
    struct Case
    {
        std::vector<std::string> cards;
        bool primary, secondary;
        // Counts the sets under the primary weapon only. Mine ammunition belongs to the secondary,
        // so the fourth case expects 1 although it holds two ammunition cards. The second case
        // shows that a disabled gun still gets a set, the third that a disabled mine layer does
        // not.
        int projectiles;
    } cases[] = {
        {With(Tank(), {"HeavyAP", "LightAP"}), true, false, 2},
        {{"ClassTank", "Hull", "Gun-"}, true, false, 0},
        {With(Tank(), {"Mines-", "MINE"}), true, false, 0},
        {With(Tank(), {"Mines", "MINE", "HeavyAP"}), true, true, 1},
        {{"ClassTank", "Hull", "Mines", "MINE"}, false, true, 0},
    };
    for (const Case& c : cases)
    {
        StackCfg stack;
        Fill(stack, c.cards);
        SCOPED_TRACE(c.cards.size());
        WeaponParams* primary = stack.GetPrimaryWeaponParams();
        WeaponParams* secondary = stack.GetSecondaryWeaponParams();
        EXPECT_EQ(primary != nullptr, c.primary);
        EXPECT_EQ(secondary != nullptr, c.secondary);
        if (primary)
        {
            EXPECT_EQ(primary->projectiles.Length(), c.projectiles);
            EXPECT_EQ(primary->weaponSubtype, stack.GetPrimaryWeaponCard()->cardData->subtype);
            EXPECT_EQ(std::string(primary->GetName()), "Gun_" + std::to_string(stack.asmSeed));
            for (ProjectileParams* set : primary->projectiles)
            {
                // Each projectile set points back to its weapon and builds its name from the
                // weapon's, for example "proj_Gun_5_HeavyAP" for seed 5.
                EXPECT_EQ(set->weapon, primary);
                EXPECT_EQ(std::string(set->GetName()),
                          std::string("proj_") + primary->GetName() + "_" + set->card->cardData->name);
            }
        }
        if (secondary)
        {
            EXPECT_EQ(secondary->projectiles.Length(), 1); // the mine
            // The secondary's name prints the seed as a signed number, so a seed of 4294967295
            // reads "Mines_-1"; the primary's name above prints it unsigned.
            EXPECT_EQ(std::string(secondary->GetName()),
                      "Mines_" + std::to_string(static_cast<int32_t>(stack.asmSeed)));
        }
    }
}

TEST_F(Stacks, VehicleTakesOneEnabledPrimaryAmmunition)
{
    StackCfg both, first, disabledFirst;
    Fill(both, With(Tank(), {"HeavyAP", "LightAP"}));
    Fill(first, With(Tank(), {"HeavyAP"}));
    Fill(disabledFirst, With(Tank(), {"HeavyAP-", "LightAP"}));
    // A total of 10 would mean both ammunition cards were added. Only the first enabled one
    // counts, so switching HeavyAP off moves the mass to LightAP's 3.
    EXPECT_FLOAT_EQ(both.GetVehicleParams()->mass_t(), 7.0f);
    EXPECT_FLOAT_EQ(first.GetVehicleParams()->mass_t(), 7.0f);
    EXPECT_FLOAT_EQ(disabledFirst.GetVehicleParams()->mass_t(), 3.0f);
    EXPECT_EQ(both.GetVehicleParams()->stack, &both);
    EXPECT_STREQ(both.GetVehicleParams()->GetName(), both.GetName());
    // The weapon's own set takes only the first enabled one too, and each projectile set its own card.
    EXPECT_FLOAT_EQ(both.GetPrimaryWeaponParams()->values[CARD_PARAM_MASS], 7.0f);
    EXPECT_FLOAT_EQ(both.GetPrimaryWeaponParams()->projectiles[1]->values[CARD_PARAM_MASS], 3.0f);
}

TEST_F(Stacks, SumCardParamsSkipsDisabledCardsAndCutsLongLists)
{
    StackCfg stack;
    // One of the 140 cards is then disabled, which leaves 139 of mass 3, more than the sum
    // accepts.
    for (int i = 0; i < 140; ++i)
        stack.AddCardByName("LightAP", 1, 0);
    stack.cards.items[0]->enabled = false;
    Array<CardCfg*> list;
    // Flags of 0 keep the disabled card in the list, so it is SumCardParams() that has to skip it.
    stack.GetCardsOfType(list, -1, -1, 0, STACK_ALL_CARDS);
    VehicleParams sum;
    s_asserts.clear();
    SumCardParams(list, sum);
    // The total is the full limit times 3, so the skipped card does not use up one of the places.
    // Cutting the list raises a single assert.
    EXPECT_FLOAT_EQ(sum.mass_t(), 3.0f * STACK_SUM_MAX_CARDS);
    EXPECT_EQ(s_asserts.size(), 1u);
}

TEST_F(Stacks, EditsAndRebuilds)
{
    StackCfg stack;
    Fill(stack, With(Tank(), {"HeavyAP", "LightAP", "Mines"}));
    // An unknown card name returns null and leaves the stack as it was.
    EXPECT_EQ(stack.AddCardByName("Nothing", 3, 1), nullptr);
    // This overload takes the level from the card passed in, here the hull at 10. With null it
    // falls back to level 1 and quality 1, as the visor shows.
    CardCfg* added = stack.AddCardByName("Radar", stack.cards.items[1]);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->level, 10);
    CardCfg* plain = stack.AddCardByName("Visor", nullptr);
    EXPECT_EQ(plain->level, 1);
    EXPECT_EQ(plain->quality, 1);

    VehicleParams* vehicle = stack.GetVehicleParams();
    vehicle->mass_t() = -1.0f; // a marker that any rebuild replaces
    stack.SetCardEnabled(stack.cards.items[6], true); // already enabled
    EXPECT_FLOAT_EQ(vehicle->mass_t(), -1.0f);
    StackCfg stranger;
    Fill(stranger, {"HeavyAP"});
    // A card that belongs to another stack is ignored, so no rebuild happens and the marker
    // survives.
    stack.SetCardEnabled(stranger.cards.items[0], false); // not this build's card
    EXPECT_FLOAT_EQ(vehicle->mass_t(), -1.0f);
    stack.SetCardEnabled(stack.cards.items[8], false); // the mine layer
    // The mass is read through the pointer fetched before the rebuild, so this relies on the
    // rebuild refilling the same VehicleParams object.
    EXPECT_FLOAT_EQ(vehicle->mass_t(), 7.0f);
    EXPECT_EQ(stack.m_secondaryWeaponParams, nullptr);

    stack.SaveEnabledFlags();
    // Both flags are flipped directly, one off and one on, to show that restoring works in both
    // directions.
    stack.cards.items[6]->enabled = false;
    stack.cards.items[8]->enabled = true;
    stack.RestoreEnabledFlags();
    EXPECT_TRUE(stack.cards.items[6]->enabled);
    EXPECT_FALSE(stack.cards.items[8]->enabled);

    // Removing an ammunition card takes its projectile set with it.
    ASSERT_EQ(stack.GetPrimaryWeaponParams()->projectiles.Length(), 2);
    stack.RemoveCard(stack.cards.items[6]);
    // Nine cards from Fill plus radar and visor make 11; the unknown name added nothing, and one
    // removal leaves 10.
    EXPECT_EQ(stack.GetCardCount(), 10);
    EXPECT_EQ(stack.GetPrimaryWeaponParams()->projectiles.Length(), 1);
    stack.RemoveCard(stranger.cards.items[0]);
    EXPECT_EQ(stack.GetCardCount(), 10);

    // The new seed must reach three places: the stack, its paint, and the paint held in the
    // assembly record that is already built.
    stack.SetAsmSeed(4242);
    EXPECT_EQ(stack.asmSeed, 4242u);
    EXPECT_EQ(stack.m_paint->m_patternSeed, 4242u);
    ASSERT_NE(stack.m_tankAsm, nullptr);
    EXPECT_EQ(stack.m_tankAsm->m_paint.m_patternSeed, 4242u);
    PaintScheme paint;
    paint.SetFromSeed(99);
    // The paint goes to the stack and to the existing assembly record, so the two stay equal.
    stack.ApplyPaint(paint);
    EXPECT_TRUE(stack.m_paint->Equals(&paint));
    EXPECT_TRUE(stack.m_tankAsm->m_paint.Equals(&paint));
}

TEST_F(Stacks, NamesAndAssemblyRecords)
{
    StackCfg tank, bodiless;
    Fill(tank, Tank());
    Fill(bodiless, {"ClassTank", "Gun"});
    EXPECT_EQ(std::string(tank.GetName()), "hull_" + std::to_string(tank.asmSeed));
    // Without a body card the name falls back to "dummy" before the seed.
    EXPECT_EQ(std::string(bodiless.GetName()), "dummy_" + std::to_string(bodiless.asmSeed));
    TankAsmConfig* record = bodiless.GetTankAsm();
    ASSERT_NE(record, nullptr);
    // A stack without a body still yields a record. Its part tree is empty, but the paint is
    // filled in.
    EXPECT_EQ(record->m_root.parts.Length(), 0);
    EXPECT_TRUE(record->m_paint.Equals(bodiless.m_paint));
    tank.RebuildAll();
    EXPECT_NE(tank.m_tankAsm, nullptr);
    EXPECT_NE(tank.m_vehicleParams, nullptr);
    EXPECT_NE(tank.m_primaryWeaponParams, nullptr);
    EXPECT_GT(tank.m_tankAsm->CountParts(), 3);
}

TEST_F(Stacks, AssignCopiesTheBuild)
{
    StackCfg source, copy;
    Fill(source, With(Tank(), {"HeavyAP-"}));
    source.m_dbId = 77;
    // The id and name are computed on demand, so they are requested here to give Assign() real
    // values to copy.
    source.GetUniqueID();
    source.GetName();
    // The target starts with a card of its own, so the equal counts below also show that Assign()
    // replaces cards rather than adding to them.
    Fill(copy, {"Radar"});
    copy.Assign(&source);
    ASSERT_EQ(copy.GetCardCount(), source.GetCardCount());
    for (int i = 0; i < copy.GetCardCount(); ++i)
    {
        // Each stack has its own card objects, while the card data they point to is shared.
        EXPECT_NE(copy.cards.items[i], source.cards.items[i]);
        EXPECT_TRUE(copy.cards.items[i]->SameCard(*source.cards.items[i]));
        EXPECT_EQ(copy.cards.items[i]->enabled, source.cards.items[i]->enabled);
        EXPECT_EQ(copy.cards.items[i]->cardData, source.cards.items[i]->cardData);
    }
    EXPECT_EQ(copy.uniqueID, source.uniqueID);
    EXPECT_EQ(copy.asmSeed, source.asmSeed);
    EXPECT_EQ(copy.m_dbId, 77u);
    EXPECT_STREQ(copy.m_name, source.m_name);
    EXPECT_TRUE(copy.m_paint->Equals(source.m_paint));
    // Derived parameter sets are not carried over; the copy builds its own when asked.
    EXPECT_EQ(copy.m_vehicleParams, nullptr);

    const uint32_t seed = copy.asmSeed;
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.uniqueID, -1);
    // Clear() gives the stack a different seed and resets id and name, but keeps m_dbId.
    EXPECT_NE(copy.asmSeed, seed);
    EXPECT_EQ(copy.m_dbId, 77u);
    EXPECT_EQ(copy.m_name[0], 0);
}

TEST_F(Stacks, DumpsAndTheLogFile)
{
    StackCfg stack;
    Fill(stack, {"Hull", "Gun-"});
    // The seed is fixed before the name is first needed, which makes both the dump text and the
    // file name "hull_5.log" predictable.
    stack.asmSeed = 5;
    char dump[256];
    const int n = stack.DumpCards(dump, sizeof(dump));
    // Each card prints as name, level, quality and E or D for enabled or disabled.
    EXPECT_STREQ(dump, "Hull:10,0 E\nGun:10,0 D\nasm seed 5\n");
    EXPECT_EQ(n, static_cast<int>(strlen(dump)));
    // A null buffer of size 0 returns the full length without the terminator, so a caller can
    // measure before allocating.
    EXPECT_EQ(stack.DumpCards(nullptr, 0), n);
    char tiny[8];
    EXPECT_LT(stack.DumpCards(tiny, sizeof(tiny)), 8);

    stack.AppendToLog();
    const std::string path = std::string(GetUserFolder()) + "hull_5.log";
    FILE* file = fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[64] = {};
    EXPECT_NE(fgets(line, sizeof(line), file), nullptr);
    fclose(file);
    EXPECT_STREQ(line, "Name:hull_5\n");
    for (const char* name : {"../escape", "a/b", ".."})
    {
        // The name is written straight into the field because it becomes the file name. Names with
        // a path separator or ".." must not produce a log file.
        snprintf(stack.m_name, sizeof(stack.m_name), "%s", name);
        stack.AppendToLog();
        EXPECT_FALSE(FileExists((std::string(GetUserFolder()) + name + ".log").c_str())) << name;
    }
}

TEST_F(Stacks, VehicleParamsForwardToTheStack)
{
    StackCfg stack;
    // The mine layer stands between the two bonus cards, so the lists must pick out the bonuses
    // and keep them in stack order.
    Fill(stack, With(Tank(), {"Bonus1", "Mines", "Bonus2"}));
    VehicleParams* vehicle = stack.GetVehicleParams();
    EXPECT_EQ(vehicle->GetPrimaryWeaponParams(), stack.GetPrimaryWeaponParams());
    EXPECT_EQ(vehicle->GetSecondaryWeaponParams(), stack.GetSecondaryWeaponParams());
    Array<int> codes;
    vehicle->GetBonusCodes(codes);
    ASSERT_EQ(codes.Length(), 2);
    EXPECT_EQ(codes[0], 122);
    EXPECT_EQ(codes[1], 123);
    String names("x;");
    vehicle->GetBonusCodeNames(names);
    // Names are appended to the text already there, with ";" between them and none at the end.
    EXPECT_STREQ(names.c_str(), "x;arm1;dmg2");
    Array<String> list;
    stack.GetBonusCodeNameList(list);
    ASSERT_EQ(list.Length(), 2);
    EXPECT_STREQ(list[1].c_str(), "dmg2");

    VehicleParams loose;
    EXPECT_EQ(loose.GetPrimaryWeaponParams(), nullptr);
    loose.GetBonusCodes(codes);
    // Parameters without a stack leave the caller's list untouched, so the two codes from before
    // remain.
    EXPECT_EQ(codes.Length(), 2);
}
