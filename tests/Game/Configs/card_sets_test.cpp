/*
 * Tests card sets: rules that count the cards in a stack matching a pattern and, from a given
 * count on, add a bonus card. Most tests write set files and a list into the fixture's folder,
 * have CardSetMgr load them, and then evaluate or apply them to a stack built from the fixture's
 * cards. Others build a set directly in memory. The loaded sets are static state of CardSetMgr, so
 * they are cleared around each test, and files written later count only after another LoadAll.
 */
#include "ConfigsFixture.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardSetMgr.h"
#include "Game/Configs/StackCfg.h"
#include "utils/LogCapture.h"

#include <memory>
#include <string>
#include <vector>

namespace card_sets_test
{
// Builds the text of a set file. The length line has to agree with the number of actions that
// follow. The match type is passed as text, which lets a test write a value that is no known type.
std::string SetFile(const std::string& matchType, const std::string& pattern,
                    const std::vector<std::pair<int, std::string>>& actions)
{
    std::string text = "CardSetCfg\n{\nmatchType " + matchType + "\nmatchStr \"" + pattern + "\"\nactions\n{\nlength " +
                       std::to_string(actions.size()) + "\n";
    for (const auto& [count, card] : actions)
        text += "CardSetAction\n{\ncount " + std::to_string(count) + "\nactionType ACTION_ADD_CARD\nactionStr \"" +
                card + "\"\n}\n";
    return text + "}\n}\n";
}
} // namespace card_sets_test

class CardSets : public ConfigsFixture
{
protected:
    void SetUp() override
    {
        ConfigsFixture::SetUp();
        CardSetMgr::Clear();
        Component("hull", "type BODY_TANK\n");
        Component("bonus", "type HELPER_SETBONUS\n");
        // Five cards share one manufacturer, one has another, and the two bonus cards have none,
        // so an added bonus does not itself count towards a manufacturer set.
        const char* cards[][3] = {{"ArmBody", "BODY", "ARMATA"},   {"ArmTurret", "TURRET", "ARMATA"},
                                  {"ArmTracks", "TRACKS", "ARMATA"}, {"ArmEngine", "ENGINE", "ARMATA"},
                                  {"ArmGun", "GUN", "ARMATA"},     {"Other", "ENGINE", "SPEEDWAY"},
                                  {"BonusA", "HELPER", nullptr},   {"BonusB", "HELPER", nullptr}};
        int id = 1;
        for (const auto& c : cards)
        {
            // The ids just count up from 1, as the tests find these cards by name.
            std::string body = "name \"" + std::string(c[0]) + "\"\nid " + std::to_string(id++) + "\ntype " + c[1] +
                               "\ncomponent \"" + (std::string(c[1]) == "HELPER" ? "bonus" : "hull") + "\"\n";
            if (std::string(c[1]) == "HELPER")
                body += "subtype BONUS\n";
            if (c[2])
                body += "manufacturer \"" + std::string(c[2]) + "\"\nmanufacturerCode \"" +
                        std::string(c[2]).substr(0, 3) + "\"\n";
            Card(c[0], body);
        }
        // Components are loaded before the cards because each card refers to one by name.
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
    }
    void TearDown() override
    {
        CardSetMgr::Clear();
        ConfigsFixture::TearDown();
    }
    // The list file is written anew with all names so far, one per line and without the extension.
    // Sets are loaded in this order, and their bonus cards are added in it too.
    void AddSet(const std::string& name, const std::string& text)
    {
        folders.root.Write("data/configs/cardsets/" + name + ".cfg", text);
        setList += name + "\n";
        folders.root.Write("data/configs/cardsets/cardsets.lst", setList);
    }
    static void AddCards(StackCfg& stack, const std::vector<const char*>& names)
    {
        for (const char* name : names)
            stack.cards.PushItem(CreateCardByName(name, 7, 2));
    }
    static std::vector<std::string> Names(const StackCfg& stack)
    {
        std::vector<std::string> names;
        for (const CardCfg* card : stack.cards)
            names.push_back(card->cardData ? card->cardData->name : "?");
        return names;
    }
    std::string setList;
};

