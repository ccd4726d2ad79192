// The build indexer: which combinations it walks, how its records keep their best builds, and a whole
// search over the generated cards.
#include "TankBuildFixture.h"
#include "Game/Configs/StackIndexer.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/CVarTrie.h"
#include "SDK/utils/DiskFolders.h"
#include "utils/LogCapture.h"

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Adds three cards that test the limits of the search: a class without a place for a body, a
// second class on ClassTank's component, which therefore takes the same parts, and a gun whose
// maker the indexer passes over.
class StackIndex : public TankBuildFixture
{
protected:
    void SetUp() override
    {
        TankBuildFixture::SetUp();
        nextId = 500;
        Component("class_empty", "type SPECIAL_CLASS\n");
        AddCard("ClassEmpty", "CLASS", "CLS_HEAVY_T", "class_empty");
        AddCard("ClassMedium", "CLASS", "CLS_MEDIUM_T", "class_tank");
        AddCard("AtyGun", "GUN", "WPN_PROJECTILE", "gun", "manufacturer \"ATY\"\n");
        Load();
    }
    void TearDown() override
    {
        // The fixture owns the stacks that the indexer or Tank() put into the list. They are
        // deleted first, while everything the base class set up still stands.
        for (StackCfg* stack : collected)
            delete stack;
        TankBuildFixture::TearDown();
    }
    // Every combination's card names, one text per combination.
    std::vector<std::string> Combinations()
    {
        StackIndexer indexer;
        // Run calls the function once per finished combination, with the list as its argument, and
        // the stacks stay there until TearDown.
        indexer.Run(&CollectIndexedStack, &collected);
        std::vector<std::string> out;
        for (StackCfg* stack : collected)
        {
            std::string names;
            // Keeps the main parts and the class and leaves out ammunition and other additions.
            // This depends on the order of the type constants: whatever is placed up to CARD_GUN
            // appears in the names.
            for (const CardCfg* card : stack->cards)
                if (card->cardData->type <= CARD_GUN || card->cardData->type == CARD_CLASS)
                    names += std::string(card->cardData->name) + " ";
            out.push_back(names);
        }
        return out;
    }
    // The returned stack belongs to the collected list, so callers must not delete it.
    StackCfg* Tank(const std::vector<std::string>& names)
    {
        auto* stack = new StackCfg();
        Fill(*stack, names);
        stack->AddDefaultCards();
        collected.Add(stack);
        return stack;
    }
    Array<StackCfg*> collected;
};

TEST_F(StackIndex, WalksEveryMountableCombinationAndReportsDeadEnds)
{
    LogCapture log;
    const std::vector<std::string> combos = Combinations();
    // The turret takes the hull's only turret place, so the rocket launcher finds none; the maker "ATY" is
    // never offered; the class without a body place ends at the first depth.
    const std::vector<std::string> expected = {
        "ClassTank Hull Tracks Engine Turret Gun ",
        "ClassTD TD Tracks Engine Turret Gun ",
        "ClassMedium Hull Tracks Engine Turret Gun ",
    };
    // A multiset ignores the order of the walk but still notices a combination reported twice.
    std::multiset<std::string> got(combos.begin(), combos.end());
    EXPECT_EQ(got, std::multiset<std::string>(expected.begin(), expected.end()));
    EXPECT_NE(log.Text().find("Wrong"), std::string::npos);

    StackIndexer indexer;
    // The categories are already filled when the indexer is constructed, so no Run is needed to
    // inspect them.
    for (const StackIndexer::TCategory& category : indexer.categories)
        for (const StackIndexer::TCardInfo& info : category.cards)
            EXPECT_STRNE(info.card->name, "AtyGun");
}

