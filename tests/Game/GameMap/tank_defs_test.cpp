// Tank definitions: the fighting tank, the shown tank and the burnt-out hull as map definitions (keywords,
// defaults, copies, text form), the campaign's build and levels at the match start, the shown tank's model
// build and drawing, and the tank object they make, which leaves its hull when it is destroyed.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/GeneratedMaps.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Continues after every assert, so that the tests which feed odd values reach their own
// expectations.
int TankDefsReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

// Returns the definition's properties as text, which lets the tests compare whole definitions
// without naming each field. A failed write is recorded as a test failure, but the text is still
// returned.
std::string PrintTankDef(ScriptDef& def)
{
    std::unique_ptr<char[]> text(new char[32768]);
    ScriptWriter writer(text.get(), 32768);
    EXPECT_TRUE(def.WriteProperties(writer));
    return text.get();
}

bool ParseTankDef(ScriptDef& def, const std::string& text)
{
    std::unique_ptr<ScriptReader> reader(new ScriptReader());
    reader->SetText("def", text.c_str());
    return def.ParseProperties(*reader);
}

std::string StackText(StackCfg* stack)
{
    char text[STACK_TEXT_SIZE];
    return stack && stack->ToText(text, sizeof(text), false) >= 0 ? std::string(text) : std::string("<none>");
}

// The card ids of a build in order, levels left out.
std::vector<int> CardIds(const StackCfg* stack)
{
    std::vector<int> ids;
    // The null check sits in the loop condition, so a null stack gives an empty list.
    for (int i = 0; stack && i < stack->GetCardCount(); ++i)
        ids.push_back(stack->GetCardAt(i)->cardId);
    return ids;
}

// The stack must not be null. An empty one gives false, so a build that lost its cards cannot pass
// as having the right level.
bool AllLevelsAre(const StackCfg* stack, int level)
{
    for (int i = 0; i < stack->GetCardCount(); ++i)
        if (stack->GetCardAt(i)->level != level)
            return false;
    return stack->GetCardCount() > 0;
}

// Differs from the plain GameMode only in its answer to IsCampaign, so the rows of the campaign
// test can switch that one condition.
struct CampaignTestMode : GameMode
{
    bool IsCampaign() const override { return true; }
};

// A part tree built by hand: the shown tank's drawing walks whatever CreateTankAsmPart made.
struct HandBuiltTankDef : SimpleTankDef
{
    // Takes over the tree: the previous root is deleted, so a new root must come from new and must
    // not be the one already held.
    void SetRoot(TankAsmPart* root)
    {
        delete m_rootPart;
        m_rootPart = root;
    }
};

// The generated card and component records, the game prototypes and a current game mode; the cards come
// from the build folder's data.
class TankDefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest still calls TearDown after a skip here, which is why TearDown checks for it
        // before undoing anything.
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "KORVANE_BUILD_DIR with the generated data is needed";
        SetAssertAnswerOverride(TankDefsReport);
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        // Cards held from earlier are dropped before loading, so each test starts from the
        // generated records alone.
        CardDataMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().LoadAll();
        ResetModels();
        ClearObjectIds();
        GameModeScripted::ResetResultGrade();
        SetTankAsmTextureFilter(false);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        // The selected build, the current mode and the result grade outlive a single test, so each
        // is put back here. The mode is dropped before the prototypes, cards and components are
        // cleared.
        GetSettings().SelectStack(nullptr);
        SetCurrentGameMode(nullptr);
        GameModeScripted::ResetResultGrade();
        DestroyDefinitionPrototypes();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        ResetModels();
        ClearObjectIds();
        FileSystem::Reset();
        SetDataRoot("../");
        SetAssertAnswerOverride(nullptr);
    }
    // A medium tank build of the generated cards, every card at level.
    static void MakeBuild(StackCfg& stack, const char* gun, int level)
    {
        stack.Clear();
        // Only the gun differs between builds made here. Gun_Single and Gun_Double therefore give
        // different id lists, which is how later tests tell the selected build from a tank's own.
        for (const char* name : {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel", gun, "AP"})
        {
            CardCfg* card = stack.AddCardByName(name, level, 1);
            // A failed ASSERT leaves only this helper, not the calling test, which then goes on
            // with a partly filled build.
            ASSERT_NE(card, nullptr) << name;
            EXPECT_GT(card->cardId, 0) << name; // ids count from 1 in the generated cards
        }
    }
};
} // namespace

