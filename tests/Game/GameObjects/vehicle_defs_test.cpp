// The map's vehicle definitions: keywords, the objects they make, their defaults, copies and texts, the
// airplane's configuration record and model, and the ground vehicle's car id bounded by the car records.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Configs/CarCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "Game/GameMap/Script/defs/HelicopterDef.h"
#include "Game/GameMap/Script/defs/NavalVehicleDef.h"
#include "Game/GameMap/Script/defs/PathMoveObjectDef.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/VehicleObjects.h"
#include "SDK/GameMap/Script/defs/BasicHumanDef.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "support/ScopedDataFolders.h"

namespace
{
// The writer fills a 32 KB heap buffer, and the return copies it into a string before the buffer
// is freed. The copy runs up to the first zero byte, so it relies on the writer ending its text. A
// failed write is reported but does not stop the test: the caller still gets what was written.
std::string VehiclePrint(ScriptDef& def)
{
    std::unique_ptr<char[]> text(new char[32768]);
    ScriptWriter writer(text.get(), 32768);
    EXPECT_TRUE(def.WriteProperties(writer));
    return text.get();
}

// Reads a script text into an existing definition and hands back the parser's verdict, so that
// callers can assert on it. "def" is the source name given to the reader.
bool VehicleParse(ScriptDef& def, const std::string& text)
{
    ScriptReader reader;
    reader.SetText("def", text.c_str());
    return def.ParseProperties(reader);
}

// The keys of a printed text, in order.
std::vector<std::string> VehicleKeys(const std::string& text)
{
    // A key is what stands before the first " = " of a line; lines without one are skipped.
    // Repeated keys are kept, which the key order test needs: the path mover prints "mass" once
    // among the actor's keys and once among its own.
    std::vector<std::string> keys;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (const size_t at = line.find(" = "); at != std::string::npos)
            keys.push_back(line.substr(0, at));
    return keys;
}

// Gives the caller ownership of a new definition, or null when the class name makes nothing or
// makes something that is not an ObjectDef. In the second case the object is deleted here, since
// no pointer to it goes out.
std::unique_ptr<ObjectDef> MakeVehicleDef(const char* className)
{
    ScriptDef* made = CreateDefinitionByClassName(className);
    ObjectDef* def = made ? RCast<ObjectDef>(made) : nullptr;
    if (!def)
        delete made;
    return std::unique_ptr<ObjectDef>(def);
}

// Record files in a temp data root, loaded by their managers; cleared on both ends.
class VehicleDefTest : public ::testing::Test
{
protected:
    // The plane and car managers are singletons that outlive a test, so records from an earlier
    // test could otherwise decide which record a new definition picks.
    void SetUp() override { ClearRecords(); }
    void TearDown() override
    {
        ClearRecords();
        // Runs after every test of the fixture, also after those that built no prototypes; only
        // the keyword test builds them.
        DestroyDefinitionPrototypes();
    }
    static void ClearRecords()
    {
        PlanesMgr::GetInstance().Clear();
        CarMgr::GetInstance().Clear();
    }
    // Writes one record file and rewrites the whole list with every file added so far. Nothing is
    // loaded yet: the test calls LoadAll once its last record is written. The file name and the
    // name inside the record are separate, so a record can carry a name such as "../escape" while
    // its file stays inside the folder.
    void PlaneRecord(const std::string& file, const std::string& name, int id)
    {
        folders.root.Write("data/configs/planes/" + file + ".cfg",
                           "PlaneCfg\n{\n\tname \"" + name + "\"\n\tid " + std::to_string(id) + "\n}\n");
        planeList += file + "\n";
        folders.root.Write("data/configs/planes/planes.lst", planeList);
    }
    // Writes cars with the ids 0 to count - 1 and, unlike PlaneRecord, loads them at once.
    // CarRecords(5) gives car_0 to car_4, so 4 is the last id that has a record.
    void CarRecords(int count)
    {
        std::string list;
        for (int id = 0; id < count; ++id)
        {
            const std::string name = "car_" + std::to_string(id);
            folders.root.Write("data/configs/cars/" + name + ".cfg",
                               "CarCfg\n{\n\tname \"" + name + "\"\n\tid " + std::to_string(id) + "\n}\n");
            list += name + "\n";
        }
        folders.root.Write("data/configs/cars/cars.lst", list);
        CarMgr::GetInstance().LoadAll();
    }

