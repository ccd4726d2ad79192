// Reads the input as a train car's snapshot into a cart of an engine with a path; a snapshot that reads back
// is written again and must read back the same way, and a derailed train reads as derailed.
#include "FuzzSupport.h"

#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct TrainScene
{
    TrainScene()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        for (int i = 0; i < 2; ++i)
        {
            points[i].floating = true;
            points[i].pos = Vector3(0.0f, 0.0f, -200.0f * float(i));
            path.AddPoint(&points[i]);
        }
        engineDef.isEngine = true;
        engineDef.path = &path;
        engineDef.AddCart(&cartDef);
        engine = static_cast<TrainObject*>(engineDef.SpawnObject());
        cart = static_cast<TrainObject*>(cartDef.SpawnObject());
    }
    GameMode* mode;
    MapPointDef points[2];
    MapPathDef path;
    TrainDef engineDef;
    TrainDef cartDef;
    TrainObject* engine = nullptr;
    TrainObject* cart = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static TrainScene* scene = new TrainScene();
    ObjectLinker::Reset();
    TrainObject& car = *scene->cart;
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    if (car.ReadSnapshot(reader))
    {
        DataBufferExpandable out(16);
        if (!car.WriteSnapshot(out))
            abort();
        DataBuffer again(static_cast<const void*>(out.GetData()), out.GetPos());
        const bool derailed = car.IsDerailed();
        if (!car.ReadSnapshot(again) || again.Remaining() != 0 || car.IsDerailed() != derailed)
            abort();
    }
    ObjectLinker::Reset();
    return 0;
}
