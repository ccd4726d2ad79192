/*
 * Builds the part tree of a tank record, either by mounting a stack's cards or by drawing random
 * components from a seed. Both paths make a body the root, list its component's slots and then
 * fill that list kind by kind. A mounted part appends its own component's slots, so the order of
 * the fill calls matters: a slot offered only by a turret does not exist until the turret pass has
 * run. The slot list and the seed are members shared by these steps, so one assembly has to end
 * before the next starts on the same object.
 */
#include "Game/Configs/TankAsmGenerator.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/Debug.h"

#include <cstdio>
#include <cstring>
#include <string>

TankAsmGenerator::TankAsmGenerator()
{
    random.SeedFromTime();
    // The body is picked through a slot like any other part, so PickComponent needs no special
    // case for the root.
    rootSlot.AddFamily(FAMILY_BODY);
}

TankAsmGenerator::~TankAsmGenerator() { delete heldStack; }

TankAsmGenerator* TankAsmGenerator::GetInstance()
{
    static TankAsmGenerator* s_instance = new TankAsmGenerator();
    return s_instance;
}

void TankAsmGenerator::SetStack(StackCfg* stack)
{
    // Setting the held stack again must not delete it, or heldStack would be left pointing at
    // freed memory.
    if (stack == heldStack)
        return;
    delete heldStack;
    heldStack = stack;
}

void TankAsmGenerator::SetComponentPattern(const char* text)
{
    snprintf(componentPattern, sizeof(componentPattern), "%s", text ? text : "");
}

void TankAsmGenerator::AddComponentSlots(PartCfg* part)
{
    if (!part)
        return;
    ComponentCfg* component = FindComponentCfg(part->config);
    if (!component)
        return;
    // Entries point at the part and at the component's own slot rather than holding copies, so
    // they are usable only while both exist. A part whose config names no known component adds
    // nothing and stays a leaf.
    for (SlotCfg* slot : component->slots)
        if (slot)
            slots.Add(TSlotInfo{part, slot, false});
}

void TankAsmGenerator::FromStack(TankAsmConfig& record, StackCfg& stack)
{
    TankAsmConfig::ClearParts(record.m_root);
    // The old entries point into the tree just cleared, so they have to go with it.
    slots.Clear();
    CardCfg* body = stack.GetFirstBodyCard();
    ComponentCfg* component = body && body->cardData ? FindComponentCfg(body->cardData->component) : nullptr;
    if (!component)
        return;
    record.m_asmSeed = stack.asmSeed;
    if (stack.m_paint)
        record.ApplyPaint(*stack.m_paint);
    record.m_root.SetName("slot_body");
    record.m_root.SetConfig(component->name);
    AddComponentSlots(&record.m_root);
    record.m_root.scale = stack.GetPartScale(body);
    // Parents come before the parts they carry: a gun can use a turret's slot only once the turret
    // is mounted and its slots are listed.
    for (int type : {CARD_TRACKS, CARD_TURRET, CARD_GUN, CARD_SECWPN, CARD_ACC})
        FillSlotsWithCards(stack, type);
    // This walks the finished tree and starts from m_asmSeed, so it has to follow both the
    // mounting and the seed assignment above.
    record.PickAccessories();
}

void TankAsmGenerator::FillSlotsWithCards(StackCfg& stack, int cardType)
{
    Array<CardCfg*> cards;
    // Disabled accessories stay off the model; every other kind is drawn whether enabled or not.
    int flags = cardType == CARD_ACC ? 2 : 0;
    if (stack.GetCardsOfType(cards, cardType, -1, flags, 100000) == 0)
        return;
    for (CardCfg* card : cards)
    {
        ComponentCfg* component = card->cardData ? FindComponentCfg(card->cardData->component) : nullptr;
        const char* typeName = component ? GetComponentTypeName(component->type) : nullptr;
        // A card without data, with an unknown component or with a type that has no name is passed
        // over and takes no slot.
        if (!typeName)
            continue;
        int family = component->GetFamily();
        // These three families must also pass the slot's Fits test; the others are matched by type
        // name alone.
        bool positioned = family == FAMILY_SECWPN || family == FAMILY_ACC || family == FAMILY_DECO;
        TSlotInfo* chosen = nullptr;
        int candidates = 0;
        for (TSlotInfo& entry : slots)
        {
            if (entry.used || !entry.slot->AcceptsName(typeName))
                continue;
            if (positioned && !entry.slot->Fits(component))
                continue;
            // The first acceptable entry in list order wins, so slots listed earlier, beginning
            // with the body's, are taken first.
            if (!chosen)
                chosen = &entry;
            if (++candidates >= ASM_CARD_CANDIDATES)
                break;
        }
        if (!chosen)
            continue;
        chosen->used = true;
        // The owner is a part, not a list entry, so this pointer stays good when the slot list
        // grows.
        PartCfg* owner = chosen->owner;
        PartCfg* part = new PartCfg();
        part->SetName(chosen->slot->name);
        // cardData cannot be null here: the component was looked up through it, and a card without
        // a component was skipped above.
        part->SetAccessory(card->cardData->extraMeshes);
        part->SetConfig(component->name);
        part->scale = stack.GetPartScale(card);
        // Appending may move the slot list's storage: chosen is not used past this point.
        owner->parts.PushItem(part);
        AddComponentSlots(part);
    }
}