TEST_F(StackIndex, RecordsKeepTheFirstOfEqualValuesAndOnlyTheirClass)
{
    StackCfg* light = Tank({"ClassTank", "Hull", "Tracks", "Engine", "Turret", "Gun"});
    StackCfg* lightAgain = Tank({"ClassTank", "Hull", "Tracks", "Engine", "Turret", "Gun"});
    StackCfg* medium = Tank({"ClassMedium", "Hull", "Tracks", "Engine", "Turret", "Gun"});
    StackCfg* incomplete = Tank({"ClassMedium", "Hull", "Tracks", "Turret", "Gun"});

    // Class 0 stands for all classes. A later build must be strictly better to replace the record,
    // so the equal second one is refused and the first pointer stays.
    StackChecks any(3, 0);
    EXPECT_TRUE(any.Consider(light));
    EXPECT_FALSE(any.Consider(lightAgain));
    EXPECT_EQ(any.bestStack, light);

    StackChecks mediumOnly(3, CLS_MEDIUM_T);
    EXPECT_FALSE(mediumOnly.Consider(light));
    // It has the right class but no engine, and an incomplete build is not considered.
    EXPECT_FALSE(mediumOnly.Consider(incomplete));
    EXPECT_EQ(mediumOnly.bestStack, nullptr);
    EXPECT_TRUE(mediumOnly.Consider(medium));
    EXPECT_EQ(mediumOnly.bestStack, medium);
    float speed = 0.0f;
    ASSERT_TRUE(StackChecks::Evaluate(3, medium, speed));
    EXPECT_EQ(mediumOnly.bestValue, speed);

    mediumOnly.Reset();
    // Only the pointer is cleared. The stack itself still belongs to the fixture.
    EXPECT_EQ(mediumOnly.bestStack, nullptr);
    // The starting value lies far below the results seen here, so the first suitable build always
    // takes the record.
    EXPECT_EQ(mediumOnly.bestValue, -100000.0f);
}

TEST_F(StackIndex, CardsOfATypeAndSubtype)
{
    Array<CardCfg*> cards;
    // Subtype -1 takes all guns, AtyGun included, since the maker is not looked at here. The
    // second call appends to the same array, so its card comes last.
    AddCardsOfType(cards, CARD_GUN, -1);
    AddCardsOfType(cards, CARD_CLASS, CLS_MEDIUM_T);
    std::vector<std::string> names;
    for (const CardCfg* card : cards)
    {
        names.push_back(card->cardData->name);
        EXPECT_EQ(card->level, 1);
        EXPECT_EQ(card->quality, 0);
        // AddCardsOfType creates the cards and the caller has to delete them. The name was copied
        // into a string before.
        delete card;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Gun", "Rocket", "AtyGun", "ClassMedium"}));
}

using GeneratedStackIndex = ConfigsFixture;

TEST_F(GeneratedStackIndex, SearchOverTheGeneratedCardsLogsEveryRecordThatFoundABuild)
{
    if (!folders.UseGeneratedPakAlone())
        GTEST_SKIP() << "no generated pak (KORVANE_BUILD_DIR)";
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();

    Array<StackCfg*> stacks;
    StackIndexer collector;
    // This first run supplies the number of combinations that the command's log must report below,
    // so the two searches have to agree.
    const int combinations = collector.Run(&CollectIndexedStack, &stacks);
    for (StackCfg* stack : stacks)
        delete stack;
    ASSERT_GT(combinations, 0);

    // The console command runs the search into "stack_index.log" in the user folder.
    RegisterIndexStacksCommand();
    auto* command = dynamic_cast<CVarFunc*>(CVarTrie::FindVar("indexstacks"));
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(command->GetCallback()(nullptr), "");
    // If the log could not be opened, the text stays empty and the searches in it fail.
    std::ifstream in(std::string(GetUserFolder()) + "stack_index.log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_NE(log.find("\n FINAL RESULTS!! tries:" + std::to_string(combinations) + " time "), std::string::npos);
    // Every generated class, destroyers too, finds builds: statistics without a condition are logged for each
    // class and for all classes together.
    for (const char* statistic : {"FRONT_ARMOR", "SPLASH_DAMAGE", "SPEED", "PENETRATION", "STEALTH", "DETECTION"})
        for (const char* tankClass : {"ALL", "SCOUT_T", "LIGHT_T", "MEDIUM_T", "HEAVY_T", "LIGHT_D", "MEDIUM_D",
                                      "HEAVY_D"})
            EXPECT_NE(log.find(std::string("StackCheck Type: ") + statistic + " for Class: " + tankClass + " "),
                      std::string::npos)
                << statistic << " " << tankClass;
    EXPECT_NE(log.find("Name:"), std::string::npos);
}
