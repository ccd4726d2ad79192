/*
 * Implements the base definition of everything placed on a map, together with the actor and the
 * plain map point built on it. A definition is reset by Clear, exposes its fields as named
 * properties, and is turned into a game object by SpawnObject, which asks the virtual
 * NewGameObject for the right kind. Definition and object point at each other, and objectives
 * point at definitions, so the destructor cuts those ties. Saving writes a reference to the object
 * after the base state, and loading creates an object again and files it under the same index.
 * Derived methods call their base first and then refine its result.
 */
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/math/CenteredBox.h"
#include "SDK/utils/DataBuffer.h"

KV_RCLASS_IMPLEMENT(ObjectDef, BaseDef)
KV_RCLASS_IMPLEMENT(ActorDef, ObjectDef)
KV_RCLASS_IMPLEMENT(MapPointDef, ObjectDef)

const ScriptEnumName kTeamNames[] = {
    {0, "TEAM1"},   {1, "TEAM2"},   {2, "TEAM3"},   {3, "TEAM4"},   {4, "TEAM5"},   {5, "TEAM6"},
    {6, "TEAM7"},   {7, "TEAM8"},   {8, "TEAM9"},   {9, "TEAM10"},  {10, "TEAM11"}, {11, "TEAM12"},
    {12, "TEAM13"}, {13, "TEAM14"}, {14, "TEAM15"}, {15, "TEAM16"}, {16, "TEAM17"}, {17, "TEAM18"},
    {18, "TEAM19"}, {19, "TEAM20"}, {20, "TEAM21"}, {21, "TEAM22"}, {22, "TEAM23"}, {23, "TEAM24"},
    {24, "TEAM25"}, {25, "TEAM26"}, {26, "TEAM27"}, {27, "TEAM28"}, {28, "TEAM29"}, {29, "TEAM30"},
    {30, "TEAM31"}, {31, "TEAM32"}, {126, "TEAM_NEUTRAL"}, {0, nullptr}};

namespace
{
const ScriptEnumName kAiActions[] = {{0, "Guard"}, {1, "Halt"}, {2, "Wander"}, {3, "Freekill"}, {0, nullptr}};

// Keys a point keeps out of the editor and its text.
const char* const kPointHiddenKeys[] = {
    "model", "spawnAtStart", "startLife", "maxLife", "team", "SpawnGameModeMask", "Parent", "navMapID",
    "showOnHud", "showOnMap", "showOnMapFar", "mapRenderPriority", "rotateOnMap", "weapon_shoot_distance",
    "sighting_sphere_radius", "sighting_cone_height", "sighting_cone_angle"};
} // namespace

// The qualified call makes plain that only this class's reset runs here: derived parts do not
// exist yet, so each derived constructor calls its own Clear.
ObjectDef::ObjectDef() { ObjectDef::Clear(); }

ObjectDef::~ObjectDef()
{
    // The object and the objectives may outlive the definition, so each is told to drop its
    // pointer before the memory goes.
    if (m_object)
        m_object->ForgetDefinition();
    for (GameObjective* objective : objectives)
        objective->ForgetTarget(this);
}

void ObjectDef::Clear()
{
    BaseDef::Clear();
    model = nullptr;
    ground = false;
    offset = 0.0f;
    team = 0;
    spawnAtStart = true;
    // -1 ties the definition to no checkpoint; SpawnsAtMatchStart then accepts whichever is
    // current.
    checkpoint = -1;
    // Only bit 0 is set, so by default the object spawns just for mode masks that contain that
    // bit.
    spawnMask = 1;
    startLife = 1.0f;
    maxLife = 1.0f;
    parent = nullptr;
    showOnHud = showOnMap = showOnMapFar = false;
    mapRenderPriority = 10;
    rotateOnMap = false;
    navMapId = 0;
    mass = 20.0f;
    weaponShootDistance = 500.0f;
    sightingSphereRadius = 400.0f;
    sightingConeHeight = 500.0f;
    sightingConeAngle = 30.0f;
    lightOn = false;
    displayValue = 0;
    iconFrame = 0;
    noId = false;
    // The objectives are told before the list is emptied, since afterwards nothing here would know
    // whom to tell.
    for (GameObjective* objective : objectives)
        objective->ForgetTarget(this);
    objectives.Clear();
}

