/*
 * Holds an airplane's settings and keeps its plane id, configuration record and model in step. One
 * row table drives clearing, copying and declaring of the plain fields, while the record pointer
 * is handled beside it. SetPlaneId is the route that changes id, record and model together; Clear
 * and CopyTo set the record directly and load no model by the plane's name.
 */
#include "Game/GameMap/Script/defs/AirplaneDef.h"

#include "Game/Configs/PlaneCfg.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "SDK/GameMap/Script/defs/DefFieldRows.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/Graphics/Model/ModelFiles.h"

#include <array>
#include <cstdio>
#include <cstring>

KV_RCLASS_IMPLEMENT(AirplaneDef, ActorDef)

AirplaneDef::AirplaneDef() { AirplaneDef::Clear(); }

namespace
{
// The own fields; the plane and weapon ids have no key and travel with copies only (the plane's record with
// them, below).
std::array<DefFieldRow, 6> AirplaneDefFields(AirplaneDef& d)
{
    // A row joins a member with its key and default. A new field needs a row here and a larger
    // array size, after which Clear, CopyTo and DeclareProperties pick it up.
    return {DefFloat(&d.speed, "speed", 30.0f),
            DefLink(&d.path, "path", MapPathDef::s_typeId),
            DefBool(&d.randomOffset, "randomOffset", true),
            DefVector3(&d.maxOffset, "maxOffset", 20.0f),
            DefInt(&d.planeId, nullptr, 0),
            DefInt(&d.weaponId, nullptr, 0)};
}
} // namespace

void AirplaneDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    mass = 30.0f;
    ClearDefFields(AirplaneDefFields(*this));
    planeConfig = static_cast<PlaneCfg*>(PlanesMgr::GetInstance().FindById(0));
}

void AirplaneDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    AirplaneDef* to = target ? RCast<AirplaneDef>(target) : nullptr;
    if (!to || to == this)
        return;
    CopyDefFields(AirplaneDefFields(*this), AirplaneDefFields(*to));
    // The id travels in the rows, so the record pointer has to follow or the copy would pair one
    // plane's id with another's record.
    to->planeConfig = planeConfig;
}

void AirplaneDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    DeclareDefFields(*this, AirplaneDefFields(*this));
}

void AirplaneDef::OnPropertiesLoaded(ScriptValue* edited, bool reload)
{
    ActorDef::OnPropertiesLoaded(edited, reload);
    // No record holds the plane id today; the check keeps a future key working.
    if (edited && edited->member == &planeId)
        SetPlaneId(planeId);
}

GameObject* AirplaneDef::NewGameObject() { return new AirplaneObject(this); }

bool AirplaneDef::FormPlaneModelPath(const char* name, char* out, size_t capacity)
{
    if (!out || capacity == 0)
        return false;
    out[0] = '\0';
    // The name is used as both folder and file name, so separators and ".." are refused; "a..b"
    // fails too.
    if (!name || !name[0] || std::strstr(name, "..") || std::strchr(name, '/') || std::strchr(name, '\\'))
        return false;
    const int written = std::snprintf(out, capacity, "data/models/airplanes/%s/%s.POD", name, name);
    // snprintf returns the length without the terminator, so a result equal to capacity is already
    // cut short. The name "abc" gives 33 characters and needs 34 bytes.
    if (written < 0 || static_cast<size_t>(written) >= capacity)
    {
        out[0] = '\0';
        return false;
    }
    return true;
}

void AirplaneDef::SetPlaneId(int32_t id)
{
    planeId = id;
    planeConfig = static_cast<PlaneCfg*>(PlanesMgr::GetInstance().FindById(id));
    if (!planeConfig)
        return;
    // The fixed text takes 27 characters and the name appears twice, so names of up to 114
    // characters fit.
    char file[256];
    if (!FormPlaneModelPath(planeConfig->name, file, sizeof(file)))
        return;
    // A model that does not load leaves the one the definition had.
    if (Model* loaded = LoadModel(file, false))
        SetModel(loaded);
}
