// GameObject: object ids, construction, creation from a definition, states, the physics world and
// destruction. The per-step update, transforms, visibility and the light are in GameObjectUpdate.cpp.
#include "SDK/GameObjects/GameObject.h"

#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/GameObjects/ObjectPointingModule.h"
#include "SDK/GameObjects/OutlineObjectModule.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsVehicle.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/CameraDistanceCache.h"
#include "SDK/utils/Debug.h"

#include <utility>

namespace
{
// The index into this table is the id itself, and a nonzero byte means the id is taken. The table
// starts all zero, so the first object that takes an id gets 0.
uint8_t g_objectIds[MAX_GAMEOBJECT_ID] = {};
// Handed by address to ReportAssert. Once it is set, a full table still yields -1 but is no longer
// reported.
bool g_objectIdsFullIgnore = false;
char16_t g_displayName[64] = {};

// Keeps -1, the id of an object that takes none, from being used as an index.
bool IsTableId(int id) { return id >= 0 && id < MAX_GAMEOBJECT_ID; }

// The given world, or the current game mode's when none is given (null without either).
PhysicsWorld* WorldOrModes(PhysicsWorld* world)
{
    // An explicit world wins over the mode's. Callers must handle null, since there may be no
    // current mode or the mode may have no world.
    if (world)
        return world;
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetPhysicsWorld() : nullptr;
}
} // namespace

// --- object ids ----------------------------------------------------------------------------------------------

int AllocateObjectId()
{
    // The scan starts at 0 each time: with 0, 1 and 3 in use it returns 2. A freed id is therefore
    // handed out again soon, and an id names an object only while that object holds it.
    for (int i = 0; i < MAX_GAMEOBJECT_ID; ++i)
        if (!g_objectIds[i])
        {
            g_objectIds[i] = 1;
            return i;
        }
    // A full table hands out no index: -1 keeps the object out of the table and off the wire's id space.
    if (!g_objectIdsFullIgnore && ReportAssert("ASSERT FAILED", "i < MAX_GAMEOBJECT_ID", "src/SDK/GameObjects/GameObject", 93,
                                               &g_objectIdsFullIgnore))
        DebugBreakHere();
    return -1;
}

// There is no check of who holds the id. A caller must drop its own copy after freeing, as the
// destructor does by storing -1; a second free could release the id after another object has taken
// it.
void FreeObjectId(int id)
{
    if (IsTableId(id))
        g_objectIds[id] = 0;
}

// Marking an id that is already in use changes nothing and gives no sign of it, so a caller that
// needs the id to be free asks IsObjectIdUsed first.
void MarkObjectIdUsed(int id)
{
    if (IsTableId(id))
        g_objectIds[id] = 1;
}

bool IsObjectIdUsed(int id) { return IsTableId(id) && g_objectIds[id] != 0; }

// After the call the caller's array holds the flags that were active before it. A second call with
// the same array puts both tables back.
void ExchangeObjectIds(uint8_t (&table)[MAX_GAMEOBJECT_ID])
{
    for (int i = 0; i < MAX_GAMEOBJECT_ID; ++i)
        std::swap(g_objectIds[i], table[i]);
}

// Only the flags are cleared. Objects still alive keep their m_objectId, so the same ids can be
// handed out again while they exist.
void ClearObjectIds()
{
    for (uint8_t& flag : g_objectIds)
        flag = 0;
}

// --- construction and destruction ------------------------------------------------------------------------------

GameObject::GameObject() = default;

// Does only what needs no virtual call; Create does the rest, because a constructor cannot reach a
// subclass's overrides. Init leaves m_lightOn alone, so the choice made here from the definition
// outlasts a restart, and a null definition leaves the light off.
GameObject::GameObject(ObjectDef* def) : m_def(def)
{
    m_killVoice = 1;
    m_blinkTimer = 0.0f;
    m_spareFloat3 = 1.0f;
    m_lightOn = def && def->IsLightOn() ? 1 : 0;
}

