#pragma once
// TankAsmGenerator: the global builder of part trees. FromStack mounts a stack's cards into the slots of
// the parts before them; Generate assembles a random tank from a seed (components, scales and accessory
// meshes). Its Random is also what ComponentMgr's random picks draw from, so a build repeats from its
// seed. Main thread only: the slot list and seeds are working state of the assembly in progress.
#include "Game/Configs/TankAsmConfig.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Random.h"

#include <cstdint>

class StackCfg;

// Candidates collected at most per call (mounting cards, random filling).
constexpr int ASM_CARD_CANDIDATES = 128;
constexpr int ASM_RANDOM_CANDIDATES = 64;
// Characters a component pattern keeps.
constexpr int ASM_PATTERN_SIZE = 66;

class TankAsmGenerator
{
public:
    struct TSlotInfo
    {
        PartCfg* owner = nullptr;
        SlotCfg* slot = nullptr;
        bool used = false;
    };

    TankAsmGenerator();
    ~TankAsmGenerator();
    TankAsmGenerator(const TankAsmGenerator&) = delete;
    TankAsmGenerator& operator=(const TankAsmGenerator&) = delete;

    // Made on first use; lives for the run.
    static TankAsmGenerator* GetInstance();

    // The record's tree from the stack's cards; a stack without a usable body leaves an empty tree.
    void FromStack(TankAsmConfig& record, StackCfg& stack);
    // A random tank (or the held stack's); a seed of 0 is drawn from the global Random.
    void Generate(TankAsmConfig& record, uint32_t seed, uint32_t paintSeed);
    // A new record filled by Generate; the caller owns it.
    TankAsmConfig* CreateConfig(uint32_t seed, uint32_t paintSeed);
    // Takes ownership (deleting the stack held before); while one is held Generate builds from it.
    void SetStack(StackCfg* stack);
    // Random picks prefer components whose name contains text (null empties it; cut to 66 characters).
    void SetComponentPattern(const char* text);
    void SetRandomScale(bool on) { randomScale = on; }

    void AddComponentSlots(PartCfg* part);
    void FillSlotsWithCards(StackCfg& stack, int cardType);
    void FillRandomSlots(int family, int count);
    // A part for the slot with a random component; null when none fits. The caller owns it.
    PartCfg* CreatePartForSlot(SlotCfg* slot);
    // Up to n of the model's meshes named prefix*, drawn from the seed, become the part's accessory list.
    void PickMeshes(PartCfg* part, const char* prefix, int n);

    const Array<TSlotInfo>& GetSlots() const { return slots; }
    const char* GetComponentPattern() const { return componentPattern; }
    uint32_t GetSeed() const { return seed; }
    uint32_t GetPaintSeed() const { return paintSeed; }
    bool GetRandomScale() const { return randomScale; }
    StackCfg* GetStack() const { return heldStack; }

    Random random;

private:
    float DrawUnit();
    ComponentCfg* PickComponent(const SlotCfg* slot);

    SlotCfg rootSlot;
    Array<TSlotInfo> slots;
    bool randomScale = true;
    char componentPattern[ASM_PATTERN_SIZE + 1] = {};
    StackCfg* heldStack = nullptr;
    uint32_t seed = 0;
    uint32_t paintSeed = 0;
};