float TankAsmGenerator::DrawUnit()
{
    // The 64-bit draw as a float over 2^64: [0, 1).
    return static_cast<float>(random.NextU64()) / 18446744073709551616.0f;
}

ComponentCfg* TankAsmGenerator::PickComponent(const SlotCfg* slot)
{
    ComponentMgr& mgr = ComponentMgr::GetInstance();
    ComponentCfg* component = mgr.PickForSlot(slot, componentPattern);
    // The pattern is a preference, not a condition: if it finds nothing for the slot, a second
    // pick without it keeps the slot from staying empty.
    if (!component && componentPattern[0])
        component = mgr.PickForSlot(slot, nullptr);
    return component;
}

void TankAsmGenerator::Generate(TankAsmConfig& record, uint32_t seedIn, uint32_t paintSeedIn)
{
    // The seed is kept in a member because PickMeshes starts its own sequence from it later.
    seed = seedIn ? seedIn : GlobalRandom().NextU32();
    if (heldStack)
    {
        FromStack(record, *heldStack);
        return;
    }
    // Everything drawn from random below depends on the sequence starting here. Adding, removing
    // or reordering a draw changes the rest of the tank for the same seed.
    random.Seed(seed);
    record.m_asmSeed = seed;
    // A missing paint seed comes from the global Random, so choosing the paint does not shift the
    // assembly draws.
    paintSeed = paintSeedIn ? paintSeedIn : GlobalRandom().NextU32();
    PaintScheme::Generate(static_cast<int32_t>(paintSeed), record.m_paint);
    TankAsmConfig::ClearParts(record.m_root);
    slots.Clear();

    ComponentCfg* body = PickComponent(&rootSlot);
    if (!body)
        return;
    record.m_root.SetName("slot_body");
    record.m_root.SetConfig(body->name);
    // The body scale starts at 0.75 and spans 0.75: a draw of 0 gives 0.75, a draw of 0.5 gives
    // 1.125.
    if (randomScale)
        record.m_root.scale = 0.75f + DrawUnit() * (1.5f - 0.75f);
    AddComponentSlots(&record.m_root);

    FillRandomSlots(FAMILY_TRACK, -1);
    FillRandomSlots(FAMILY_TURRET, -1);
    FillRandomSlots(FAMILY_PRIWPN, -1);
    FillRandomSlots(FAMILY_SECWPN, 1);
    // The remainder gives 0 to 2 accessories, and 0 to 9 decorations below. Zero must skip the
    // call, since it asks for no parts while a negative count asks for every free slot.
    int n = static_cast<int>(random.NextU32() % 3);
    if (n > 0)
        FillRandomSlots(FAMILY_ACC, n);
    n = static_cast<int>(random.NextU32() % 10);
    if (n > 0)
        FillRandomSlots(FAMILY_DECO, n);
    n = static_cast<int>(random.NextU32() % 3);
    if (n > 0)
        PickMeshes(&record.m_root, "acc", n);
    // Dropping 9 bits leaves 23, which a float holds exactly, so u is at least 0 and below 1. A
    // draw of 2147483648 becomes 4194304 / 8388608 = 0.5, which is not below 0.5 and goes to the
    // else branch. Skirts need that branch and a second draw below 0.2, about one tank in ten.
    float u = static_cast<float>(random.NextU32() >> 9) / 8388608.0f;
    if (u < 0.5f)
        PickMeshes(&record.m_root, "armor", 3);
    else
    {
        u = static_cast<float>(random.NextU32() >> 9) / 8388608.0f;
        if (u < 0.2f)
            PickMeshes(&record.m_root, "skirt", 1);
    }
    record.DebugPrint();
    // A pattern is spent by a completed random build; the next one picks freely unless it is set
    // again.
    componentPattern[0] = 0;
}

TankAsmConfig* TankAsmGenerator::CreateConfig(uint32_t seedIn, uint32_t paintSeedIn)
{
    TankAsmConfig* record = new TankAsmConfig();
    Generate(*record, seedIn, paintSeedIn);
    return record;
}

