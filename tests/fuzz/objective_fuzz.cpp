// Reads the input as mission objectives' snapshots, back to back, against a map registry of three object
// definitions (two with objects), relinks each and updates the marks; an objective read well is written again
// and must read back the same.
#include "FuzzSupport.h"

#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
struct PlainDef : ObjectDef
{
    GameObject* NewGameObject() override { return new GameObject(this); }
};

struct FuzzScene
{
    FuzzScene()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->SetMapEditor(&registry);
        auto* hud = new GameHUD();
        hud->viewers = new HEViewerList();
        hud->viewers->AddViewer(&viewer);
        mode->SetHud(hud);
        for (int i = 0; i < 3; ++i)
        {
            auto* def = new PlainDef();
            registry.AddDef(def);
            if (i < 2)
                viewer.AddEntity(def->SpawnObject());
        }
    }
    GameMode* mode;
    MapEditor registry;
    HEViewer viewer{nullptr, nullptr};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static FuzzScene* scene = new FuzzScene();
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    for (int i = 0; i < 8 && reader.Remaining() > 0; ++i)
    {
        auto* objective = new GameObjective();
        const bool ok = objective->ReadState(reader);
        objective->RelinkAfterRead();
        objective->SetState(OBJECTIVE_ACTIVE);
        if (ok)
        {
            DataBufferExpandable out(16);
            objective->WriteState(out);
            GameObjective again;
            DataBuffer back(static_cast<const void*>(out.GetData()), out.GetPos());
            if (!again.ReadState(back) || back.Remaining() != 0 ||
                again.GetTargets().Length() != objective->GetTargets().Length() ||
                std::strcmp(again.GetName(), objective->GetName()) != 0)
                abort();
        }
        scene->mode->AddObjective(objective);
    }
    // Every objective leaves the definitions' lists when deleted: none may stay behind.
    scene->mode->ClearObjectives();
    for (int i = 0; i < scene->registry.GetObjectDefCount(); ++i)
        if (scene->registry.GetObjectDef(i)->objectives.Length() != 0)
            abort();
    return 0;
}