    // Both members start afresh for each test, because gtest builds a new fixture object every
    // time; planeList therefore lists only the current test's planes.
    ScopedDataFolders folders;
    std::string planeList;
};
} // namespace

TEST_F(VehicleDefTest, EachClassHasItsKeywordObjectAndPrototype)
{
    const struct
    {
        const char* className;
        const char* keyword;
        bool prototype;
        // Checks the type of the made object. The airplane's row also refuses a BoatObject, so a
        // boat made by mistake could not pass for an airplane through a shared base.
        bool (*madeRightObject)(GameObject*);
    } rows[] = {
        {"AirplaneDef", "plane", true,
         [](GameObject* o) { return dynamic_cast<AirplaneObject*>(o) && !dynamic_cast<BoatObject*>(o); }},
        {"BoatDef", "boat", true, [](GameObject* o) { return dynamic_cast<BoatObject*>(o) != nullptr; }},
        {"GroundVehicleDef", "gndvehicle", true,
         [](GameObject* o) { return dynamic_cast<GroundVehicleObject*>(o) != nullptr; }},
        {"HelicopterDef", "heli", false, [](GameObject* o) { return dynamic_cast<Helicopter*>(o) != nullptr; }},
        {"NavalVehicleDef", "navalvehicle", true,
         [](GameObject* o) { return dynamic_cast<NavalVehicleObject*>(o) != nullptr; }},
        {"PathMoveObjectDef", "freemoveobj", true,
         [](GameObject* o) { return dynamic_cast<PathMoveObject*>(o) != nullptr; }},
    };
    // Needed for the FindPrototypeByClassName check only: the other tests create definitions by
    // class name without it. HelicopterDef can be created by name and still has no prototype,
    // hence its false.
    BuildDefinitionPrototypes();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.className);
        std::unique_ptr<ObjectDef> def = MakeVehicleDef(row.className);
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->GetClassName(), row.className);
        EXPECT_STREQ(def->GetKeyword(), row.keyword);
        EXPECT_NE(def->AsActorDef(), nullptr);
        EXPECT_EQ(FindPrototypeByClassName(row.className) != nullptr, row.prototype);
        // Declared after def, so the object is destroyed first and its pointer to the definition
        // stays valid for as long as it lives.
        std::unique_ptr<GameObject> object(def->NewGameObject());
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(row.madeRightObject(object.get()));
        EXPECT_EQ(object->GetDefinition(), def.get());
    }
}

TEST_F(VehicleDefTest, FreshDefinitionsStartWithoutModelAtTheirGroundAndMass)
{
    const struct
    {
        const char* className;
        bool ground;
        float mass;
    } rows[] = {
        {"AirplaneDef", false, 30.0f},      {"BoatDef", true, 40.0f},   {"GroundVehicleDef", true, 10.0f},
        {"HelicopterDef", true, 20.0f},     {"NavalVehicleDef", true, 20.0f},
        {"PathMoveObjectDef", true, 20.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.className);
        std::unique_ptr<ObjectDef> def = MakeVehicleDef(row.className);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->model, nullptr);
        EXPECT_EQ(def->ground, row.ground);
        EXPECT_FLOAT_EQ(def->mass, row.mass);
        // Changed and cleared, it is as new again.
        def->mass = 77.0f;
        // Flipped rather than set to a constant, so that the value differs from the default for
        // the airplane (false) as well as for the others (true). Otherwise Clear could pass
        // without restoring anything.
        def->ground = !row.ground;
        def->Clear();
        EXPECT_EQ(def->ground, row.ground);
        EXPECT_FLOAT_EQ(def->mass, row.mass);
    }
    // The path mover holds two masses: the inherited one, 20 in the table above, and its own, 10.
    // The mass entry test below shows how they meet in a text.
    PathMoveObjectDef mover;
    EXPECT_FLOAT_EQ(mover.ownMass, 10.0f);
    AirplaneDef plane;
    EXPECT_FLOAT_EQ(plane.speed, 30.0f);
    EXPECT_TRUE(plane.randomOffset);
    EXPECT_EQ(plane.maxOffset, Vector3(20.0f, 20.0f, 20.0f));
}

