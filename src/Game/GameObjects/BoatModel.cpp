/*
 * Builds a boat's drawable parts from named meshes, poses them each step and gives the physical
 * ones a debris body when the boat breaks. Load comes first, since it fills the part list and the
 * hull, turret, muzzle and flag pointers that the other methods read. In a step SetControls stores
 * the inputs, UpdateAnimation turns them into local matrices, and RefreshWorlds multiplies those
 * down the tree into the matrices used for drawing and for the muzzle. These are relative to the
 * boat until CreatePartBodies sets broken; from then on a part with a body takes its matrix from
 * physics, in world space.
 */
#include "Game/GameObjects/BoatModel.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace boat_model_detail
{
bool NameHas(const ModelPart* part, const char* text)
{
    return part && part->name && std::strstr(part->name, text) != nullptr;
}

// The walk starts at the part's parent, so a part is not below itself, and a null part gives
// false.
bool Below(const ModelPart* part, const ModelPart* ancestor)
{
    for (const ModelPart* up = part ? part->parent : nullptr; up; up = up->parent)
        if (up == ancestor)
            return true;
    return false;
}

constexpr uint16_t kBreakGroup = 4096;
constexpr uint16_t kBreakMask = 448;
constexpr float kBreakMass = 100.0f;
constexpr float kBreakTorque = 500.0f;
} // namespace boat_model_detail

BoatPart* BoatModel::AddPart(Mesh* high, Mesh* low, int kind)
{
    auto* part = new BoatPart(high, low, nullptr, nullptr);
    part->boatKind = kind;
    if (high)
    {
        // The index is one byte, so mesh 300 is stored as 255 instead of wrapping round to 44.
        part->index = static_cast<uint8_t>(high->meshIndex < 255 ? high->meshIndex : 255);
        Matrix rest;
        high->GetLocalMatrix(rest);
        part->SetRestTransform(rest);
        part->local = rest;
    }
    parts.Add(part);
    return part;
}

void BoatModel::Load(Model* newModel)
{
    if (newModel)
    {
        // The part pointers and flagFrames refer to parts deleted here, so they are emptied in the
        // same go; a new model without a turret or flag would otherwise leave them dangling.
        DeleteParts();
        ClearTextures();
        flagFrames.Clear();
        hullPart = turretPart = muzzlePart = nullptr;
        model = newModel;

        Mesh* hull = model->FindMesh("oh_0");
        if (!hull)
        {
            Array<Mesh*> found = model->FindMeshes("oh*");
            hull = found.IsEmpty() ? nullptr : found[0];
        }
        if (hull)
        {
            BoatPart* part = AddPart(hull, model->FindMesh("ol_0"), BOAT_PART_HULL);
            if (!part->lowMesh)
                part->lowMesh = hull;
            Array<Mesh*> medium = model->FindMeshes("om*");
            part->alternateMesh = medium.IsEmpty() ? nullptr : medium[0];
            // Load marks the hull alone as physical, the condition under which CreatePartBodies
            // gives a part a body.
            part->physical = true;
            part->index = 0;
            hullPart = rootPart = part;
        }
        for (Mesh* mesh : model->FindMeshes("rudder*"))
            AddPart(mesh, mesh, BOAT_PART_RUDDER);
        ModelPart* lastWeapon = nullptr;
        for (Mesh* mesh : model->FindMeshes("weapon*"))
            lastWeapon = AddPart(mesh, mesh, BOAT_PART_OTHER);
        turretPart = lastWeapon;
        // Of the turrets (and the last weapon part) the lowest turns.
        for (Mesh* mesh : model->FindMeshes("oh_yaw*"))
        {
            BoatPart* part = AddPart(mesh, mesh, BOAT_PART_OTHER);
            // Element 13 of the rest matrix is the height. With the last weapon at 2.0 and turrets
            // at 1.5 and 1.8, the first turret takes over and the second does not; at equal height
            // the earlier part stays.
            if (!turretPart || part->rest.m[13] < turretPart->rest.m[13])
                turretPart = part;
        }
        for (Mesh* mesh : model->FindMeshes("oh_pitch*"))
            AddPart(mesh, nullptr, BOAT_PART_OTHER);
        for (Mesh* mesh : model->FindMeshes("pivot*"))
            AddPart(mesh, nullptr, BOAT_PART_OTHER);
        for (Mesh* mesh : model->FindMeshes("radar*"))
            AddPart(mesh, mesh, BOAT_PART_RADAR);
        // The muzzle is a reference point: it stays hidden, but RefreshWorlds still works out its
        // matrix, which the boat reads as the place shots leave from.
        for (Mesh* mesh : model->FindMeshes("h_muzzle*"))
            AddPart(mesh, mesh, BOAT_PART_OTHER)->visible = false;
        for (Mesh* mesh : model->FindMeshes("flag*"))
        {
            BoatPart* part = AddPart(mesh, mesh, BOAT_PART_FLAG);
            part->visible = false;
            flagFrames.Add(part);
        }
        // The parent, child and root links have to exist before the muzzle search and
        // RefreshWorlds below, which walk them.
        BuildHierarchy();
        for (ModelPart* part : parts)
            if (boat_model_detail::NameHas(part, "h_muzzle") && turretPart &&
                (part->parent == turretPart || boat_model_detail::Below(part, turretPart)))
            {
                muzzlePart = part;
                break;
            }
        for (ModelPart* part : parts)
            part->nodeAnimated = true;
        highDetail = false;
        SetHighDetail(true);
        RefreshWorlds();
    }
    smoothedThrottle = smoothedSteer = 0.0f;
    loaded = true;
}

