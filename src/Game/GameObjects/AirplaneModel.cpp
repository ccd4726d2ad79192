/*
 * Turns the meshes of an airplane model into parts, poses them from the flight controls and breaks
 * them off as physics bodies. Load finds meshes by name and wraps them in parts, and Classify
 * sorts these into the lists that the mount queries read. SetFlightState only stores the controls;
 * the next UpdatePose turns them into local matrices and composes the world ones. The `broken`
 * flag selects the frame of those matrices: the model's while whole, the world's after
 * CreatePartBodies, and DrawPass chooses its matrix to match.
 */
#include "Game/GameObjects/AirplaneModel.h"

#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace airplane_model_detail
{
constexpr float kPi = 3.14159265358979f;

// Matches anywhere in the name, so "rotor" is also found in "rotornose"; a null part or name
// matches nothing.
bool NameHas(const ModelPart* part, const char* text)
{
    return part && part->name && std::strstr(part->name, text) != nullptr;
}

bool NameIs(const ModelPart* part, const char* text) { return part && part->name && std::strcmp(part->name, text) == 0; }

// The part's mesh in the model's frame.
Matrix PartMatrix(const ModelPart* part)
{
    Matrix m;
    // Parts built with only a damaged mesh have no high one, so the current mesh stands in.
    const Mesh* mesh = part ? (part->highMesh ? part->highMesh : part->currentMesh) : nullptr;
    if (mesh)
        mesh->GetModelMatrix(m);
    return m;
}

// Whether a mesh above the part (its parent or further up) is named with the text.
bool BelowNamed(const ModelPart* part, const char* text)
{
    const Mesh* mesh = part ? (part->highMesh ? part->highMesh : part->currentMesh) : nullptr;
    for (const Mesh* up = mesh ? mesh->parent : nullptr; up; up = up->parent)
        if (up->name && std::strstr(up->name, text))
            return true;
    return false;
}

// Positive only when a lies further right than b and right of the centre. The reverse pair gives
// 0, not the negated value, so the order of the arguments matters.
int GunCompare(const ModelPart* a, const ModelPart* b)
{
    const float ax = AirplaneModel::GunX(a), bx = AirplaneModel::GunX(b);
    if (ax > bx)
        return ax > 0.0f ? 1 : -1;
    return 0;
}

// The swaps themselves settle the order of parts that do not compare above one another: three left
// guns A, B, C come out as A, C, B. A different sorting routine would change which gun a mount
// number reaches.
void GunQuickSort(Array<ModelPart*>& list, int lo, int hi)
{
    if (lo >= hi)
        return;
    // The middle element becomes the pivot and waits at the front until its final place is known.
    std::swap(list[lo], list[(lo + hi) / 2]);
    ModelPart* pivot = list[lo];
    int i = lo + 1, j = hi;
    do
    {
        while (i <= hi && GunCompare(list[i], pivot) < 1)
            ++i;
        while (j > lo && GunCompare(list[j], pivot) > 0)
            --j;
        if (i < j)
            std::swap(list[i], list[j]);
    } while (i <= j);
    // j stops at the last element not above the pivot, which is the pivot's final place; both
    // sides are then sorted without it.
    std::swap(list[lo], list[j]);
    GunQuickSort(list, lo, j - 1);
    GunQuickSort(list, j + 1, hi);
}
// The drawn (world) matrix of a part and, below it, its children's, from the posed local ones: in the model's
// frame while whole; once broken the model is drawn in the world's frame, where a part with a body is its body
// and a loose root stands under the airplane's world matrix.
void ComposePosedWorld(ModelPart& part, const Matrix& airplaneWorld, bool broken)
{
    if (part.body)
        part.world = part.body->GetTransform();
    else if (part.parent)
        part.world = Matrix::Multiply(part.parent->world, part.local);
    else
        part.world = broken ? Matrix::Multiply(airplaneWorld, part.local) : part.local;
    // Children come after their parent because they multiply by its finished world matrix.
    for (ModelPart* child : part.children)
        ComposePosedWorld(*child, airplaneWorld, broken);
}
} // namespace airplane_model_detail