Vector3 GameObject::GetAngularVelocity() { return m_body ? m_body->GetAngularVelocity() : Vector3(); }

// Works from the outside in: whoever could still reach the object lets go first, then the owned
// parts are deleted, then the pointers held by other objects are cleared. The subclass part is
// already gone, so virtual calls on this object end in the GameObject versions.
GameObject::~GameObject()
{
    DebugLog("\nGAME OBJECT DESTRUCTOR %p", static_cast<void*>(this));
    // A saved state being read must not resolve a link to this object once it is gone.
    ObjectLinker::ForgetObject(this);
    // The definition is told only while it still points here; one that has moved on to another
    // object keeps that link.
    if (m_def && m_def->GetObject() == this)
        m_def->ForgetObject();
    // The actor must not keep driving an object that is gone.
    if (m_actor && m_actor->GetObject() == this)
        m_actor->SetObject(nullptr);
    m_actor = nullptr;

    DeleteModules();
    // Bodies leave the world they are in before they go, so the world never steps a deleted body.
    RemoveFromPhysicsWorld(nullptr);
    delete m_vehicle;
    m_vehicle = nullptr;
    delete m_body;
    m_body = nullptr;
    delete m_shape;
    m_shape = nullptr;
    if (m_secondBody)
    {
        // Unlike the main body's shape, which m_shape holds, this shape is reached only through
        // its body, so it must be fetched and deleted before the body goes.
        delete m_secondBody->GetShape();
        delete m_secondBody;
        m_secondBody = nullptr;
    }
    for (int i = m_extraBodies.Length() - 1; i >= 0; --i)
    {
        PhysicsBody* body = m_extraBodies[i];
        if (!body)
            continue;
        delete body->GetShape();
        delete body;
    }
    m_extraBodies.Clear();

    // An id of -1 passes through without effect, so objects that took no id need no special case.
    FreeObjectId(m_objectId);
    m_objectId = -1;
    delete[] m_name;
    m_name = nullptr;
    GameObject::ClearWeapons();
    // Weapons still aiming at this object must not keep it.
    for (Weapon* weapon : m_targetingWeapons)
        if (weapon->target == this)
            weapon->target = nullptr;
    m_targetingWeapons.Free();
    delete m_light;
    m_light = nullptr;
    delete m_hitsInformation;
    m_hitsInformation = nullptr;
    delete m_stealth;
    m_stealth = nullptr;

    if (GameMode* mode = GetCurrentGameMode())
    {
        // A mode that still lists the object would hand a dead pointer to the next walk: leave its lists.
        mode->RemoveObjectEntry(this);
        // This object has already left the mode's lists, so the walk meets only the others. Each
        // of them drops its attacker, stealth, highlight and link references to this object. The
        // link is cleared through the virtual SetLinkedObject so that a subclass can react.
        for (GameObject* other : mode->GetObjects())
        {
            if (other->m_attacker == this)
                other->m_attacker = nullptr;
            if (other->m_stealth)
                other->m_stealth->ForgetObject(this);
            // The next update walks the highlight list before it rebuilds it.
            if (other->m_module)
                other->m_module->ForgetObject(this);
            if (other->m_linkedObject == this)
                other->SetLinkedObject(nullptr);
        }
    }
    // Children are not owned: they outlive their parent and only lose the pointer to it.
    if (m_parent)
        m_parent->m_children.Remove(this);
    for (GameObject* child : m_children)
        child->m_parent = nullptr;
    m_children.Free();
    m_extraBodies.Free();
    m_weapons.Free();
}

// --- creation ---------------------------------------------------------------------------------------------

void GameObject::Create()
{
    // The order matters. Init clears m_model, CreateModel sets it, and ApplyDefTransform reads its
    // bounds. Physics comes after the transform, so an override of CreatePhysics finds
    // m_transform, m_position and m_scale already filled in.
    Init();
    CreateModel();
    ApplyDefTransform();
    CreatePhysics();
    CreateWeapons();
    CreateHitsInformation();
    CreateStealth();
    PostCreate();
}

