/*
 * Builds and owns the Bullet world, takes bodies and vehicles in and out of it, and steps and
 * draws it. The default constructor also installs the tick callbacks, the debug drawer and the
 * contact manager; the bounded one only builds the world. During a step the pre-tick callback runs
 * the stepped bodies' hooks before the simulation and the post-tick callback updates the contact
 * manager after it. A body's world pointer tells whether it is registered here, and removal clears
 * wheel grounds and contacts before the library object leaves.
 */
#include "SDK/Physics/PhysicsWorld.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Physics/BulletDebugDrawer.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsColsManager.h"
#include "SDK/Physics/MaskStaticCollisionAlgorithm.h"
#include "SDK/Physics/PhysicsContactStamp.h"
#include "SDK/Physics/PhysicsDynamicsWorld.h"
#include "SDK/Physics/btMaskStaticShape.h"
#include "SDK/Physics/PhysicsVehicle.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace
{
// Debug drawing of wireframes, constraints, constraint limits and contact normals.
constexpr int kDebugDrawModes = 0x5801;
// Passed to the library's step; with no substeps it has no effect (seconds).
constexpr float kFixedStep = 1.0f / 60.0f;

void PreTick(btDynamicsWorld* world, btScalar timeStep)
{
    // The user info is the PhysicsWorld given to setInternalTickCallback. Both callbacks share
    // that one field, so both registrations must pass the same pointer.
    static_cast<PhysicsWorld*>(world->getWorldUserInfo())->OnPreTick(timeStep);
}

void PostTick(btDynamicsWorld* world, btScalar timeStep)
{
    static_cast<PhysicsWorld*>(world->getWorldUserInfo())->OnPostTick(timeStep);
}
}

void PhysicsWorld::Build(btBroadphaseInterface* broadphase)
{
    btDefaultCollisionConstructionInfo info;
    // Set before the configuration is constructed, because its constructor allocates the pools.
    info.m_defaultMaxPersistentManifoldPoolSize = kPhysicsManifoldPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPhysicsAlgorithmPoolSize;
    info.m_useEpaPenetrationAlgorithm = true;
    m_configuration = new btDefaultCollisionConfiguration(info);
    m_dispatcher = new PhysicsCollisionDispatcher(m_configuration);
    // The mask-static algorithms are registered before any body can be added, so no pair is
    // dispatched without them.
    RegisterMaskStaticCollision(m_dispatcher);
    InstallContactCellStamp();
    m_solver = new btSequentialImpulseConstraintSolver();
    // Takes ownership: the destructor deletes the broadphase.
    m_broadphase = broadphase;
    m_dynamicsWorld = new PhysicsDynamicsWorld(m_dispatcher, m_broadphase, m_solver, m_configuration);
}

PhysicsWorld::PhysicsWorld()
{
    Build(new btDbvtBroadphase());
    m_dynamicsWorld->setInternalTickCallback(PreTick, this, true);
    m_dynamicsWorld->setInternalTickCallback(PostTick, this, false);
    m_debugDrawer = new BulletDebugDrawer();
    m_debugDrawer->setDebugMode(m_debugDrawer->getDebugMode() | kDebugDrawModes);
    m_dynamicsWorld->setDebugDrawer(m_debugDrawer);
    m_contactManager = new PhysicsColsManager(this);
}

PhysicsWorld::PhysicsWorld(const Vector3& worldMin, const Vector3& worldMax)
{
    Build(new btAxisSweep3(ToBullet(worldMin), ToBullet(worldMax)));
}

