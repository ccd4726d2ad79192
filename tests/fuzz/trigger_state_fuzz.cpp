// Reads the input as a trigger's saved state (check word, enabled byte, then its script's counters and each
// action's state) into a trigger whose script holds waiting, block and delay actions. A state read well is
// written again, read into a second trigger and written once more: both writes must give the same bytes.
#include "FuzzSupport.h"

#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kFuzzTriggerScript = "delay(time = 2;)\n"
                                           "if_dead ~(count = ANY;)\n"
                                           "delay(time = 1;)\n"
                                           "else\n"
                                           "endif\n";

std::unique_ptr<TriggerDef> MakeFuzzTrigger()
{
    auto trigger = std::make_unique<TriggerDef>();
    static ScriptReader reader;
    reader.Reset();
    reader.SetText("fuzz", kFuzzTriggerScript);
    if (!trigger->GetScript()->Parse(reader))
        abort();
    LinkPool::Reset();
    trigger->ResetScript();
    return trigger;
}

std::vector<uint8_t> SaveFuzzTrigger(TriggerDef& trigger)
{
    DataBufferExpandable out(64);
    if (!trigger.SaveState(out))
        abort();
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetPos());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static bool actions = false;
    if (!actions)
    {
        RegisterGameScriptActions();
        actions = true;
    }
    std::unique_ptr<TriggerDef> trigger = MakeFuzzTrigger();
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    if (!trigger->LoadState(reader))
        return 0;
    const std::vector<uint8_t> first = SaveFuzzTrigger(*trigger);
    std::unique_ptr<TriggerDef> second = MakeFuzzTrigger();
    DataBuffer again(first.data(), static_cast<int>(first.size()));
    if (!second->LoadState(again) || SaveFuzzTrigger(*second) != first)
        abort();
    return 0;
}
