// The game's console commands in the build a player gets (this binary is never linked with the developer
// library): the command table and its usage lines, the card commands missing, and the commands acting on the
// current game mode with their refusals (no mode, a networked match, numbers out of bounds).
#include "tests/GameObjects/CurrentModeFixture.h"

#include "Game/PlayerData/Settings.h"
#include "Game/Screens/DebugCommand.h"
#include "Game/Screens/GameConsoleCommands.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/utils/CVarTrie.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/GLConsole.h"
#include "support/TempDir.h"

#include <cmath>
#include <memory>

namespace
{
// Records what the commands do to it instead of dying or moving.
class TargetObject : public GameObject
{
public:
    // A null def makes an unnamed object, which Add passes for a negative index.
    explicit TargetObject(ObjectDef* def) : GameObject(def) {}
    // The base method is not called, so even the huge amount of a kill is only noted and the
    // object stays usable for the next case.
    void ApplyDamage(float amount) override { damage.push_back(amount); }
    std::vector<float> damage;
};

class RecordingMode : public GameMode
{
public:
    // Both lists grow together, so the same index in each belongs to one call. The position is
    // kept as the pointer itself, so a null argument can be told apart from a real place.
    void RepositionObject(GameObject* object, const Vector3* position) override
    {
        repositioned.push_back(object);
        positions.push_back(position);
    }
    std::vector<GameObject*> repositioned;
    std::vector<const Vector3*> positions;
};

// The callbacks take a pointer to a vector they may change, so each call gets its own freshly
// built list of owned strings.
std::vector<std::string> Words(std::initializer_list<const char*> words)
{
    std::vector<std::string> out;
    for (const char* w : words)
        out.emplace_back(w);
    return out;
}

// The console's lines, oldest first.
std::vector<std::string> Lines(const GLConsole& console)
{
    std::vector<std::string> out;
    // The console keeps its newest line first, so walking it backwards gives the order of
    // printing.
    for (auto it = console.GetLines().rbegin(); it != console.GetLines().rend(); ++it)
        out.push_back(it->text);
    return out;
}
} // namespace

class ConsoleCommandsTest : public CurrentModeTest
{
protected:
    // The order counts: the user folder is switched before anything else is built, and the console
    // stands before the mode and before any command runs. Commands are handed only their words,
    // yet the tests read their output from this console.
    void SetUp() override
    {
        oldUser = GetUserFolder();
        SetUserFolder(user.Folder().c_str());
        CVarTrie::Reset();
        console = std::make_unique<GLConsole>(nullptr, nullptr, nullptr, 0.8f);
        CurrentModeTest::SetUp();
        // Add puts each object on a team through the mode's team list, so the teams have to be
        // there before the first Add.
        mode->CreateTeams();
        // Tests pick these by index: 0 to 2 are the ground objects and 3 is the player's tank, so
        // Add(1, 1) gives gndobject_002 on team 1.
        names[0].SetName("gndobject_001");
        names[1].SetName("gndobject_002");
        names[2].SetName("gndobject_003");
        names[3].SetName("player_tank");
    }
    // Undoes SetUp backwards: the mode goes while the console and the trie still exist, and the
    // old user folder comes back last, before the temporary folder member is destroyed.
    void TearDown() override
    {
        CurrentModeTest::TearDown();
        console.reset();
        CVarTrie::Reset();
        SetUserFolder(oldUser.c_str());
    }
    // The same object is kept under two types: the fixture uses it as its mode, and recording
    // gives the tests its lists without a cast.
    GameMode* MakeMode() override { return recording = new RecordingMode(); }
    // A negative def gives an object without a definition, as in Add(-1, 2) for the unnamed entry
    // of the list test. The object is added to the mode before it gets its team.
    TargetObject* Add(int def, int team)
    {
        auto* object = new TargetObject(def >= 0 ? &names[def] : nullptr);
        mode->AddObject(object);
        mode->GetTeamList()->SetObjectTeam(object, team);
        return object;
    }
    // The word "player" finds its target through the mode's player actor, so the object needs an
    // actor attached to it. Being the player's object also keeps it out of "all" and "allallies".
    void MakePlayer(GameObject* object)
    {
        auto* actor = new GameActor();
        mode->AddActor(actor);
        mode->AttachActor(actor, object);
        mode->SetPlayerActor(actor);
    }