// The own keys follow the actor's, in order; a text with every own key changed prints the same after it is
// read into a fresh definition.
TEST_F(VehicleDefTest, OwnKeysComeLastInOrderAndTextsRoundTrip)
{
    const struct
    {
        const char* className;
        std::vector<std::string> ownKeys;
        const char* text;
    } rows[] = {
        {"BoatDef",
         {"path", "speed", "MaxSpeed", "acceleration", "SwingMaxRoll", "SwingMaxPitch", "Slerp", "rudder", "armor",
          "damage", "fixedPysics"},
         "speed = 4.5; MaxSpeed = 12; acceleration = 2; SwingMaxRoll = 7; SwingMaxPitch = 8; Slerp = 0.5; "
         "rudder = 30; armor = 2; damage = 3; fixedPysics = true;"},
        {"AirplaneDef", {"speed", "path", "randomOffset", "maxOffset"},
         "speed = 55; randomOffset = false; maxOffset = (1.5, 2.5, 3.5);"},
        {"GroundVehicleDef",
         {"NoPhysics", "weapon", "speed", "MaxSpeed", "acceleration", "car_id", "rotation", "speedModifier"},
         "NoPhysics = false; weapon = 3; speed = 1; MaxSpeed = 9; acceleration = 4; rotation = 15; "
         "speedModifier = 0.25;"},
        {"HelicopterDef", {"weapon", "tank_id"}, "weapon = 2; tank_id = 6;"},
        {"NavalVehicleDef",
         {"path", "weapon", "speed", "MaxSpeed", "acceleration", "SwingAmplitude", "SwingFrequency", "SwingSpeed",
          "SwingMaxPitch"},
         "weapon = 1; speed = 2; MaxSpeed = 3; acceleration = 4; SwingAmplitude = 5; SwingFrequency = 6; "
         "SwingSpeed = 7; SwingMaxPitch = 8;"},
        // Both "mass" entries read into the inherited mass: only equal masses print back the same.
        {"PathMoveObjectDef", {"path", "StartPathPos", "speed", "MaxSpeed", "acceleration", "mass"},
         "StartPathPos = 12; speed = -3; MaxSpeed = 9; acceleration = 1; mass = 10;"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.className);
        std::unique_ptr<ObjectDef> def = MakeVehicleDef(row.className);
        ASSERT_NE(def, nullptr);
        // The keys of a plain ActorDef are the baseline, so a new actor key needs no change in
        // this table. The temporary definition lives until the end of the full expression, by
        // which time its text has been copied out.
        const std::vector<std::string> actorKeys = VehicleKeys(VehiclePrint(*MakeVehicleDef("ActorDef")));
        const std::vector<std::string> keys = VehicleKeys(VehiclePrint(*def));
        // Must be an ASSERT: the ranges below step actorKeys.size() entries into keys and would
        // run past the end of a shorter list. For BoatDef the total has to be the actor's count
        // plus 11.
        ASSERT_EQ(keys.size(), actorKeys.size() + row.ownKeys.size());
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + actorKeys.size()), actorKeys);
        EXPECT_EQ(std::vector<std::string>(keys.begin() + actorKeys.size(), keys.end()), row.ownKeys);

        const std::string fresh = VehiclePrint(*def);
        ASSERT_TRUE(VehicleParse(*def, row.text));
        const std::string text = VehiclePrint(*def);
        // Guards the round trip: if the text had changed nothing, two fresh definitions would
        // print alike and the comparison below would prove nothing.
        EXPECT_NE(text, fresh);
        // The printed text goes into a second, fresh definition; read back into def, a key lost in
        // the text would go unnoticed because def already holds its value.
        std::unique_ptr<ObjectDef> copy = MakeVehicleDef(row.className);
        ASSERT_TRUE(VehicleParse(*copy, text));
        EXPECT_EQ(VehiclePrint(*copy), text);
    }
}

namespace
{
// The value printed for a key (its last entry: the own keys follow the actor's), or "" when absent.
std::string VehiclePrintedValue(const std::string& text, const std::string& key)
{
    // Each matching line overwrites the last, which makes the final entry win. The key must begin
    // the line, so "speed" does not match "MaxSpeed". For "speed = 4.5;" the value starts at 5 + 3
    // = 8, the semicolon is at 11, and 11 - 5 - 3 = 3 characters give "4.5".
    std::string value;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + " = ", 0) == 0)
            value = line.substr(key.size() + 3, line.find(';') - key.size() - 3);
    return value;
}
} // namespace

