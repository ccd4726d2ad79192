// GameObjectModel's draws. The skinned draws pose a part's skin with the model's own palette; the render
// passes over the parts (flat, by kind, skinned, in view, with another model's palette) are filled by the
// rendering work that builds on this class and draw nothing yet.
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/Model/Model.h"

namespace
{
// The device's default skinned program (built-in "#USE_NORMAL#USE_TEX" with "#USE_SKIN").
constexpr int kDefaultSkinnedProgramSlot = 9;
} // namespace

void GameObjectModel::DrawSkinnedLit(const Matrix& worldMatrix, const ModelPart& part, int kind)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    if (!part.skinBinding || !renderer || !renderer->currentSet)
        return;
    GpuProgram* program = renderer->currentSet->slots[kind == PART_KIND_EMISSIVE ? PS_SKINNED_EMISSIVE : PS_SKINNED];
    part.skinBinding->DrawWithProgram(program, true, worldMatrix, palette, jointCount);
}

void GameObjectModel::DrawSkinned(const Matrix& worldMatrix, const ModelPart& part)
{
    Graphics* device = Graphics::GetInstance();
    if (!part.skinBinding || !device)
        return;
    part.skinBinding->DrawWithProgram(device->programs[kDefaultSkinnedProgramSlot], false, worldMatrix, palette,
                                      jointCount);
}

void GameObjectModel::DrawSkinnedFlat(const Matrix& worldMatrix, const ModelPart& part)
{
    if (part.skinBinding)
        part.skinBinding->DrawFlat(worldMatrix, palette, jointCount);
}

void GameObjectModel::RenderFlat(const Matrix&) {}
void GameObjectModel::RenderAllParts(const Matrix&) {}
void GameObjectModel::Render(const Matrix&, int) {}
void GameObjectModel::RenderSkinned(const Matrix&, int) {}
void GameObjectModel::RenderInView(const Frustum&, const Matrix&) {}
void GameObjectModel::RenderWithPalette(const Matrix&, int, GameObjectModel*) {}