// Position across the airplane in the model's frame; Classify counts negative values as left.
float AirplaneModel::GunX(const ModelPart* part) { return airplane_model_detail::PartMatrix(part).GetTranslation().x; }

// An empty list passes -1 as its upper end and returns at once.
void AirplaneModel::SortGuns(Array<ModelPart*>& guns) { airplane_model_detail::GunQuickSort(guns, 0, guns.Length() - 1); }

// Alternates between the two halves of the gun list: mounts 0, 2, 4 give 5, 4, 3 and mounts 1, 3,
// 5 give 2, 1, 0. This relies on three guns a side, right ones first, as Classify stores them.
int AirplaneModel::GunPartIndex(int m) { return (m % 2 == 0 ? 5 : 2) - m / 2; }

// Spreads three mounts along each bar, mirrored between the sides: 0, 2, 4 give -1/3, 0, 1/3 and
// 1, 3, 5 give 1/3, 0, -1/3.
float AirplaneModel::BoundBarShare(int m)
{
    const float step = static_cast<float>(m / 2) / 3.0f;
    return m % 2 == 0 ? step - 1.0f / 3.0f : 1.0f / 3.0f - step;
}

// Point and direction are in the model's frame. Guns take precedence over the top bounds; with
// neither, or with a number out of reach, the origin and straight ahead remain.
void AirplaneModel::GetMount(int m, Vector3& point, Vector3& direction) const
{
    point = Vector3();
    direction = Vector3(0.0f, 0.0f, -1.0f);
    if (m < 0)
        return;
    if (!gunParts.IsEmpty())
    {
        // Models with guns carry six; an index past them mounts at the origin.
        const int index = GunPartIndex(m);
        if (index < 0 || index >= gunParts.Length())
            return;
        const Matrix part = airplane_model_detail::PartMatrix(gunParts[index]);
        point = part.GetTranslation();
        // The third column points backward, so its negation is the direction the gun faces.
        direction = Vector3(-part.m[8], -part.m[9], -part.m[10]);
        return;
    }
    if (!topBounds.IsEmpty())
    {
        // Even mounts use the first bar and odd ones the second.
        const int index = m & 1;
        if (index >= topBounds.Length())
            return;
        const Matrix part = airplane_model_detail::PartMatrix(topBounds[index]);
        // The X axis is not normalized, so a scale in the part's matrix widens the spread along
        // the bar.
        point = part.GetTranslation() + Vector3(part.m[0], part.m[1], part.m[2]) * BoundBarShare(m);
        direction = Vector3(-part.m[8], -part.m[9], -part.m[10]);
    }
}

int AirplaneModel::GetPartType(const ModelPart* part) const
{
    // Membership is checked by pointer before the cast, so a part from elsewhere yields
    // AIRPLANE_PART_NONE instead of being read as an AirplanePart.
    for (ModelPart* own : parts)
        if (own == part)
            return static_cast<const AirplanePart*>(part)->type;
    return AIRPLANE_PART_NONE;
}

AirplanePart* AirplaneModel::AddPart(Mesh* high, Mesh* low, Mesh* highDamaged, Mesh* lowDamaged, int type)
{
    auto* part = new AirplanePart(high, low, highDamaged, lowDamaged);
    part->type = type;
    // A part without a high mesh gets neither a mesh index nor a rest matrix from here.
    if (high)
    {
        // The index is a single byte, so a mesh index of 300 is stored as 255 rather than wrapping
        // to 44.
        part->index = static_cast<uint8_t>(high->meshIndex < 255 ? high->meshIndex : 255);
        Matrix rest;
        high->GetLocalMatrix(rest);
        part->SetRestTransform(rest);
        // Starting from the rest matrix matters for parts that UpdatePose does not turn: they keep
        // this value.
        part->local = rest;
    }
    parts.Add(part);
    return part;
}