void ObjectDef::CopyTo(ScriptDef* target)
{
    BaseDef::CopyTo(target);
    // A null target, a target of another class and a copy onto itself all end here.
    ObjectDef* to = target ? RCast<ObjectDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->model = model;
    to->ground = ground;
    to->offset = offset;
    to->team = team;
    to->startLife = startLife;
    to->maxLife = maxLife;
    to->spawnMask = spawnMask;
    to->parent = parent;
    to->navMapId = navMapId;
    to->showOnHud = showOnHud;
    to->showOnMap = showOnMap;
    to->showOnMapFar = showOnMapFar;
    to->mapRenderPriority = mapRenderPriority;
    to->rotateOnMap = rotateOnMap;
    to->displayValue = displayValue;
    to->iconFrame = iconFrame;
    to->weaponShootDistance = weaponShootDistance;
    to->sightingSphereRadius = sightingSphereRadius;
    to->sightingConeHeight = sightingConeHeight;
    to->sightingConeAngle = sightingConeAngle;
    to->mass = mass;
    to->noId = noId;
    to->checkpoint = checkpoint;
    // The objective pointers are not copied: an objective knows only the definitions it targets, and would
    // leave a copy holding it after its end.
}

void ObjectDef::DeclareProperties()
{
    BaseDef::DeclareProperties();
    // One row per property. The range is applied to every row, whatever its kind, and the member's
    // address also serves below to pick out the rows needing extra setup.
    struct Row
    {
        int kind;
        void* member;
        const char* key;
        float low, high;
    };
    const Row rows[] = {
        {SVT_MODEL, &model, "model", 0, 100},
        {SVT_BOOL, &ground, "ground", 0, 100},
        {SVT_FLOAT, &offset, "offset", -1000, 1000},
        {SVT_BOOL, &spawnAtStart, "spawnAtStart", 0, 100},
        {SVT_FLOAT, &startLife, "startLife", 0, 10000},
        {SVT_FLOAT, &maxLife, "maxLife", 0, 10000},
        {SVT_INT8, &team, "team", 0, 100},
        {SVT_HEX32, &spawnMask, "SpawnGameModeMask", 0, 100},
        {SVT_DEFLINK, &parent, "Parent", 0, 100},
        {SVT_INT8, &navMapId, "navMapID", 0, 100},
        {SVT_BOOL, &showOnHud, "showOnHud", 0, 100},
        {SVT_BOOL, &showOnMap, "showOnMap", 0, 100},
        {SVT_BOOL, &showOnMapFar, "showOnMapFar", 0, 100},
        {SVT_INT32, &mapRenderPriority, "mapRenderPriority", 0, 100},
        {SVT_BOOL, &rotateOnMap, "rotateOnMap", 0, 100},
        {SVT_FLOAT, &mass, "mass", 0, 10000},
        {SVT_FLOAT, &weaponShootDistance, "weapon_shoot_distance", 1, 10000},
        {SVT_FLOAT, &sightingSphereRadius, "sighting_sphere_radius", 1, 10000},
        {SVT_FLOAT, &sightingConeHeight, "sighting_cone_height", 1, 10000},
        {SVT_FLOAT, &sightingConeAngle, "sighting_cone_angle", 1, 179},
        {SVT_BOOL, &lightOn, "light_ON", 0, 100},
        {SVT_INT32, &checkpoint, "checkpoint", -1, 100},
    };
    for (const Row& row : rows)
    {
        // A refused property ends the declaration; those already added stay. Derived classes look
        // up these keys afterwards, so they must cope with a missing one.
        ScriptValue* value = AddProperty(row.kind, row.member, row.key);
        if (!value)
            return;
        value->SetRange(row.low, row.high);
        // Compared by address, not by key: renaming a key keeps the setup, while pointing the row
        // at another member loses it.
        if (row.member == &team)
            value->SetEnum(kTeamNames);
        else if (row.member == &parent)
            value->SetClassFilter(ObjectDef::s_typeId);
    }
}

