/*
 * Supplies a wreck's defaults, editor preview and game object, and refills a definition from a
 * live object so that its place, heading and model carry over to the wreck.
 */
#include "SDK/GameMap/Script/defs/WreckObjectDef.h"

#include "SDK/GameObjects/WreckObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"

#include <algorithm>
#include <cmath>

KV_RCLASS_IMPLEMENT(WreckObjectDef, GroundObjectDef)

WreckObjectDef::WreckObjectDef() { WreckObjectDef::Clear(); }

void WreckObjectDef::Clear()
{
    ActorDef::Clear();
    ClearGroundValues();
    lifeTime = 5.0f;
    flags = kRemoveWhenUnseen | kSinkAfterLife | 4;
    showOnHud = showOnMap = showOnMapFar = false;
    ground = false;
}

void WreckObjectDef::CopyTo(ScriptDef* target) { ActorDef::CopyTo(target); }

void WreckObjectDef::RenderEditor(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    const float green[4] = {0.0f, 100.0f / 255.0f, 0.0f, 1.0f};
    std::copy(green, green + 4, device->color);
    if (pass == 1 && model)
        model->Render(m_matrix);
    // The device colour is shared, so it goes back to opaque white even when nothing was drawn.
    std::fill(device->color, device->color + 4, 1.0f);
}

GameObject* WreckObjectDef::NewGameObject() { return new WreckObject(this); }

void WreckObjectDef::FillFromObject(GameObject* object)
{
    ObjectDef* source = object ? object->GetDefinition() : nullptr;
    if (!source || !source->model)
        return;
    // Read before Clear, since source can be this very definition and could then lose the value.
    const float sourceOffset = source->offset;
    Clear();
    offset = sourceOffset;
    SetPosition(object->GetPosition());
    const Quaternion& q = object->GetOrientation();
    // A quarter turn about y has w = y = 0.7071, which gives atan2(1, 0), 90 degrees.
    const float yaw = std::atan2(2.0f * (q.w * q.y + q.z * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    // Rounding can push the sine just past 1, where asin would give NaN.
    const float pitch = std::asin(std::clamp(2.0f * (q.w * q.x - q.z * q.y), -1.0f, 1.0f));
    SetRotation(Vector3(pitch, yaw, 0.0f));
    SetName("Wreck");
    SetTeam(126);
    SetModel(object->GetModel());
}
