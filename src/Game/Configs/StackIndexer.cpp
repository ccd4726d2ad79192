/*
 * Searches all mountable combinations of six parts and records the best stack per statistic and
 * class. StackIndexer recurses one category per depth, rebuilding the slot list from the parts
 * chosen so far, and hands each full combination to a callback. EvaluateIndexedStack builds a
 * stack from it and offers it to every record in a StackIndexRun. Records only point at stacks;
 * the run frees them, through its waiting list during the search and in its destructor at the end.
 * Results must therefore be written while the run is alive.
 */
#include "Game/Configs/StackIndexer.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/Configs/WeaponParams.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace stack_indexer
{
// The position is the search depth. A part can only use slots of parts before it, so moving an
// entry changes which combinations are found.
constexpr int kCategoryTypes[STACK_INDEX_DEPTHS] = {CARD_CLASS, CARD_BODY, CARD_TRACKS,
                                                    CARD_ENGINE, CARD_TURRET, CARD_GUN};
// The position is the statistic number that Evaluate switches on, so both must change together.
constexpr const char* kStatisticNames[STACK_INDEX_STATISTICS] = {
    "DAMAGE", "FRONT_ARMOR", "SPLASH_DAMAGE", "SPEED", "DPS_APCR", "PENETRATION",
    "DAMAGE_AP", "DPS_AP", "DPS_HEAT", "STEALTH", "DETECTION"};
// Position 0 goes with tank class 0, for which Consider skips the class test.
constexpr const char* kClassNames[STACK_INDEX_CLASSES] = {"ALL",     "SCOUT_T", "LIGHT_T",  "MEDIUM_T",
                                                          "HEAVY_T", "LIGHT_D", "MEDIUM_D", "HEAVY_D"};
// Evaluations between two batch deletions of the waiting stacks.
constexpr int kCleanupEvery = 100;

bool PlacesFreely(int cardType) { return cardType == CARD_CLASS || cardType == CARD_ENGINE; }

// Damage over the time to empty a magazine and reload it.
float DamagePerSecond(const CardDataParams& p)
{
    const float time = p.values[CARD_PARAM_SECONDS_PER_ROUND] * p.values[CARD_PARAM_MAG_SIZE] +
                       p.values[CARD_PARAM_RELOAD];
    return p.values[CARD_PARAM_DAMAGE] / time;
}

// Null definitions, and names that yield no card, are skipped, so the stack may hold fewer cards
// than count. The caller owns it.
StackCfg* BuildStack(CardDataCfg** chosen, int count)
{
    StackCfg* stack = new StackCfg();
    for (int i = 0; i < count; ++i)
        if (chosen[i])
            if (CardCfg* card = CreateCardByName(chosen[i]->name, 1, 4))
                stack->cards.PushItem(card);
    return stack;
}

const char* IndexStacksCommand(std::vector<std::string>*)
{
    const int tries = IndexBestStacks(STACK_INDEX_LOG_NAME);
    DebugLog("\nINDEXED %d BUILDS INTO %s%s.log", tries, GetUserFolder(), STACK_INDEX_LOG_NAME);
    return "";
}
} // namespace stack_indexer

StackIndexer::StackIndexer()
{
    using namespace stack_indexer;
    // The types must be set first, because the loop below sorts cards by them.
    for (int d = 0; d < STACK_INDEX_DEPTHS; ++d)
        categories[d].cardType = kCategoryTypes[d];
    CardDataMgr& mgr = CardDataMgr::GetInstance();
    for (int i = 0; i < mgr.GetCount(); ++i)
    {
        CardDataCfg* card = mgr.At(i);
        // A definition without a manufacturer is kept; the null test also keeps strcmp from
        // reading it.
        if (!card || (card->manufacturer && strcmp(card->manufacturer, "ATY") == 0))
            continue;
        for (TCategory& category : categories)
            if (category.cardType == card->type)
            {
                TCardInfo info;
                info.card = card;
                // An entry without a component is still stored. TryPlace then refuses it, except
                // as a class or engine.
                info.component = card->component ? FindComponentCfg(card->component) : nullptr;
                category.cards.Add(info);
            }
    }
}

StackIndexer::~StackIndexer()
{
    for (StackCfg* stack : stacks)
        delete stack;
}

int StackIndexer::Run(StackIndexCallback callback, void* context)
{
    m_callback = callback;
    m_context = context;
    m_combinations = 0;
    Recurse(0);
    return m_combinations;
}

