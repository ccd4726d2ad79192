// Reads the input as a trigger's script text in the game's action vocabulary. A text that reads well is
// written, and the written text must read again; writing settles after one more round (names that resolve to
// nothing drop out of lists on the first). The script then runs a few passes outside a trigger and a match:
// whatever its parameters hold, no action may stop the program. The dictionary and seeds in dict/ and
// seeds/script_text/ name every keyword of the action table.
#include "FuzzSupport.h"

#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Reads text into a new script and writes it back; false when either step fails.
bool ReadAndWrite(const char* text, std::string& written)
{
    static ScriptReader reader;
    reader.Reset();
    if (!reader.SetText("fuzz", text))
        return false;
    Script script;
    const bool read = script.Parse(reader);
    MapEditor none;
    none.ResolveLinks(); // every collected name resolves to nothing; the pools are emptied
    if (!read)
        return false;
    script.ResolveLinks(&none);
    std::unique_ptr<char[]> out(new char[65536]);
    ScriptWriter writer(out.get(), 65536);
    if (!script.Write(writer))
        return false;
    written = out.get();
    script.Init();
    for (int pass = 0; pass < 3; ++pass)
        if (script.Run(nullptr))
            break;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (ScriptAction::GetPrototypeCount() == 0)
        RegisterGameScriptActions();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string first, second, third;
    if (!ReadAndWrite(input.c_str(), first))
        return 0;
    if (first.size() > static_cast<size_t>(ScriptReader::kMaxText))
        return 0;
    if (!ReadAndWrite(first.c_str(), second) || !ReadAndWrite(second.c_str(), third) || third != second)
        abort();
    return 0;
}