// The base call comes first because the bounds below are computed with m_matrix. The model's box
// is turned into centre and half size, then carried into the world. Without a model the bounds
// stay as the base left them.
void ObjectDef::UpdateTransform()
{
    BaseDef::UpdateTransform();
    if (!model)
        return;
    // Half the extent on each axis: a model from -1 to 3 gives 2.
    const Vector3 half = (model->boundsMax - model->boundsMin) * 0.5f;
    m_bounds = BoundingBox();
    m_bounds.SetFromCenteredBox(CenteredBox(model->boundsCentre, half));
    m_bounds.Transform(m_matrix);
}

// Setting the model this way also refreshes the bounds; writing the field directly, as Clear and
// CopyTo do, leaves them for a later UpdateTransform.
void ObjectDef::SetModel(Model* value)
{
    model = value;
    UpdateTransform();
}

// Half the model's height less the height of its centre, which is how far the model reaches below
// its origin when the centre is the middle of the box. From -1 to 3 with centre 1 it gives 2 - 1 =
// 1; a model standing on its origin, from 0 to 4 with centre 2, gives 0. The definition's scale is
// not applied.
float ObjectDef::GetModelHeight() const
{
    if (!model)
        return 0.0f;
    return (model->boundsMax.y - model->boundsMin.y) * 0.5f - model->boundsCentre.y;
}

void ObjectDef::ApplyMatchConfig() { SetNameWide(GetGameLayer().GetPlayerDisplayName()); }

// All conditions must hold. With spawnMask 1 a modeMask of 3 passes and one of 2 does not; with
// checkpoint 2 only a currentCheckpoint of 2 passes.
bool ObjectDef::SpawnsAtMatchStart(uint32_t modeMask, int32_t currentCheckpoint, bool createActors)
{
    // Actors with an ID of 0 or more are held back unless the caller wants them; an actor with ID
    // -1 is treated like any other object.
    ActorDef* actor = AsActorDef();
    if (actor && actor->actorId >= 0 && !createActors)
        return false;
    return (spawnMask & modeMask) != 0 && (checkpoint < 0 || checkpoint == currentCheckpoint) && spawnAtStart;
}

bool ObjectDef::SaveState(DataBuffer& buffer)
{
    if (!BaseDef::SaveState(buffer))
        return false;
    // LoadState reads in this same order, base state and then reference, so a change here must be
    // made there too.
    ObjectLinker::WriteObjectRef(m_object, buffer);
    return !buffer.Failed();
}

bool ObjectDef::LoadState(DataBuffer& buffer)
{
    if (!BaseDef::LoadState(buffer))
        return false;
    const int index = ObjectLinker::ReadObjectRef(nullptr, buffer);
    if (buffer.Failed())
        return false;
    // Index 0 stands for a definition without an object: nothing is created and the load still
    // succeeds.
    if (index == 0)
        return true;
    // The table is built by the writer with indices 1 .. 32767 only; anything else names no object.
    if (index < 0)
        return false;
    // Without a current game mode, or when it creates nothing, the load still reports success; the
    // reference has been read by then, so the buffer stands at the next item either way.
    GameMode* mode = GetCurrentGameMode();
    GameObject* object = mode ? mode->CreateObject(this, nullptr) : nullptr;
    // The index from the buffer is kept, so that references saved with it lead to the new object.
    if (object)
        ObjectLinker::SetObjectAt(index, object);
    return true;
}

bool ObjectDef::HasActiveObjective() const
{
    for (GameObjective* objective : objectives)
        if (objective->GetState() == OBJECTIVE_ACTIVE)
            return true;
    return false;
}

// A plain object for the definition; the kinds that make something else (or nothing) say so themselves.
GameObject* ObjectDef::NewGameObject() { return new GameObject(this); }

// Creation has two steps: construct the object, then call Create on it. A kind whose NewGameObject
// returns null leaves m_object null and gives the caller null.
GameObject* ObjectDef::SpawnObject()
{
    GameObject* object = NewGameObject();
    // Set before Create runs, so code reached from there can already find the object through its
    // definition.
    m_object = object;
    if (object)
        object->Create();
    return object;
}

