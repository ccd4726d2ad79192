// Reads the input as the game's command line: the parameter table the start-up builds (the store's launch
// parameters) parses it, and the start-up's own reader takes the display size, the tokens and the test
// client's numbers from it.
#include "FuzzSupport.h"

#include "SDK/Strings/String.h"
#include "SDK/utils/CmdLine.h"
#include "SDK/utils/StoreGlue.h"
#include "platforms/linux/StartupChoices.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    CmdLine table;
    AddStoreLaunchParams(table);
    table.Add("connect", "address", CmdLine::TAKES_VALUE, "127.0.0.1");
    table.Parse(text.c_str());
    table.IsSet("help");
    float displaySize[2] = {100.0f, 100.0f};
    Array<String> tokens;
    int32_t numbers[6] = {};
    ReadStartupCommandLine(text.c_str(), displaySize, tokens, numbers);
    return 0;
}