// Rebuilds the list from scratch instead of undoing single changes. It first gathers the slots of
// all parts above depth, then lets the parts from depth 1 on take their first fitting slot again.
// Depth 0 is the root and takes none.
void StackIndexer::ResetSlots(int depth)
{
    slots.Clear();
    for (int d = 0; d < depth && d < STACK_INDEX_DEPTHS; ++d)
        if (const ComponentCfg* component = current[d].component)
            for (const SlotCfg* slot : component->slots)
            {
                TSlotInfo info;
                info.slot = slot;
                slots.Add(info);
            }
    // Slots are listed in depth order and the first fit wins, as in TryPlace, so a part that took
    // a slot there gets the same one here. The engine, placed freely there, takes a slot here if
    // one fits.
    for (int a = 1; a < depth && a < STACK_INDEX_DEPTHS; ++a)
    {
        const ComponentCfg* component = current[a].component;
        if (!component)
            continue;
        for (TSlotInfo& info : slots)
            if (!info.used && info.slot && info.slot->Fits(component))
            {
                info.used = true;
                break;
            }
    }
}

bool StackIndexer::TryPlace(int depth, int index)
{
    if (depth < 0 || depth >= STACK_INDEX_DEPTHS || index < 0 || index >= categories[depth].cards.Length())
        return false;
    // The choice is stored even if placing then fails; the next try at this depth overwrites it.
    current[depth] = categories[depth].cards[index];
    if (stack_indexer::PlacesFreely(categories[depth].cardType))
        return true;
    const ComponentCfg* component = current[depth].component;
    if (!component)
        return false;
    for (TSlotInfo& info : slots)
        if (!info.used && info.slot && info.slot->Fits(component))
        {
            info.used = true;
            return true;
        }
    return false;
}

// Depth-first walk. If two classes each take three bodies and every later depth has one fitting
// part, it reports 2 x 3 = 6 combinations.
void StackIndexer::Recurse(int depth)
{
    ResetSlots(depth);
    int placed = 0;
    const int entries = categories[depth].cards.Length();
    for (int i = 0; i < entries; ++i)
    {
        // A failed try marks no slot, so the list needs no rebuilding before the next entry.
        if (!TryPlace(depth, i))
            continue;
        if (depth < STACK_INDEX_DEPTHS - 1)
            Recurse(depth + 1);
        else
            ReportCurrent();
        // The deeper call left the list built for its own depth, and TryPlace marked a slot; both
        // must be undone before the next entry is tried.
        ResetSlots(depth);
        ++placed;
    }
    // Nothing fitted at this depth, so this branch ends without a report and the search goes on
    // with the next choice above.
    if (placed == 0)
        DebugLog("\nWrong");
}

void StackIndexer::ReportCurrent()
{
    // The array is reused for every combination, so a callback must copy what it wants to keep.
    for (int d = 0; d < STACK_INDEX_DEPTHS; ++d)
        chosen[d] = current[d].card;
    ++m_combinations;
    if (m_callback)
        m_callback(chosen, STACK_INDEX_DEPTHS, m_context);
}

StackChecks::StackChecks(int statistic_, int tankClass_) : statistic(statistic_), tankClass(tankClass_) {}

void StackChecks::Reset()
{
    // The stack is only forgotten, not deleted, since a record does not own it.
    bestStack = nullptr;
    bestValue = -100000.0f;
}

// Vehicle statistics need only the vehicle parameters and the others only the weapon's. The value
// may be filled in even when the result is false, so callers must test the result first.
bool StackChecks::Evaluate(int statistic, StackCfg* stack, float& value)
{
    using namespace stack_indexer;
    WeaponParams* w = stack->GetPrimaryWeaponParams();
    VehicleParams* v = stack->GetVehicleParams();
    bool holds = true;
    switch (statistic)
    {
    case 1:
    case 3:
    case 9:
    case 10:
        if (!v)
            return false;
        value = v->values[statistic == 1   ? CARD_PARAM_FRONT_ARMOR
                          : statistic == 3 ? CARD_PARAM_MAX_SPEED
                          : statistic == 9 ? CARD_PARAM_STEALTH
                                           : CARD_PARAM_DETECTION];
        break;
    default: {
        if (!w)
            return false;
        const int projectiles = w->projectiles.Length();
        switch (statistic)
        {
        case 0:
            value = w->values[CARD_PARAM_DAMAGE];
            // A minimum penetration keeps high damage alone from winning: 34 fails whatever the
            // damage, 35 passes.
            holds = w->values[CARD_PARAM_PENETRATION] >= 35.0f;
            break;
        case 2: value = w->values[CARD_PARAM_SPLASH_DAMAGE]; break;
        case 4:
            value = DamagePerSecond(*w);
            holds = w->values[CARD_PARAM_PENETRATION] >= 35.0f;
            break;
        case 5: value = w->values[CARD_PARAM_PENETRATION]; break;
        case 6:
            // The length is tested before the entry is read, so a weapon with one projectile fails
            // instead of reading past the end. The cases below guard their entries the same way.
            holds = projectiles >= 2 && w->projectiles[1];
            value = holds ? w->projectiles[1]->values[CARD_PARAM_DAMAGE] : 0.0f;
            break;
        case 7:
            holds = projectiles >= 2 && w->projectiles[1] &&
                    w->projectiles[1]->values[CARD_PARAM_PENETRATION] >= 30.0f;
            value = holds ? DamagePerSecond(*w->projectiles[1]) : 0.0f;
            break;
        case 8:
            holds = projectiles >= 3 && w->projectiles[2] &&
                    w->projectiles[2]->values[CARD_PARAM_PENETRATION] >= 25.0f;
            value = holds ? DamagePerSecond(*w->projectiles[2]) : 0.0f;
            break;
        default: return false;
        }
    }
    }
    // A zero reload time gives an infinite rate, which would beat every real build for good.
    return holds && std::isfinite(value);
}