// Writes neutral values first and then overrides them from the definition, so an object without
// one still ends in a defined state. The object comes out disabled, and IsEnabledAndAlive is false
// until SetEnabled(true).
void GameObject::Init()
{
    m_idFlag = 0;
    m_linkedObject = nullptr;
    m_state = GAMEOBJECT_ALIVE;
    m_position = Vector3();
    m_direction = Vector3(0.0f, 0.0f, -1.0f);
    m_transform = Matrix();
    m_spareInt = 0;
    m_team = 0;
    m_speed = 0.0f;
    m_maxSpeed = 30.0f;
    m_aimDirection = Vector3(0.0f, 0.0f, -1.0f);
    m_velocity = Vector3();
    m_life = m_maxLife = 1.0f;
    m_spareFloat4 = 0.0f;
    m_spareByte3 = 0;
    m_hitDamage = 0;
    m_noId = 0;
    m_screenSize = 1.0f;
    m_attackerMode = 1;
    m_invulnerabilityTimer = 0.0f;
    m_spareByte4 = 0;
    // Init may run again on a living object (a restart): the modules it made before go first.
    DeleteModules();

    if (m_def)
    {
        // Start and maximum life are separate: a startLife of 50 with a maxLife of 100 begins half
        // damaged. A later Reset fills the life up to 100, not back to 50.
        m_life = m_def->startLife;
        m_maxLife = m_def->maxLife;
        m_noId = m_def->noId ? 1 : 0;
    }

    m_spareFloat = 0.0f;
    // The default is kept beside the running value because SetState restarts the delay from it on
    // every change to the destroyed state.
    m_deathDelay = m_deathDelayDefault = 4.0f;
    m_actor = nullptr;

    // Init may run again on a living object (a restart): its old id goes back first.
    FreeObjectId(m_objectId);
    // The id can differ after a restart. If the object held 5 and 2 is free, it now gets 2; it
    // gets 5 back only when 0 to 4 are all in use. m_noId must already have been read from the
    // definition.
    m_objectId = m_noId ? -1 : AllocateObjectId();

    m_texture = Graphics::NullTexture();
    m_model = nullptr;
    SetName(nullptr);
    m_enabled = 0;
    m_spareFloat2 = 0.0f;
    m_flagA = 0;
    m_inPhysicsWorld = 0;
    m_screenSize = 1.0f;
    m_scale = Vector3(1.0f, 1.0f, 1.0f);

    if (m_def)
    {
        if (!m_def->wideName.empty())
            SetName(m_def->wideName.c_str());
        else
        {
            // SetName keeps its own copy, so this temporary string is deleted here. A null narrow
            // name becomes an empty one.
            char16_t* wide = CharToWideDup(m_def->name ? m_def->name : "");
            SetName(wide);
            delete[] wide;
        }
    }

    m_attacker = nullptr;
    m_stack = nullptr;
    m_spareByte2 = 0;

    if (m_def)
    {
        m_showOnHud = m_def->showOnHud;
        m_showOnMap = m_def->showOnMap;
        m_showOnMapFar = m_def->showOnMapFar;
        m_hasMapPriority = m_def->mapRenderPriority != 0;
        m_rotateOnMap = m_def->rotateOnMap;
        m_displayValueA = m_def->displayValue;
        m_iconFrame = m_def->iconFrame;
    }
    else
    {
        // Without a definition the object shows on neither the HUD nor the maps, and -1 stands for
        // no marker value and no icon.
        m_showOnHud = m_showOnMap = m_showOnMapFar = m_hasMapPriority = m_rotateOnMap = 0;
        m_displayValueA = m_iconFrame = -1;
    }
    m_hudFlagA = 1;
    m_hudFlagB = 1;
    m_blinkFlag = 0;

    m_invulnerable = 0;
    m_objectiveMark = 0;
    m_farDistance = 1e37f;
    // Must come before ResetFactors, which copies this flag into m_factorFlagSaved; the other way
    // round the saved copy would keep the flag from before the restart.
    m_factorFlag = 0;
    ResetFactors();
    m_eyeOffset = Vector3();
    m_respawnCounter = 0.0f;
    m_primaryActor = 0;
    m_actorValue = 0;

    if (m_def && m_def->IsA(ActorDef::s_typeId))
    {
        ActorDef* actorDef = m_def->AsActorDef();
        if (actorDef)
        {
            // Actor id 0 makes the object a primary actor; any other id leaves the flag at 0.
            // Objects with a plain definition keep the two zeros set above.
            m_primaryActor = actorDef->actorId == 0 ? 1 : 0;
            m_actorValue = actorDef->actorValue;
        }
    }

    for (uint8_t& b : m_networkId)
        b = 0;
    m_networkSlot = 0;
    m_networkIndex[0] = m_networkIndex[1] = 0;
    // Hidden until a visibility update chooses another level, so IsVisible answers false for a
    // freshly initialised object.
    m_lodLevel = LOD_HIDDEN;
    m_spareByte = 0;
    m_markerFlag = 0;
    m_spareFloat3 = 1.0f;
    m_forcedVisibility = 0;
    m_visibilityForced = 0;
    m_alwaysSighted = 0;
}