AirplanePart* AirplaneModel::AddNamedPart(const char* name, int type)
{
    // The part made here serves only to look up the four variants; an AirplanePart built from the
    // same meshes takes its place in the list.
    ModelPart* made = CreatePart(name, "l", "d");
    if (!made)
        return nullptr;
    Mesh* meshes[4] = {made->highMesh, made->lowMesh, made->highDamagedMesh, made->lowDamagedMesh};
    delete made;
    // A model without low-detail or damaged variants of its body and wings keeps drawing the meshes it has,
    // rather than losing the airplane at a distance or when hit.
    if (!meshes[1])
        meshes[1] = meshes[0];
    if (!meshes[2])
        meshes[2] = meshes[0];
    // Relies on the two fallbacks above: if slot 2 differs from slot 0, a real damaged mesh exists
    // and is used at low detail too; otherwise the undamaged low mesh is drawn.
    if (!meshes[3])
        meshes[3] = meshes[2] != meshes[0] ? meshes[2] : meshes[1];
    return AddPart(meshes[0], meshes[1], meshes[2], meshes[3], type);
}

// A null model keeps the present parts and merely returns them to high detail; the tail point is
// recomputed either way.
void AirplaneModel::Load(Model* newModel)
{
    if (newModel)
    {
        DeleteParts();
        ClearTextures();
        // These lists only borrow parts that DeleteParts has just removed, so each has to be
        // emptied before new parts are added.
        topBounds.Clear();
        bottomBounds.Clear();
        sideWeaponParts.Clear();
        gunParts.Clear();
        exhaustParts.Clear();
        logoParts.Clear();
        hideDecorParts.Clear();
        damageDecorParts.Clear();
        // The single pointers refer to removed parts as well; a new model lacking one of them must
        // leave it null.
        bodyPart = rightWingPart = leftWingPart = enginePart = engineCoverPart = canopyPart = nullptr;
        model = newModel;

        if (AirplanePart* body = AddNamedPart("body", AIRPLANE_PART_BODY))
        {
            // CreatePartBodies gives bodies only to breakable parts, so without this flag the hull
            // would not fall as a body.
            body->breakable = true;
            body->index = 0;
            bodyPart = rootPart = body;
        }
        rightWingPart = AddNamedPart("wingr", AIRPLANE_PART_RIGHT_WING);
        leftWingPart = AddNamedPart("wingl", AIRPLANE_PART_LEFT_WING);

        // Slots: 0 high and damaged-high, 1 all four, 2 damaged-high only.
        struct Row
        {
            const char* pattern;
            int slots;
            int type;
            bool hidden;
            int kind; // -1 keeps the default
        };
        static const Row kRows[] = {
            {"*aileron*", 0, AIRPLANE_PART_AILERON, false, -1}, {"*enginecover*", 0, AIRPLANE_PART_NONE, false, -1},
            {"*rudder*", 0, AIRPLANE_PART_RUDDER, false, -1},   {"*brake*", 0, AIRPLANE_PART_BRAKE, false, -1},
            {"*elevate*", 0, AIRPLANE_PART_ELEVATOR, false, -1}, {"*wpn*", 1, AIRPLANE_PART_NONE, true, PART_KIND_OPAQUE},
            {"*gun*", 1, AIRPLANE_PART_NONE, true, PART_KIND_OPAQUE}, {"*exhaust*", 1, AIRPLANE_PART_NONE, false, -1},
            {"*rotor*", 1, AIRPLANE_PART_NONE, false, -1},       {"*logo*", 1, AIRPLANE_PART_NONE, false, -1},
            {"*engine*", 1, AIRPLANE_PART_NONE, true, -1},       {"*canopy*", 0, AIRPLANE_PART_NONE, false, PART_KIND_ALPHA},
            {"*damage_decor*", 2, AIRPLANE_PART_NONE, false, -1}, {"*hidecor*", 0, AIRPLANE_PART_NONE, false, -1},
            {"*propeller*", 1, AIRPLANE_PART_NONE, false, -1},   {"*pilot*", 1, AIRPLANE_PART_NONE, false, -1},
        };
        for (const Row& row : kRows)
        {
            for (Mesh* mesh : model->FindMeshes(row.pattern))
            {
                AirplanePart* part = row.slots == 1   ? AddPart(mesh, mesh, mesh, mesh, row.type)
                                     : row.slots == 2 ? AddPart(nullptr, nullptr, mesh, nullptr, row.type)
                                                      : AddPart(mesh, nullptr, mesh, nullptr, row.type);
                // Classify recognises parts by name, and this row leaves the high mesh null, so
                // the name is taken from the damaged mesh.
                if (row.slots == 2)
                    part->name = mesh->name;
                part->visible = !row.hidden;
                if (row.kind >= 0)
                    part->kind = row.kind;
            }
        }
        // Has to follow the table: it overrides the visibility, kind and type that the rows set,
        // for example for rotors and exhausts.
        Classify();
        for (ModelPart* part : parts)
            part->nodeAnimated = true;
        BuildHierarchy();
        SetHighDetail(true);
        nodeAnimTime = 0.0f;
    }
    else
        SetHighDetail(true);
    loaded = true;

    // The tail point: beyond the first rudder, away from the body.
    tailPoint = bodyPart ? airplane_model_detail::PartMatrix(bodyPart).GetTranslation() : Vector3();
    // Without a rudder the tail point stays at the body's position, or at the origin when there is
    // no body either.
    for (ModelPart* part : parts)
    {
        if (static_cast<AirplanePart*>(part)->type != AIRPLANE_PART_RUDDER)
            continue;
        const Vector3 rudder = airplane_model_detail::PartMatrix(part).GetTranslation();
        const Vector3 body = bodyPart ? airplane_model_detail::PartMatrix(bodyPart).GetTranslation() : Vector3();
        const Vector3 away = rudder - body;
        // A rudder at the body's own position gives no direction to move along.
        tailPoint = away.LengthSquared() > 0.0f ? rudder + away.Normalized() * kTailBeyondRudder : rudder;
        break;
    }
}

