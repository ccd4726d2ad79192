/*
 * Builds a vehicle's drawn parts from its model's meshes by name and poses them each step. Load
 * fills the part list and the by-kind lists, which share the same part pointers and must be
 * cleared together. SetDriveState stores the step's speed, steer and throttle, and UpdatePose then
 * eases them into wheel rotation, canvas frames and smoke. CreatePartBodies raises the exploded
 * flag, after which the stored speed reads 0 and drawing uses the identity, since the bodies write
 * world matrices straight into the parts. DestroyPartBodies undoes this.
 */
#include "Game/GameObjects/GroundVehicleModel.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ground_vehicle_model_detail
{
constexpr float kWheelPi = 3.14159265358979f;
constexpr float kVehiclePartMass = 100.0f;
constexpr float kVehiclePartTorque = 500.0f;

// A null or unnamed mesh matches nothing, so the scans in Load can pass each mesh without checking
// it first.
bool VehicleMeshNameHas(const Mesh* mesh, const char* piece)
{
    return mesh && mesh->name && std::strstr(mesh->name, piece) != nullptr;
}

// The mesh named by the pattern filled with a mesh's name ("%s_med"), or null.
Mesh* VehicleMeshVariant(Model* model, const char* pattern, const Mesh* mesh)
{
    // The mesh must have a name; callers pass only meshes that a name scan matched. snprintf
    // returns the length it wanted, so a name too long for the buffer counts as no variant instead
    // of being looked up cut short.
    char name[kModelPartNameMax + 1];
    const int n = std::snprintf(name, sizeof(name), pattern, mesh->name);
    return n > 0 && n < int(sizeof(name)) ? model->FindMesh(name) : nullptr;
}

// Compares whole names. Load uses it to keep the wildcard "oh" scan from adding a mesh that is
// already a part, such as the body "oh_0".
bool VehicleHasPartNamed(const Array<ModelPart*>& parts, const char* name)
{
    for (const ModelPart* part : parts)
        if (part->name && name && std::strcmp(part->name, name) == 0)
            return true;
    return false;
}
} // namespace ground_vehicle_model_detail

using namespace ground_vehicle_model_detail;

// fmod keeps the sign of its input and leaves less than a full turn, so one correction is enough:
// 7.0 becomes 0.717, and 3.5 becomes 3.5 - 6.283 = -2.783. NaN and infinity give 0, because a
// wheel's spin is built on its last value and would otherwise stay broken.
float WrapAnglePi(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    a = std::fmod(a, 2.0f * kWheelPi);
    if (a > kWheelPi)
        a -= 2.0f * kWheelPi;
    else if (a <= -kWheelPi)
        a += 2.0f * kWheelPi;
    return a;
}

WheelPart::WheelPart(Mesh* mesh) : ModelPart(mesh, mesh, mesh, mesh)
{
    if (!mesh)
        return;
    // Both flags come from the mesh's resting place: a wheel at z = -1.4 steers, one at z = 1.2
    // does not, and 0 counts as front and as right.
    const Vector3 at = mesh->localTransform.GetTranslation();
    steered = at.z <= 0.0f;
    rightSide = at.x >= 0.0f;
}

GroundVehicleModel::~GroundVehicleModel()
{
    // The part bodies live in the match's world: they go before the parts.
    DestroyPartBodies();
}

// Every part enters `parts` and, by type, exactly one of canvasParts and bodyTypeParts; `breaks`
// also puts it among the parts thrown on death. The returned pointer stays valid until Load
// deletes the parts.
ModelPart* GroundVehicleModel::AddMeshPart(Mesh* high, Mesh* low, Mesh* medium, Mesh* damaged, int type, bool breaks)
{
    // A part with only a low mesh would draw nothing close up: the low mesh serves both levels.
    if (!high)
        high = low;
    if (!low)
        low = high;
    ModelPart* part = new ModelPart(high, low, damaged, damaged);
    part->alternateMesh = medium;
    // The index is a single byte: mesh 254 keeps its number, while later meshes and a missing mesh
    // share 255.
    part->index = uint8_t(high && high->meshIndex < 255 ? high->meshIndex : 255);
    parts.Add(part);
    if (breaks)
        breakingParts.Add(part);
    if (type == GVPART_CANVAS)
        canvasParts.Add(part);
    else
        bodyTypeParts.Add(part);
    return part;
}