TEST_F(TankDefsTest, EachClassHasItsKeywordFactoryPrototypeAndObject)
{
    BuildDefinitionPrototypes();
    const struct
    {
        const char* className;
        const char* keyword;
        // Each row carries its own cast check. The SimpleTank row also rules out DeathTankObject,
        // because a hull object would pass the cast to SimpleTankObject as well.
        bool (*madeRightObject)(GameObject*);
    } rows[] = {
        {"TankDef", "Tank", [](GameObject* o) { return dynamic_cast<TankObject*>(o) != nullptr; }},
        {"SimpleTankDef", "SimpleTank",
         [](GameObject* o) { return dynamic_cast<SimpleTankObject*>(o) && !dynamic_cast<DeathTankObject*>(o); }},
        {"DeathTankDef", "DeathTank", [](GameObject* o) { return dynamic_cast<DeathTankObject*>(o) != nullptr; }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.className);
        std::unique_ptr<ScriptDef> def(CreateDefinitionByClassName(row.className));
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->GetClassName(), row.className);
        EXPECT_STREQ(def->GetKeyword(), row.keyword);
        EXPECT_NE(RCast<ActorDef>(def.get()), nullptr);
        ASSERT_NE(FindPrototypeByClassName(row.className), nullptr);
        // Declared after the definition and so destroyed before it, which matters because the
        // object keeps pointing at that definition. The static_cast relies on every class in the
        // table being an ObjectDef.
        std::unique_ptr<GameObject> object(static_cast<ObjectDef*>(def.get())->NewGameObject());
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(row.madeRightObject(object.get()));
        EXPECT_EQ(object->GetDefinition(), def.get());
    }
    // The hull counts as a shown tank but not as a fighting one, so code that looks for TankDef
    // passes over hulls.
    DeathTankDef hull;
    EXPECT_NE(RCast<SimpleTankDef>(&hull), nullptr);
    EXPECT_EQ(RCast<TankDef>(&hull), nullptr);
}

TEST_F(TankDefsTest, AFreshTankIsEasyForTheAiUntilClearedAndKeepsItsBuildThroughClear)
{
    TankDef tank;
    // A new tank starts with 1, while Clear below sets 100: the constructor and Clear do not share
    // this default, so changing one does not change the other.
    EXPECT_FLOAT_EQ(tank.aiDifficulty, 1.0f);
    EXPECT_TRUE(tank.tracksLeaveTrails);
    EXPECT_EQ(tank.levelOffset, 0);
    EXPECT_TRUE(tank.showOnHud);
    EXPECT_TRUE(tank.showOnMap);
    EXPECT_FALSE(tank.showOnMapFar);
    EXPECT_FALSE(tank.ground);
    EXPECT_EQ(tank.GetStoredTransform(), nullptr);
    ASSERT_NE(tank.GetStack(), nullptr);

    // The build, the stored transform and the level offset are all moved off their defaults first;
    // otherwise the checks after Clear would prove nothing.
    MakeBuild(*tank.GetStack(), "Gun_Single", 12);
    const std::string build = StackText(tank.GetStack());
    PhysicsBodyState state;
    state.position = Vector3(1, 2, 3);
    tank.SetStoredTransform(state);
    tank.levelOffset = 4;
    tank.Clear();
    EXPECT_FLOAT_EQ(tank.aiDifficulty, 100.0f);
    EXPECT_EQ(tank.levelOffset, 0);
    EXPECT_EQ(tank.GetStoredTransform(), nullptr);
    // Compared as text rather than by ids, so that a change of the card levels would show too.
    EXPECT_EQ(StackText(tank.GetStack()), build);

    SimpleTankDef shown;
    EXPECT_FALSE(shown.showOnHud);
    EXPECT_FALSE(shown.showOnMap);
    EXPECT_EQ(shown.index, 1);
    // A shown tank has no stack until one is set, whereas a new TankDef already holds one. Code
    // that handles both kinds must allow for null here.
    EXPECT_EQ(shown.GetStack(), nullptr);
    EXPECT_FALSE(shown.buildModel);
    EXPECT_FALSE(shown.textureFilter);
}