// The tests are independent, so one part may enter several lists or have an earlier setting
// replaced by a later test.
void AirplaneModel::Classify()
{
    Array<ModelPart*> rightGuns, leftGuns;
    for (ModelPart* part : parts)
    {
        auto* own = static_cast<AirplanePart*>(part);
        if (airplane_model_detail::NameHas(part, "gun"))
        {
            // Left guns are put in front and right guns appended, so the two lists start in
            // opposite model order. A gun exactly in the middle counts as right.
            if (GunX(part) < 0.0f)
                leftGuns.Insert(0, part);
            else
                rightGuns.Add(part);
        }
        if (airplane_model_detail::NameHas(part, "bound"))
        {
            // Bounds are never meant to be seen: they are the bars that GetMount spreads weapons
            // along. One under neither "top" nor "bottom" is just hidden.
            part->visible = false;
            if (airplane_model_detail::BelowNamed(part, "top"))
                topBounds.Add(part);
            else if (airplane_model_detail::BelowNamed(part, "bottom"))
                bottomBounds.Add(part);
        }
        if (airplane_model_detail::NameHas(part, "wpnback1") || airplane_model_detail::NameHas(part, "wpnback2") || airplane_model_detail::NameHas(part, "wpnback3") ||
            airplane_model_detail::NameHas(part, "wpntop") || airplane_model_detail::NameHas(part, "wpnbottom"))
            part->visible = false;
        // These names end in the letters l and r; "wpnbackl" is not the "wpnback1" tested above,
        // which ends in a digit.
        if (airplane_model_detail::NameHas(part, "wpnbackl") || airplane_model_detail::NameHas(part, "wpnbackr"))
            sideWeaponParts.Add(part);
        // An exact match, so that "enginecover" is not taken for the engine.
        if (airplane_model_detail::NameIs(part, "engine"))
        {
            enginePart = part;
            part->visible = false;
        }
        if (airplane_model_detail::NameIs(part, "enginecover"))
            engineCoverPart = part;
        if (airplane_model_detail::NameHas(part, "exhaust"))
        {
            part->visible = false;
            exhaustParts.Add(part);
        }
        if (airplane_model_detail::NameHas(part, "canopy"))
            canopyPart = part;
        if (airplane_model_detail::NameHas(part, "logo"))
            logoParts.Add(part);
        if (airplane_model_detail::NameHas(part, "hidecor"))
            hideDecorParts.Add(part);
        if (airplane_model_detail::NameHas(part, "damage_decor"))
            damageDecorParts.Add(part);
        // The nose cone contains "rotor" too; excluding it keeps it from spinning and from being
        // drawn as the transparent disc.
        if (airplane_model_detail::NameHas(part, "rotor") && !airplane_model_detail::NameHas(part, "rotornose"))
        {
            own->type = AIRPLANE_PART_ROTOR_DISC;
            part->kind = PART_KIND_ALPHA;
        }
        if (airplane_model_detail::NameIs(part, "rotornose"))
            part->kind = PART_KIND_OPAQUE;
        if (airplane_model_detail::NameHas(part, "propeller"))
            own->type = AIRPLANE_PART_PROPELLER;
    }
    SortGuns(rightGuns);
    SortGuns(leftGuns);
    // Right guns come first because GunPartIndex expects them at 0 to 2 and the left ones at 3 to
    // 5.
    for (ModelPart* part : rightGuns)
        gunParts.Add(part);
    for (ModelPart* part : leftGuns)
        gunParts.Add(part);
}

