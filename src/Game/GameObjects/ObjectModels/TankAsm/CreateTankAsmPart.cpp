#include "Game/GameObjects/ObjectModels/TankAsm/CreateTankAsmPart.h"

#include "Game/Configs/ComponentCfg.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"

TankAsmPart* CreateTankAsmPart(const PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* builder)
{
    (void)cfg;
    (void)parent;
    (void)builder;
    return nullptr;
}