TEST_F(TankDefsTest, EachClassesPropertyTextRoundTrips)
{
    TankDef tank;
    SimpleTankDef shown;
    DeathTankDef hull;
    StackCfg build;
    MakeBuild(build, "Gun_Double", 23);
    tank.SetStack(&build);
    tank.levelOffset = -7;
    tank.actorId = 4;
    tank.team = 1;
    shown.SetStack(&build);
    shown.index = 77;
    hull.index = 100000;
    hull.team = TEAM_NEUTRAL;
    // Print, parse into a fresh object and print again: equal texts mean that everything written
    // was also read back. The values set above differ between the classes, and the hull's index of
    // 100000 is the upper limit checked for that property below.
    for (ScriptDef* def : std::initializer_list<ScriptDef*>{&tank, &shown, &hull})
    {
        SCOPED_TRACE(def->GetClassName());
        const std::string text = PrintTankDef(*def);
        std::unique_ptr<ScriptDef> fresh(CreateDefinitionByClassName(def->GetClassName()));
        ASSERT_NE(fresh, nullptr);
        ASSERT_TRUE(ParseTankDef(*fresh, text));
        EXPECT_EQ(PrintTankDef(*fresh), text);
    }
    EXPECT_NE(PrintTankDef(tank).find("level_offset = -7;"), std::string::npos);
    EXPECT_NE(PrintTankDef(tank).find("stack = \""), std::string::npos);
    // Equal texts alone would also come out if the build were dropped both times, so the parsed
    // cards and levels are compared with the source build.
    TankDef read;
    ASSERT_TRUE(ParseTankDef(read, PrintTankDef(tank)));
    EXPECT_EQ(CardIds(read.GetStack()), CardIds(&build));
    EXPECT_TRUE(AllLevelsAre(read.GetStack(), 23));
    // "model" is kept in the text but not offered in the editor.
    tank.RebuildProperties();
    ASSERT_NE(tank.FindProperty("model"), nullptr);
    EXPECT_FALSE(tank.FindProperty("model")->shown);
    shown.RebuildProperties();
    ScriptValue* index = shown.FindProperty("index");
    ASSERT_NE(index, nullptr);
    EXPECT_FLOAT_EQ(index->minimum, 1.0f);
    EXPECT_FLOAT_EQ(index->maximum, 100000.0f);
}

TEST_F(TankDefsTest, CampaignTanksTakeThePlayersBuildOrKeepTheirOwnAtClampedLevels)
{
    // The selected build is at level 40 and the tank's own at 10, so the expected levels show
    // which one they are counted from.
    StackCfg selected;
    MakeBuild(selected, "Gun_Double", 40);
    StackCfg own;
    MakeBuild(own, "Gun_Single", 10);
    GetSettings().SelectStack(&selected);
    // In the campaign the level is counted from the selected build's 40, even for a tank that
    // keeps its own cards: offset 5 gives 45, not 15. The sum is held within 1 to 100, so 40 - 400
    // gives 1 and 40 + 70 gives 100. For computer tanks of team 1 the grade shifts it as well:
    // grade 3 adds 10 for 50, grade 0 takes 5 off for 35.
    const struct
    {
        const char* what;
        bool campaign;
        int actorId;
        int team;
        int levelOffset;
        int grade;
        bool takesSelected;
        int level;
    } rows[] = {
        {"outside the campaign nothing changes", false, 3, 0, 5, 0, false, 10},
        {"outside the campaign a computer tank neither", false, -1, 1, 5, 3, false, 10},
        {"a player slot takes the selected build", true, 3, 0, 5, 0, true, 45},
        {"a computer tank keeps its build", true, -1, 0, 5, 0, false, 45},
        {"slot 255 is no player's", true, 255, 0, 0, 0, false, 40},
        {"a sum of 2 stays", true, -1, 0, -38, 0, false, 2},
        {"a sum of 1 gives 1", true, -1, 0, -39, 0, false, 1},
        {"a sum of 0 gives 1", true, 3, 0, -40, 0, true, 1},
        {"a negative sum gives 1", true, -1, 0, -400, 0, false, 1},
        {"above 100 gives 100", true, 3, 0, 70, 0, true, 100},
        {"team 1 computers follow the scripted grade", true, -1, 1, 0, 3, false, 50},
        {"grade 0 takes 5 off", true, -1, 1, 0, 0, false, 35},
        {"team 1 players ignore the grade", true, 3, 1, 0, 3, true, 40},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Every row gets a new mode, a new tank and its own grade, so no row depends on the one
        // before it.
        SetCurrentGameMode(row.campaign ? new CampaignTestMode() : new GameMode());
        GameModeScripted::StoreResultGrade(float(row.grade));
        TankDef tank;
        tank.SetStack(&own);
        tank.actorId = row.actorId;
        tank.team = static_cast<int8_t>(row.team);
        tank.levelOffset = row.levelOffset;
        // Called last, because it works from the build, slot, team and offset set above.
        tank.OnMatchStart();
        EXPECT_EQ(CardIds(tank.GetStack()), CardIds(row.takesSelected ? &selected : &own));
        EXPECT_TRUE(AllLevelsAre(tank.GetStack(), row.level));
    }
    // Without a selected build (a mission started from the command line) a player's slot keeps its own build:
    // an emptied one would make a tank without model or body.
    GetSettings().SelectStack(nullptr);
    SetCurrentGameMode(new CampaignTestMode());
    TankDef alone;
    alone.SetStack(&own);
    // Slot 0 is a player's slot, so this tank would take the selected build if there were one.
    alone.actorId = 0;
    alone.OnMatchStart();
    EXPECT_EQ(CardIds(alone.GetStack()), CardIds(&own));
    // A selected build without cards is no build either.
    StackCfg empty;
    GetSettings().SelectStack(&empty);
    TankDef withEmpty;
    withEmpty.SetStack(&own);
    withEmpty.actorId = 0;
    withEmpty.OnMatchStart();
    EXPECT_EQ(CardIds(withEmpty.GetStack()), CardIds(&own));
    // Deselected while the local stack still exists, so the settings do not go on naming it after
    // the test returns.
    GetSettings().SelectStack(nullptr);
}

