// Reads the input as the network records of a person and a train: a person's snapshot, then a train's
// update under each flag set a host sends, each into an object made from its plain definition.
#include "FuzzSupport.h"

#include "SDK/GameMap/Script/defs/BasicHumanDef.h"
#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/BasicHumanObject.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/utils/DataBuffer.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static GameMode* mode = [] {
        GameMode* made = new GameMode();
        SetCurrentGameMode(made);
        made->CreateTeams();
        return made;
    }();
    (void)mode;
    ObjectLinker::Reset();
    {
        BasicHumanDef def;
        std::unique_ptr<BasicHumanObject> human(new BasicHumanObject(&def));
        DataBuffer in(data, static_cast<int>(size));
        human->ReadSnapshot(in);
        ObjectLinker::Reset();
    }
    for (int flags : {0, 1, 2, 3, 0xFF})
    {
        TrainDef def;
        std::unique_ptr<TrainObject> train(new TrainObject(&def));
        DataBuffer in(data, static_cast<int>(size));
        train->ReadUpdate(in, flags);
    }
    ObjectLinker::Reset();
    return 0;
}