PhysicsWorld::~PhysicsWorld()
{
    // Bodies still here leave first (their contacts end) and keep their library objects, which they delete.
    btCollisionObjectArray& objects = m_dynamicsWorld->getCollisionObjectArray();
    // Walked from the end, because each pass takes its object out of this same array.
    for (int i = objects.size() - 1; i >= 0; --i)
    {
        btCollisionObject* object = objects[i];
        PhysicsBody* body = PhysicsBodyOf(object);
        if (body && body->GetWorld() == this)
            RemoveBody(body);
        else
            m_dynamicsWorld->removeCollisionObject(object);
    }
    // Vehicles that outlive the world forget it.
    for (PhysicsVehicle* vehicle : m_vehicles)
    {
        if (vehicle->GetRaycastVehicle())
            m_dynamicsWorld->removeAction(vehicle->GetRaycastVehicle());
        // With its world cleared, a vehicle deleted later does not call RemoveVehicle on a world
        // that is gone.
        vehicle->SetWorld(nullptr);
    }
    m_dynamicsWorld->setDebugDrawer(nullptr);
    // The dynamics world goes first, since its destructor still uses the broadphase and dispatcher
    // for remaining objects. The configuration follows the dispatcher, which draws on its pools.
    delete m_dynamicsWorld;
    delete m_solver;
    delete m_broadphase;
    delete m_dispatcher;
    delete m_configuration;
    delete m_contactManager;
    delete m_debugDrawer;
}

btThreadSupportInterface* PhysicsWorld::CreateSolverThreadSupport(int /*maxThreads*/)
{
    return nullptr;
}

btDiscreteDynamicsWorld* PhysicsWorld::GetDynamicsWorld() const
{
    return m_dynamicsWorld;
}

// --- bodies and vehicles ---------------------------------------------------------------------------------

bool PhysicsWorld::AddBody(PhysicsBody* body)
{
    if (!body || !body->GetShape() || !body->GetShape()->GetShape())
        return false;
    // A second add (here or into another world) would give the library object two broadphase proxies.
    if (body->GetWorld())
        return false;
    // Contacts with the forest grid carry the cell they touched.
    if (body->GetShape()->GetShape()->getShapeType() == MASKSTATIC_SHAPE_PROXYTYPE)
        EnableContactCellStamp(body->GetRigidBody());
    m_dynamicsWorld->addRigidBody(body->GetRigidBody(), body->GetCollisionGroup(), body->GetCollisionMask());
    body->SetWorld(this);
    if (body->IsStepped())
        m_steppedBodies.Add(body);
    return true;
}

void PhysicsWorld::RemoveBody(PhysicsBody* body)
{
    // A body of another world, or of none, is left untouched.
    if (!body || body->GetWorld() != this)
        return;
    // Wheels hold bare pointers to their ground, so every listed vehicle standing on this body
    // forgets it. The whole suspension is reset, not just the wheel concerned.
    for (PhysicsVehicle* vehicle : m_vehicles)
        if (vehicle->HasWheelOnObject(body->GetRigidBody()))
            vehicle->ResetSuspension();
    // The contact manager is told while the body is still registered, before its library object
    // leaves.
    if (m_contactManager)
        m_contactManager->OnBodyRemoved(body);
    m_dynamicsWorld->removeRigidBody(body->GetRigidBody());
    body->SetWorld(nullptr);
    m_steppedBodies.Remove(body);
}

void PhysicsWorld::SetBodyMask(PhysicsBody* body, uint16_t mask)
{
    if (!body)
        return;
    // The value is stored even for a body outside this world, and AddBody uses it later.
    body->SetCollisionMaskValue(mask);
    btRigidBody* rigid = body->GetRigidBody();
    if (body->GetWorld() != this || !rigid->getBroadphaseHandle())
        return;
    // Re-adding gives the body the world's gravity: keep its own.
    const btVector3 gravity = rigid->getGravity();
    // The broadphase proxy takes its filter when it is created, so a new mask needs a new proxy.
    // The library is called directly rather than through RemoveBody, so the world pointer and the
    // stepped list stay as they are.
    m_dynamicsWorld->removeRigidBody(rigid);
    m_dynamicsWorld->addRigidBody(rigid, body->GetCollisionGroup(), mask);
    rigid->setGravity(gravity);
}

void PhysicsWorld::SetBodyMask(PhysicsVehicle* vehicle, uint16_t mask)
{
    // Wheel rays created with mask -1 follow this change too, as they read the chassis's mask at
    // each cast.
    if (vehicle)
        SetBodyMask(vehicle->GetChassis(), mask);
}