TEST_F(TankDefsTest, MatchConfigGivesTheSelectedBuildWhenThereIsOne)
{
    StackCfg selected;
    MakeBuild(selected, "Gun_Double", 40);
    StackCfg own;
    MakeBuild(own, "Gun_Single", 10);
    TankDef tank;
    tank.SetStack(&own);
    // The same tank is asked twice. Without a selection the call leaves its build alone; with one
    // the build is replaced, and unlike OnMatchStart this needs no campaign mode or player slot.
    tank.ApplyMatchConfig();
    EXPECT_EQ(CardIds(tank.GetStack()), CardIds(&own));
    GetSettings().SelectStack(&selected);
    tank.ApplyMatchConfig();
    EXPECT_EQ(CardIds(tank.GetStack()), CardIds(&selected));
    // Setting null empties a TankDef's stack rather than removing it, so GetStack can still be
    // used. A SimpleTankDef given null does return null, as the next test checks.
    tank.SetStack(nullptr);
    EXPECT_EQ(tank.GetStack()->GetCardCount(), 0);
}

TEST_F(TankDefsTest, AShownTankBuildsOnlyWhenAskedAndAlwaysPutsTheFilterSwitchBack)
{
    StackCfg build;
    MakeBuild(build, "Gun_Single", 5);
    const struct
    {
        bool buildModel;
        bool textureFilter;
        bool remembersRecord;
    } rows[] = {{false, false, false}, {false, true, false}, {true, false, true}, {true, true, true}};
    // All four combinations are run, because the filter wish must have no lasting effect whether
    // or not a model is built.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "build " << row.buildModel << " filter " << row.textureFilter);
        SimpleTankDef shown;
        // Both flags are set before SetStack, since that call is what builds the model; the checks
        // below follow it directly.
        shown.buildModel = row.buildModel;
        shown.textureFilter = row.textureFilter;
        shown.SetStack(&build);
        ASSERT_NE(shown.GetStack(), nullptr);
        // The definition holds a copy of its own, not the caller's stack.
        EXPECT_NE(shown.GetStack(), &build);
        EXPECT_EQ(CardIds(shown.GetStack()), CardIds(&build));
        EXPECT_EQ(shown.GetTankAsm() != nullptr, row.remembersRecord);
        // The part tree is built exactly when asked for.
        EXPECT_EQ(shown.GetRootPart() != nullptr, row.buildModel);
        // SetUp turned this shared switch off, so it must be off again even in the rows that ask
        // for filtering; otherwise one tank would change how later ones are built.
        EXPECT_FALSE(GetTankAsmTextureFilter());
        // Run in every row, so updating and drawing are also tried on a tank without a part tree.
        shown.Update();
        shown.RenderEditor(0);
    }
    SimpleTankDef shown;
    shown.SetStack(nullptr);
    EXPECT_EQ(shown.GetStack(), nullptr);
}

