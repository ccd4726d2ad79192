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
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace card_set_gen
{
constexpr int kSampleBuildLevel = 10;
constexpr uint32_t kSampleBuildSeed = 4242;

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

namespace card_set_gen
{
struct SampleBuildSpec
{
    const char* name;
    std::vector<const char*> cards; // ammunition and bonus cards are added by the build's own rules
};

// The sample builds by weight; "sample_medium" is the sample match's tank. The hover build rolls on the
// skirt tracks.
const SampleBuildSpec kSampleBuilds[] = {
    {"sample_light", {"ClassLight", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Turbine", "Gun_Single"}},
    {"sample_medium",
     {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel", "Gun_Single", "Sec_Mortar",
      "Acc_Radar", "Acc_Antenna"}},
    {"sample_heavy",
     {"ClassHeavy", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel", "Gun_Double", "Sec_Mines",
      "Acc_Ram"}},
    {"sample_hover", {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Skirt", "Engine_Turbine", "Gun_Single"}},
    // The mortar's test build: the medium tank with the mortar as its only extra.
    {"sample_mortar",
     {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel", "Gun_Single", "Sec_Mortar"}},
    // The rocket launcher's test build (the launcher on the rocket turret) and the mine layer's.
    {"sample_rocket", {"ClassMedium", "T10_Body", "T00_Turret", "Tracks_Basic", "Engine_Diesel", "Gun_Rocket"}},
    {"sample_mines",
     {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel", "Gun_Single", "Sec_Mines"}},
    // The same tank with the mine thrower: its mines are hurled from the mine part.
    {"sample_mines_thrown",
     {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel", "Gun_Single", "Sec_MineThrower"}},
    // The test garage's second test build: the hover tank armed with a mortar and carrying a visor and a tracks
    // upgrade, so that its card column, like the heavy build's, shows a card of every type a tile is made for
    // (body, turret, tracks, engine, gun, secondary weapon, accessory; the bonus cards come with the card sets).
    {"sample_hover_armed",
     {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Skirt", "Engine_Turbine", "Gun_Single", "Sec_Mortar",
      "Acc_Visor", "Upg_Tracks"}},
};
} // namespace card_set_gen

std::string SampleBuildText(const char* buildName)
{
    const card_set_gen::SampleBuildSpec* spec = nullptr;
    for (const auto& b : card_set_gen::kSampleBuilds)
        if (buildName && std::string(b.name) == buildName)
            spec = &b;
    if (!spec)
        return std::string();
    RegisterGamePrototypes();
    bool loadComponents = ComponentMgr::GetInstance().GetCount() == 0;
    bool loadCards = CardDataMgr::GetInstance().GetCount() == 0;
    if (loadComponents)
        ComponentMgr::GetInstance().LoadAll();
    if (loadCards)
        CardDataMgr::GetInstance().LoadAll();
    CardSetMgr::LoadAll();
    std::string text;
    {
        StackCfg stack;
        for (const char* name : spec->cards)
            stack.AddCardByName(name, card_set_gen::kSampleBuildLevel, 1);
        if (stack.GetCardCount() == static_cast<int>(spec->cards.size()))
        {
            // Fixed seeds: the same build, look and part tree on every generation.
            stack.asmSeed = card_set_gen::kSampleBuildSeed;
            PaintScheme::Generate(static_cast<int32_t>(card_set_gen::kSampleBuildSeed), *stack.m_paint);
            stack.AddDefaultCards();
            char buffer[STACK_TEXT_SIZE];
            if (stack.ToText(buffer, sizeof(buffer), true) > 0)
                text = buffer;
        }
    }
    CardSetMgr::Clear();
    if (loadCards)
        CardDataMgr::GetInstance().Clear();
    if (loadComponents)
        ComponentMgr::GetInstance().Clear();
    return text;
}

std::string SampleTankBuildText() { return SampleBuildText("sample_medium"); }

namespace card_set_gen
{
// Each sample build's text form as "configs/samples/<name>.stack", for the tests and tools that put a named
// build on a tank.
bool WriteSampleBuilds(const DatagenContext& ctx)
{
    // The card records are read from the data written so far.
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    bool ok = true;
    for (const auto& b : kSampleBuilds)
    {
        const std::string text = SampleBuildText(b.name);
        if (text.empty())
            std::fprintf(stderr, "datagen: a card of %s is missing\n", b.name);
        ok &= !text.empty() && DatagenWriteText(ctx.dataDir + "configs/samples/" + b.name + ".stack", text + "\n");
    }
    // A fresh inventory starts with the medium build (selected: it comes first) and the light one, and keeps
    // the heavy build and the armed hover build as test builds.
    ok &= DatagenWriteText(ctx.dataDir + "configs/samples/inventory.lst",
                           "stack sample_medium\nstack sample_light\ntest sample_heavy\ntest sample_hover_armed\n");
    FileSystem::Reset();
    return ok;
}
} // namespace card_set_gen

DATAGEN_STEP(card_sets, 45, card_set_gen::WriteCardSets);
// After the card sets, whose bonus cards the builds take.
DATAGEN_STEP(sample_builds, 46, card_set_gen::WriteSampleBuilds);