bool StackChecks::Consider(StackCfg* stack)
{
    if (!stack || stack->CheckSlots() == 0)
        return false;
    if (tankClass != 0 && stack->GetTankClass() != tankClass)
        return false;
    float value = 0.0f;
    // Evaluate has to run first because it fills in the value being compared.
    if (!Evaluate(statistic, stack, value) || !(value > bestValue))
        return false;
    // The former best is overwritten without being freed, so the caller must have saved its
    // pointer beforehand.
    bestStack = stack;
    bestValue = value;
    return true;
}

void StackChecks::WriteResult(const char* logName) const
{
    if (!bestStack)
        return;
    char head[256];
    snprintf(head, sizeof(head), "\nStackCheck Type: %s for Class: %s bestValue: %f\n",
             GetStackCheckStatisticName(statistic), GetStackCheckClassName(tankClass), bestValue);
    std::string text = head;
    text += "Name:";
    text += bestStack->GetName();
    text += "\n";
    std::vector<char> dump(STACK_DUMP_SIZE);
    const int length = bestStack->DumpCards(dump.data(), STACK_DUMP_SIZE);
    // A negative length would turn into a huge size, so it is treated as an empty dump.
    text.append(dump.data(), static_cast<size_t>(length > 0 ? length : 0));
    text += "\n";
    AppendStackIndexLog(logName, text.c_str());
}

StackIndexRun::~StackIndexRun()
{
    // The best stacks go with the run: they have been written. A stack may be best for several records.
    Array<StackCfg*> owned;
    // The stack pointers are collected before the records go, as a record may hold the last
    // pointer to its stack. A stack that is best for three records is added once and so deleted
    // once.
    for (StackChecks* record : records)
    {
        if (record->bestStack && !owned.Contains(record->bestStack))
            owned.Add(record->bestStack);
        delete record;
    }
    // A stack can be waiting and still be another record's best, hence the second duplicate check.
    for (StackCfg* stack : waiting)
        if (!owned.Contains(stack))
            owned.Add(stack);
    for (StackCfg* stack : owned)
        delete stack;
}

void StackIndexRun::DeleteWaiting()
{
    // A stack that left one record may still be another's best: it stays until it leaves that one too.
    for (StackCfg* stack : waiting)
    {
        bool held = false;
        for (const StackChecks* record : records)
            held = held || record->bestStack == stack;
        if (!held)
            delete stack;
    }
    // Held stacks leave the list too, but are not lost: EvaluateIndexedStack adds them again when
    // a record drops them, and otherwise the destructor frees them.
    waiting.Clear();
}