void PhysicsWorld::AddVehicle(PhysicsVehicle* vehicle)
{
    if (!vehicle)
        return;
    vehicle->ResetSuspension();
    // Adding twice resets the suspension but registers once. CreateRaycastVehicle must come first:
    // a vehicle listed without its library vehicle gets no action, and a repeated add skips it as
    // already listed.
    if (vehicle->GetRaycastVehicle() && !m_vehicles.Contains(vehicle))
        m_dynamicsWorld->addAction(vehicle->GetRaycastVehicle());
    if (!m_vehicles.Contains(vehicle))
        m_vehicles.Add(vehicle);
}

void PhysicsWorld::RemoveVehicle(PhysicsVehicle* vehicle)
{
    if (!vehicle)
        return;
    vehicle->ResetSuspension();
    if (vehicle->GetRaycastVehicle())
        m_dynamicsWorld->removeAction(vehicle->GetRaycastVehicle());
    m_vehicles.Remove(vehicle);
}

void PhysicsWorld::CleanProxyPairs(PhysicsBody* body)
{
    if (!body || body->GetWorld() != this || !body->GetRigidBody()->getBroadphaseHandle())
        return;
    // Frees the cached collision algorithms of the body's pairs, and their contacts with them, but
    // keeps the pairs; the next collision pass builds them anew.
    m_broadphase->getOverlappingPairCache()->cleanProxyFromPairs(body->GetRigidBody()->getBroadphaseHandle(),
                                                                  m_dispatcher);
}

// --- stepping --------------------------------------------------------------------------------------------

void PhysicsWorld::Step(bool interpolate)
{
    // With zero substeps Bullet simulates the whole frame as one tick: a 40 ms frame is a single
    // step of 0.04 s, not several of 1/60. A frame time of practically zero runs no tick.
    if (interpolate)
        m_dynamicsWorld->InterpolateOnly(FrameTime);
    else
        m_dynamicsWorld->stepSimulation(FrameTime, 0, kFixedStep);
}

// The length is read again on every turn, so a body added by a hook is stepped within the same
// tick.
void PhysicsWorld::OnPreTick(float timeStep)
{
    // Index walk: a step hook may add stepped bodies.
    for (int i = 0; i < m_steppedBodies.Length(); ++i)
        m_steppedBodies[i]->OnPhysicsStep(timeStep);
}

void PhysicsWorld::OnPostTick(float /*timeStep*/)
{
    // Runs after the solver has finished the tick. The manager may be null, as the bounded
    // constructor creates none.
    if (m_contactManager)
        m_contactManager->Update();
}

// --- debug drawing ---------------------------------------------------------------------------------------

void PhysicsWorld::DebugDraw()
{
    Graphics* device = Graphics::GetInstance();
    if (!m_debugDrawer || !device || !DebugGraphicUtils::Instance()->IsLayerEnabled(DebugGraphicUtils::kLayerPhysics))
        return;
    const DeviceStateSnapshot saved = device->CaptureStates();
    // The drawer gathers lines, so those of the previous draw are dropped before debugDrawWorld
    // adds new ones.
    m_debugDrawer->ClearLines();
    m_dynamicsWorld->debugDrawWorld();
    device->depthState = DepthLessEqual;
    device->rasterizerState = RasterNoCull;
    device->blendState = BlendOpaque;
    BufferObject* buffer = m_debugDrawer->UploadLines();
    const int count = m_debugDrawer->GetLines().Length();
    GpuProgram* program = device->programs[Graphics::kProgramColor];
    // Nothing returns early past this point, so the captured states are restored even when there
    // is nothing to draw.
    if (buffer && count > 0 && program)
    {
        device->SetCurrentBuffer(buffer);
        // The lines are already in world space, hence the identity object matrix.
        device->SetObjectMatrix(Matrix(), device->BindProgram(program));
        device->SetVertices(VertexBufferType::PosColor, nullptr);
        device->DrawArrays(DRAW_LINES, count);
    }
    device->RestoreStates(saved);
}
