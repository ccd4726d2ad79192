#include "SDK/GameMode/GameMode.h"

#include "SDK/GameObjects/Weapon/ShotTunnels.h"
#include "SDK/Graphics/Model/Mesh.h"

namespace GameModeTunnelsDetail
{
bool IsInsideCurrentTunnelEntrance(const Vector3& point)
{
    const GameMode* mode = GetCurrentGameMode();
    return mode && mode->IsInsideTunnelEntrance(point);
}
} // namespace GameModeTunnelsDetail

void GameMode::InstallTunnelShotQuery()
{
    ShotTunnels::SetEntranceQuery(&GameModeTunnelsDetail::IsInsideCurrentTunnelEntrance);
}

bool GameMode::AddTunnelEntranceMesh(const Mesh* mesh, const Matrix& transform)
{
    return mesh && m_tunnelEntrances.AddMesh(*mesh, transform);
}