void AirplaneModel::SetFlightState(float newSpeed, const Vector3& newControl, float newThrottle)
{
    control = newControl;
    throttle = newThrottle;
    // Speeds below kStillSpeed count as standing still, so a slight drift does not reach the pose.
    speed = newSpeed >= kStillSpeed ? newSpeed : 0.0f;
}

void AirplaneModel::UpdatePose(const Matrix& worldMatrix, float clock)
{
    world = worldMatrix;
    // Above this speed the blurred disc replaces the propeller blades, and below it the blades
    // return; both visibilities are set anew in each update.
    const bool spinning = speed >= kRotorSpeed;
    for (ModelPart* part : parts)
    {
        auto* own = static_cast<AirplanePart*>(part);
        if (own->type == AIRPLANE_PART_ROTOR_DISC)
        {
            part->visible = spinning;
            if (spinning && part->highMesh)
            {
                // Computed from the clock instead of being accumulated, so the same clock gives
                // the same angle: at 5 it is 5 * 0.479, about 2.4 turns.
                const float turn = clock * std::fabs(std::sin(0.1f * clock)) * 2.0f * airplane_model_detail::kPi;
                part->local = Matrix::Multiply(part->rest, Matrix::MakeRotationZ(turn));
            }
            continue;
        }
        if (own->type == AIRPLANE_PART_PROPELLER)
            part->visible = !spinning;
        // Hidden parts keep their last local matrix; the composition at the end still includes
        // them.
        if (!part->visible || !part->currentMesh)
            continue;
        // A broken-off part is drawn where its body is: the airplane's world matrix follows the root's body,
        // so the root keeps its rest pose under it.
        if (part->body)
        {
            part->local = part == rootPart ? part->rest : part->body->GetTransform();
            continue;
        }
        float angle = 0.0f;
        Matrix (*rotate)(float) = &Matrix::MakeRotationX;
        switch (own->type)
        {
        // Full input deflects by 0.666 radians, about 38 degrees; the opposite sign of the
        // elevator's factor is deliberate to the formula only, as they read different control
        // axes.
        case AIRPLANE_PART_AILERON: angle = control.z * -0.666f; break;
        case AIRPLANE_PART_RUDDER:
            angle = control.y * 0.4f;
            rotate = &Matrix::MakeRotationY;
            break;
        case AIRPLANE_PART_BRAKE:
        {
            // Throttle -1 opens the brake to 45 degrees and -0.5 to 22.5; any forward throttle
            // gives a negative value, which the next line turns into closed.
            const float brake = std::min(throttle * -airplane_model_detail::kPi / 4.0f, airplane_model_detail::kPi / 4.0f);
            angle = brake > 0.0f ? brake : 0.0f;
            break;
        }
        case AIRPLANE_PART_ELEVATOR: angle = control.x * 0.666f; break;
        // Continues the loop over the parts, not just the switch, so parts without a control
        // surface type keep their local matrix.
        default: continue;
        }
        // Always starts from the rest matrix, so deflections do not add up from one update to the
        // next.
        part->local = Matrix::Multiply(part->rest, rotate(angle));
    }
    // Drawing reads the world matrices: without this the surfaces, the spinning disc and the debris were drawn
    // as loaded.
    for (ModelPart* root : roots)
        airplane_model_detail::ComposePosedWorld(*root, worldMatrix, broken);
}