TEST_F(CardSets, TheHighestReachedCountChoosesTheAction)
{
    // The thresholds are 2 and 4: three matching cards reach the first, five reach both and take
    // the higher, and one reaches neither.
    AddSet("arm", card_sets_test::SetFile("MATCH_MANF", "ARM*", {{2, "BonusA"}, {4, "BonusB"}}));
    CardSetMgr::LoadAll();
    ASSERT_EQ(CardSetMgr::GetCount(), 1);
    struct Case
    {
        std::vector<const char*> cards;
        const char* bonus; // null: no action
        int matching;
    } cases[] = {
        {{"ArmBody", "Other", "ArmTurret", "ArmTracks"}, "BonusA", 3},
        {{"ArmBody", "ArmTurret", "ArmTracks", "ArmEngine", "ArmGun"}, "BonusB", 5},
        {{"ArmBody", "Other"}, nullptr, 1},
    };
    for (const Case& c : cases)
    {
        StackCfg stack;
        AddCards(stack, c.cards);
        // EvaluateCardSet hands over a new object that the caller must delete, or null when no
        // action applies. It leaves the stack unchanged.
        std::unique_ptr<CardSetInfo> info(CardSetMgr::EvaluateCardSet(&stack, CardSetMgr::GetAt(0)));
        if (!c.bonus)
        {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->action->actionStr, c.bonus);
        EXPECT_EQ(info->cards.Length(), c.matching);
        EXPECT_EQ(info->cards[0], stack.cards.At(0)); // stack order
        CardSetMgr::ApplyAll(&stack);
        // Exactly one card is added: with five matches the BonusA action is passed over, not
        // applied as well.
        ASSERT_EQ(stack.GetCardCount(), static_cast<int>(c.cards.size()) + 1);
        const CardCfg* added = stack.cards.At(stack.GetCardCount() - 1);
        EXPECT_STREQ(added->cardData->name, c.bonus);
        EXPECT_EQ(added->level, 1);
        EXPECT_EQ(added->quality, 0);
    }
}

TEST_F(CardSets, FindActionSkipsCountsOfZeroAndKeepsTheFirstOfEquals)
{
    CardSetCfg set;
    // The actions are deliberately not sorted by count, so the search cannot rely on their order.
    for (auto [count, text] : {std::pair{0, "zero"}, {3, "first"}, {3, "second"}, {1, "one"}})
    {
        auto* action = new CardSetAction();
        action->count = count;
        action->actionType = ACTION_ADD_CARD;
        action->SetText(text);
        set.actions.PushItem(action);
    }
    struct Case
    {
        int matching;
        // The action with the highest count not above the number of matches is chosen: 2 matches
        // give "one", 9 give "first". With 0 matches the action with count 0 is still not taken.
        const char* chosen;
    } cases[] = {{0, nullptr}, {1, "one"}, {2, "one"}, {3, "first"}, {9, "first"}, {-1, nullptr}};
    for (const Case& c : cases)
    {
        CardSetAction* action = set.FindAction(c.matching);
        EXPECT_EQ(action != nullptr, c.chosen != nullptr) << c.matching;
        if (action && c.chosen)
        {
            EXPECT_STREQ(action->actionStr, c.chosen) << c.matching;
        }
    }
}

TEST_F(CardSets, EverySetIsEvaluatedBeforeAnyCardIsAdded)
{
    AddSet("by_name", card_sets_test::SetFile("MATCH_NAME", "Arm*", {{2, "BonusA"}}));
    AddSet("by_code", card_sets_test::SetFile("MATCH_CODE", "ARM", {{2, "BonusB"}}));
    // Bonus cards match this set's pattern, but they arrive only after the pass.
    AddSet("bonus_names", card_sets_test::SetFile("MATCH_NAME", "Bonus*", {{1, "BonusA"}}));
    // Type 7 is unknown. The set is loaded and counted, but matches no card although its pattern
    // accepts any name.
    AddSet("bad_type", card_sets_test::SetFile("7", "*", {{1, "BonusA"}}));
    CardSetMgr::LoadAll();
    ASSERT_EQ(CardSetMgr::GetCount(), 4);
    StackCfg stack;
    AddCards(stack, {"ArmBody", "ArmGun"});
    Array<CardSetInfo*> results;
    // The first two sets apply. Evaluating adds nothing to the stack, so the ApplyAll below starts
    // from the same two cards.
    EXPECT_EQ(CardSetMgr::Evaluate(&stack, results), 2);
    // The results belong to the caller, and the array does not delete them.
    for (CardSetInfo* info : results)
        delete info;
    CardSetMgr::ApplyAll(&stack);
    // Were each set applied at once, bonus_names would see the two new bonus cards and add another
    // BonusA.
    EXPECT_EQ(Names(stack), (std::vector<std::string>{"ArmBody", "ArmGun", "BonusA", "BonusB"}));
}