// Shared by Init and the destructor. Both pointers are nulled, so calling it again does nothing.
void GameObject::DeleteModules()
{
    delete m_module;
    m_module = nullptr;
    delete m_pointingModule;
    m_pointingModule = nullptr;
}

void GameObject::CreateModel()
{
    // The model is borrowed from the definition and is not deleted with the object.
    m_model = m_def ? m_def->model : nullptr;
    m_objectModel = nullptr;
}

// The base has no physics, so this only clears the pointers and deletes nothing. Bodies from an
// earlier run must be released before it is called again, or nothing would point to them any more.
void GameObject::CreatePhysics()
{
    m_shape = nullptr;
    m_body = nullptr;
    m_vehicle = nullptr;
    m_secondBody = nullptr;
    m_extraBodies.Clear();
}

void GameObject::ApplyDefTransform()
{
    if (m_def)
    {
        const Vector3& rot = m_def->rot;
        const Vector3& scl = m_def->scl;
        // Each rotated axis carries its scale, then the translation.
        m_transform = Matrix::MakeTransform(rot, m_def->pos, scl);
        // The y angle is passed first, then x, then z; this is not the order in which the vector
        // stores them.
        m_orientation = Quaternion::FromEuler(rot.y, rot.x, rot.z);
        m_position = m_def->pos;
        m_scale = scl;
    }
    else
    {
        m_transform = Matrix();
        m_orientation = Quaternion::Identity;
        m_position = Vector3();
        m_scale = Vector3(1.0f, 1.0f, 1.0f);
    }
    // A scale of 0 on an axis leaves the matrix without an inverse. The inverse then becomes a
    // default matrix instead of keeping an older object placement.
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
    // Replaces the -z direction set by Init, so it has to follow the orientation.
    m_direction = m_orientation.GetForward();
    if (m_model)
    {
        const Vector3 half = (m_model->boundsMax - m_model->boundsMin) * 0.5f;
        const Vector3 centre = (m_model->boundsMax + m_model->boundsMin) * 0.5f;
        // Centre plus and minus half gives back the model's own box: a minimum of (-1, 0, -2) and
        // a maximum of (1, 2, 2) give centre (0, 1, 0) and half (1, 1, 2). The transform then
        // carries that box to the object's place. Without a model m_bounds keeps its previous
        // value.
        m_bounds = BoundingBox(centre - half, centre + half);
        m_bounds.Transform(m_transform);
    }
}