// The kind is found by list membership, so a part in neither list, even one of another model,
// reads as body.
int GroundVehicleModel::GetPartType(const ModelPart* part) const
{
    for (const WheelPart* wheel : wheels)
        if (wheel == part)
            return GVPART_WHEEL;
    for (const ModelPart* canvas : canvasParts)
        if (canvas == part)
            return GVPART_CANVAS;
    return GVPART_BODY;
}

// Clears the smoothed followers along with the inputs, so a reloaded vehicle does not ease out of
// its old steering angle.
void GroundVehicleModel::ResetDriveState()
{
    smoothedSteer = steer = speed = throttle = smoothedThrottle = 0.0f;
    canvasClock = 0.0f;
}

void GroundVehicleModel::Load(Model* newModel)
{
    if (!newModel)
    {
        ResetDriveState();
        lit = true;
        return;
    }
    // The bodies go while the parts that refer to them still exist. The lists cleared below hold
    // the same pointers as `parts` and would dangle if one were left filled.
    DestroyPartBodies();
    DeleteParts();
    ClearTextures();
    wheels.Clear();
    canvasParts.Clear();
    breakingParts.Clear();
    bodyTypeParts.Clear();
    bodyPart = weaponPart = muzzlePart = nullptr;
    rootPart = nullptr;
    model = newModel;

    Mesh* bodyHigh = model->FindMesh("oh_0");
    if (!bodyHigh)
        bodyHigh = model->FindMesh("body");
    Mesh* bodyLow = model->FindMesh("ol_0");
    if (bodyHigh || bodyLow)
    {
        bodyPart = AddMeshPart(bodyHigh, bodyLow, model->FindMesh("om"), model->FindMesh("od"), GVPART_BODY, true);
        // AddMeshPart numbered the part by its mesh; the body takes 0 wherever its mesh stands in
        // the model.
        bodyPart->index = 0;
        rootPart = bodyPart;
    }

    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        Mesh* mesh = &model->meshes[i];
        // A "_med" mesh is no part of its own: it hangs on its base part as the alternate mesh, so
        // "wheel_1" picks up "wheel_1_med".
        if (!VehicleMeshNameHas(mesh, "wheel") || VehicleMeshNameHas(mesh, "_med"))
            continue;
        auto* wheel = new WheelPart(mesh);
        wheel->alternateMesh = VehicleMeshVariant(model, "%s_med", mesh);
        wheel->index = uint8_t(i < 255 ? i : 255);
        parts.Add(wheel);
        // Wheels are listed in mesh order, and the vehicle pairs them with the physics car's
        // wheels by index. Changing this order would give wheels each other's suspension and spin.
        wheels.Add(wheel);
        breakingParts.Add(wheel);
    }
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        Mesh* mesh = &model->meshes[i];
        if (!VehicleMeshNameHas(mesh, "weapon") || VehicleMeshNameHas(mesh, "_med") || VehicleMeshNameHas(mesh, "_dmg"))
            continue;
        // A later turret mesh takes over as the weapon part; both stay parts.
        weaponPart = AddMeshPart(mesh, mesh, VehicleMeshVariant(model, "%s_med", mesh), VehicleMeshVariant(model, "%s_dmg", mesh),
                                 GVPART_BODY, true);
    }
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        Mesh* mesh = &model->meshes[i];
        if (!VehicleMeshNameHas(mesh, "muzzle") || VehicleMeshNameHas(mesh, "_med"))
            continue;
        // The muzzle only marks a place: it is hidden and not thrown on death, but its mesh's
        // transform gives the weapon's mount offset. With several muzzle meshes the last one is
        // used.
        muzzlePart = AddMeshPart(mesh, nullptr, VehicleMeshVariant(model, "%s_med", mesh), mesh, GVPART_BODY, false);
        muzzlePart->visible = false;
    }
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        Mesh* mesh = &model->meshes[i];
        if (VehicleMeshNameHas(mesh, "canvas"))
            AddMeshPart(mesh, nullptr, nullptr, mesh, GVPART_CANVAS, true);
    }
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        Mesh* mesh = &model->meshes[i];
        if (VehicleMeshNameHas(mesh, "cover"))
            AddMeshPart(mesh, nullptr, nullptr, mesh, GVPART_BODY, true);
    }
    {
        // The three lists are paired by position: highs[2] takes lows[2] and mediums[2], which
        // relies on the model holding them in the same order. A high mesh without a low partner
        // serves both levels.
        Array<Mesh*> highs = model->FindMeshes("*oh*");
        Array<Mesh*> lows = model->FindMeshes("*ol*");
        Array<Mesh*> mediums = model->FindMeshes("*om*");
        for (int i = 0; i < highs.Length(); ++i)
        {
            Mesh* mesh = highs[i];
            // A known mesh is skipped without taking it out of the list, so the index still lines
            // up for the meshes after it.
            if (VehicleHasPartNamed(parts, mesh->name))
                continue;
            AddMeshPart(mesh, i < lows.Length() ? lows[i] : nullptr, i < mediums.Length() ? mediums[i] : nullptr,
                        nullptr, GVPART_BODY, false);
        }
    }
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        Mesh* mesh = &model->meshes[i];
        if (!VehicleMeshNameHas(mesh, "smoke") || VehicleMeshNameHas(mesh, "_med"))
            continue;
        ModelPart* point = AddMeshPart(mesh, nullptr, VehicleMeshVariant(model, "%s_med", mesh), mesh, GVPART_BODY, false);
        point->visible = false;
    }

    FinishPartsLoad();
    // The first hierarchy pass takes the parts' world from their rest.
    for (ModelPart* root : roots)
    {
        root->worldChanged = true;
        root->UpdateTransform();
    }
    highDetail = false;
    SetHighDetail(true);
    ResetDriveState();
    lit = true;
}

