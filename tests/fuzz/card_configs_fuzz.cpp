// Feeds arbitrary bytes to the card combination rules (as an ops text), and to the card and component file
// readers with the game's prototypes registered (a component's slot and accessory lists, a part tree).
#include "FuzzSupport.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
template <typename T> void ReadAs(const std::vector<uint8_t>& bytes)
{
    T record;
    DataBuffer buffer(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
    SerializatorTXT(0).Read(&record, &buffer);
    if constexpr (requires { record.EnsureMortarSlot(); })
        record.EnsureMortarSlot();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static bool registered = false;
    if (!registered)
    {
        RegisterGamePrototypes();
        registered = true;
    }
    std::vector<uint8_t> bytes(data, data + size);
    std::string ops(bytes.begin(), bytes.end());
    const char* opsList[] = {ops.c_str(), ops.c_str(), ""};
    const float values[] = {1.5f, -2.0f, 3.0f};
    for (const char* key : {"mass_t", "life_hp", "*", ""})
        CombineCardValues(values, 3, key, opsList);
    ReadAs<CardDataCfg>(bytes);
    ReadAs<ComponentCfg>(bytes);
    ReadAs<PartCfg>(bytes);
    return 0;
}