ActorDef::ActorDef() { ActorDef::Clear(); }

void ActorDef::Clear()
{
    ObjectDef::Clear();
    // -1 means no player slot: GetActorKind then gives 1, and SpawnsAtMatchStart does not hold the
    // actor back.
    actorId = -1;
    aiDifficulty = 100.0f;
    defaultAiAction = 0;
    rank = 0;
    actorValue = 1500;
    languageIndex = 0;
    actorValueB = 1500;
    uid = 0;
    groupId = 0;
    squadId = 0;
    for (int32_t& v : extraValues)
        v = 0;
}

void ActorDef::CopyTo(ScriptDef* target)
{
    ObjectDef::CopyTo(target);
    ActorDef* to = target ? RCast<ActorDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->actorId = actorId;
    to->aiDifficulty = aiDifficulty;
    to->defaultAiAction = defaultAiAction;
    to->rank = rank;
    to->actorValue = actorValue;
    to->languageIndex = languageIndex;
    // A copy stands in for the same player (a substitute keeps the leaving guest's identity).
    to->actorValueB = actorValueB;
    to->uid = uid;
    to->groupId = groupId;
    to->squadId = squadId;
    // The count is written out here while Clear walks the array itself, so resizing extraValues
    // means changing this bound.
    for (int i = 0; i < 5; ++i)
        to->extraValues[i] = extraValues[i];
}

void ActorDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    ScriptValue* v = AddProperty(SVT_INT32, &actorId, "actor_ID");
    if (!v)
        return;
    v->SetRange(-1, 23);
    if (!(v = AddProperty(SVT_FLOAT, &aiDifficulty, "aiDifficulty")))
        return;
    v->SetRange(-1, 1000);
    if (!(v = AddProperty(SVT_INT32, &defaultAiAction, "DefaulAIAction")))
        return;
    v->SetEnum(kAiActions);
    if ((v = AddProperty(SVT_INT32, &rank, "rank")))
        v->SetRange(0, 100);
}

// The base takes over the player's display name; rank and language then come from the game layer,
// replacing a rank read from the map text.
void ActorDef::ApplyMatchConfig()
{
    ObjectDef::ApplyMatchConfig();
    GameLayer& layer = GetGameLayer();
    rank = layer.GetPlayerLevel();
    languageIndex = layer.GetPlayerLanguageIndex();
}

// Sorts actors by ID: -1 gives 1, 0 to 255 give 0, and 256 upwards gives 2.
int ActorDef::GetActorKind() const
{
    if (actorId < 0)
        return 1;
    return actorId <= 255 ? 0 : 2;
}

// Returns the caller's own value, kept, when def is null or is not an actor.
float ActorDef::AiSkillOf(ObjectDef* def, float kept)
{
    ActorDef* actor = def ? def->AsActorDef() : nullptr;
    return actor ? actor->aiDifficulty : kept;
}

MapPointDef::MapPointDef() { MapPointDef::Clear(); }

// The marker model and scale must follow the base reset, which sets model to null. Derived points
// call this and then choose their own model.
void MapPointDef::Clear()
{
    ObjectDef::Clear();
    floating = true;
    model = LoadModel("data/models/others/sphere.glm");
    scl = Vector3(5.0f, 5.0f, 5.0f);
}

void MapPointDef::CopyTo(ScriptDef* target)
{
    ObjectDef::CopyTo(target);
    if (MapPointDef* to = target ? RCast<MapPointDef>(target) : nullptr)
        to->floating = floating;
}

// The base has to declare its keys first, or there would be nothing to hide. Keys missing from the
// list, such as "ground" and "offset", stay visible, and derived points may show hidden ones again
// after this call.
void MapPointDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    ScriptValue* v = AddProperty(SVT_BOOL, &floating, "floating");
    if (!v)
        return;
    v->SetHelp("If <b>floating</b>, the next <u>segment</u> will not be laid on the ground");
    for (const char* key : kPointHiddenKeys)
        if (ScriptValue* hidden = FindProperty(key))
            hidden->SetShown(false)->SetSaved(false);
}