TEST_F(TankDefsTest, ACopiedShownTankCarriesTheBuildButNoModel)
{
    StackCfg build;
    MakeBuild(build, "Gun_Double", 8);
    HandBuiltTankDef shown;
    shown.buildModel = true;
    shown.SetStack(&build);
    // Replaces whatever tree SetStack built, so the original certainly has one and the null root
    // of the copy below means something.
    shown.SetRoot(new TankAsmPart(TankAsmPartKind::Body, nullptr, Matrix(), Matrix(), false));
    shown.index = 9;
    std::unique_ptr<ScriptDef> made(shown.Clone());
    SimpleTankDef* copy = RCast<SimpleTankDef>(made.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetStack(), nullptr);
    // The copy needs its own stack with equal cards; a shared pointer would tie the two
    // definitions' builds together.
    EXPECT_NE(copy->GetStack(), shown.GetStack());
    EXPECT_EQ(CardIds(copy->GetStack()), CardIds(&build));
    EXPECT_FALSE(copy->buildModel);
    EXPECT_EQ(copy->GetRootPart(), nullptr);

    TankDef tank;
    tank.SetStack(&build);
    tank.levelOffset = 3;
    tank.spareValue = 11;
    std::unique_ptr<ScriptDef> tankMade(tank.Clone());
    TankDef* tankCopy = RCast<TankDef>(tankMade.get());
    ASSERT_NE(tankCopy, nullptr);
    EXPECT_EQ(CardIds(tankCopy->GetStack()), CardIds(&build));
    EXPECT_EQ(tankCopy->levelOffset, 3);
    EXPECT_EQ(tankCopy->spareValue, 11);
}