// Works on the parts' names, so it has to follow Load.
void GroundVehicleModel::AttachSmoke(const char* effectName)
{
    for (ModelPart* part : parts)
        if (part->name && std::strstr(part->name, "smoke") && !std::strstr(part->name, "_med"))
            CreateEffects(effectName, part->name);
}

// Stores targets only; UpdatePose eases towards them. A full steer of 1 is kept as 0.5 radians,
// about 29 degrees of wheel turn.
void GroundVehicleModel::SetDriveState(float newSpeed, float newSteer, float newThrottle)
{
    steer = newSteer * 0.5f;
    speed = exploded ? 0.0f : newSpeed;
    throttle = newThrottle;
}

void GroundVehicleModel::UpdatePose(const Matrix& worldMatrix, float dt)
{
    if (!bodyPart || !bodyPart->currentMesh)
        return;
    world = worldMatrix;

    const int canvasCount = canvasParts.Length();
    // The frame count in the product makes the flip-book's length irrelevant: at speed 10 or more
    // it runs through twice a second, at speed 5 once. With 4 frames that is 8 and 4 frames a
    // second. At 3 or slower, and in reverse, it goes back to the first frame.
    if (canvasCount > 0 && speed > 3.0f)
        canvasClock += float(canvasCount) * dt * 2.0f * std::clamp(speed / 10.0f, 0.0f, 1.0f);
    else
        canvasClock = 0.0f;
    if (canvasCount > 0)
    {
        const int shown = int(std::floor(canvasClock)) % canvasCount;
        for (int i = 0; i < canvasCount; ++i)
            if (canvasParts[i]->currentMesh)
                canvasParts[i]->visible = i == shown;
    }

    // Closes a share of the gap each step: with dt 0.02 the steer covers a tenth of what is left,
    // the throttle a twenty-fifth.
    smoothedSteer += (steer - smoothedSteer) * 5.0f * dt;
    smoothedThrottle += (throttle - smoothedThrottle) * 2.0f * dt;

    for (ModelPart* point : effectPoints)
    {
        if (!point->effect || !point->name || !std::strstr(point->name, "smoke"))
            continue;
        PSystem* system = point->effect;
        // Both scales start from the config's values, not the system's last ones, so they do not
        // build up from step to step. Idling gives half size at normal pace; a throttle of 1 gives
        // 1.5 times both.
        if (highDetail && system->config)
        {
            system->sizeScale = system->config->sizeScale * (smoothedThrottle + 0.5f);
            system->timeScale = system->config->timeScale * (0.5f * smoothedThrottle + 1.0f);
            system->SetEmitting(true);
        }
        else
            system->SetEmitting(false);
        system->stopTimer = -1.0f;
    }

    bool posed = false;
    for (WheelPart* wheel : wheels)
    {
        // A wheel with a body of its own is moved by physics and gets its world matrix in the last
        // loop.
        if (!wheel->visible || !wheel->currentMesh || wheel->body)
            continue;
        // Only a vehicle without physics rolls its wheels here; a physics car writes the spin
        // itself, and adding to it would count the motion twice. Speed 10 with throttle 1 gives 10
        // / 20 + 1 = 1.5, so 3 radians a second.
        if (noPhysics)
            wheel->spin = WrapAnglePi(wheel->spin - std::clamp(speed / 20.0f + throttle, -2.0f, 2.0f) * 2.0f * dt);
        wheel->smoothedSuspension += (wheel->suspension - wheel->smoothedSuspension) * 10.0f * dt;
        // Steering turns about the up axis, rolling about the axle (x).
        wheel->rotation = Quaternion::FromEuler(wheel->steered ? -smoothedSteer : 0.0f, wheel->spin, 0.0f);
        wheel->rotationDirty = true;
        wheel->offset = Vector3(0.0f, -wheel->smoothedSuspension, 0.0f);
        wheel->offsetDirty = true;
        wheel->worldChanged = true;
        posed = true;
        if (PSystem* system = wheel->effect)
        {
            if (highDetail && system->config)
            {
                system->sizeScale = system->config->sizeScale * (1.0f + std::clamp(speed / 10.0f, 0.0f, 1.0f));
                system->SetEmitting(true);
            }
            else
                system->SetEmitting(false);
        }
    }
    // One pass over the tree after all wheels are marked. A root that has become a body is left
    // out, since physics places it.
    if (posed)
        for (ModelPart* root : roots)
            if (!root->body)
                root->UpdateTransform();
    // Read after the tree pass, so the bodies' matrices are the ones that stay in the parts.
    for (ModelPart* part : parts)
        if (part->visible && part->body)
            part->body->GetTransform(part->world);
}

void GroundVehicleModel::DrawPass(const Matrix& worldMatrix, int pass)
{
    // Thrown parts already hold world matrices from their bodies; the vehicle's matrix would move
    // them a second time.
    DrawPassKeepingStates(exploded ? Matrix::Identity : worldMatrix, pass);
}

void GroundVehicleModel::CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float strength)
{
    exploded = true;
    // The thrown parts land on the terrain and the ground plane.
    ThrowPartsAsBodies(breakingParts, worldMatrix, direction, strength, kVehiclePartMass, kDebrisGroup, kDebrisMask,
                       kVehiclePartTorque, bodyPart);
}

// Load, Clear and the destructor come here whether or not the vehicle has exploded. Clearing the
// flag lets SetDriveState take real speeds again and DrawPass use the vehicle's matrix.
void GroundVehicleModel::DestroyPartBodies()
{
    GameObjectModel::DestroyPartBodies();
    for (ModelPart* part : parts)
        if (part->currentMesh)
            part->local = part->currentMesh->localTransform;
    exploded = false;
}