// Dropping the bodies and the flag together brings matrices and drawing back to the model's frame
// from the next UpdatePose on.
void AirplaneModel::Clear()
{
    DestroyPartBodies();
    broken = false;
}

void AirplaneModel::CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float strength)
{
    constexpr uint16_t kWreckMask = kCollisionProps | kCollisionTerrain | kCollisionGroundPlane;
    constexpr float kWreckMass = 100.0f;
    constexpr float kWreckTorque = 500.0f;
    if (bodyPart)
        bodyPart->SetDamaged(true);
    // Set even if no body can be made below; drawing then expects world matrices, which the next
    // UpdatePose composes.
    broken = true;
    bodiesCreated = true;
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* physicsWorld = mode ? mode->GetPhysicsWorld() : nullptr;
    const float length = direction.Length();
    // Only the direction counts, not its length: (0, 0, -2) with strength 10 gives (0, 0, -10). A
    // zero or non-finite input becomes no push, which keeps NaN out of the physics.
    const Vector3 push = length > 1e-6f && std::isfinite(length) && std::isfinite(strength)
                             ? direction * (strength / length)
                             : Vector3();
    for (ModelPart* part : parts)
    {
        auto* own = static_cast<AirplanePart*>(part);
        // Parts that already have a body are skipped, so a second call does not give them another.
        if (!own->breakable || !part->currentMesh || part->body)
            continue;
        PhysicsShape* shape = CreateDebrisShape(*part->currentMesh);
        if (!shape)
            continue;
        auto* body = new PhysicsBody(kWreckMass, Matrix::Multiply(worldMatrix, part->local), shape, kCollisionParts,
                                     kWreckMask, false);
        // Without a physics world the bodies are still made and attached to their parts, but
        // nothing is added to a simulation here.
        if (physicsWorld)
            physicsWorld->AddBody(body);
        part->body = body;
        part->bodyShape = shape;
        body->ApplyCentralImpulse(push);
        // The root is pushed without a random spin, because the airplane's world matrix follows
        // its body; other pieces tumble by a random torque on each axis.
        if (part != rootPart)
            body->ApplyTorqueImpulse(Vector3(RandomRange(-kWreckTorque, kWreckTorque),
                                             RandomRange(-kWreckTorque, kWreckTorque),
                                             RandomRange(-kWreckTorque, kWreckTorque)));
        body->SetDamping(0.8f, 0.5f);
        body->SetFriction(100.0f);
    }
}

void AirplaneModel::DrawPass(const Matrix& worldMatrix, int pass)
{
    // Once broken, the parts' matrices already contain their place in the world, and applying
    // worldMatrix again would move them twice.
    DrawPassKeepingStates(broken ? Matrix::Identity : worldMatrix, pass);
}
