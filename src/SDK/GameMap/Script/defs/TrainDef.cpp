/*
 * Describes the cars of a train and sets them out along a path. On each Update an engine samples a
 * pose on its path for itself, then steps by length plus spacing for each cart. The carts first
 * arrive as links in cartLinks; TakeLinkedCarts moves them into m_carts, and the cart methods call
 * it before they touch the list. After that cartLinks.held points into the storage of m_carts, so
 * code that changes the list must set it again.
 */
#include "SDK/GameMap/Script/defs/TrainDef.h"

#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/utils/Debug.h"

#include <cstring>

KV_RCLASS_IMPLEMENT(TrainDef, ActorDef)

bool TrainDef::s_drawWheels = true;

TrainDef::TrainDef() { TrainDef::Clear(); }

void TrainDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    TrainDef* to = target ? RCast<TrainDef>(target) : nullptr;
    if (!to || to == this)
        return;
    // The carts and the three speed values are not copied; the target keeps its own.
    to->isEngine = isEngine;
    to->path = path;
    to->distance = distance;
    to->length = length;
    to->spacing = spacing;
    to->forward = forward;
}

void TrainDef::Clear()
{
    ActorDef::Clear();
    isEngine = false;
    path = nullptr;
    distance = 0.0f;
    length = 15.0f;
    spacing = 3.0f;
    forward = true;
    // Resets cartLinks together with the list, as its held pointer would otherwise still refer to
    // the old entries.
    ClearCarts();
    maxSpeed = 25.0f;
    startSpeed = 0.0f;
    acc = 2.0f;
    mass = 200.0f;
    team = 126;
    spawnMask = 0xFFFFFFFFu;
}

void TrainDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    // Links still waiting must be taken now, because cartLinks is overwritten below and their
    // place in the pool would be lost.
    TakeLinkedCarts();
    if (!AddProperty(SVT_BOOL, &isEngine, "is_engine"))
        return;
    ScriptValue* v = AddProperty(SVT_DEFLINK, &path, "path");
    if (!v)
        return;
    v->SetClassFilter(MapPathDef::s_typeId);
    if (!(v = AddProperty(SVT_FLOAT, &distance, "distance")))
        return;
    v->SetRange(0.0f, 10000.0f);
    v->SetHelp("The distance traveled on the path");
    if (!(v = AddProperty(SVT_FLOAT, &length, "length")))
        return;
    v->SetHelp("The distance between the front and rear wheels");
    if (!(v = AddProperty(SVT_FLOAT, &spacing, "spacing")))
        return;
    v->SetHelp("The distance from this cart to the next one");
    if (!AddProperty(SVT_BOOL, &forward, "forward"))
        return;
    // From here the "carts" record reads the definitions in m_carts and no longer the link pool;
    // first = -1 marks that no pool slot is used.
    cartLinks.first = -1;
    cartLinks.count = m_carts.Length();
    cartLinks.held = m_carts.begin();
    if (!(v = AddProperty(SVT_DEFLINKLIST, &cartLinks, "carts")))
        return;
    v->SetClassFilter(TrainDef::s_typeId);
    if (!(v = AddProperty(SVT_FLOAT, &maxSpeed, "maxSpeed")))
        return;
    v->SetRange(0.0f, 1000.0f);
    if (!AddProperty(SVT_FLOAT, &startSpeed, "startSpeed"))
        return;
    AddProperty(SVT_FLOAT, &acc, "acc");
}

void TrainDef::DeclareClassSettings() { AddProperty(SVT_BOOL, &s_drawWheels, "draw_wheels"); }

void TrainDef::OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/) { UpdateTransform(); }

int TrainDef::ValidateProperty(ScriptValue* record)
{
    if (!record || strcmp(record->key, "is_engine") != 0)
        return ActorDef::ValidateProperty(record);
    // Returns 1 with a message when a rule is broken, else 0. Carts are checked before the path,
    // so a car with both shows the carts message.
    if (isEngine)
        return 0;
    if (GetCartCount() > 0)
        record->SetMessage("Must be an engine to have carts");
    else if (path)
        record->SetMessage("Must be an engine to follow a path");
    else
        return 0;
    return 1;
}

bool TrainDef::IsPropertyEditable(ScriptValue* record)
{
    if (!record)
        return true;
    for (const char* key : {"carts", "path", "distance", "forward"})
        if (strcmp(record->key, key) == 0)
            return isEngine;
    return true;
}

void TrainDef::CheckDuplicateName()
{
    ActorDef::CheckDuplicateName();
    if (isEngine)
        return;
    const char* shown = name ? name : "";
    if (GetCartCount() > 0)
        DebugPrint(DEBUG_PRINT_ERROR, "%s[]: must be an engine to have carts", shown);
    if (path)
        DebugPrint(DEBUG_PRINT_ERROR, "%s[]: must be an engine to follow a path", shown);
}

void TrainDef::Update() { PlaceTrain(distance); }

void TrainDef::PlaceTrain(float at)
{
    if (!isEngine || !path)
        return;
    // With length 15 and spacing 3 the step is 18: an engine at 100 puts its carts at 82 and 64,
    // or at 118 and 136 when not forward.
    float d = at;
    TrainDef* car = this;
    // Index -1 stands for the engine itself, so it goes through the same placing code as its
    // carts.
    for (int i = -1; i < GetCartCount(); ++i)
    {
        if (i >= 0)
        {
            // A skipped entry leaves before the step below, so it makes no gap in the train.
            car = GetCart(i);
            // A cart listing itself, or the engine, would be placed twice.
            if (!car || car == this)
                continue;
        }
        // Starts from the present pose, so a car whose sampling fails stays where it is. Its step
        // is still taken, which keeps the cars behind it at their distances.
        Vector3 position = car->pos;
        Vector3 angles = car->rot;
        if (SamplePathPose(path, d, car->length, forward, position, angles))
        {
            car->pos = position;
            car->rot = angles;
            car->UpdateTransform();
        }
        const float step = car->length + car->spacing;
        d = forward ? d - step : d + step;
    }
}

GameObject* TrainDef::NewGameObject() { return new TrainObject(this); }

void TrainDef::TakeLinkedCarts()
{
    // A held pointer means the links were already taken, and a count of 0 that there are none;
    // both make repeated calls harmless.
    if (cartLinks.held || cartLinks.count <= 0)
        return;
    m_carts.Clear();
    // Links that give no definition, or one of another class, are dropped, so the count may
    // shrink. GetCart's static_cast relies on this check.
    for (int i = 0; i < cartLinks.count; ++i)
        if (BaseDef* def = LinkPool::GetListItem(cartLinks, i))
            if (RCast<TrainDef>(def))
                m_carts.Add(def);
    cartLinks.first = -1;
    cartLinks.count = m_carts.Length();
    cartLinks.held = m_carts.begin();
}

int TrainDef::GetCartCount()
{
    TakeLinkedCarts();
    return m_carts.Length();
}

TrainDef* TrainDef::GetCart(int index)
{
    TakeLinkedCarts();
    return index >= 0 && index < m_carts.Length() ? static_cast<TrainDef*>(m_carts[index]) : nullptr;
}

void TrainDef::AddCart(TrainDef* cart)
{
    // Waiting links are taken first, so that the new cart lands behind them and they are not lost
    // when cartLinks is reset.
    TakeLinkedCarts();
    if (cart)
        m_carts.Add(cart);
    cartLinks.first = -1;
    cartLinks.count = m_carts.Length();
    cartLinks.held = m_carts.begin();
}

void TrainDef::ClearCarts()
{
    m_carts.Clear();
    cartLinks = ScriptLinkList();
}
