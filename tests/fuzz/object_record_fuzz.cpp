// Reads the input as a tank record of the game server: the build text, the paint text and the statistics text
// separated by zero bytes (the last ones may be missing or unterminated), as the assembly frame takes them.
#include "FuzzSupport.h"

#include "Game/Configs/StackCfg.h"
#include "Menus/TankAssembleMenuFrame.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t first = bytes.find('\0');
    const std::string stack = bytes.substr(0, first);
    const std::string paint = first == std::string::npos ? std::string() : bytes.substr(first + 1);
    const int32_t id = size >= 4 ? int32_t(data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24)) : 0;
    delete TankAssembleMenuFrame::ReadObjectRecord(id, stack.c_str(), paint.c_str());
    return 0;
}
