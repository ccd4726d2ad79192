#include "Game/GameObjects/TankObject.h"

#include "Game/Configs/StackCfg.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "Game/GameMap/Script/defs/BuildingDef.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/ObjectPointingModule.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/OutlineObjectModule.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Input/GameAction.h"

#include <cmath>
#include <cstdio>

TankObject::TankObject(TankDef* def)
    : GameObject(def), definition(def), tracksLeaveTrails(def ? def->tracksLeaveTrails : true),
      m_storedState(def ? def->GetStoredTransform() : nullptr)
{
    m_stack = def ? def->GetStack() : nullptr;
    tankClass = m_stack ? m_stack->GetTankClass() : 0;
}

bool g_TankRearHit = false;

// The control actions are taken in TankObjectDrive.cpp.

int TankObject::ActorIdOfDefinition() const
{
    ObjectDef* def = GetDefinition();
    const ActorDef* actorDef = def ? def->AsActorDef() : nullptr;
    return actorDef ? actorDef->actorId : -1;
}

void TankObject::Init()
{
    GameObject::Init();
    m_pointingModule = new ObjectPointingModule();
    CreateOutlineModule();
}

void TankObject::CreateOutlineModule()
{
    if (m_module)
        return;
    m_module = new OutlineObjectModule();
    m_module->SetOwner(this);
    m_module->SetHighlightDefClass(TankDef::s_typeId);
    m_module->Reset();
    const int actorId = ActorIdOfDefinition();
    if (actorId >= 0 && actorId <= 254)
        m_module->SetPlayerMode(true);
}

void TankObject::CreateStealth()
{
    delete m_stealth;
    const float f = ActorIdOfDefinition() == -1 ? 1.1f : 1.0f;
    const float detection = params ? params->detectionVal_percent() : 1.0f;
    const float stealthValue = params ? params->stealthVal_percent() : 1.0f;
    m_stealth = new GameObjectStealth();
    m_stealth->SetDetectionScale(detection * f);
    if (stealthValue > 0.0f)
        m_stealth->SetStealthFactor(f / stealthValue);
    m_stealth->ResetDefaults();
    m_stealth->SetOwner(this);
    m_stealth->AddTrackedKind(TankDef::s_typeId);
    m_stealth->AddTrackedKind(ArtileryDef::s_typeId);
    m_stealth->AddTrackedKind(BuildingDef::s_typeId);
}

void TankObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    if (m_storedState && GetPhysicsBody())
        GetPhysicsBody()->SetState(*m_storedState);
}

void TankObject::SetState(int32_t state)
{
    const bool dies = (state == GAMEOBJECT_DESTROYED || state == GAMEOBJECT_WRECK) && m_state == GAMEOBJECT_ALIVE;
    GameObject::SetState(state);
    if (dies && !m_deathSpawned)
    {
        m_deathSpawned = true;
        SpawnDeathTank();
    }
}

GameObject* TankObject::SpawnDeathTank()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || !GetDefinition())
        return nullptr;
    DeathTankDef* def = new DeathTankDef();
    char name[160];
    const char* stackName = m_stack ? m_stack->GetName() : nullptr;
    std::snprintf(name, sizeof(name), "%s_death", stackName && stackName[0] ? stackName : "tank");
    def->SetName(name);
    def->SetTeam(TEAM_NEUTRAL);
    def->showOnHud = false;
    if (m_stack)
        def->SetStack(m_stack);
    def->SetTag(GetId());
    def->SetPosition(GetPosition());
    Vector3 angles;
    GetOrientation().GetEulerXYZ(angles.x, angles.y, angles.z);
    def->SetRotation(angles);
    MapEditor* registry = mode->GetMapEditor();
    if (registry)
        registry->AddDef(def);
    GameObject* made = mode->CreateObject(def, nullptr);
    DeathTankObject* hull = dynamic_cast<DeathTankObject*>(made);
    if (!registry)
    {
        // Without a map registry the hull keeps its definition alive for as long as it exists.
        if (hull)
            hull->AdoptDefinition();
        else
            delete def;
    }
    return made;
}

void TankObject::Update()
{
    GameObject::Update();
    if (m_module)
        m_module->Update();
    UpdateStationaryFlag();
    if (m_stealth)
        m_stealth->Update();
    UpdatePointing();
}

void TankObject::UpdateStationaryFlag()
{
    // The blink timer runs down in the object's own step; moving restarts it.
    if (std::fabs(GetSpeed()) > TANK_STILL_SPEED)
    {
        m_blinkFlag = 0;
        m_blinkTimer = TANK_QUIET_DELAY;
    }
    else
        m_blinkFlag = 1;
}

void TankObject::UpdatePointing()
{
    if (!m_pointingModule)
        return;
    Vector3 origin;
    Vector3 direction;
    GetWeaponMuzzle(FindWeaponInSlot(0), origin, direction, 0);
    m_pointingModule->SetOrigin(origin);
    m_pointingModule->SetDirection(direction);
}

void TankObject::OnActorKindChanged(int32_t newKind, int32_t oldKind)
{
    if (oldKind <= 0 || !m_module)
        return;
    if (newKind == 0)
    {
        m_module->SetPlayerMode(true);
        m_module->SetColoursResolved(false);
    }
    else
        m_module->SetPlayerMode(false);
}

void TankObject::SetPointingTarget(Vector3 direction)
{
    if (m_pointingModule)
        m_pointingModule->SetDirection(direction);
}

float TankObject::GetOutlineRange() { return params ? params->lockDist_m() : GameObject::GetOutlineRange(); }

void TankObject::SetModelOutlineLook(const Color& colour, float width)
{
    if (!model)
        return;
    model->outlineColor = colour;
    model->outlineWidth = width;
}

void TankObject::SetModelHighlighted(bool on)
{
    if (model)
        model->outlined = on;
}
