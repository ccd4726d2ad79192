// Reads the input as the saved state of a script with blocks, waits and delays. A state that loads must
// save again, load from that save and save the same bytes; the loaded script then runs a few steps without a
// game mode.
#include "FuzzSupport.h"

#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const char* const kStateScriptText = "delay(time = 2) if_alive~(count = ANY) message(text = \"a\") else "
                                     "delay(time = 1) endif if_dead!() repeat endif delay(time = 3) exit";

bool MakeScript(Script& script)
{
    static ScriptReader reader;
    reader.Reset();
    reader.SetText("fuzz", kStateScriptText);
    const bool read = script.Parse(reader);
    LinkPool::Reset();
    script.Init();
    return read;
}

bool Save(Script& script, std::vector<uint8_t>& out)
{
    out.assign(256, 0);
    DataBuffer buffer(out.data(), static_cast<int>(out.size()));
    if (!script.SaveState(buffer, false))
        return false;
    out.resize(buffer.GetPos());
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (ScriptAction::GetPrototypeCount() == 0)
        RegisterGameScriptActions();
    FrameTime = 1.0f / 24.0f;
    Script script;
    if (!MakeScript(script))
        abort();
    DataBuffer in(data, static_cast<int>(size));
    if (!script.LoadState(in))
        return 0;
    std::vector<uint8_t> first, second;
    if (!Save(script, first))
        abort();
    Script again;
    MakeScript(again);
    DataBuffer back(first.data(), static_cast<int>(first.size()));
    if (!again.LoadState(back) || !Save(again, second) || first != second)
        abort();
    for (int step = 0; step < 8; ++step)
        script.Run(nullptr);
    return 0;
}
