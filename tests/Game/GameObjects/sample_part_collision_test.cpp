// The generated components: every part a build can carry has meshes of its own to collide with. A part
// knocked off a tank flies as a body built from them, and the tank's own compound takes them; a part
// without any falls back to its model's box and reports "no col meshes?".
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/CreateTankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

TEST(SamplePartCollision, EveryGeneratedPartHasMeshesToCollideWith)
{
    if (!std::getenv("KORVANE_BUILD_DIR"))
        GTEST_SKIP() << "no build folder (KORVANE_BUILD_DIR)";
    ScopedDataFolders folders;
    ASSERT_TRUE(folders.UseGeneratedPakAlone());
    RegisterGamePrototypes();
    ComponentMgr& components = ComponentMgr::GetInstance();
    components.LoadAll();
    ASSERT_GT(components.GetCount(), 0);
    AsmTexBuilder builder;
    int parts = 0;
    for (int i = 0; i < components.GetCount(); ++i)
    {
        ComponentCfg* component = components.GetAt(i);
        if (!component->model || !component->model[0])
            continue; // classes and helpers are no parts
        SCOPED_TRACE(component->name);
        PartCfg cfg;
        cfg.SetConfig(component->name);
        cfg.SetName("slot");
        std::unique_ptr<TankAsmPart> part(CreateTankAsmPart(&cfg, nullptr, &builder));
        ASSERT_NE(part, nullptr);
        ++parts;
        Array<Mesh*> meshes;
        part->CollectCollisionMeshes(meshes);
        EXPECT_GT(meshes.Length(), 0);
    }
    EXPECT_GT(parts, 10);
    components.Clear();
}
