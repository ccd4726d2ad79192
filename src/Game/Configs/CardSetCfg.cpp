/*
 * Decides whether a card belongs to a set and what a stack gains from holding enough such cards.
 * Matches tests one card by the text MatchedText picks, the caller counts the hits, and FindAction
 * turns that count into one action. Action and stack then travel in a CardSetInfo to
 * CardSetAction::Apply, which changes the stack. The texts are owned character arrays, replaced
 * through SetText and SetPattern and freed by the destructors.
 */
#include "Game/Configs/CardSetCfg.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/serializer/SValueList.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"

// The closing entry shares the value 0 with MATCH_NAME, so the null name, not the value, marks the
// end.
const SValueEnum kCardSetMatchTable[] = {
    {MATCH_NAME, "MATCH_NAME"}, {MATCH_MANF, "MATCH_MANF"}, {MATCH_CODE, "MATCH_CODE"}, {0, nullptr}};
const SValueEnum kCardSetActionTable[] = {{ACTION_LUP_SET, "ACTION_LUP_SET"},
                                          {ACTION_LUP_STACK, "ACTION_LUP_STACK"},
                                          {ACTION_ADD_CARD, "ACTION_ADD_CARD"},
                                          {0, nullptr}};

// ---- CardSetAction

CardSetAction::~CardSetAction()
{
    count = -1;
    actionType = -1;
    delete[] actionStr;
}

void CardSetAction::DescribeFields(SValueList& list)
{
    list.Add(TYPE_INT_S32, &count, "count");
    list.Add(TYPE_INT_S32, &actionType, "actionType")->SetEnum(kCardSetActionTable, false);
    list.Add(TYPE_STRING, &actionStr, "actionStr");
}

void CardSetAction::SetText(const char* text)
{
    delete[] actionStr;
    actionStr = StrDup(text);
}

void CardSetAction::Apply(const CardSetInfo& info)
{
    if (!info.action || !info.stack)
        return;
    switch (info.action->actionType)
    {
    case ACTION_ADD_CARD:
        // An unknown card name that yields null adds nothing to the stack.
        if (CardCfg* card = CreateCardByName(info.action->actionStr, 1, 0))
            info.stack->cards.PushItem(card);
        break;
    case ACTION_LUP_SET:
    {
        static bool s_ignored = false;
        if (!s_ignored)
            ReportAssert("ASSERT FAILED", "Expression: 0", "src/Game/Configs/CardSetCfg", 55, &s_ignored);
        break;
    }
    case ACTION_LUP_STACK:
    {
        static bool s_ignored = false;
        if (!s_ignored)
            ReportAssert("ASSERT FAILED", "Expression: 0", "src/Game/Configs/CardSetCfg", 59, &s_ignored);
        break;
    }
    default: break;
    }
}

// ---- CardSetCfg

CardSetCfg::~CardSetCfg() { delete[] matchStr; }

void CardSetCfg::DescribeFields(SValueList& list)
{
    list.Add(TYPE_INT_S32, &matchType, "matchType")->SetEnum(kCardSetMatchTable, false);
    list.Add(TYPE_STRING, &matchStr, "matchStr");
    list.Add(TYPE_ARRAY, &actions, "actions");
}

void CardSetCfg::Clear()
{
    // -1 falls into the default case of MatchedText, so a cleared set matches no card until a type
    // is read.
    matchType = -1;
    SetPattern(nullptr);
    actions.Clear();
}

void CardSetCfg::SetPattern(const char* text)
{
    // The old pattern is freed before the copy is made, so text must not point into matchStr.
    delete[] matchStr;
    matchStr = StrDup(text);
}

CardSetAction* CardSetCfg::FindAction(int matching) const
{
    CardSetAction* best = nullptr;
    // With counts 2, 4 and 6 and 5 matching cards, 6 is out of reach and 4 beats 2. The strict
    // comparison keeps the earlier of two equal counts.
    for (CardSetAction* action : actions)
        if (action && action->count > 0 && action->count <= matching && (!best || action->count > best->count))
            best = action;
    return best;
}

const char* CardSetCfg::MatchedText(const CardCfg* card) const
{
    const CardDataCfg* data = card ? card->cardData : nullptr;
    if (!data)
        return nullptr;
    switch (matchType)
    {
    case MATCH_NAME: return data->name;
    case MATCH_MANF: return data->manufacturer;
    case MATCH_CODE: return data->manufacturerCode;
    default: return nullptr;
    }
}

bool CardSetCfg::Matches(const CardCfg* card) const
{
    const char* text = MatchedText(card);
    return text && matchStr && MatchWildcard(text, matchStr);
}
