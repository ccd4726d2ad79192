#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"

namespace
{
bool g_tankAsmTextureFilter = false;
} // namespace

bool GetTankAsmTextureFilter() { return g_tankAsmTextureFilter; }
void SetTankAsmTextureFilter(bool on) { g_tankAsmTextureFilter = on; }

void AsmTexBuilder::Clear()
{
    m_partTextures = 0;
    m_built = false;
}

void AsmTexBuilder::Build(bool onlyDelete)
{
    m_built = !onlyDelete;
}
