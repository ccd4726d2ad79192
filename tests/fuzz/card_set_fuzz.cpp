// Feeds arbitrary bytes to the card-set file reader with the game's prototypes registered (its action
// list), then asks the set read for an action and matches a card against it.
#include "FuzzSupport.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardSetCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Misc.h"

#include <cstdint>
#include <vector>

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
    CardSetCfg set;
    set.Clear();
    DataBuffer buffer(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
    SerializatorTXT(0).Read(&set, &buffer);
    for (int n : {-1, 0, 1, 3, 1000})
        set.FindAction(n);
    CardDataCfg definition;
    definition.name = StrDup("ArmBody");
    definition.manufacturer = StrDup("ARMATA");
    definition.manufacturerCode = StrDup("ARM");
    CardCfg card;
    card.cardData = &definition;
    set.Matches(&card);
    card.cardData = nullptr;
    return 0;
}
