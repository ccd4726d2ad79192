#pragma once
// Card sets: a set rewards a stack for holding several cards that belong together (same manufacturer,
// name or code, matched by a wildcard pattern). Each set lists actions with the number of matching cards
// they need; the action with the highest count reached runs. Only ACTION_ADD_CARD has an effect: it adds
// a named (bonus) card to the stack. CardSetMgr owns the sets; CardSetInfo is one evaluation's result.
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/Serializable.h"

class CardCfg;
class StackCfg;
class CardSetCfg;
struct CardSetInfo;

enum CardSetMatchType
{
    MATCH_NAME = 0, // the card definition's "name"
    MATCH_MANF = 1, // its "manufacturer"
    MATCH_CODE = 2, // its "manufacturerCode"
};

enum CardSetActionType
{
    ACTION_LUP_SET = 0,
    ACTION_LUP_STACK = 1,
    ACTION_ADD_CARD = 2,
};

extern const SValueEnum kCardSetMatchTable[];
extern const SValueEnum kCardSetActionTable[];

class CardSetAction : public Serializable
{
public:
    ~CardSetAction() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "CardSetAction"; }
    Serializable* CreateInstance() override { return new CardSetAction(); }

    // Runs the chosen action of info on info's stack: ACTION_ADD_CARD appends the named card at level 1,
    // quality 0 (the stack owns it); the level-up types are reported and change nothing.
    static void Apply(const CardSetInfo& info);
    void SetText(const char* text);

    int count = 0;      // matching cards needed; only counts above 0 are ever chosen
    int actionType = 0; // CardSetActionType
    char* actionStr = nullptr; // ACTION_ADD_CARD: the card definition's name
};

class CardSetCfg : public Serializable
{
public:
    CardSetCfg() = default;
    ~CardSetCfg() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "CardSetCfg"; }
    Serializable* CreateInstance() override { return new CardSetCfg(); }

    // Match type -1 (matches nothing), no pattern, no actions.
    void Clear();
    void SetPattern(const char* text);
    // Among actions with 0 < count <= matching, the largest count (the first listed of equals); or null.
    CardSetAction* FindAction(int matching) const;
    // The card's definition text this set compares; null when it has none or the match type is unknown.
    const char* MatchedText(const CardCfg* card) const;
    bool Matches(const CardCfg* card) const;

    int matchType = -1;       // CardSetMatchType
    char* matchStr = nullptr; // "*" stands for any run of characters
    SArray<CardSetAction> actions;
};

// The result of one set against one stack; holds pointers, owns nothing.
struct CardSetInfo
{
    CardSetCfg* set = nullptr;
    CardSetAction* action = nullptr;
    Array<CardCfg*> cards; // the matching cards in stack order
    StackCfg* stack = nullptr;
};