void BoatModel::RefreshWorlds()
{
    // Parents come before their children only by chance of the mesh order: walk down from the roots.
    for (ModelPart* root : roots)
    {
        root->world = root->body ? root->world : root->local;
        Array<ModelPart*> stack;
        stack.Add(root);
        while (!stack.IsEmpty())
        {
            // A part is pushed after its own world matrix is set, so whatever comes off the stack
            // is a finished parent for its children.
            ModelPart* part = stack[stack.Length() - 1];
            stack.RemoveAt(stack.Length() - 1);
            for (ModelPart* child : part->children)
            {
                if (!child->body)
                    child->world = Matrix::Multiply(part->world, child->local);
                stack.Add(child);
            }
        }
    }
}

void BoatModel::SetControls(float newSpeed, const Vector3& newControl, float newThrottle)
{
    control = newControl;
    throttle = newThrottle;
    speed = broken ? 0.0f : newSpeed;
}

float BoatModel::HullPitch(float t) const
{
    // The waves add at most 0.2 of maxPitch either way. At speed 25 and smoothed throttle 0.6 the
    // drive is 0.5 x 0.5 + 0.6 = 0.85, or 6.4 degrees at the default 7.5; full speed and throttle
    // give 1.5, cut to 1.25, so the hull can pitch beyond maxPitch.
    const float waves = maxPitch * (0.2f * std::sin(0.95f * t) * std::sin(0.6f * t));
    const float drive = std::clamp(0.5f * std::clamp(speed / 50.0f, 0.0f, 1.0f) + smoothedThrottle, -0.1f, 1.25f);
    return waves + maxPitch * drive;
}

int BoatModel::GetFlagFrame() const
{
    const int n = flagFrames.Length();
    // Without frames the answer is -1, which also avoids a remainder by zero.
    return n > 0 ? static_cast<int>(std::trunc(flagClock)) % n : -1;
}

