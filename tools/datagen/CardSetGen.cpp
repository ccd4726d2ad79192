// Sample card sets in configs/cardsets/: one matched by maker ("ARM*"), one by card name and one by maker's
// code, each adding a BONUS helper card; and the sample tank's build text made from the generated cards.
#include "Datagen.h"
#include "SampleBuild.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardSetCfg.h"
#include "Game/Configs/CardSetMgr.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <string>
#include <vector>

namespace card_set_gen
{
struct SetSpec
{
    const char* file;
    int matchType;
    const char* pattern;
    std::vector<std::pair<int, const char*>> actions; // count, bonus card
};

bool WriteCardSets(const DatagenContext& ctx)
{
    const SetSpec specs[] = {
        // Three parts of one maker give armour, five give it twice over.
        {"armata_set", MATCH_MANF, "ARM*", {{3, "Bonus_ARM"}}},
        {"skirt_set", MATCH_NAME, "Tracks_Skirt", {{1, "Bonus_SPD"}}},
        {"dynamo_set", MATCH_CODE, "DYN", {{2, "Bonus_DMG"}}},
    };
    bool ok = true;
    std::string list;
    for (const SetSpec& spec : specs)
    {
        CardSetCfg set;
        set.matchType = spec.matchType;
        set.SetPattern(spec.pattern);
        for (const auto& [count, card] : spec.actions)
        {
            auto* action = new CardSetAction();
            action->count = count;
            action->actionType = ACTION_ADD_CARD;
            action->SetText(card);
            set.actions.PushItem(action);
        }
        ok &= DatagenSaveConfig(ctx, std::string("configs/cardsets/") + spec.file + ".cfg", &set);
        list += std::string(spec.file) + "\n";
    }
    return ok && DatagenWriteText(ctx.dataDir + "configs/cardsets/cardsets.lst", list);
}
} // namespace card_set_gen

std::string SampleTankBuildText(const DatagenContext& ctx)
{
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    if (ComponentMgr::GetInstance().GetCount() == 0)
        ComponentMgr::GetInstance().LoadAll();
    if (CardDataMgr::GetInstance().GetCount() == 0)
        CardDataMgr::GetInstance().LoadAll();
    CardSetMgr::LoadAll();
    StackCfg stack;
    for (const char* name : {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel", "Gun_Single",
                             "Sec_Mortar", "Acc_Radar", "Acc_Antenna"})
        stack.AddCardByName(name, 10, 1);
    std::string text;
    if (stack.GetCardCount() == 9)
    {
        // Fixed seeds: the same build, look and tree on every generation.
        stack.asmSeed = 4242;
        PaintScheme::Generate(4242, *stack.m_paint);
        stack.AddDefaultCards();
        char buffer[STACK_TEXT_SIZE];
        if (stack.ToText(buffer, sizeof(buffer), true) > 0)
            text = buffer;
    }
    CardSetMgr::Clear();
    FileSystem::Reset();
    return text;
}

DATAGEN_STEP(card_sets, 45, card_set_gen::WriteCardSets);