void TankAsmGenerator::FillRandomSlots(int family, int count)
{
    // The free slots are collected before anything is mounted, so slots added by this call's own
    // parts are not filled until a later call.
    int candidates[ASM_RANDOM_CANDIDATES];
    int remaining = 0;
    for (int i = 0; i < slots.Length() && remaining < ASM_RANDOM_CANDIDATES; ++i)
        if (!slots[i].used && slots[i].slot->AcceptsFamily(family))
            candidates[remaining++] = i;
    if (remaining == 0)
        return;
    int taken[ASM_RANDOM_CANDIDATES];
    int takenCount = 0;
    // A negative count takes every collected slot, in list order and without using a random draw
    // for the choice.
    if (count < 0)
    {
        for (int i = 0; i < remaining; ++i)
            taken[takenCount++] = candidates[i];
    }
    else
    {
        while (count > 0 && remaining > 0)
        {
            int j = static_cast<int>(random.NextU32() % static_cast<uint32_t>(remaining));
            taken[takenCount++] = candidates[j];
            // Moving the last candidate into the gap prevents a second pick of the same slot. With
            // candidates 2, 5, 7 and j = 0, slot 2 is taken and 7, 5 remain.
            candidates[j] = candidates[--remaining];
            --count;
        }
    }
    // Entries are held by index: adding a part's slots may move the list's storage.
    for (int t = 0; t < takenCount; ++t)
    {
        // The slot is marked before a part is known to exist, so one that no component fits is not
        // tried again in this assembly.
        slots[taken[t]].used = true;
        PartCfg* part = CreatePartForSlot(slots[taken[t]].slot);
        if (!part)
            continue;
        slots[taken[t]].owner->parts.PushItem(part);
        AddComponentSlots(part);
    }
}

PartCfg* TankAsmGenerator::CreatePartForSlot(SlotCfg* slot)
{
    if (!slot)
        return nullptr;
    PartCfg* part = new PartCfg();
    part->SetName(slot->name);
    part->scale = 1.0f;
    ComponentCfg* component = PickComponent(slot);
    if (!component)
    {
        delete part;
        return nullptr;
    }
    part->SetConfig(component->name);
    if (randomScale)
    {
        // With a draw of 0.5 a gun gets 0.8, a turret 0.925 and other parts 0.9. Tracks keep 1 and
        // use no draw. Turning randomScale off removes these draws, so the same seed then leads to
        // different later picks.
        switch (component->GetFamily())
        {
        case FAMILY_TRACK: break;
        case FAMILY_PRIWPN: part->scale = 0.6f + DrawUnit() * (1.0f - 0.6f); break;
        case FAMILY_TURRET: part->scale = 0.6f + DrawUnit() * (1.25f - 0.6f); break;
        default: part->scale = 0.7f + DrawUnit() * (1.1f - 0.7f); break;
        }
    }
    int n = static_cast<int>(random.NextU32() % 3);
    if (n > 0)
        PickMeshes(part, "acc", n);
    return part;
}

void TankAsmGenerator::PickMeshes(PartCfg* part, const char* prefix, int n)
{
    if (!part || !prefix)
        return;
    ComponentCfg* component = FindComponentCfg(part->config);
    const char* modelName = component && component->model ? component->model : "";
    // An empty model name is not loaded but ends in the same report as a failed load.
    Model* model = modelName[0] ? LoadModel(modelName) : nullptr;
    if (!model)
    {
        char text[256];
        snprintf(text, sizeof(text), "cannot load model %s", modelName);
        char message[300];
        snprintf(message, sizeof(message), "%s\n%s", text, "mdl");
        // One flag covers every model and part: once it is set, later failures return without a
        // report.
        static bool s_ignored = false;
        if (!s_ignored)
            ReportAssert("ASSERT FAILED", message, __FILE__, __LINE__, &s_ignored);
        return;
    }
    Array<Mesh*> candidates;
    size_t prefixLength = strlen(prefix);
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        Mesh* mesh = &model->meshes[i];
        if (mesh->name && strncmp(mesh->name, prefix, prefixLength) == 0)
            candidates.Add(mesh);
    }
    AsmMesh::FilterBaseMeshes(candidates);
    if (candidates.IsEmpty())
        return;
    // Each call restarts from the seed and leaves random untouched. Two parts with the same model,
    // prefix and n therefore get the same meshes within one build.
    uint32_t state = seed;
    std::string text;
    for (int i = 0; i < n && !candidates.IsEmpty(); ++i)
    {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. Seed 1 gives
        // 1103527590, and with four candidates that selects index 2.
        state = state * 1103515245u + 12345u;
        int j = static_cast<int>(state % static_cast<uint32_t>(candidates.Length()));
        if (!text.empty())
            text += '|';
        text += candidates[j]->name;
        // Removing the pick rules out choosing the same entry twice, and the loop ends early when
        // n exceeds the candidates.
        candidates.RemoveAt(j);
    }
    part->SetAccList(text.c_str());
}
