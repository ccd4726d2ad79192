/*
 * Draws the models of the mode's visible objects with a flat render for whatever frustum the
 * caller passes, leaving out those whose bounds fall outside it.
 */
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/Frustum.h"

void GameMode::RenderObjectsFor(const Frustum& frustum)
{
    const Array<GameObject*>& objects = GetObjects();
    for (int32_t i = 0; i < objects.Length(); ++i)
    {
        GameObject* object = objects[i];
        Model* model = object ? object->GetModel() : nullptr;
        if (!model || !object->IsVisible())
            continue;
        const Matrix& world = object->GetTransform();
        // Only valid bounds can rule an object out; one without them is drawn anyway.
        const BoundingBox& bounds = object->GetBounds();
        // The bounds are kept in world space.
        if (bounds.IsValid() && !frustum.IntersectsBox(bounds.GetBox()))
            continue;
        for (uint32_t m = 0; m < model->meshCount; ++m)
            model->meshes[m].RenderFlat(world);
    }
}
