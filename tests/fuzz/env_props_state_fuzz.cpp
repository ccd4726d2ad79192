// Reads the input as a props layer section (the first byte picks the map version) and then the rest as the
// alive bits of a saved match; the layer's objects are made and taken out as the bits say, and the state is
// saved and read back.
#include "FuzzSupport.h"

#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size < 1)
        return 0;
    const int version = 17 + data[0] % 19;
    DataBuffer in(data + 1, int(size - 1));
    EnvPropsLayer layer;
    EnvObjects manager;
    layer.manager = &manager;
    if (!layer.Read(in, version))
        return 0;
    // At most a few thousand objects: the reader already bounds the count by the input's size.
    for (EnvObjectDef* def : layer.instances)
    {
        auto* object = new EnvObject();
        object->SetDefinition(def);
        def->object = object;
        manager.AddObject(object);
    }
    layer.LoadState(in);
    DataBufferExpandable out(64);
    layer.SaveState(out);
    DataBuffer back(out.GetData(), out.GetPos());
    layer.LoadState(back);
    return 0;
}