// Every own key of a fresh definition prints the default its definition always had; a definition with every
// own key changed prints as new again after Clear.
TEST_F(VehicleDefTest, FreshDefinitionsPrintTheirDefaultsAndClearRestoresThem)
{
    // The values are compared as printed text, so booleans are upper case and whole floats have no
    // decimals. BasicHumanDef is checked here too: its seven values equal those of
    // GroundVehicleDef, which adds car_id.
    const struct
    {
        const char* className;
        std::vector<std::pair<std::string, std::string>> defaults;
    } rows[] = {
        {"BoatDef",
         {{"speed", "0"}, {"MaxSpeed", "30"}, {"acceleration", "15"}, {"SwingMaxRoll", "5"}, {"SwingMaxPitch", "5"},
          {"Slerp", "1.5"}, {"rudder", "25"}, {"armor", "1"}, {"damage", "1"}, {"fixedPysics", "FALSE"}}},
        {"NavalVehicleDef",
         {{"weapon", "0"}, {"speed", "0"}, {"MaxSpeed", "10"}, {"acceleration", "3"}, {"SwingAmplitude", "10"},
          {"SwingFrequency", "1"}, {"SwingSpeed", "1"}, {"SwingMaxPitch", "10"}}},
        {"PathMoveObjectDef", {{"StartPathPos", "0"}, {"speed", "0"}, {"MaxSpeed", "10"}, {"acceleration", "3"}}},
        {"BasicHumanDef",
         {{"NoPhysics", "TRUE"}, {"weapon", "0"}, {"speed", "0"}, {"MaxSpeed", "20"}, {"acceleration", "10"},
          {"rotation", "40"}, {"speedModifier", "1"}}},
        {"GroundVehicleDef",
         {{"NoPhysics", "TRUE"}, {"weapon", "0"}, {"speed", "0"}, {"MaxSpeed", "20"}, {"acceleration", "10"},
          {"car_id", "0"}, {"rotation", "40"}, {"speedModifier", "1"}}},
        {"HelicopterDef", {{"weapon", "0"}, {"tank_id", "0"}}},
        {"AirplaneDef", {{"speed", "30"}, {"randomOffset", "TRUE"}, {"maxOffset", "(20, 20, 20)"}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.className);
        std::unique_ptr<ObjectDef> def = MakeVehicleDef(row.className);
        ASSERT_NE(def, nullptr);
        const std::string fresh = VehiclePrint(*def);
        std::string changed;
        for (const auto& [key, value] : row.defaults)
        {
            EXPECT_EQ(VehiclePrintedValue(fresh, key), value) << key;
            // Picks a value that differs from the default by the look of its text: booleans flip,
            // a vector becomes (1, 2, 3), a number becomes 7. This works while no default in the
            // table is 7 or (1, 2, 3); a new row with such a default would leave its key
            // unchanged.
            const std::string other = value == "TRUE" ? "FALSE" : value == "FALSE" ? "TRUE"
                                      : value[0] == '(' ? "(1, 2, 3)" : "7";
            changed += key + " = " + other + "; ";
        }
        ASSERT_TRUE(VehicleParse(*def, changed));
        EXPECT_NE(VehiclePrint(*def), fresh);
        def->Clear();
        // Compares the whole text, so Clear also has to leave the actor's keys as they were in a
        // fresh definition.
        EXPECT_EQ(VehiclePrint(*def), fresh);
    }
}

TEST_F(VehicleDefTest, PathMoverMassEntriesBothSetTheInheritedMass)
{
    PathMoveObjectDef saved;
    saved.mass = 20.0f;
    saved.ownMass = 25.0f;
    const std::string text = VehiclePrint(saved);
    // The inherited mass is printed first and the mover's own second. The order decides the
    // outcome below, since the later entry overwrites the earlier one.
    EXPECT_LT(text.find("mass = 20"), text.find("mass = 25"));
    PathMoveObjectDef read;
    ASSERT_TRUE(VehicleParse(read, text));
    EXPECT_FLOAT_EQ(read.mass, 25.0f);
    // A text does not carry ownMass over: 20 and 25 are written, both are read into mass, which
    // ends at 25, and ownMass keeps its starting value of 10.
    EXPECT_FLOAT_EQ(read.ownMass, 10.0f);
}

TEST_F(VehicleDefTest, ClonesCopyOwnValuesButTheGroundVehicleSpeedModifier)
{
    GroundVehicleDef car;
    car.carId = 3;
    car.rotation = 12.0f;
    car.speedModifier = 4.0f;
    std::unique_ptr<ScriptDef> carCopy(car.Clone());
    GroundVehicleDef* c = RCast<GroundVehicleDef>(carCopy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->carId, 3);
    EXPECT_FLOAT_EQ(c->rotation, 12.0f);
    // The clone starts at the default 1 instead of taking over the 4 set above; carId and rotation
    // are copied.
    EXPECT_FLOAT_EQ(c->speedModifier, 1.0f);

    const struct
    {
        const char* className;
        // Returns the address of the field, so one function per class serves both to set the id
        // and to read it from the clone. The own keys of these three classes include no weapon, so
        // comparing printed texts is not relied on to show that the id was copied.
        int32_t* (*weaponId)(ObjectDef*);
    } rows[] = {
        {"BoatDef", [](ObjectDef* d) { return &RCast<BoatDef>(d)->weaponId; }},
        {"AirplaneDef", [](ObjectDef* d) { return &RCast<AirplaneDef>(d)->weaponId; }},
        {"PathMoveObjectDef", [](ObjectDef* d) { return &RCast<PathMoveObjectDef>(d)->weaponId; }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.className);
        std::unique_ptr<ObjectDef> def = MakeVehicleDef(row.className);
        ASSERT_NE(def, nullptr);
        *row.weaponId(def.get()) = 9;
        // Moves one printed key off its default (30 for the airplane, 0 for the other two), so
        // that the text comparison below also covers a changed value.
        ASSERT_TRUE(VehicleParse(*def, "speed = 6.5;"));
        std::unique_ptr<ScriptDef> copy(def->Clone());
        ObjectDef* o = copy ? RCast<ObjectDef>(copy.get()) : nullptr;
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(*row.weaponId(o), 9);
        EXPECT_EQ(VehiclePrint(*o), VehiclePrint(*def));
    }
}

TEST_F(VehicleDefTest, CarIdOutsideTheRecordsReadsAsZero)
{
    // With the ids 0 to 4 loaded, 4 and 5 in the rows are the two sides of the upper bound.
    CarRecords(5);
    Model shown;
    const struct
    {
        const char* text;
        bool withModel;
        int carId;
    } rows[] = {
        {"car_id = 12;", true, 0}, {"car_id = 5;", true, 0}, {"car_id = 4;", true, 4},
        {"car_id = -3;", true, 0}, {"car_id = 0;", true, 0},
        // Without a model only an edit of the key itself checks it.
        {"car_id = 12;", false, 12},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        GroundVehicleDef car;
        // A new ground vehicle takes up the record with id 0 by itself, provided the cars were
        // loaded before it was constructed.
        ASSERT_NE(car.carConfig, nullptr);
        EXPECT_EQ(car.carConfig->id, 0);
        car.model = row.withModel ? &shown : nullptr;
        ASSERT_TRUE(VehicleParse(car, row.text));
        EXPECT_EQ(car.carId, row.carId);
        // An edit of "car_id" checks it whatever the model.
        car.model = nullptr;
        // Plays an edit of the one key: the field is set directly, the property list is rebuilt so
        // that "car_id" can be looked up, and that property is passed on as the one changed. Here
        // 12 becomes 0 even without a model, while in the last row parsing alone leaves it at 12.
        car.carId = 12;
        car.RebuildProperties();
        car.OnPropertiesLoaded(car.FindProperty("car_id"), false);
        EXPECT_EQ(car.carId, 0);
        car.model = nullptr;
    }
    CarMgr::GetInstance().Clear();
    GroundVehicleDef none;
    // Without any car records a definition can still be constructed, but its carConfig is null, so
    // users of the pointer have to check it.
    EXPECT_EQ(none.carConfig, nullptr);
}

TEST_F(VehicleDefTest, PlaneIdPicksTheRecordAndOnlyASafeNameFormsAModelPath)
{
    const struct
    {
        const char* name;
        const char* path; // "" when none is formed
    } paths[] = {
        {"trainer_0", "data/models/airplanes/trainer_0/trainer_0.POD"},
        {"..", ""},
        {"../../user/x", ""},
        {"a..b", ""},
        {"sub/plane", ""},
        {"sub\\plane", ""},
        {"", ""},
    };
    for (const auto& row : paths)
    {
        SCOPED_TRACE(row.name);
        // Starts as "x" so that a refused name is seen to empty the buffer, not just to leave it
        // alone.
        char out[128] = "x";
        EXPECT_EQ(AirplaneDef::FormPlaneModelPath(row.name, out, sizeof(out)), row.path[0] != '\0');
        EXPECT_STREQ(out, row.path);
    }
    // Too short for any plane: "data/models/airplanes/" alone takes 22 characters. The call must
    // fail and leave an empty string, not a path cut off in the middle.
    char small[16] = "x";
    EXPECT_FALSE(AirplaneDef::FormPlaneModelPath("trainer_0", small, sizeof(small)));
    EXPECT_STREQ(small, "");

    // The ids have gaps on purpose: three records, but ids 0, 3 and 4, so a lookup by position
    // instead of by id would show up. Id 0 is the one a new AirplaneDef picks.
    PlaneRecord("trainer", "trainer", 0);
    PlaneRecord("escape", "../escape", 3);
    PlaneRecord("nested", "sub/plane", 4);
    PlanesMgr::GetInstance().LoadAll();
    ASSERT_EQ(PlanesMgr::GetInstance().GetCount(), 3);

    Model kept;
    const struct
    {
        int id;
        const char* configName; // none when no record has the id
    } rows[] = {{3, "../escape"}, {4, "sub/plane"}, {17, nullptr}, {-1, nullptr}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.id);
        AirplaneDef plane;
        ASSERT_NE(plane.planeConfig, nullptr);
        EXPECT_STREQ(plane.planeConfig->name, "trainer");
        // A marker for "model untouched". Two of the ids lead to names that form no path and two
        // have no record, so in all four cases SetPlaneId has to leave this pointer in place.
        plane.model = &kept;
        plane.SetPlaneId(row.id);
        // The id is stored even when no record has it; planeConfig is then null. A planeId such as
        // 17 therefore does not show that a record exists.
        EXPECT_EQ(plane.planeId, row.id);
        EXPECT_EQ(plane.model, &kept);
        if (row.configName)
        {
            ASSERT_NE(plane.planeConfig, nullptr);
            EXPECT_STREQ(plane.planeConfig->name, row.configName);
        }
        else
            EXPECT_EQ(plane.planeConfig, nullptr);
        // No key holds the plane id: a read text leaves the record Clear chose.
        AirplaneDef read;
        ASSERT_TRUE(VehicleParse(read, VehiclePrint(plane)));
        EXPECT_EQ(read.planeId, 0);
        ASSERT_NE(read.planeConfig, nullptr);
        EXPECT_STREQ(read.planeConfig->name, "trainer");
    }
    PlanesMgr::GetInstance().Clear();
    AirplaneDef none;
    EXPECT_EQ(none.planeConfig, nullptr);
}

