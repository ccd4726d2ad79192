/*
 * Ties tunnels to shots and to drawing. Entrance meshes taken from the map's tunnel definitions
 * are collected in m_tunnelEntrances, and the shot code asks about points through callbacks
 * installed here. Rendering works on the placed tunnel objects instead, drawing their insides and
 * then marking their mouths in the stencil buffer.
 */
#include "SDK/GameMode/GameMode.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/TunnelStaticDef.h"
#include "SDK/GameObjects/TunnelStaticObject.h"
#include "SDK/GameObjects/Weapon/ShotTunnels.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"

#include <cstring>

namespace GameModeTunnelsDetail
{
// Looks up the current mode at each call, so the installed callback holds no pointer to a
// particular mode and answers false when there is none.
bool IsInsideCurrentTunnelEntrance(const Vector3& point)
{
    const GameMode* mode = GetCurrentGameMode();
    return mode && mode->IsInsideTunnelEntrance(point);
}
} // namespace GameModeTunnelsDetail

void GameMode::InstallTunnelShotQuery()
{
    ShotTunnels::SetEntranceQuery(&GameModeTunnelsDetail::IsInsideCurrentTunnelEntrance);
    ShotTunnels::SetTriggerQuery(&TunnelStaticObject::ShotTriggerKind);
}

bool GameMode::AddTunnelEntranceMesh(const Mesh* mesh, const Matrix& transform)
{
    return mesh && m_tunnelEntrances.AddMesh(*mesh, transform);
}

// Adds to the entrances already held and does not clear them first. Needs the map editor's
// definitions and does nothing without them.
void GameMode::BuildTunnelEntrances()
{
    if (!m_mapEditor)
        return;
    for (ObjectDef* def : m_mapEditor->GetObjectDefs())
    {
        // Modelled pieces only: a generated tunnel's mouths carry no entrance meshes.
        if (!def || !def->model || def->GetClassDef() != TunnelStaticDef::StaticClassDef())
            continue;
        // Built at unit scale from the definition's rotation and position alone.
        const Matrix transform = Matrix::MakeTransform(def->rot, def->pos, Vector3(1.0f, 1.0f, 1.0f));
        Model* model = def->model;
        for (uint32_t i = 0; model->meshes && i < model->meshCount; ++i)
        {
            const Mesh& mesh = model->meshes[i];
            if (mesh.name && (strcmp(mesh.name, "nav1") == 0 || strcmp(mesh.name, "nav2") == 0))
                AddTunnelEntranceMesh(&mesh, transform);
        }
    }
}

// Two passes over the same tunnels: all insides first, because the mouths are then depth-tested
// against them. Returns true only if at least one visible tunnel was drawn.
bool GameMode::RenderTunnelStencil()
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return false;
    device->rasterizerState = RasterNoCull;
    device->blendState = BlendOpaque;
    device->depthState = DepthDefault;
    bool drawn = false;
    for (TunnelStaticObject* tunnel : m_tunnelStatics)
    {
        if (!tunnel->IsVisible())
            continue;
        tunnel->DrawInterior();
        drawn = true;
    }
    // With nothing drawn, the colour mask and stencil state are never touched.
    if (!drawn)
        return false;
    // Every mouth pixel in front of what is drawn (the insides included) gets stencil value 1.
    device->SetColorMask(false, false, false, false, 0);
    device->rasterizerState = RasterCullBack;
    device->depthState = DepthLessEqualTestOnly;
    device->stencilState = StencilWriteValue[1];
    for (TunnelStaticObject* tunnel : m_tunnelStatics)
        if (tunnel->IsVisible())
            tunnel->DrawStencil();
    device->depthState = DepthDefault;
    device->rasterizerState = RasterCullBack;
    device->stencilState = StencilOff;
    return true;
}