    TempDir user;
    std::string oldUser;
    std::unique_ptr<GLConsole> console;
    // Objects are given pointers into this array, so it is a member and stays in place for the
    // whole test.
    ObjectDef names[4];
    RecordingMode* recording = nullptr;
};

TEST_F(ConsoleCommandsTest, TheTableHasTheGamesCommandsInOrderAndNoCardCommands)
{
    std::vector<std::string> registered;
    // Entries without a callback are passed over, so they neither fail the comparison nor count
    // towards it.
    for (const GameConsoleCommand& command : GetGameConsoleCommands())
        if (command.callback)
            registered.push_back(command.name);
    // Whole vectors are compared, so order and number matter as well as the names: a command added
    // to the table has to be added here at the same place.
    const std::vector<std::string> expected = {
        "debug", "setOffline", "cheat", "kill", "reposition", "list", "dt", "help", "killmultiplier",
        "instantend", "unlock", "say", "name", "map", "spawn", "damage", "fov", "finish", "print", "restart_map",
        "weather", "brawl", "hudtree"};
    EXPECT_EQ(registered, expected) << "this build has no pack, card, packcustom, cheats or badges";

    // The table alone does not make a word usable at the console; this call enters the names into
    // the trie, which SetUp has reset.
    RegisterGameConsoleCommands();
    for (const char* name : {"pack", "card", "packcustom", "cheats", "badges", "restartmission"})
        EXPECT_FALSE(CVarTrie::Exists(name)) << name;
    for (const std::string& name : expected)
        EXPECT_TRUE(CVarTrie::Exists(name)) << name;
    // The console answers a developer word as an unknown command.
    console->ClearLines();
    // Goes through the console's own parsing instead of calling a callback, because the answer to
    // an unknown word comes from there.
    console->SetCommandLine("pack 2 1 5");
    console->Execute();
    const std::vector<std::string> lines = Lines(*console);
    // Stops the test here if nothing was printed, since back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Syntax Error: invalid function name ('help' for help)");
}

TEST_F(ConsoleCommandsTest, EachCommandWithoutWordsAnswersItsUsageLine)
{
    // Both pointers are cleared together, so nothing later in the test can use the mode that was
    // let go.
    SetCurrentGameMode(nullptr);
    mode = nullptr;
    // Keyed by name, so the table's order does not matter here. The texts are compared letter by
    // letter, odd spellings included, and a changed usage line must be changed here too.
    const std::map<std::string, std::string> usage = {
        {"debug", "Invalid debug info command. Valid : nav,sigh,ai,teamai,spawn!"},
        {"setOffline", "Invalid offline command  values 1 or 0!"},
        {"cheat", "Activate cheats"},
        {"kill", "kill [targetid] [player|all|allenemies|allallies|allobjectives] example: kill gndobject_001 kill "
                 "player; kill all; kill allobjectives; "},
        {"reposition", "reposition [targetid] [player|all|allenemies|allallies|allobjectives] example: reposition "
                       "gndobject_001 reposition player; reposition all; reposition allobjectives; "},
        {"list", "Choose a list: objects, triggers"},
        {"dt", "dt ###"},
        {"help", ""},
        {"killmultiplier", "Activate cheats"},
        {"instantend", "Activate cheats"},
        {"unlock", "Activate cheats"},
        {"say", "say message"},
        {"name", "name newname"},
        {"map", "Activate cheats"},
        {"spawn", "Activate cheats"},
        {"damage", "damage [targetid] [player|all|allenemies|allallies|allobjectives] example: damage gndobject_001 "
                   "damage player; damage all; damage allobjectives; "},
        {"fov", "fov ### (degrees)"},
        {"finish", "No game mode"},
        {"print", "Invalid print info command. Valid : frames!"},
        {"restart_map", "Ceva e pierdut pe aici!"},
        {"weather", "weather clear|rain|snow #"},
        {"brawl", "Activate cheats"},
    };
    for (const GameConsoleCommand& command : GetGameConsoleCommands())
    {
        // A command with no entry above is skipped; hudtree is the one from the expected table.
        // Any name that does have an entry must also have a callback, because it is called below
        // without a null check.
        auto it = usage.find(command.name);
        if (it == usage.end())
            continue;
        std::vector<std::string> none;
        // Turning the answer into a string compares the text; two char pointers would be compared
        // by address.
        EXPECT_EQ(std::string(command.callback(&none)), it->second) << command.name;
    }
    // Help works the other way round from the rest: no words give an empty answer, and any word at
    // all is refused.
    std::vector<std::string> words = Words({"x"});
    EXPECT_STREQ(HelpCommand(&words), "this takes no parameters!");
}