void BoatModel::UpdateAnimation(float dt, float t)
{
    // Each step closes a share of the gap: at dt 0.1 it is 30 percent, and at a third of a second
    // the value lands on its target.
    smoothedThrottle += (throttle - smoothedThrottle) * kSmoothRate * dt;
    smoothedSteer += (control.y - smoothedSteer) * kSmoothRate * dt;
    const float pitch = HullPitch(t);
    // The sway replaces the smoothed steering itself, so when the boat gets going the roll eases
    // from the sway into the turn without a jump. Its peak is 0.8 of maxRoll.
    if (std::fabs(speed) < 5.0f && std::fabs(smoothedThrottle) < 0.1f)
        smoothedSteer = 0.8f * std::cos(0.75f * t);
    if (hullPart && hullPart->currentMesh && !hullPart->body)
        hullPart->local = Matrix::Multiply(Matrix::Multiply(hullPart->rest, Matrix::MakeRotationX(pitch)),
                                           Matrix::MakeRotationZ(-smoothedSteer * maxRoll));
    const int n = flagFrames.Length();
    if (n > 0)
    {
        // The clock counts frames at 2n a second, so a full cycle lasts half a second however many
        // frames there are. At kFlagSpeed or below it returns to frame 0.
        flagClock = speed > kFlagSpeed ? flagClock + 2.0f * static_cast<float>(n) * dt : 0.0f;
        // A long voyage would lose the clock's fraction: it wraps with the frames.
        if (flagClock >= static_cast<float>(n))
            flagClock = std::fmod(flagClock, static_cast<float>(n));
        const int frame = GetFlagFrame();
        for (int i = 0; i < n; ++i)
            flagFrames[i]->visible = i == frame;
    }
    for (ModelPart* part : parts)
    {
        // The cast relies on the entries of parts having come from AddPart, which makes BoatParts.
        auto* own = static_cast<BoatPart*>(part);
        if (!part->visible || !part->currentMesh || part->body)
            continue;
        // A rudder stands at the steering's deflection from its rest; a radar keeps turning.
        if (own->boatKind == BOAT_PART_RUDDER)
            part->local = Matrix::Multiply(part->rest, Matrix::MakeRotationY(control.y * 0.4f));
        else if (own->boatKind == BOAT_PART_RADAR)
            part->local = Matrix::Multiply(part->local, Matrix::MakeRotationY(dt * kRadarRate));
    }
    RefreshWorlds();
    for (ModelPart* part : parts)
        if (part->visible && part->body)
            part->body->GetTransform(part->world);
}

void BoatModel::PoseTurret(const Quaternion& orientation)
{
    if (!turretPart)
        return;
    // The rest rotation is dropped and its translation kept. Refreshing at once lets the muzzle, a
    // part below the turret, follow within the same step.
    turretPart->local = MakeRotationTranslationMatrix(orientation, turretPart->rest.GetTranslation());
    RefreshWorlds();
}

void BoatModel::Render(const Matrix& worldMatrix, int pass)
{
    Graphics* device = Graphics::GetInstance();
    if ((pass != 0 && pass != 1) || !device)
        return;
    BlendState* blend = device->blendState;
    DepthState* depth = device->depthState;
    RasterizerState* raster = device->rasterizerState;
    device->rasterizerState = RasterCullBack;
    // Once broken the parts' bodies carry world transforms.
    GameObjectModel::Render(broken ? Matrix::Identity : worldMatrix, pass);
    device->blendState = blend;
    device->depthState = depth;
    device->rasterizerState = raster;
}

void BoatModel::Clear()
{
    DestroyPartBodies();
    // Must drop together with the bodies: Render chooses the identity matrix by it, while parts
    // without bodies are placed relative to the boat.
    broken = false;
}

void BoatModel::CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float strength)
{
    using namespace boat_model_detail;
    broken = true;
    bodiesCreated = true;
    if (hullPart)
        hullPart->SetDamaged(true);
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* physicsWorld = mode ? mode->GetPhysicsWorld() : nullptr;
    const float length = direction.Length();
    // Scales the direction to the strength whatever its length: (0, 0, 2) with strength 10 gives
    // (0, 0, 10). A zero or non-finite input gives no push, but the bodies are still made.
    const Vector3 push = length > 1e-6f && std::isfinite(length) && std::isfinite(strength)
                             ? direction * (strength / length)
                             : Vector3();
    for (ModelPart* part : parts)
    {
        auto* own = static_cast<BoatPart*>(part);
        // Passing over parts that already have a body keeps a second call from making another one.
        if (!own->physical || !part->currentMesh || part->body)
            continue;
        PhysicsShape* shape = CreateDebrisShape(*part->currentMesh);
        if (!shape)
            continue;
        auto* body = new PhysicsBody(kBreakMass, Matrix::Multiply(worldMatrix, part->world), shape, kBreakGroup,
                                     kBreakMask, false);
        if (physicsWorld)
            physicsWorld->AddBody(body);
        part->body = body;
        part->bodyShape = shape;
        body->ApplyCentralImpulse(push);
        if (part != hullPart)
            body->ApplyTorqueImpulse(Vector3(kBreakTorque, kBreakTorque, kBreakTorque));
        body->SetDamping(0.8f, 0.5f);
        body->SetFriction(100.0f);
    }
}
