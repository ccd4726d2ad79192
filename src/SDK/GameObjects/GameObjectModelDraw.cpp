// GameObjectModel's draws: the render passes over the parts (by kind, skinned, flat, in view, every part,
// with another model's palette) and the skinned draws of a part's skin. Every draw places the part's mesh
// at the given world x the part's model-space world.
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/Model/Animation.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/StreamedTexture.h"
#include "SDK/math/Frustum.h"

namespace
{
// The device's default skinned program (built-in "#USE_NORMAL#USE_TEX" with "#USE_SKIN").
constexpr int kDefaultSkinnedProgramSlot = 9;
constexpr float kInViewRadiusScale = 1.5f; // of the Model's bounding radius

// Render and RenderSkinned accept only these three kinds and draw nothing for others.
// PART_KIND_METAL is deliberately absent: metal is a flag on a part that already has one of these
// kinds, and Render turns it into a pass of its own.
bool GomDrawsKind(int kind)
{
    return kind == PART_KIND_ALPHA || kind == PART_KIND_OPAQUE || kind == PART_KIND_EMISSIVE;
}

// Null means that there is nothing streamed to bind, and the binding helpers then move on to their
// next choice.
Texture2D* GomStreamedTexture(const ModelPart& part)
{
    return part.streamedTexture ? part.streamedTexture->Current() : nullptr;
}

// Unit 0 for a part, diffuse first: its diffuse texture, its streamed texture, the model's primary
// texture; with none of them the scene's white texture, so an untextured part shows its own plain look
// rather than whatever texture the draw before it left.
void GomBindDiffuseFirst(Graphics* device, const ModelPart& part, Texture2D* primary)
{
    Texture2D* texture = part.diffuse;
    if (!texture)
        texture = GomStreamedTexture(part);
    if (!texture)
        texture = primary;
    device->SetPendingTexture(0, texture ? texture : GetSceneWhiteTexture());
}

// Unit 0 for a part, streamed first: its streamed texture, then its diffuse texture, then white.
void GomBindStreamedFirst(Graphics* device, const ModelPart& part)
{
    Texture2D* texture = GomStreamedTexture(part);
    if (!texture)
        texture = part.diffuse;
    device->SetPendingTexture(0, texture ? texture : GetSceneWhiteTexture());
}

// Gives a texture unit the shared null texture in place of a null pointer.
Texture2D* GomOrDefault(Texture2D* texture)
{
    return texture ? texture : Graphics::NullTexture();
}

// A joint-following (not skinned) part takes its joint's pose before it is drawn.
void GomFollowJoint(ModelPart& part)
{
    // Callers skip parts without a current mesh first, because it is dereferenced unchecked here.
    // Skinned meshes are left out since their joints reach them through the palette. The joint's
    // matrix overwrites part.world for good, so later draws that do not follow joints still use
    // it.
    if (part.currentMesh->animated && !part.currentMesh->skinned && part.joint)
        part.world = part.joint->world;
}

Matrix GomPartMatrix(const Matrix& worldMatrix, const ModelPart& part)
{
    Matrix m;
    Matrix::Multiply(worldMatrix, part.world, m);
    return m;
}
} // namespace

void GameObjectModel::DrawSkinnedLit(const Matrix& worldMatrix, const ModelPart& part, int kind)
{
    DrawSkinnedWith(worldMatrix, part, kind, true, palette, jointCount);
}

void GameObjectModel::DrawSkinned(const Matrix& worldMatrix, const ModelPart& part)
{
    DrawSkinnedWith(worldMatrix, part, PART_KIND_OPAQUE, false, palette, jointCount);
}

void GameObjectModel::DrawSkinnedWith(const Matrix& worldMatrix, const ModelPart& part, int kind, bool viaRenderer,
                                      const Matrix3x4* bones, int boneCount)
{
    Graphics* device = Graphics::GetInstance();
    // A part without a skin binding draws nothing here; falling back to a rigid draw is up to the
    // caller.
    if (!part.skinBinding || !device)
        return;
    GpuProgram* program = nullptr;
    if (viaRenderer)
    {
        GraphicsExtensions* renderer = device->renderer;
        // There is no fallback to the device's default program: without a renderer or a current
        // program set the part is not drawn.
        if (!renderer || !renderer->currentSet)
            return;
        // Only the emissive kind has its own program; alpha parts share PS_SKINNED with opaque
        // ones.
        program = renderer->currentSet->slots[kind == PART_KIND_EMISSIVE ? PS_SKINNED_EMISSIVE : PS_SKINNED];
    }
    else
        program = device->programs[kDefaultSkinnedProgramSlot];
    // The bones may belong to another model (see RenderWithPalette) while the binding is this
    // part's, so both skeletons must agree in the order of their limbs. The part's own world
    // matrix is not passed on.
    part.skinBinding->DrawWithProgram(program, viaRenderer, worldMatrix, bones, boneCount);
}