TEST_F(ConsoleCommandsTest, MatchCommandsAnswerNoGameModeWithoutOne)
{
    SetCurrentGameMode(nullptr);
    mode = nullptr;
    struct Case
    {
        CVarFuncCallback callback;
        std::vector<std::string> words;
    };
    // Each command gets words it would accept in a running match, so the answer can only come from
    // the missing mode and not from the usage check.
    const Case cases[] = {{&KillCommand, Words({"all"})},       {&DamageCommand, Words({"player"})},
                          {&RepositionCommand, Words({"all"})}, {&ListCommand, Words({"objects"})},
                          {&TimeScaleCommand, Words({"2"})},    {&FinishCommand, Words({"fail"})},
                          {&SayCommand, Words({"hello"})}};
    for (const Case& c : cases)
    {
        // The case is const and the callback wants a pointer it may write through, hence the copy.
        std::vector<std::string> words = c.words;
        EXPECT_STREQ(c.callback(&words), "No game mode") << c.words[0];
    }
}

TEST_F(ConsoleCommandsTest, TargetsOfKillDamageAndReposition)
{
    // The player and the ally share team 0 and the two enemies are on team 1, so "allenemies" must
    // give the pair and "allallies" the ally alone, without the player.
    TargetObject* player = Add(3, 0);
    TargetObject* enemyA = Add(0, 1);
    TargetObject* enemyB = Add(1, 1);
    TargetObject* ally = Add(2, 0);
    MakePlayer(player);
    struct Case
    {
        CVarFuncCallback callback;
        const char* word;
        std::vector<TargetObject*> hit;
        // Also chooses what is checked: above zero the damage lists are read, at zero the mode's
        // record of repositioned objects.
        float amount; // 0: repositioned
        const char* header;
    };
    // Group words print one header even when they match nothing, as "allobjectives" does here with
    // no objective in the match. Single targets print nothing, names match in any letter case, and
    // an unknown name such as "nobody" still gives an empty answer.
    const Case cases[] = {
        {&KillCommand, "player", {player}, 10000000.0f, nullptr},
        {&KillCommand, "all", {enemyA, enemyB, ally}, 10000000.0f,
         "----------------- Killing all targets!!! -----------------"},
        {&KillCommand, "allobjectives", {}, 10000000.0f, "----------------- Killing allobjectives targets!!! -----------------"},
        {&KillCommand, "gndobject_002", {enemyB}, 10000000.0f, nullptr},
        {&KillCommand, "GNDOBJECT_001", {enemyA}, 10000000.0f, nullptr},
        {&KillCommand, "nobody", {}, 10000000.0f, nullptr},
        {&DamageCommand, "allenemies", {enemyA, enemyB}, 0.4f,
         "----------------- damageing allenemies targets!!! -----------------"},
        {&DamageCommand, "allallies", {ally}, 0.4f, "----------------- damageing allallies targets!!! -----------------"},
        {&RepositionCommand, "all", {enemyA, enemyB, ally}, 0.0f,
         "----------------- repositioning all targets!!! -----------------"},
        {&RepositionCommand, "player", {player}, 0.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        // The four objects serve all the cases, so old records have to go: without this an enemy
        // hit by "kill all" and then by "damage allenemies" would hold two amounts and fail the
        // check for one.
        for (TargetObject* object : {player, enemyA, enemyB, ally})
            object->damage.clear();
        recording->repositioned.clear();
        recording->positions.clear();
        console->ClearLines();
        std::vector<std::string> words = Words({c.word});
        EXPECT_STREQ(c.callback(&words), "");
        std::vector<GameObject*> touched;
        if (c.amount > 0.0f)
        {
            // Collects in the order player, enemyA, enemyB, ally, so the hit lists in the table
            // have to be written in that order. For repositioning the order is that of the calls.
            for (TargetObject* object : {player, enemyA, enemyB, ally})
                if (!object->damage.empty())
                {
                    touched.push_back(object);
                    // Comparing the whole list also proves that the object was hit exactly once.
                    EXPECT_EQ(object->damage, std::vector<float>{c.amount});
                }
        }
        else
        {
            touched = recording->repositioned;
            for (const Vector3* position : recording->positions)
                EXPECT_EQ(position, nullptr) << "placed at a respawn position of the mode's choice";
        }
        // The expected targets are copied through iterators, because a vector of TargetObject
        // pointers does not convert to one of GameObject pointers.
        EXPECT_EQ(touched, std::vector<GameObject*>(c.hit.begin(), c.hit.end()));
        const std::vector<std::string> lines = Lines(*console);
        if (c.header)
            EXPECT_EQ(lines, std::vector<std::string>{c.header});
        else
            EXPECT_TRUE(lines.empty());
    }
}

TEST_F(ConsoleCommandsTest, ANetworkedMatchRefusesWhatWouldChangeItForEveryone)
{
    TargetObject* player = Add(3, 0);
    TargetObject* enemy = Add(0, 1);
    MakePlayer(player);
    // The time scale lives in the debugger, so one is needed for the check that "dt 2" left it at
    // 1.
    mode->SetDebugger(new GameModeDebugger());
    mode->SetNetworkClient(true);
    struct Case
    {
        CVarFuncCallback callback;
        std::vector<std::string> words;
    };
    // These words would all take effect in a local match, even finish without any, so every
    // refusal comes from the network flag.
    const Case cases[] = {{&KillCommand, Words({"all"})},       {&DamageCommand, Words({"gndobject_001"})},
                          {&RepositionCommand, Words({"all"})}, {&TimeScaleCommand, Words({"2"})},
                          {&FinishCommand, Words({})}};
    for (const Case& c : cases)
    {
        std::vector<std::string> words = c.words;
        // The message names no word, as the finish case has an empty list and words[0] would read
        // past its end.
        EXPECT_STREQ(c.callback(&words), "Not in a networked match");
    }
    // This enemy is aimed at twice, by "kill all" and by its own name, and must have taken neither
    // hit.
    EXPECT_TRUE(enemy->damage.empty());
    EXPECT_TRUE(recording->repositioned.empty());
    EXPECT_EQ(mode->GetDebugger()->timeScale, 1.0f);
    EXPECT_NE(mode->GetMatchState(), MATCH_STATE_OVER);
    // The flag is taken back so that the fixture tears down an ordinary local mode.
    mode->SetNetworkClient(false);
}

TEST_F(ConsoleCommandsTest, ListObjectsNamesEachObjectAndGivesTheUnnamedTheirClass)
{
    // One object with a definition and one without, on different teams, so each form of the line
    // appears once.
    TargetObject* named = Add(0, 1);
    TargetObject* unnamed = Add(-1, 2);
    console->ClearLines();
    std::vector<std::string> words = Words({"objects"});
    EXPECT_STREQ(ListCommand(&words), "");
    // Ids and states are read from the objects instead of being written out. The list starts with
    // an empty line, the header carries the count of 2, and an object without a name loses the
    // name field and gains "class: -1" at the end.
    const std::vector<std::string> expected = {
        "",
        "----------------- Objects LIST 2 -----------------",
        "id:" + std::to_string(named->GetId()) + "; name: gndobject_001; team: 1; state: " +
            std::to_string(named->GetState()) + "; ",
        "id:" + std::to_string(unnamed->GetId()) + "; team: 2; state: " + std::to_string(unnamed->GetState()) +
            "; class: -1; ",
        "----------------- TARGET LIST END -----------------",
    };
    EXPECT_EQ(Lines(*console), expected);
    console->ClearLines();
    words = Words({"triggers"});
    EXPECT_STREQ(ListCommand(&words), "");
    EXPECT_TRUE(Lines(*console).empty()) << "another list prints nothing";
}

TEST_F(ConsoleCommandsTest, FinishSetsTheResultAndEndsTheMatch)
{
    struct Case
    {
        std::vector<std::string> words;
        int result;
    };
    // The word "fail" gives result 1 wherever it stands among the words, as "now fail" shows; no
    // words give 2.
    for (const Case& c : {Case{Words({"fail"}), 1}, Case{Words({"now", "fail"}), 1}, Case{Words({}), 2}})
    {
        // The previous round left the match over, so each round starts it running again with a new
        // result record.
        mode->SetMatchState(MATCH_STATE_RUNNING);
        mode->CreateResultInfo();
        std::vector<std::string> words = c.words;
        EXPECT_STREQ(FinishCommand(&words), "");
        // Stops before the lines below would follow a null pointer.
        ASSERT_NE(mode->GetResultInfo(), nullptr);
        EXPECT_EQ(mode->GetResultInfo()->kind, c.result);
        EXPECT_EQ(mode->GetResultInfo()->valueA, 0);
        EXPECT_EQ(mode->GetResultInfo()->valueB, 0);
        EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    }
}

TEST_F(ConsoleCommandsTest, NumbersAreReadWhole)
{
    struct Case
    {
        const char* word;
        bool accepted;
        // Compared for accepted words only; refused rows leave it unused.
        int value;
    };
    // Both bounds belong to the range: 1 and 50 pass, 0 and 51 do not. A leading space is allowed,
    // but "5x" is refused for what follows the digit, and twenty digits are refused instead of
    // wrapping round to some number within the range.
    const Case cases[] = {{"1", true, 1},     {"50", true, 50},  {"0", false, 0},     {"51", false, 0},
                          {"5x", false, 0},   {"", false, 0},    {"-3", false, 0},    {"99999999999999999999", false, 0},
                          {" 7", true, 7}};
    for (const Case& c : cases)
    {
        int value = 0;
        EXPECT_EQ(ParseConsoleInt(c.word, 1, 50, &value), c.accepted) << c.word;
        if (c.accepted)
        {
            EXPECT_EQ(value, c.value) << c.word;
        }
    }
}

TEST_F(ConsoleCommandsTest, DtAndFovPrintWhatTheySet)
{
    // The two commands write to different owners: dt to the debugger's time scale, fov to the
    // mode's camera. Both must be in place before the first case.
    mode->SetDebugger(new GameModeDebugger());
    auto* camera = new GameCamera();
    mode->SetCamera(camera);
    struct Case
    {
        CVarFuncCallback callback;
        const char* word;
        const char* line; // null: refused with the usage line
    };
    // The angle is typed in degrees and kept in radians: 60 * pi / 180 = 1.047198. Text that a
    // float parser may accept, such as "nan" and "inf", is refused like a plain word, and so are a
    // zero or negative angle and a negative time scale.
    const Case cases[] = {{&TimeScaleCommand, "0.5", "DT mult: 0.500000"}, {&TimeScaleCommand, "nan", nullptr},
                          {&TimeScaleCommand, "-1", nullptr},              {&FovCommand, "60", "FOV : 1.047198"},
                          {&FovCommand, "0", nullptr},                     {&FovCommand, "-30", nullptr},
                          {&FovCommand, "inf", nullptr},                   {&FovCommand, "nan", nullptr},
                          {&FovCommand, "wide", nullptr}};
    for (const Case& c : cases)
    {
        console->ClearLines();
        std::vector<std::string> words = Words({c.word});
        const std::string answer = c.callback(&words);
        if (c.line)
        {
            EXPECT_EQ(answer, "") << c.word;
            EXPECT_EQ(Lines(*console), std::vector<std::string>{c.line}) << c.word;
        }
        else
        {
            // A refusal answers with text and prints nothing; an accepted value does the opposite.
            EXPECT_NE(answer, "") << c.word;
            EXPECT_TRUE(Lines(*console).empty()) << c.word;
        }
    }
    // Read after all the cases, so these values also show that the refused words which followed
    // "0.5" and "60" changed nothing.
    EXPECT_EQ(mode->GetDebugger()->timeScale, 0.5f);
    EXPECT_NEAR(camera->fov, 1.0471976f, 1e-6f);
    // The command sets the saved angle along with the current one.
    EXPECT_NEAR(camera->savedFov, 1.0471976f, 1e-6f);
}

TEST_F(ConsoleCommandsTest, SayAndNameKeepWithinTheirLengths)
{
    // A space follows every word, the last one too, so the result ends with one.
    EXPECT_EQ(JoinConsoleWords(Words({"hello", "there"}), 255), u"hello there ");
    EXPECT_EQ(JoinConsoleWords(Words({"h\xC3\xA9"}), 255), u"h\u00E9 ");
    // The literal is split because a hex escape takes every hex digit after it and would swallow
    // the "a". The bad byte becomes one replacement character and the letter after it survives.
    EXPECT_EQ(JoinConsoleWords(Words({"\xFF" "a"}), 255), u"\uFFFDa ") << "a broken sequence";
    // These four bytes are one character that needs two UTF-16 units, so with a limit of 1 the
    // whole character is dropped.
    EXPECT_EQ(JoinConsoleWords(Words({"\xF0\x9F\x98\x80"}), 1), u"") << "half a pair is not left";
    const std::string longWord(1000, 'x');
    // The limit counts the result as a whole: 1000 letters are cut to exactly 255, with no room
    // for the usual space at the end.
    EXPECT_EQ(JoinConsoleWords({longWord}, 255).size(), 255u);

    std::vector<std::string> words = {longWord};
    EXPECT_STREQ(NameCommand(&words), "");
    const std::u16string name = GetSettings().options.playerName;
    // A name holds at most 63 units; the rest of the word and its closing space are cut off.
    EXPECT_EQ(name, std::u16string(63, u'x'));
    words = Words({"Ann", "Lee"});
    EXPECT_STREQ(NameCommand(&words), "");
    // A short name keeps the space after its last word, since name joins its words as say does.
    EXPECT_EQ(std::u16string(GetSettings().options.playerName), u"Ann Lee ");
}

TEST_F(ConsoleCommandsTest, WeatherSetsTheSceneAndTheMatchAndIgnoresUnknownKinds)
{
    // The command is not given the effect but finds the one that exists, so it has to be alive
    // before the first case.
    WeatherEffect weather;
    struct Case
    {
        std::vector<std::string> words;
        bool accepted;
        int kind;
        float value;
    };
    // The rows build on each other: a refused row repeats the kind and density left by the row
    // before, so "fog" still shows snow at 0.5. For clear weather the number is ignored and the
    // density is 0.
    const Case cases[] = {{Words({"rain", "0.5"}), true, WEATHER_RAIN, 0.5f},
                          {Words({"snow"}), true, WEATHER_SNOW, 0.5f},
                          {Words({"fog"}), false, WEATHER_SNOW, 0.5f},
                          {Words({"clear", "1"}), true, WEATHER_CLEAR, 0.0f},
                          {Words({"rain", "inf"}), false, WEATHER_CLEAR, 0.0f}};
    for (const Case& c : cases)
    {
        std::vector<std::string> words = c.words;
        // An empty answer means the words were accepted.
        EXPECT_EQ(std::string(WeatherConsoleCommand(&words)).empty(), c.accepted) << c.words[0];
        EXPECT_EQ(weather.kind, c.kind) << c.words[0];
        EXPECT_EQ(weather.density, c.value) << c.words[0];
        // The match keeps its own copy of kind and density; both must follow the command, or the
        // next weather step would work towards other values.
        EXPECT_EQ(mode->GetWeatherKind(), c.kind) << c.words[0];
        EXPECT_EQ(mode->GetWeatherTarget(), c.value) << c.words[0];
    }
    // The match's next step keeps the console's weather instead of blending back to its own.
    Scene scene; // holds the weather that exists now
    std::vector<std::string> words = Words({"rain", "0.75"});
    WeatherConsoleCommand(&words);
    // Moved away by hand so that the step has something to do: the 0.75 checked below can then
    // only have come from the match's own target.
    weather.density = 0.1f;
    mode->UpdateWeatherBlend();
    EXPECT_EQ(weather.kind, WEATHER_RAIN);
    EXPECT_EQ(weather.density, 0.75f);
}

TEST_F(ConsoleCommandsTest, SetOfflineAndRestartMapOutsideACampaign)
{
    // The offline flag belongs to this object and not to the mode; the test leaves it switched
    // off.
    ServerCommand* client = GetServerCommand();
    std::vector<std::string> words = Words({"1"});
    EXPECT_STREQ(SetOfflineCommand(&words), "");
    EXPECT_TRUE(client->IsOffline());
    words = Words({"0"});
    EXPECT_STREQ(SetOfflineCommand(&words), "");
    EXPECT_FALSE(client->IsOffline());
    const bool before = client->IsOffline();
    // The flag is already off at this point, so this shows that "yes" does not switch it on.
    words = Words({"yes"});
    SetOfflineCommand(&words);
    EXPECT_FALSE(client->IsOffline()) << "any word but 1 turns it off";
    (void)before;

    RegisterGameConsoleCommands();
    // The cast gives null both for a name that is not registered and for a variable that is no
    // function, and the assertion below catches either.
    auto* restart = dynamic_cast<CVarFunc*>(CVarTrie::FindVar("restart_map"));
    ASSERT_NE(restart, nullptr);
    std::vector<std::string> none;
    // The answer is the same as with no mode at all.
    EXPECT_STREQ(restart->Call(&none), "Ceva e pierdut pe aici!") << "a plain match is no campaign";
    EXPECT_EQ(GetCurrentGameMode(), mode) << "nothing restarted";
}

TEST_F(ConsoleCommandsTest, DebugHudTurnsTheHudsDebugTextOn)
{
    // The debug text is a property of the mode's HUD, so the mode needs one before the command can
    // switch it.
    mode->SetHud(new GameHUD());
    std::vector<std::string> words = Words({"hud"});
    EXPECT_STREQ(DebugCommand(&words), "");
    EXPECT_TRUE(mode->GetHud()->GetDebugInfo());
    // The same words again switch the text off, so the command is a toggle.
    EXPECT_STREQ(DebugCommand(&words), "");
    EXPECT_FALSE(mode->GetHud()->GetDebugInfo());
    console->ClearLines();
    words = Words({"bogus"});
    // The answer for an unknown word is printed to the console, so the returned text is not looked
    // at.
    DebugCommand(&words);
    EXPECT_EQ(Lines(*console), std::vector<std::string>{"Unknown command bogus"});
}

// "nav" and "spawn" switch the match's own drawing with their debug layers; "fxmap" puts the effect map's
// colours on the scene's terrain and takes them away, and takes away any other overlay first.
TEST_F(ConsoleCommandsTest, DebugNavSpawnAndFxmapReachTheMatch)
{
    auto* navigation = new GameNavigation();
    mode->SetNavigation(navigation);
    // The respawn zones are built on the navigation, which therefore has to be made first.
    auto* respawn = new RespawnZones(navigation);
    mode->SetRespawnMap(respawn);
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    // The debug object is shared by the whole program, so the two switches used here, 1 for "nav"
    // and 6 for "spawn", start from a known 0.
    debug->switches[1] = debug->switches[6] = 0;
    std::vector<std::string> words = Words({"nav", "spawn"});
    EXPECT_STREQ(DebugCommand(&words), "");
    EXPECT_EQ(debug->switches[1], 1);
    EXPECT_EQ(debug->switches[6], 1);
    EXPECT_TRUE(navigation->drawingEnabled);
    EXPECT_TRUE(mode->GetRespawnMap()->drawZones);
    // Only the named layer changes: the zones go off while the navigation stays on.
    words = Words({"spawn"});
    DebugCommand(&words);
    EXPECT_TRUE(navigation->drawingEnabled);
    EXPECT_FALSE(mode->GetRespawnMap()->drawZones);
    // The match's values follow the switches, not a toggle of their own.
    navigation->drawingEnabled = false;
    // Switch 1 is still on while the navigation was set to off by hand. The command turns the
    // switch off and copies it, giving false; flipping the navigation's own value would have given
    // true.
    words = Words({"nav"});
    DebugCommand(&words);
    EXPECT_EQ(debug->switches[1], 0);
    EXPECT_FALSE(navigation->drawingEnabled);

    Scene scene;
    words = Words({"fxmap"});
    DebugCommand(&words);
    EXPECT_EQ(scene.world.terrainOverlay, nullptr) << "no effect map: nothing shown";
    // The file does not exist, yet a map is still returned, which is enough for the command to
    // have something to show.
    FxMap* map = FxMap::Load("no_such_folder/fx_map.bit", 512.0f);
    ASSERT_NE(map, nullptr);
    mode->SetFxMap(map);
    DebugCommand(&words);
    // No device here: the map has its image but no texture, so the scene has nothing to draw yet.
    EXPECT_NE(map->GetPreviewImage(), nullptr);
    // Compares with whatever the map offers, so the check holds with a null texture too.
    EXPECT_EQ(scene.world.terrainOverlay, map->GetPreviewTexture());
    // The first value works out at 1/512 = 0.001953125, where 512 is the size given to Load; the
    // second is the same with its sign turned, and the last two are a half each.
    const float expected[4] = {1024.0f / 512.0f / 1024.0f, -1024.0f / 512.0f / 1024.0f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(scene.world.terrainOverlayMapping[i], expected[i]) << i;

    // Another overlay is taken away rather than replaced.
    Texture2D other;
    // The texture is a local that is destroyed before the scene, so the overlay must not still
    // point to it at the end; the command clears it.
    scene.world.terrainOverlay = &other;
    DebugCommand(&words);
    EXPECT_EQ(scene.world.terrainOverlay, nullptr);
    // Drops the shared debug object, so switches turned on here do not reach later tests.
    DebugGraphicUtils::ResetInstance();
}