TEST_F(TankDefsTest, TracksUnderASkirtedBodyAreNotDrawn)
{
    // The values index both the parts array and the expected lists, so their order must match that
    // of kinds below.
    enum
    {
        BODY,
        TURRET,
        GUN,
        TRACKS
    };
    const struct
    {
        const char* what;
        bool skirt;
        bool tracksUnderTurret;
        // Parts are listed parent first, then children in the order they were added. In the plain
        // tree the tracks are added before the turret and carry the gun, which gives body, tracks,
        // gun, turret. Under a skirted body the tracks are left out together with the gun; tracks
        // hanging on the turret are kept, since their parent is not the skirted body.
        std::vector<int> drawn;
    } rows[] = {
        {"plain body: everything in tree order", false, false, {BODY, TRACKS, GUN, TURRET}},
        {"skirted body hides its tracks and what hangs on them", true, false, {BODY, TURRET}},
        {"tracks elsewhere are drawn", true, true, {BODY, TURRET, TRACKS, GUN}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        TankAsmPart* parts[4];
        const TankAsmPartKind kinds[4] = {TankAsmPartKind::Body, TankAsmPartKind::Turret, TankAsmPartKind::Gun,
                                          TankAsmPartKind::Tracks};
        for (int i = 0; i < 4; ++i)
            parts[i] = new TankAsmPart(kinds[i], nullptr, Matrix(), Matrix(), false);
        parts[BODY]->SetHasSkirtMesh(row.skirt);
        if (row.tracksUnderTurret)
        {
            parts[BODY]->AddChild(parts[TURRET]);
            parts[TURRET]->AddChild(parts[TRACKS]);
            parts[TRACKS]->AddChild(parts[GUN]);
        }
        else
        {
            // The gun is hung on the tracks on purpose, to show that hiding a part also hides what
            // is below it.
            parts[BODY]->AddChild(parts[TRACKS]);
            parts[TRACKS]->AddChild(parts[GUN]);
            parts[BODY]->AddChild(parts[TURRET]);
        }
        HandBuiltTankDef shown;
        shown.SetRoot(parts[BODY]);
        Array<TankAsmPart*> drawn;
        shown.CollectDrawnParts(drawn);
        // Pointers are turned back into indices, so the comparison covers the order and a failure
        // prints readable numbers.
        std::vector<int> order;
        for (TankAsmPart* part : drawn)
            for (int i = 0; i < 4; ++i)
                if (part == parts[i])
                    order.push_back(i);
        EXPECT_EQ(order, row.drawn);
    }
}

TEST_F(TankDefsTest, PartTreesFollowTheirRootAndRefuseUnknownMatrixKinds)
{
    TankAsmPart* body = new TankAsmPart(TankAsmPartKind::Body, nullptr, Matrix(), Matrix(), false);
    Matrix bind;
    bind.SetTranslation(Vector3(0, 2, 0));
    TankAsmPart* turret = new TankAsmPart(TankAsmPartKind::Turret, nullptr, Matrix(), bind, false);
    body->AddChild(turret);
    body->AddChild(turret); // a part has one parent
    EXPECT_EQ(body->GetChildren().Length(), 1);
    EXPECT_EQ(turret->GetParent(), body);
    // Matrix kinds outside the known range are refused with false instead of being written. Kind 1
    // is valid and is read below as the world matrix.
    for (int kind : {0, 5, -1})
        EXPECT_FALSE(body->SetMatrix(kind, Matrix()));
    HandBuiltTankDef shown;
    shown.SetRoot(body);
    shown.SetPosition(Vector3(10, 0, 5));
    // Update carries the definition's position down the tree: the turret's bind offset (0, 2, 0)
    // plus the position (10, 0, 5) gives (10, 2, 5), which stands in elements 12 to 14 of the
    // matrix.
    shown.Update();
    const Matrix* world = turret->GetMatrixPtr(1);
    EXPECT_FLOAT_EQ(world->m[12], 10.0f);
    EXPECT_FLOAT_EQ(world->m[13], 2.0f);
    EXPECT_FLOAT_EQ(world->m[14], 5.0f);
    EXPECT_EQ(body->GetCategory(), FAMILY_BODY);
    EXPECT_EQ(turret->GetCategory(), FAMILY_TURRET);
}

TEST_F(TankDefsTest, TheTankObjectTakesItsDefinitionsBuildTrailsAndBodyState)
{
    TankDef def;
    def.tracksLeaveTrails = false;
    TankObject plain(&def);
    // The object uses the definition's own stack, not a copy, so the definition must outlive it;
    // here it is declared first and therefore destroyed last.
    EXPECT_EQ(plain.GetStackCfg(), def.GetStack());
    EXPECT_FALSE(plain.tracksLeaveTrails);
    PhysicsBodyState state;
    state.position = Vector3(4, 5, 6);
    def.SetStoredTransform(state);
    def.tracksLeaveTrails = true;
    TankObject restored(&def);
    EXPECT_TRUE(restored.tracksLeaveTrails);
    // Making an object from the stored transform does not use it up: the definition still has it
    // afterwards.
    ASSERT_NE(def.GetStoredTransform(), nullptr);
    EXPECT_FLOAT_EQ(def.GetStoredTransform()->position.y, 5.0f);
}

TEST_F(TankDefsTest, ADestroyedTankLeavesItsBurntOutHullOnce)
{
    // Both passes add the tank's definition to the registry, but only the first tells the mode
    // about it. In the second the mode has no registry to put the hull's definition in.
    for (bool withRegistry : {true, false})
    {
        SCOPED_TRACE(withRegistry ? "the map's registry owns the hull" : "the hull owns its definition");
        GameModeKelvo* mode = new GameModeKelvo();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        mode->CreateMapFactory(); // objects take their definitions' teams through it
        MapEditor registry;
        if (withRegistry)
            mode->SetMapEditor(&registry);
        TankDef* def = new TankDef();
        def->SetName("tank_007");
        MakeBuild(*def->GetStack(), "Gun_Single", 3);
        def->team = 1;
        def->SetPosition(Vector3(12.0f, 3.0f, -4.0f));
        registry.AddDef(def);
        TankObject* tank = dynamic_cast<TankObject*>(mode->CreateObject(def, nullptr));
        ASSERT_NE(tank, nullptr);
        // The hull is named after the tank's build, not after the definition's name "tank_007".
        const std::string hullName = std::string(def->GetStack()->GetName()) + "_death";
        int before = 0;
        for (GameObject* o : mode->GetObjects())
            before += dynamic_cast<DeathTankObject*>(o) != nullptr;
        EXPECT_EQ(before, 0);

        // The tank passes through two states after being alive, and the count below must still be
        // one: a second hull made on the way to the wreck would show as 2.
        tank->SetState(GAMEOBJECT_DESTROYED);
        tank->SetState(GAMEOBJECT_WRECK);
        DeathTankObject* hull = nullptr;
        int hulls = 0;
        for (GameObject* o : mode->GetObjects())
            if (DeathTankObject* h = dynamic_cast<DeathTankObject*>(o))
            {
                hull = h;
                ++hulls;
            }
        ASSERT_EQ(hulls, 1);
        DeathTankDef* hullDef = hull->GetDeathTankDef();
        ASSERT_NE(hullDef, nullptr);
        EXPECT_EQ(std::string(hullDef->GetName()), hullName);
        EXPECT_EQ(hullDef->team, TEAM_NEUTRAL);
        EXPECT_EQ(hull->GetTeamId(), TEAM_NEUTRAL);
        EXPECT_FALSE(hullDef->showOnHud);
        // The tag holds the destroyed tank's id, which links the hull to the tank it came from.
        EXPECT_EQ(hullDef->GetTag(), tank->GetId());
        EXPECT_FLOAT_EQ(hullDef->GetPosition().x, 12.0f);
        EXPECT_FLOAT_EQ(hullDef->GetPosition().z, -4.0f);
        EXPECT_EQ(CardIds(hullDef->GetStack()), CardIds(def->GetStack()));
        EXPECT_EQ(hull->GetDeathKind(), 0);
        // One line covers both passes: the lookup must find this very definition when the mode
        // knows the registry, and must not when it does not.
        EXPECT_EQ(registry.FindObjectDef(hullName.c_str()) == hullDef, withRegistry);
        SetCurrentGameMode(nullptr); // the mode deletes its objects before the registry goes
    }
}

TEST(GameModeScriptedGrade, TheGradeIsTheTruncatedResult)
{
    const struct
    {
        float result;
        int grade;
    } rows[] = {
        {0.0f, 0},
        {2.9f, 2},
        {-1.5f, -1},
        {100.0f, 100},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e20f, std::numeric_limits<int>::max()},
        {-1e20f, std::numeric_limits<int>::min()},
    };
    // The grade is shared by the whole process, so this start value holds only if earlier tests
    // reset it, as the fixture's TearDown does and as the last line here does.
    EXPECT_EQ(GameModeScripted::GetResultGrade(), 0);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.result);
        GameModeScripted::StoreResultGrade(row.result);
        EXPECT_EQ(GameModeScripted::GetResultGrade(), row.grade);
    }
    GameModeScripted::ResetResultGrade();
}