void GameObject::DeleteHitsInformation()
{
    delete m_hitsInformation;
    m_hitsInformation = nullptr;
}

// --- physics world --------------------------------------------------------------------------------------------

void GameObject::AddToPhysicsWorld(PhysicsWorld* world)
{
    if (m_inPhysicsWorld)
        return;
    world = WorldOrModes(world);
    if (!world)
        return;
    // Set only once a world was found, so a call made too early leaves the object free to be added
    // later. While the flag is set, further calls return at once and no body is registered twice.
    m_inPhysicsWorld = 1;
    if (m_body)
        world->AddBody(m_body);
    if (m_vehicle)
        world->AddVehicle(m_vehicle);
    if (m_secondBody)
        world->AddBody(m_secondBody);
    for (PhysicsBody* body : m_extraBodies)
        if (body)
            world->AddBody(body);
}

void GameObject::RemoveFromPhysicsWorld(PhysicsWorld* world)
{
    if (!m_inPhysicsWorld)
        return;
    // Null means the current mode's world. An object that was added to some other world needs that
    // same world passed here.
    world = WorldOrModes(world);
    // Cleared even when there is no world left to leave, so the object can be added to a new one
    // later.
    m_inPhysicsWorld = 0;
    if (!world)
        return;
    // The vehicle leaves before its body, the reverse of the order in which they were added.
    if (m_vehicle)
        world->RemoveVehicle(m_vehicle);
    if (m_body)
        world->RemoveBody(m_body);
    if (m_secondBody)
        world->RemoveBody(m_secondBody);
    for (PhysicsBody* body : m_extraBodies)
        if (body)
            world->RemoveBody(body);
}

// --- states -------------------------------------------------------------------------------------------------

void GameObject::SetState(int32_t state)
{
    // The old state is kept because the effects depend on the transition, while m_state is already
    // the new one when OnDestroyed runs. Going from alive to destroyed and then to wreck calls
    // OnDestroyed once, at the first step. The removed state has no effects here.
    const int32_t old = m_state;
    m_state = state;
    if (state == GAMEOBJECT_DESTROYED)
    {
        if (old != GAMEOBJECT_DESTROYED)
            OnDestroyed(0);
        // Runs even if the object was already destroyed, so setting the state again restarts the
        // full delay.
        m_deathDelay = m_deathDelayDefault;
    }
    else if (state == GAMEOBJECT_WRECK)
    {
        if (old != GAMEOBJECT_DESTROYED)
            OnDestroyed(0);
    }
    else if (state == GAMEOBJECT_ALIVE && old != GAMEOBJECT_ALIVE)
    {
        if (m_objectModel)
            m_objectModel->Clear();
        GameMode* mode = GetCurrentGameMode();
        // The test for a null m_actor is needed: an object without a driver would otherwise match
        // a mode without a player actor.
        if (mode && m_actor && m_actor == mode->GetPlayerActor())
            ReturnViewToPlayer(*mode);
        m_attacker = nullptr;
        m_attackerMode = 0;
        ClearDetectorLinks();
    }
}

void GameObject::ReturnViewToPlayer(GameMode& mode)
{
    GameObject* player = mode.GetPlayerObject();
    GameHUD* hud = mode.GetHud();
    // The view that watched the killer comes back to the player's object.
    if (GameCamera* camera = mode.GetCamera(); camera && camera->mode == CAMERA_MODE_FOLLOW)
    {
        // Only a camera in follow mode is moved; in any other mode it keeps its target.
        camera->ResetFollowParams();
        camera->SetTargetObject(player);
        if (hud)
            hud->SetOwner(player);
    }
    // A guest's HUD in its restricted state may still report on another object.
    if (mode.IsNetworkClient() && hud && (hud->elementMask & HUD_ELEMENT_RESTRICTED))
        hud->SetOwner(player);
}

