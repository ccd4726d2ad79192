#pragma once
// CardSetMgr: every card set of "data/configs/cardsets/cardsets.lst", in list order, for the run. A stack
// that completes itself drops its bonus cards and then calls ApplyAll, which evaluates every set first and
// then runs the chosen actions, so cards added by one set never count for another. Main thread only.
#include "Game/Configs/CardSetCfg.h"

class CardSetMgr
{
public:
    // Empties the list and loads every set of the list file; a missing list leaves it empty.
    static void LoadAll();
    // "data/configs/cardsets/<name>.cfg" into a new set (the caller owns it); null when the file is
    // missing. A set that fails to read is still returned as far as it was read.
    static CardSetCfg* LoadCardSet(const char* name);
    // A new result (the caller owns it) when the set chooses an action for the stack; else null.
    static CardSetInfo* EvaluateCardSet(StackCfg* stack, CardSetCfg* set);
    // Empties out, then appends the result of every set in list order that gives one; returns the count.
    // The caller deletes the results.
    static int Evaluate(StackCfg* stack, Array<CardSetInfo*>& out);
    static void ApplyAll(StackCfg* stack);
    static void Clear();

    // Takes ownership (tests).
    static void Add(CardSetCfg* set);
    static int GetCount();
    static CardSetCfg* GetAt(int index);
};