TEST_F(TankDefsTest, TheSampleMatchPutsATankOfTeam1WithItsBuildIntoTheMatch)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    GameModeKelvo* mode = new GameModeKelvo();
    SetCurrentGameMode(mode);
    mode->CreateTeams();
    mode->CreateMapFactory();
    {
        // The document stays in this inner block because the mode and the tank use its
        // definitions. The mode has to be dropped before the block ends.
        MapDocument document;
        ASSERT_TRUE(ReadGeneratedMapDocument(build, "sample_match", document));
        TankDef* def = RCast<TankDef>(document.definitions->FindObjectDef("tank_001"));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->team, 1);
        // An id of -1 marks a computer tank, so no player slot takes it over.
        EXPECT_EQ(def->actorId, -1);
        EXPECT_TRUE(def->SpawnsAtMatchStart(1, 0, false));
        ASSERT_GT(def->GetStack()->GetCardCount(), 0);
        mode->SetMapEditor(document.definitions);
        TankObject* tank = dynamic_cast<TankObject*>(mode->CreateObject(def, nullptr));
        ASSERT_NE(tank, nullptr);
        EXPECT_EQ(tank->GetStackCfg(), def->GetStack());
        EXPECT_EQ(tank->GetTeamId(), 1);
        // Ends the mode and its objects while the document's definitions still exist; in the
        // reverse order the tank would be left pointing at a deleted definition.
        SetCurrentGameMode(nullptr);
        mode = nullptr;
    }
}