// Writes the alive state directly, so the effects of SetState, such as the view's return and the
// clearing of the attacker, do not happen here. m_position and m_orientation are left as they are.
void GameObject::Reset()
{
    m_transform = Matrix();
    m_life = m_maxLife;
    m_speed = 0.0f;
    m_aimDirection = Vector3(0.0f, 0.0f, -1.0f);
    m_velocity = Vector3();
    m_state = GAMEOBJECT_ALIVE;
    ResetWeapons();
    if (m_stealth)
        m_stealth->ResetDetection();
}

void GameObject::Respawn()
{
    DebugLog("\nRespawned");
    // Comes before the AI resets below, so the brains start over on an object that is alive and at
    // full life again.
    Reset();
    ResetOffMapTimer();
    // The brains start over with the object: the actor's AI and every gun's aiming AI.
    if (m_actor)
    {
        if (GameAI* ai = m_actor->GetAI())
            ai->ResetAI();
        for (Weapon* weapon : m_weapons)
            if (WeaponAI* weaponAI = weapon ? weapon->GetWeaponAI() : nullptr)
                weaponAI->OnOwnerReset();
    }
    m_respawnCounter = 0.0f;
    if (m_hitsInformation)
        m_hitsInformation->Reset();
    // With both values at zero IsInExplosionState answers false, and a new nearby explosion can
    // start the sequence again.
    m_explosionState = 0;
    m_explosionTimer = 0.0f;
}

// References are dropped only for an object in the removed state. One that is merely disabled,
// destroyed or a wreck stays recorded as the attacker.
void GameObject::ForgetObject(GameObject* other)
{
    if (!other)
        return;
    if (other == m_attacker && other->m_state == GAMEOBJECT_REMOVED)
        m_attacker = nullptr;
    if (m_stealth && other->m_state == GAMEOBJECT_REMOVED)
        m_stealth->ForgetObject(other);
    if (m_module && other->m_state == GAMEOBJECT_REMOVED)
        m_module->ForgetObject(other);
}

void GameObject::OnMessage(Message* message)
{
    // The temporary message exists only to supply the id to compare with. This test is what makes
    // the static_cast below valid.
    if (!message || message->GetUniqueId() != Message_ObjectDisabled().GetUniqueId())
        return;
    GameObject* disabled = static_cast<Message_ObjectDisabled*>(message)->object;
    if (disabled == this)
    {
        // The object itself was disabled: its guns let go of their targets, and its bodies must
        // leave the world so that nothing collides with an object no longer in play.
        for (Weapon* weapon : m_weapons)
            if (weapon)
                weapon->ClearTarget();
        RemoveFromPhysicsWorld(nullptr);
        StopSoundsAndEffects();
    }
    if (disabled)
        ForgetObject(disabled);
}

void GameObject::ClearDetectorLinks()
{
    if (m_stealth)
        m_stealth->ClearDetectorLinks();
}

GameObject* GameObject::GetDetectedBy() { return m_stealth ? m_stealth->GetDetectedBy() : nullptr; }

// --- links, children, weapons ------------------------------------------------------------------------------------

void GameObject::UnlinkDependents()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return;
    for (GameObject* other : mode->GetObjects())
        if (other->m_linkedObject == this)
            other->SetLinkedObject(nullptr);
}

// Called on the parent, not on the child. It clears both sides of the link, whereas RemoveChild
// only shortens the list.
void GameObject::DetachFromOwner(GameObject* child)
{
    if (!child)
        return;
    m_children.Remove(child);
    child->m_parent = nullptr;
}

// The child is not taken out of an earlier parent's list, so detach it there first. A null child
// adds nothing, and the current count is still returned.
int GameObject::AddChild(GameObject* child)
{
    if (child)
    {
        m_children.Add(child);
        child->m_parent = this;
    }
    return m_children.Length();
}

void GameObject::RemoveChild(GameObject* child) { m_children.Remove(child); }