void GameObjectModel::DrawSkinnedFlat(const Matrix& worldMatrix, const ModelPart& part)
{
    if (part.skinBinding)
        part.skinBinding->DrawFlat(worldMatrix, palette, jointCount);
}

void GameObjectModel::DrawPassKeepingStates(const Matrix& worldMatrix, int pass)
{
    // The pass number goes to Render unchanged as the part kind.
    if (pass != 0 && pass != 1)
        return;
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    // Render replaces the blend and depth states and may replace the rasterizer state, and puts
    // none of them back, so all three are saved before the call.
    BlendState* blend = device->blendState;
    DepthState* depth = device->depthState;
    RasterizerState* raster = device->rasterizerState;
    // For non-alpha kinds Render sets no rasterizer state up front, so this one holds until a part
    // brings its own.
    device->rasterizerState = RasterCullBack;
    Render(worldMatrix, pass);
    device->blendState = blend;
    device->depthState = depth;
    device->rasterizerState = raster;
}

void GameObjectModel::Render(const Matrix& worldMatrix, int kind)
{
    Graphics* device = Graphics::GetInstance();
    if (!device || !GomDrawsKind(kind))
        return;
    if (kind == PART_KIND_ALPHA)
    {
        device->SetPendingTexture(0, GomOrDefault(secondaryTexture));
        device->blendState = alphaBlendState;
        device->depthState = alphaDepthState;
        device->rasterizerState = RasterizerState::CullNone;
    }
    else
    {
        // Emissive parts take this branch too, so they are drawn with the opaque blend and depth
        // states.
        device->blendState = BlendState::Opaque;
        device->depthState = opaqueDepthState;
    }
    for (ModelPart* part : parts)
    {
        if (!part->visible || !part->currentMesh || part->kind != kind)
            continue;
        GomBindDiffuseFirst(device, *part, primaryTexture);
        // A part's own normal map wins over the model-wide detail texture, which serves here as
        // the fallback normal map.
        Texture2D* normal = part->normalMap ? part->normalMap : detailTexture;
        // The null texture stands for none: it must not switch on normal mapping.
        if (normal == Graphics::NullTexture())
            normal = nullptr;
        if (normal)
            device->BindTexture(normal, 4);
        if (part->rasterizerState)
            device->rasterizerState = part->rasterizerState;
        const Matrix m = GomPartMatrix(worldMatrix, *part);
        if (kind == PART_KIND_ALPHA)
            part->currentMesh->DrawWithProgram(m);
        if (lit)
        {
            // This is a global read outside this function, so it is set again for each lit part: 2
            // with a normal map bound, 0 without. A part lacking one would otherwise inherit the
            // mode of the part before it.
            g_MaterialDetailMode = normal ? 2 : 0;
            // An opaque part flagged metal is still selected by kind == PART_KIND_OPAQUE above,
            // but is drawn in the metal pass.
            part->currentMesh->RenderPass(m, part->metal ? int(PART_KIND_METAL) : kind);
        }
        else
            part->currentMesh->Draw(m);
    }
    // Keeps the last part's mode from leaking into draws made after this one.
    g_MaterialDetailMode = 0;
}

