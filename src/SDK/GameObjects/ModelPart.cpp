/*
 * Picks which mesh variant a part draws and works out where the part stands in the model. World
 * matrices come by two routes: PropagateWorld builds them from the rest transform, UpdateTransform
 * from the current mesh's local transform and the flagged adjustments. Both walk from parent to
 * child and share worldChanged, which tells a child that its parent has moved.
 */
#include "SDK/GameObjects/ModelPart.h"

#include <cstring>

#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/ModelMaterial.h"

// There is no fallback between variants: a null entry is returned as it is, and the part then has
// no current mesh.
Mesh* ChooseModelPartMesh(Mesh* high, Mesh* low, Mesh* highDamaged, Mesh* lowDamaged, bool highDetail, bool damaged)
{
    if (highDetail)
        return damaged ? highDamaged : high;
    return damaged ? lowDamaged : low;
}

ModelPart::ModelPart(Mesh* high, Mesh* low, Mesh* highDamaged, Mesh* lowDamaged)
    : highMesh(high), lowMesh(low), highDamagedMesh(highDamaged), lowDamagedMesh(lowDamaged), initialHighMesh(high)
{
    // Only here does any variant stand in for a missing one; a later ChooseMesh goes strictly by
    // the table.
    currentMesh = high ? high : low ? low : highDamaged ? highDamaged : lowDamaged;
    if (!currentMesh)
        return;
    world = currentMesh->transform;
    rest = local = currentMesh->localTransform;
    name = currentMesh->name;
    visible = !currentMesh->hidden;
    diffuse = currentMesh->GetTexture();
    // Materials carry no blend kind of their own: emissive comes from the texture's name.
    const ModelMaterial* material = currentMesh->GetMaterial();
    // The mark may stand anywhere in the name, so "lamp_em_01" counts as well as "lamp_em".
    if (material && material->name && std::strstr(material->name, "_em"))
        kind = PART_KIND_EMISSIVE;
}

void ModelPart::ChooseMesh()
{
    currentMesh = ChooseModelPartMesh(highMesh, lowMesh, highDamagedMesh, lowDamagedMesh, highDetail, damaged);
    // The texture goes with the mesh drawn: a damaged or low-detail mesh may name one of its own, and the intact
    // mesh's would dress it in another part's look. A texture the owner gave the part (one no variant names)
    // stays.
    bool fromVariant = false;
    for (const Mesh* variant : {highMesh, lowMesh, highDamagedMesh, lowDamagedMesh})
        fromVariant = fromVariant || (variant && variant->GetTexture() == diffuse);
    if (currentMesh && fromVariant)
        diffuse = currentMesh->GetTexture();
}

void ModelPart::SetDamaged(bool on)
{
    damaged = on;
    ChooseMesh();
    // The hierarchy holds no cycles (BuildHierarchy refuses them), so the walk ends.
    for (ModelPart* child : children)
        child->SetDamaged(on);
}

// Unlike the damage state, the detail level stays with this one part and does not pass to its
// children.
void ModelPart::SetHighDetail(bool on)
{
    highDetail = on;
    ChooseMesh();
}

void ModelPart::SetRestTransform(const Matrix& m)
{
    rest = m;
    // Set before the walk, because PropagateWorld leaves the world matrix of an unflagged root as
    // it was.
    worldChanged = true;
    PropagateWorld();
}

void ModelPart::PropagateWorld()
{
    if ((!parent || body) && worldChanged)
        world = rest;
    else if (parent && (parent->worldChanged || worldChanged))
        world = Matrix::Multiply(parent->world, rest);
    for (ModelPart* child : children)
    {
        child->worldChanged = true;
        child->PropagateWorld();
    }
    // Cleared only after the children have run, since they read this flag through their parent
    // pointer.
    worldChanged = false;
}

void ModelPart::UpdateTransform()
{
    // Without a mesh there is no local transform to start from; the walk ends here and the
    // children are not visited.
    if (!currentMesh)
        return;
    if (offsetDirty || scaleDirty || rotationDirty)
    {
        // Starting afresh from the mesh keeps adjustments from piling up over calls. One whose
        // flag is clear is left out, so adjustments meant to act together must be flagged
        // together.
        local = currentMesh->localTransform;
        if (offsetDirty)
        {
            // The offset runs along the part's own axes, before scaling can stretch them: with a
            // first axis of (0, 0, 1), an offset of (2, 0, 0) adds 2 to the z translation in
            // m[14].
            for (int k = 0; k < 3; ++k)
                local.m[12 + k] += offset.x * local.m[k] + offset.y * local.m[4 + k] + offset.z * local.m[8 + k];
            offsetDirty = false;
            worldChanged = true;
        }
        if (scaleDirty)
        {
            for (int k = 0; k < 4; ++k)
            {
                local.m[k] *= scale.x;
                local.m[4 + k] *= scale.y;
                local.m[8 + k] *= scale.z;
            }
            scaleDirty = false;
            worldChanged = true;
        }
        if (rotationDirty)
        {
            local = Matrix::Multiply(local, Quaternion::ToMatrix(rotation));
            rotationDirty = false;
            worldChanged = true;
        }
    }
    if (parent)
    {
        if (parent->worldChanged || worldChanged)
        {
            world = Matrix::Multiply(parent->world, local);
            // Raised also when only the parent moved, so that the children below recompute in
            // turn.
            worldChanged = true;
        }
    }
    else if (worldChanged)
        world = local;
    for (ModelPart* child : children)
        child->UpdateTransform();
    worldChanged = false;
}