void GameObject::AddWeaponEntry(Weapon* weapon)
{
    if (!weapon)
        return;
    weapon->SetOwner(this);
    // The index is the list length before the weapon is added: 0 for the first, 2 for the third.
    // It is stored in one byte, which limits an object to 256 distinct indices.
    weapon->index = static_cast<uint8_t>(m_weapons.Length());
    m_weapons.Add(weapon);
    UpdateWeaponSounds();
}

Weapon* GameObject::GetWeaponAt(int index) const
{
    return index >= 0 && index < m_weapons.Length() ? m_weapons[index] : nullptr;
}

// --- names and queries -------------------------------------------------------------------------------------------

void GameObject::SetName(const char16_t* name)
{
    // The old name is freed before the new one is copied, so the argument must not point into this
    // object's own name.
    delete[] m_name;
    m_name = WStrDup(name);
}

const char16_t* GameObject::GetDisplayName()
{
    WStrCopyN(g_displayName, m_name ? m_name : u"", 64);
    return g_displayName;
}

bool GameObject::IsPlayerControlled() { return m_actor && m_actor->GetKind() == 0; }

bool GameObject::IsRemoteControlled() { return m_actor && m_actor->GetKind() == 2; }

bool GameObject::IsDefKindOf(int classId)
{
    KV_ASSERT_MSG(m_def, "IsDefKindOf needs a definition");
    return m_def && m_def->IsA(classId);
}

int GameObject::GetDefClassId()
{
    KV_ASSERT_MSG(m_def, "GetDefClassId needs a definition");
    return m_def ? m_def->GetTypeId() : -1;
}

bool GameObject::ShowsMarker(bool force)
{
    // The display flag outranks force: forcing shows a disabled or dead object, but never one
    // whose flag is off.
    if (!m_showOnHud)
        return false;
    return force || IsEnabledAndAlive();
}

bool GameObject::ShowsOnMap(bool force)
{
    if (!m_showOnMap)
        return false;
    return force || IsEnabledAndAlive();
}

float GameObject::GetMass() { return m_def ? m_def->mass : 1.0f; }

void GameObject::ResetFactors()
{
    // Saves the collision flag as it stands now and leaves the flag itself unchanged. The timer
    // restarts at a full second, so the object begins with the collision cooldown running.
    m_factorFlagSaved = m_factorFlag;
    m_factorTimer = 1.0f;
    m_factor = 1.0f;
}

void GameObject::UpdateFactorTimer()
{
    // The timer is not clamped: 0.01 s left and a 0.02 s step end at -0.01, and then it stays
    // there. Test it with greater than zero, not for equality with zero.
    if (m_factorTimer > 0.0f)
        m_factorTimer -= FrameTime;
}

void GameObject::SetNetworkInfo(const uint8_t id[8], uint8_t slot, uint8_t index, int /*extra*/)
{
    // A null id is stored as eight zero bytes.
    for (int i = 0; i < 8; ++i)
        m_networkId[i] = id ? id[i] : 0;
    m_networkSlot = slot;
    m_networkIndex[0] = m_networkIndex[1] = index;
}

bool GameObject::IsPlayerInSpecialMode()
{
    if (!IsPlayerControlled())
        return false;
    GameMode* mode = GetCurrentGameMode();
    return mode && mode->GetCamera() && mode->GetCamera()->specialView;
}

float GameObject::GetDistanceSqToCamera() { return CameraDistanceCache::GetInstance()->GetDistanceSqToCamera(this); }

// The result is squared, so compare it with a squared range: for 600 units that is 360000.
float GameObject::GetDistanceSqTo(const GameObject* other) const
{
    return CameraDistanceCache::GetInstance()->GetDistanceSqBetween(this, other);
}

float GameObject::GetDistanceTo(const GameObject* other) const
{
    return CameraDistanceCache::GetInstance()->GetDistanceBetween(this, other);
}
