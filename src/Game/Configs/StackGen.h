#pragma once
// Stack generation: GenerateStack fills a stack with a random but valid build (class, body, tracks,
// engine, sometimes a rocket launcher, turret, weapons, accessories), every card drawn from all card
// definitions at levels and qualities within the given ranges and placed only where the build so far
// offers a fitting free slot; then the stack completes itself and is painted from the same seed. Every
// draw comes from the seed, level and quality draws included, so a seed reproduces its build.
// StackGen is the working object of one generation. Main thread only.
#include "Game/Configs/StackFilters.h"
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class CardCfg;
class SlotCfg;
class StackCfg;

class StackGen
{
public:
    struct TCardInfo
    {
        CardCfg* card = nullptr; // owned by the pool until ClearCards
        bool used = false;
    };
    struct TSlotInfo
    {
        SlotCfg* slot = nullptr;
        bool used = false;
    };

    explicit StackGen(StackCfg* target);
    ~StackGen();
    StackGen(const StackGen&) = delete;
    StackGen& operator=(const StackGen&) = delete;

    // One card per definition, levels and qualities drawn from [min, max) unless the range is one value.
    void AddAllCards(int minLevel, int maxLevel, int minQuality, int maxQuality);
    void AddCard(CardCfg* card);
    // Seeds the generator (0: a global draw), clears the target and empties the slots.
    void Reset(uint32_t seed);
    bool Generate();
    void ClearCards();

    // The filters are not owned; strict refuses cards no filter accepts, otherwise they are preferred.
    void SetFilters(StackFilterList* list, bool strictOnly)
    {
        filters = list;
        strict = strictOnly;
    }
    void SetState(uint32_t value) { state = value; }
    uint32_t GetState() const { return state; }
    // One linear congruential step; returns the new state.
    uint32_t Step() { return state = state * 1103515245u + 12345u; }

    bool PickCard(int type, int subtype);
    bool CanPlace(const CardCfg* card) const;
    void OccupySlot(const CardCfg* card);
    void AddCardSlots(const CardCfg* card);

    const Array<TCardInfo>& GetPool() const { return pool; }
    const Array<TSlotInfo>& GetSlots() const { return slots; }

private:
    bool HasCard(int type, int subtype) const;

    Array<TCardInfo> pool;
    Array<TSlotInfo> slots;
    StackCfg* target = nullptr;
    uint32_t state = 0;
    StackFilterList* filters = nullptr;
    bool strict = false;
};

// Fills stack; seed 0 draws one, tank class below 1 and a null or empty pattern prefer nothing. True.
bool GenerateStack(StackCfg* stack, uint32_t seed, int minLevel, int maxLevel, int minQuality, int maxQuality,
                   int tankClass, const char* namePattern);
// A new stack filled by GenerateStack (no name pattern); null when generation failed. The caller owns it.
StackCfg* CreateGeneratedStack(uint32_t seed, int minLevel, int maxLevel, int minQuality, int maxQuality,
                               int tankClass);
StackCfg* CreateGeneratedStackAt(int level, int quality, uint32_t seed);
bool GenerateStackAt(StackCfg* stack, int level, int quality, uint32_t seed);
