#pragma once
// The build indexer: a developer tool that walks every combination of one CLASS, BODY, TRACKS, ENGINE,
// TURRET and GUN card definition that can be mounted together (each part in a free fitting slot of the parts
// before it), builds each as a stack at level 1, quality 4, completes it, and keeps per statistic and tank
// class the stack with the highest value. Progress and the results are appended to a log file in the user
// folder. The search is exhaustive and blocks the calling (main) thread; nothing in the game's flow starts
// it: IndexBestStacks, or the console command "indexstacks".
#include "SDK/DataStructures/Array.h"

class CardCfg;
class CardDataCfg;
class ComponentCfg;
class SlotCfg;
class StackCfg;

// The log file's name in the user folder, without ".log".
constexpr const char* STACK_INDEX_LOG_NAME = "stack_index";
// Seconds between progress lines.
constexpr double STACK_INDEX_PROGRESS_INTERVAL = 600.0;
constexpr int STACK_INDEX_DEPTHS = 6;
constexpr int STACK_INDEX_STATISTICS = 11;
constexpr int STACK_INDEX_CLASSES = 8;

// Called for every complete combination with the six chosen definitions.
using StackIndexCallback = void (*)(CardDataCfg** chosen, int count, void* context);

class StackIndexer
{
public:
    struct TCardInfo
    {
        CardDataCfg* card = nullptr;
        ComponentCfg* component = nullptr; // null when the definition names none that exists
    };
    struct TCategory
    {
        int cardType = 0;
        Array<TCardInfo> cards;
    };
    struct TSlotInfo
    {
        const SlotCfg* slot = nullptr;
        bool used = false;
    };

    // The six categories filled from the card manager in list order; makers "ATY" are left out.
    StackIndexer();
    ~StackIndexer();
    StackIndexer(const StackIndexer&) = delete;
    StackIndexer& operator=(const StackIndexer&) = delete;

    // Walks every combination, calling back for each; returns how many there were.
    int Run(StackIndexCallback callback, void* context);
    void Recurse(int depth);
    // The free slots offered by the parts chosen above depth, those of depths 1 to depth - 1 taken.
    void ResetSlots(int depth);
    // Chooses entry index at depth; false when it has no free slot to go into.
    bool TryPlace(int depth, int index);
    void ReportCurrent();

    TCategory categories[STACK_INDEX_DEPTHS];
    Array<TSlotInfo> slots;
    TCardInfo current[STACK_INDEX_DEPTHS];
    CardDataCfg* chosen[STACK_INDEX_DEPTHS] = {};
    // Stacks CollectIndexedStack built when the indexer's own list is given to it (owned).
    Array<StackCfg*> stacks;

private:
    StackIndexCallback m_callback = nullptr;
    void* m_context = nullptr;
    int m_combinations = 0;
};

// The best stack found for one statistic (0 to 10) and tank class (0 any, 1 to 7).
class StackChecks
{
public:
    StackChecks(int statistic, int tankClass);
    void Reset();
    // True when the stack is complete, of the record's class, meets the statistic's condition and beats
    // the best value (ties keep the earlier stack). The record then holds it (not owned).
    bool Consider(StackCfg* stack);
    // The statistic of the stack and whether its condition holds (false also for a missing weapon set or
    // a value that is not finite).
    static bool Evaluate(int statistic, StackCfg* stack, float& value);
    // Appends the record's result to the log file; nothing without a best stack.
    void WriteResult(const char* logName) const;

    StackCfg* bestStack = nullptr;
    float bestValue = -100000.0f;
    int statistic = 0;
    int tankClass = 0;
};

// One search: the records and the run's bookkeeping.
struct StackIndexRun
{
    ~StackIndexRun();
    Array<StackChecks*> records;
    Array<StackCfg*> waiting; // stacks no longer best, deleted in batches
    int tries = 0;
    int countdown = 5;
    double start = 0.0, lastLog = 0.0, elapsed = 0.0, since = 0.0;
    const char* logName = STACK_INDEX_LOG_NAME;
    // Deletes the waiting stacks no record holds.
    void DeleteWaiting();
};

// Runs the whole search and writes the results to "<user folder><logName>.log". Returns the number of
// combinations evaluated.
int IndexBestStacks(const char* logName = STACK_INDEX_LOG_NAME);
// The evaluation callback (context: a StackIndexRun).
void EvaluateIndexedStack(CardDataCfg** chosen, int count, void* context);
// A callback that builds the same stack and appends it to an Array<StackCfg*> (context; it owns them).
void CollectIndexedStack(CardDataCfg** chosen, int count, void* context);
// Appends a card (level 1, quality 0) of every definition of the type and subtype (-1: any subtype).
void AddCardsOfType(Array<CardCfg*>& cards, int cardType, int subtype);
// Appends text to "<user folder><logName>.log"; skipped silently when the file cannot be opened.
void AppendStackIndexLog(const char* logName, const char* text);
// The statistic's and the class's names as the log writes them.
const char* GetStackCheckStatisticName(int statistic);
const char* GetStackCheckClassName(int tankClass);
// Registers the console command "indexstacks".
void RegisterIndexStacksCommand();
