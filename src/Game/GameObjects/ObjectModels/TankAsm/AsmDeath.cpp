/*
 * Plays the destruction of a tank part. Start fires the opening effects and, if physics is set,
 * throws the part as a rigid body. Update then copies the body's transform to the part until its
 * life runs out, or turns the part a little further on each call when there is no throw. The
 * shared transform places the effects, so it is refreshed before they fire and at the end of an
 * update. Reset fires the closing effect and frees the body, while the tracks variant replaces all
 * this with tilted wheel matrices.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/AsmDeath.h"

#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/math/Random.h"

#include <cmath>
#include <cstring>

namespace asm_death_detail
{
constexpr float kDegToRad = 0.017453292519943f;

float UnitDraw()
{
    // Dividing by 2 to the 64th maps the draw to 0..1. The largest integers round up, so exactly 1
    // is possible.
    return static_cast<float>(static_cast<double>(GlobalRandom().NextU64()) / 18446744073709551616.0);
}
} // namespace asm_death_detail

void AsmRotateRows(Matrix& m, int a, int b, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    for (int k = 0; k < 4; ++k)
    {
        // Both old values are read before either is written, since each result needs both. Calling
        // again with the negated angle undoes the turn; a and b must differ.
        const float ra = m.m[a * 4 + k];
        const float rb = m.m[b * 4 + k];
        m.m[a * 4 + k] = c * ra + s * rb;
        m.m[b * 4 + k] = -s * ra + c * rb;
    }
}

AsmDeath::~AsmDeath()
{
    // In a destructor this virtual call runs AsmDeath's own version, even for the tracks class
    // whose override is empty.
    Release();
    for (Slot& slot : slots)
        StopSlot(slot);
}

void AsmDeath::StopSlot(Slot& slot)
{
    if (!slot.system)
        return;
    // The system is stopped but not deleted, because FireSlot handed it to AddEffect.
    slot.system->Stop();
    slot.system = nullptr;
}

void AsmDeath::OnPSystemDeath(PSystem* system)
{
    for (Slot& slot : slots)
        if (slot.system == system)
            slot.system = nullptr; // the system is going away on its own
}

void AsmDeath::GetParentTransform(Matrix& out, PSystem*)
{
    out = transform;
}

void AsmDeath::Init(TankAsmPart* owner)
{
    part = owner;
    dying = false;
    physics = false;
    // Old pointers are dropped without being freed, so Init expects an object that holds no body,
    // shape or running system.
    body = nullptr;
    shape = nullptr;
    ownsShape = false;
    life = lifeTime = 4.0f;
    impulseScale = torqueScale = 1.0f;
    wideCollision = false;
    active = false;
    spinX = spinZ = 0.0f;
    const char* files[3] = {"eplosion.psc", "smoke_light.psc", "eplosion.psc"};
    const float factors[3] = {1.0f, 0.5f, 1.0f};
    const bool attached[3] = {false, true, false};
    for (int i = 0; i < 3; ++i)
    {
        // A fresh slot is unarmed and FireSlot skips it, so arming has to come after Init, as does
        // choosing physics. Slots 0 and 1 fire at the start, slot 2 on Reset.
        slots[i] = Slot();
        slots[i].owner = this;
        slots[i].config = PCfgMgr::GetConfig(files[i]);
        slots[i].sizeFactor = factors[i];
        slots[i].attached = attached[i];
    }
}

void AsmDeath::Start()
{
    dying = true;
    active = true;
    // Must precede Launch, which overwrites body and shape.
    Release();
    SyncTransform();
    Launch();
    // Both spins lie between -5 and 5 degrees.
    spinX = 10.0f * asm_death_detail::UnitDraw() - 5.0f;
    spinZ = 10.0f * asm_death_detail::UnitDraw() - 5.0f;
}

void AsmDeath::SyncTransform()
{
    if (part)
        if (const Matrix* m = part->GetMatrixPtr(1))
            transform = *m;
    FireSlot(0);
    FireSlot(1);
}

void AsmDeath::Launch()
{
    if (!physics || !part)
        return;
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (!world)
        return; // nowhere to fly: the part stays in place
    const Matrix* worldMatrix = part->GetMatrixPtr(1);
    const Matrix m = worldMatrix ? *worldMatrix : Matrix::Identity;
    // The throw follows the matrix's second row, the part's own up axis, so an upturned part is
    // thrown downwards.
    Vector3 d(m.m[4], m.m[5], m.m[6]);
    shape = part->CreateCollisionShape();
    // A shape that the part keeps for itself must not be deleted here; the box made as a
    // substitute is ours.
    ownsShape = shape && part->GivesShapeCopies();
    if (!shape)
    {
        shape = PhysicsShape::CreateBox(3.0f, 3.0f, 3.0f);
        ownsShape = true;
    }
    life = lifeTime;
    body = new PhysicsBody(
        1.0f, m, shape, kCollisionVehicles,
        wideCollision ? uint16_t(kCollisionSolids | kCollisionOpenGroundMask) : kCollisionOpenGroundMask, false);
    world->AddBody(body);
    d.x += RandomRange(-0.2f, 0.2f);
    d.y += RandomRange(-0.4f, 0.4f);
    d.z += RandomRange(-0.2f, 0.2f);
    // Normalising after the random offsets gives every throw the same strength, 15 times
    // impulseScale. A zero vector is left alone to avoid dividing by zero.
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0.0f)
        d = Vector3(d.x / len, d.y / len, d.z / len);
    const float k = impulseScale * 15.0f;
    body->ApplyCentralImpulse(Vector3(d.x * k, d.y * k, d.z * k));
    body->ApplyTorqueImpulse(Vector3(torqueScale * RandomRange(-0.75f, 0.75f), torqueScale * RandomRange(-0.75f, 0.75f),
                                     torqueScale * RandomRange(-0.75f, 0.75f)));
    body->SetDamping(0.5f, 0.2f);
    body->SetFriction(1.0f);
}

void AsmDeath::FireSlot(int index)
{
    if (index < 0 || index > 2)
        return;
    Slot& slot = slots[index];
    if (!slot.armed || !slot.enabled || !slot.config || !slot.owner)
        return;
    // An attached slot resumes its live system instead of starting a second one.
    if (slot.attached && slot.system)
    {
        slot.system->SetEmitting(true);
        slot.system->stopTimer = -1.0f;
        return;
    }
    PSystem* system = new PSystem(slot.config, Vector3(0.0f, 1.0f, 0.0f));
    system->SetSizeScale(slot.config->sizeScale * slot.sizeFactor);
    if (slot.attached)
    {
        system->SetEmitter(this, Vector3(), Vector3(0.0f, 0.0f, 1.0f), false);
        slot.system = system;
    }
    else
    {
        // A detached system is not stored in its slot, so Release does not stop it. That lets the
        // blast fired by Reset outlive the cleanup.
        const Vector3 at = transform.GetTranslation();
        system->SetPosition(at.x, at.y, at.z);
    }
    AddEffect(system);
}

void AsmDeath::Update(float dt)
{
    if (!dying || !part)
        return;
    // A NaN step would turn life into NaN, and the test for its end would then never succeed.
    if (std::isfinite(dt))
        life -= dt;
    if (physics)
    {
        // Launch made no body, so the part keeps its matrix.
        if (!body)
            return;
        part->SetMatrix(1, body->GetTransform());
        if (life <= 0.0f)
        {
            // Reset deletes the body, so nothing may use it after this.
            Reset();
            return;
        }
    }
    else if (const Matrix* world = part->GetMatrixPtr(1))
    {
        Matrix m = *world;
        // The turns add up: a spin of 5 degrees reaches 50 after ten calls.
        AsmRotateRows(m, 1, 2, spinX * asm_death_detail::kDegToRad);
        AsmRotateRows(m, 0, 1, spinZ * asm_death_detail::kDegToRad);
        part->SetMatrix(1, m);
    }
    if (const Matrix* world = part->GetMatrixPtr(1))
        transform = *world;
}

void AsmDeath::Release()
{
    RemovePhysicsBody();
    for (Slot& slot : slots)
        StopSlot(slot);
}

void AsmDeath::RemovePhysicsBody()
{
    if (body)
    {
        // The body leaves its world before it is deleted, and the shape it was built on goes last.
        if (PhysicsWorld* world = body->GetWorld())
            world->RemoveBody(body);
        delete body;
        body = nullptr;
    }
    if (shape && ownsShape)
        delete shape;
    shape = nullptr;
    ownsShape = false;
}

void AsmDeath::Reset()
{
    // Testing dying keeps a second Reset from firing the blast again.
    if (dying)
        FireSlot(2);
    dying = false;
    Release();
}

void AsmDeath::SetActive(bool on)
{
    if (on == shown)
        return;
    shown = on;
    for (Slot& slot : slots)
        if (slot.system)
        {
            slot.system->SetEmitting(on);
            slot.system->stopTimer = -1.0f;
        }
}

// Tracks -----------------------------------------------------------------------------------------------------

AsmDeathTracks::~AsmDeathTracks()
{
    for (int i = wheels.count - 1; i >= 0; --i)
        delete wheels[i];
}

bool AsmDeathTracks::IsDeathWheelName(const char* name)
{
    if (!name)
        return false;
    // Accepts "wheel_03" and rejects "wheel_logic_1".
    const char* at = std::strstr(name, "wheel_");
    return at && !std::strstr(at, "wheel_logic");
}

void AsmDeathTracks::AddWheel(AsmMesh* node, const Matrix& extra)
{
    TrackData* w = new TrackData;
    w->matrix = extra;
    w->node = node;
    wheels.Add(w);
}

void AsmDeathTracks::Init(TankAsmPart* owner)
{
    AsmDeath::Init(owner);
}

void AsmDeathTracks::Start()
{
    active = true;
    for (int i = 0; i < wheels.count; ++i)
    {
        TrackData* w = wheels[i];
        // Tilts by up to 20 degrees about Y and 10 about Z. Only the latest angles are stored, so
        // a Reset is needed before the next Start.
        w->angleY = (40.0f * asm_death_detail::UnitDraw() - 20.0f) * asm_death_detail::kDegToRad;
        w->angleZ = (20.0f * asm_death_detail::UnitDraw() - 10.0f) * asm_death_detail::kDegToRad;
        AsmRotateRows(w->matrix, 0, 2, w->angleY);
        AsmRotateRows(w->matrix, 0, 1, w->angleZ);
    }
}

void AsmDeathTracks::Reset()
{
    active = false;
    for (int i = 0; i < wheels.count; ++i)
    {
        TrackData* w = wheels[i];
        // Undone in reverse order, because the two rotations do not commute.
        AsmRotateRows(w->matrix, 0, 1, -w->angleZ);
        AsmRotateRows(w->matrix, 0, 2, -w->angleY);
        w->angleY = w->angleZ = 0.0f;
    }
}

void AsmDeathTracks::Update(float)
{
    if (!active)
        return;
    for (int i = 0; i < wheels.count; ++i)
        if (AsmMesh* node = wheels[i]->node)
        {
            node->extraMatrix = wheels[i]->matrix;
            node->UpdateMatrix();
        }
}
