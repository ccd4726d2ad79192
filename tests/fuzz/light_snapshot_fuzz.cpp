// Reads the input as a map light's snapshot into a point light over a light manager; a snapshot that reads
// back is written again and must read back the same way (text, mode, and whether the light is on).
#include "FuzzSupport.h"

#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
struct LightScene
{
    LightScene()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        light = new PointLightObject(&def);
    }
    GameMode* mode;
    LightManager manager;
    PointLightDef def;
    PointLightObject* light = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static LightScene* scene = new LightScene();
    ObjectLinker::Reset();
    PointLightObject& light = *scene->light;
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    if (light.ReadSnapshot(reader))
    {
        // A text can be no longer than the input that carried it.
        if (!light.GetText() || std::strlen(light.GetText()) >= size)
            abort();
        const std::string text = light.GetText();
        const int32_t flicker = light.GetFlickerMode();
        const bool on = light.IsLampOn();
        DataBufferExpandable out(16);
        if (!light.WriteSnapshot(out))
            abort();
        DataBuffer again(static_cast<const void*>(out.GetData()), out.GetPos());
        if (!light.ReadSnapshot(again) || again.Remaining() != 0 || text != light.GetText() ||
            flicker != light.GetFlickerMode() || on != light.IsLampOn())
            abort();
        light.Update(); // any mode and text steps safely
    }
    ObjectLinker::Reset();
    return 0;
}