// Every stack built here ends up in one of two ways: at least one record takes it, or it is
// deleted before the call returns.
void EvaluateIndexedStack(CardDataCfg** chosen, int count, void* context)
{
    auto* run = static_cast<StackIndexRun*>(context);
    if (!run)
        return;
    StackCfg* stack = stack_indexer::BuildStack(chosen, count);
    ++run->tries;
    const double now = GetTimeSeconds();
    run->elapsed = now - run->start;
    run->since = now - run->lastLog;
    stack->AddDefaultCards();
    stack->GetPrimaryWeaponParams();
    bool logging = false;
    // The results below are written only in the call that finds more than 600 seconds gone since
    // the last progress line.
    if (run->since > STACK_INDEX_PROGRESS_INTERVAL)
    {
        run->lastLog = now;
        char line[128];
        snprintf(line, sizeof(line), "\ntries:%d time %f\n", run->tries, run->elapsed);
        AppendStackIndexLog(run->logName, line);
        logging = true;
    }
    --run->countdown;
    bool kept = false;
    for (StackChecks* record : run->records)
    {
        // Saved before Consider, which overwrites it. The loser is not deleted at once, because
        // other records may still point to it.
        StackCfg* previous = record->bestStack;
        if (record->Consider(stack))
        {
            kept = true;
            if (previous && !run->waiting.Contains(previous))
                run->waiting.Add(previous);
        }
        if (record->bestStack)
            run->waiting.Remove(record->bestStack);
        // Written after Consider, so the log already counts the current stack.
        if (logging)
            record->WriteResult(run->logName);
    }
    // No record points to it, and it was never a former best, so it cannot be in the waiting list
    // either.
    if (!kept)
        delete stack;
    // The countdown starts at 5, so the first cleanup comes at the sixth evaluation; reset to 100,
    // it next drops below zero 101 evaluations later.
    if (run->countdown < 0)
    {
        run->DeleteWaiting();
        run->countdown = stack_indexer::kCleanupEvery;
    }
}

void CollectIndexedStack(CardDataCfg** chosen, int count, void* context)
{
    auto* list = static_cast<Array<StackCfg*>*>(context);
    if (!list)
        return;
    // Built only once the list is known to exist, since the list is what takes ownership.
    StackCfg* stack = stack_indexer::BuildStack(chosen, count);
    stack->AddDefaultCards();
    list->Add(stack);
}

int IndexBestStacks(const char* logName)
{
    StackIndexer indexer;
    StackIndexRun run;
    run.logName = logName ? logName : STACK_INDEX_LOG_NAME;
    run.start = run.lastLog = GetTimeSeconds();
    // One record for each pair: 11 statistics times 8 classes makes 88, and each is offered every
    // stack.
    for (int statistic = 0; statistic < STACK_INDEX_STATISTICS; ++statistic)
        for (int tankClass = 0; tankClass < STACK_INDEX_CLASSES; ++tankClass)
            run.records.Add(new StackChecks(statistic, tankClass));
    indexer.Run(&EvaluateIndexedStack, &run);
    char line[128];
    snprintf(line, sizeof(line), "\n FINAL RESULTS!! tries:%d time %f\n", run.tries, run.elapsed);
    AppendStackIndexLog(run.logName, line);
    // This has to happen before the function returns, when the run's destructor deletes the best
    // stacks.
    for (const StackChecks* record : run.records)
        record->WriteResult(run.logName);
    return run.tries;
}

// Existing entries in the array stay, and the new cards become the caller's to delete. Definitions
// are not filtered by their usable flag.
void AddCardsOfType(Array<CardCfg*>& cards, int cardType, int subtype)
{
    CardDataMgr& mgr = CardDataMgr::GetInstance();
    for (int i = 0; i < mgr.GetCount(); ++i)
    {
        CardDataCfg* definition = mgr.At(i);
        if (!definition || definition->type != cardType || (subtype != -1 && definition->subtype != subtype))
            continue;
        CardCfg* card = new CardCfg();
        card->cardId = definition->id;
        card->cardData = definition;
        card->level = 1;
        card->quality = 0;
        cards.Add(card);
    }
}

void AppendStackIndexLog(const char* logName, const char* text)
{
    // The name becomes a file name in the user folder: one that climbs or names a folder is refused.
    if (!logName || !logName[0] || !text || strchr(logName, '/') || strchr(logName, '\\') || strstr(logName, ".."))
        return;
    const std::string path = std::string(GetUserFolder()) + logName + ".log";
    // Append mode keeps the text of earlier runs, and opening and closing on each call means that
    // what was logged is not lost if a long search is stopped.
    FILE* file = fopen(path.c_str(), "a");
    if (!file)
        return;
    fputs(text, file);
    fclose(file);
}

const char* GetStackCheckStatisticName(int statistic)
{
    // Out-of-range numbers give an empty text rather than null, so the result can go straight into
    // a %s format.
    return statistic >= 0 && statistic < STACK_INDEX_STATISTICS ? stack_indexer::kStatisticNames[statistic] : "";
}

const char* GetStackCheckClassName(int tankClass)
{
    return tankClass >= 0 && tankClass < STACK_INDEX_CLASSES ? stack_indexer::kClassNames[tankClass] : "";
}

void RegisterIndexStacksCommand()
{
    // A temporary: the registered copy stays in the name trie.
    CVarFunc("indexstacks", &stack_indexer::IndexStacksCommand, CVAR_KIND_FUNCTION);
}