TEST_F(CardSets, LongListLinesSplitAndMissingSetsAreReported)
{
    // The first name (255 characters) cannot be a file here; the second is the rest after the lost 256th.
    std::string longName = std::string(255, 'n') + "X" + std::string(44, 'm');
    folders.root.Write("data/configs/cardsets/" + std::string(44, 'm') + ".cfg",
                       card_sets_test::SetFile("MATCH_NAME", "*", {{1, "BonusB"}}));
    // The file ends in the middle of a field, to show what is kept of a set that cannot be read to
    // its end.
    folders.root.Write("data/configs/cardsets/broken.cfg", "CardSetCfg\n{\nmatchType MATCH_MANF\nmatchStr");
    // The blank line and the carriage returns must not turn into names or become part of one.
    folders.root.Write("data/configs/cardsets/cardsets.lst", longName + "\r\n\r\nmissing\nbroken\n");
    LogCapture log;
    CardSetMgr::LoadAll();
    // The set behind the 44 letters and the broken one are kept; the two names without a file
    // leave no entry.
    ASSERT_EQ(CardSetMgr::GetCount(), 2);
    EXPECT_STREQ(CardSetMgr::GetAt(0)->actions.At(0)->actionStr, "BonusB");
    EXPECT_EQ(CardSetMgr::GetAt(1)->matchType, MATCH_MANF); // read as far as it went
    std::string text = log.Text();
    for (const std::string& name : {std::string(255, 'n'), std::string("missing")})
    {
        EXPECT_NE(text.find("FAILED TO FIND FILE data/configs/cardsets/" + name + ".cfg for CARD SET CFG"),
                  std::string::npos);
    }
    EXPECT_NE(text.find("error deserialize CardSetCfg"), std::string::npos);
    int missingReports = 0;
    for (const std::string& report : s_asserts)
        missingReports += report.rfind("Expression: cfg", 0) == 0 ? 1 : 0;
    EXPECT_EQ(missingReports, 2);

    // Loading again replaces the earlier sets, and a name that leads out of the folder gives no
    // set here.
    folders.root.Write("data/configs/cardsets/cardsets.lst", "../cards/cards\n");
    CardSetMgr::LoadAll();
    EXPECT_EQ(CardSetMgr::GetCount(), 0);
}

TEST_F(CardSets, LevelUpActionsAreReportedUntilIgnoredAndChangeNothing)
{
    CardSetCfg set;
    set.matchType = MATCH_NAME;
    set.SetPattern("Arm*");
    auto* action = new CardSetAction();
    action->count = 1;
    action->actionType = ACTION_LUP_SET;
    set.actions.PushItem(action);
    StackCfg stack;
    AddCards(stack, {"ArmBody"});
    int answers = 0;
    SetAssertAnswerOverride([](const char* text, const char*) {
        s_asserts.push_back(text);
        // The report is stored before the size is read, so the first is answered with continue and
        // the second with ignore.
        return static_cast<int>(s_asserts.size() < 2 ? ASSERT_ANSWER_CONTINUE : ASSERT_ANSWER_IGNORE);
    });
    // Four rounds give two reports: after the ignore answer the same assert stays silent, while
    // the action can still be applied without effect on the stack.
    for (int i = 0; i < 4; ++i)
    {
        std::unique_ptr<CardSetInfo> info(CardSetMgr::EvaluateCardSet(&stack, &set));
        ASSERT_NE(info, nullptr);
        CardSetAction::Apply(*info);
        ++answers;
    }
    EXPECT_EQ(s_asserts.size(), 2u);
    EXPECT_EQ(stack.GetCardCount(), 1);
    EXPECT_EQ(answers, 4);
}