// The generated airplane records: id 0 is the definitions' default, and each record's id brings its model.
TEST(VehicleDefData, GeneratedPlaneRecordsBringTheirModels)
{
    if (UseBuildDataRoot().empty())
        GTEST_SKIP() << "KORVANE_BUILD_DIR with the generated data is needed";
    ResetModels();
    PlanesMgr::GetInstance().Clear();
    CarMgr::GetInstance().Clear();
    PlanesMgr::GetInstance().LoadAll();
    CarMgr::GetInstance().LoadAll();
    ASSERT_NE(CarMgr::GetInstance().FindById(0), nullptr);
    GroundVehicleDef car;
    ASSERT_NE(car.carConfig, nullptr);
    EXPECT_STREQ(car.carConfig->name, "jeep_0");

    AirplaneDef plane;
    ASSERT_NE(plane.planeConfig, nullptr);
    EXPECT_EQ(plane.planeConfig->id, 0);
    // One definition goes through all the records, so each SetPlaneId also has to replace the
    // model the previous one brought. The record's name serves as both folder and file name:
    // trainer_0 would give data/models/airplanes/trainer_0/trainer_0.POD.
    for (int i = 0; i < PlanesMgr::GetInstance().GetCount(); ++i)
    {
        const BasicCfg* record = PlanesMgr::GetInstance().GetConfig(i);
        SCOPED_TRACE(record->name);
        plane.SetPlaneId(record->id);
        ASSERT_NE(plane.model, nullptr);
        const std::string expected =
            std::string("data/models/airplanes/") + record->name + "/" + record->name + ".POD";
        EXPECT_STREQ(plane.model->fileName, expected.c_str());
    }
    // A plain TEST has no TearDown, and the managers, models, file system and data root are shared
    // by the whole process. They are put back by hand so that tests run later do not find the
    // generated data.
    PlanesMgr::GetInstance().Clear();
    CarMgr::GetInstance().Clear();
    ResetModels();
    FileSystem::Reset();
    SetDataRoot("../");
}
