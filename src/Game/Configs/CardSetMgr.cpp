/*
 * Keeps the loaded card sets in one process-wide array and measures stacks against them. LoadAll
 * fills the array through LoadCardSet; ApplyAll has Evaluate collect the results, hands them to
 * CardSetAction::Apply and deletes them. Results point at sets and actions inside the array, so
 * neither Clear nor LoadAll may run while a result is still in use.
 */
#include "Game/Configs/CardSetMgr.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/serializer/ConfigMgr.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>
#include <memory>

namespace card_set_mgr
{
constexpr const char* kFolder = "data/configs/cardsets/";
constexpr const char* kList = "data/configs/cardsets/cardsets.lst";

// The loaded sets belong to the manager: whatever is still loaded when the process ends is deleted with it.
struct OwnedSets
{
    Array<CardSetCfg*> sets;
    ~OwnedSets()
    {
        for (CardSetCfg* set : sets)
            delete set;
    }
};

Array<CardSetCfg*>& Sets()
{
    // Built on the first call, so the array exists whichever method is used first.
    static OwnedSets s_owned;
    return s_owned.sets;
}
} // namespace card_set_mgr

void CardSetMgr::Clear()
{
    Array<CardSetCfg*>& sets = card_set_mgr::Sets();
    for (CardSetCfg* set : sets)
        delete set;
    // The array must be emptied after the deletes, or OwnedSets would delete the same sets again
    // at exit.
    sets.Free();
}

void CardSetMgr::Add(CardSetCfg* set)
{
    if (set)
        card_set_mgr::Sets().Add(set);
}

int CardSetMgr::GetCount() { return card_set_mgr::Sets().Length(); }

CardSetCfg* CardSetMgr::GetAt(int index)
{
    Array<CardSetCfg*>& sets = card_set_mgr::Sets();
    return index >= 0 && index < sets.Length() ? sets[index] : nullptr;
}

void CardSetMgr::LoadAll()
{
    Clear();
    std::unique_ptr<File> list(FileSystem::Open(card_set_mgr::kList));
    if (!list)
        return;
    char name[256];
    while (ConfigMgr::ReadListName(list.get(), name))
    {
        CardSetCfg* set = LoadCardSet(name);
        if (!set)
        {
            static bool s_ignored = false;
            if (!s_ignored)
                ReportAssert("ASSERT FAILED", "Expression: cfg", "src/Game/Configs/CardSetMgr", 65, &s_ignored);
            // A name without a file is skipped and the names after it still load.
            continue;
        }
        card_set_mgr::Sets().Add(set);
    }
}

CardSetCfg* CardSetMgr::LoadCardSet(const char* name)
{
    char path[512];
    snprintf(path, sizeof(path), "%s%s.cfg", card_set_mgr::kFolder, name ? name : "");
    // The file system refuses absolute names and ".." components, so a list line cannot leave the folder.
    std::unique_ptr<File> file(FileSystem::Open(path));
    if (!file)
    {
        DebugLog("\nFAILED TO FIND FILE %s for CARD SET CFG", path);
        return nullptr;
    }
    CardSetCfg* set = new CardSetCfg();
    // Starting from match type -1 means that a file without a "matchType" key gives a set that
    // matches nothing.
    set->Clear();
    if (!LoadSerializableText(set, file.get(), 0))
        DebugLog("\nerror deserialize CardSetCfg %s", file->GetName());
    return set;
}

CardSetInfo* CardSetMgr::EvaluateCardSet(StackCfg* stack, CardSetCfg* set)
{
    if (!stack || !set)
        return nullptr;
    Array<CardCfg*> matching;
    for (CardCfg* card : stack->cards)
        if (set->Matches(card))
            matching.Add(card);
    // With no matching card this asks for 0, which FindAction answers with null because it skips
    // counts of 0 or less.
    CardSetAction* action = set->FindAction(matching.Length());
    if (!action)
        return nullptr;
    CardSetInfo* info = new CardSetInfo();
    info->set = set;
    info->action = action;
    info->cards = matching;
    info->stack = stack;
    return info;
}

int CardSetMgr::Evaluate(StackCfg* stack, Array<CardSetInfo*>& out)
{
    out.Clear();
    for (CardSetCfg* set : card_set_mgr::Sets())
        if (CardSetInfo* info = EvaluateCardSet(stack, set))
            out.Add(info);
    return out.Length();
}

void CardSetMgr::ApplyAll(StackCfg* stack)
{
    Array<CardSetInfo*> results;
    // For a null stack EvaluateCardSet gives null each time, so the list stays empty and nothing
    // runs.
    Evaluate(stack, results);
    for (CardSetInfo* info : results)
    {
        CardSetAction::Apply(*info);
        delete info;
    }
}
