// A saved match state through the map document: two triggers' states, then the props layer's alive bits of
// five props. Whatever the input, the read stays within it; a state it takes is saved and read back.
#include "FuzzSupport.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size > (1 << 16))
        return 0;
    MapDocument document;
    document.definitions = new MapEditor();
    for (int i = 0; i < 2; ++i)
        document.definitions->AddDef(new TriggerDef());
    document.props = new EnvPropsLayer();
    auto* kind = new EnvLODModelProperties();
    kind->fileName = "crate.POD";
    document.props->kinds.Add(kind);
    for (int i = 0; i < 5; ++i)
    {
        auto* def = new EnvObjectDef();
        def->kind = kind;
        def->layer = document.props;
        auto* object = new EnvObject();
        object->SetDefinition(def);
        def->object = object;
        document.props->instances.Add(def);
    }
    DataBuffer in(data, int(size));
    if (document.LoadState(in))
    {
        if (in.GetPos() > int(size))
            __builtin_trap();
        DataBufferExpandable out(64);
        if (document.SaveState(out))
        {
            DataBuffer back(out.GetData(), out.GetPos());
            if (!document.LoadState(back))
                __builtin_trap();
        }
    }
    for (EnvObjectDef* def : document.props->instances)
        delete def->object;
    return 0;
}