// Only the palette and joint count come from poseSource; parts, textures and the joints that rigid
// parts follow are this model's own. Unlike Render, it sets no blend, depth or rasterizer state,
// so the caller's states apply.
void GameObjectModel::RenderSkinnedParts(const Matrix& worldMatrix, int kind, const GameObjectModel& poseSource)
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    if (highDetail && kind == PART_KIND_OPAQUE)
        device->SetPendingTexture(1, GomOrDefault(detailTexture));
    for (ModelPart* part : parts)
    {
        if (!part->visible || !part->currentMesh || part->kind != kind)
            continue;
        if (kind == PART_KIND_OPAQUE)
            device->SetPendingTexture(0, GomOrDefault(primaryTexture));
        else if (kind == PART_KIND_ALPHA)
            device->SetPendingTexture(0, GomOrDefault(secondaryTexture));
        // Must come before GomPartMatrix reads part.world below, or a joint-following part would
        // be drawn in its previous pose.
        GomFollowJoint(*part);
        GomBindStreamedFirst(device, *part);
        // A skinned mesh that has no binding falls through to the rigid draws below.
        if (part->currentMesh->skinned && part->skinBinding)
            DrawSkinnedWith(worldMatrix, *part, kind, lit, poseSource.palette, poseSource.jointCount);
        else if (lit)
            part->currentMesh->RenderPass(GomPartMatrix(worldMatrix, *part), PART_KIND_OPAQUE);
        else
            part->currentMesh->Draw(GomPartMatrix(worldMatrix, *part));
    }
}

void GameObjectModel::RenderSkinned(const Matrix& worldMatrix, int kind)
{
    if (GomDrawsKind(kind))
        RenderSkinnedParts(worldMatrix, kind, *this);
}

void GameObjectModel::RenderWithPalette(const Matrix& worldMatrix, int kind, GameObjectModel* other)
{
    // Narrower than RenderSkinned: emissive parts are not drawn with another model's palette, and
    // a null model draws nothing.
    if ((kind == PART_KIND_ALPHA || kind == PART_KIND_OPAQUE) && other)
        RenderSkinnedParts(worldMatrix, kind, *other);
}

void GameObjectModel::SetFlatStates()
{
    if (Graphics* device = Graphics::GetInstance())
    {
        // These states stay on the device after the flat passes; nothing here restores them.
        device->blendState = BlendState::Opaque;
        device->rasterizerState = RasterizerState::CullBack;
        device->depthState = DepthState::TestWriteLess;
    }
}

void GameObjectModel::RenderFlat(const Matrix& worldMatrix)
{
    SetFlatStates();
    // Alpha parts are left out. Joints are not followed either, so each part is drawn with the
    // world matrix it last received.
    for (ModelPart* part : parts)
        if (part->visible && part->currentMesh && (part->kind == PART_KIND_OPAQUE || part->kind == PART_KIND_EMISSIVE))
            part->currentMesh->RenderFlat(GomPartMatrix(worldMatrix, *part));
}

void GameObjectModel::RenderInView(const Frustum& frustum, const Matrix& worldMatrix)
{
    // The sphere is centred on the model's origin, not on its bounds' centre, and the enlarged
    // radius gives some slack for that: a bounding radius of 4 is tested as 6. Without a model the
    // radius is 0 and only the origin point is tested.
    const float radius = model ? model->boundsRadius * kInViewRadiusScale : 0.0f;
    if (!frustum.IntersectsSphere(Vector3(worldMatrix.m[12], worldMatrix.m[13], worldMatrix.m[14]), radius))
        return;
    SetFlatStates();
    // Unlike RenderFlat, this draws every kind, alpha included, and gives skinned parts their
    // current pose.
    for (ModelPart* part : parts)
    {
        if (!part->visible || !part->currentMesh)
            continue;
        GomFollowJoint(*part);
        if (part->currentMesh->skinned && part->skinBinding)
            DrawSkinnedFlat(worldMatrix, *part);
        else
            part->currentMesh->RenderFlat(GomPartMatrix(worldMatrix, *part));
    }
}

void GameObjectModel::RenderAllParts(const Matrix& worldMatrix)
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    // Lit drawing also needs a scene; without one the parts fall back to the plain mesh draw.
    const bool throughRenderer = lit && GetScene() != nullptr;
    for (ModelPart* part : parts)
    {
        // Kind is ignored, but hidden parts are still skipped. Skinned meshes are drawn rigidly
        // here, and the device states are left as the caller set them.
        if (!part->visible || !part->currentMesh)
            continue;
        GomBindStreamedFirst(device, *part);
        const Matrix m = GomPartMatrix(worldMatrix, *part);
        if (throughRenderer)
            part->currentMesh->RenderPass(m, PART_KIND_OPAQUE);
        else
            part->currentMesh->Draw(m);
    }
}
