#include "SDK/GameMap/Script/defs/BaseDef.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>

KV_RCLASS_IMPLEMENT_ABSTRACT(BaseDef, ScriptDef)

namespace
{
constexpr float kPi = 3.14159265358979f;
const char* const kPositionActions[] = {"Copy position", "Paste position", nullptr};
const char* const kRotationActions[] = {"Copy rotation", "Paste rotation", nullptr};
const char* const kScaleActions[] = {"Copy scale", "Paste scale", nullptr};

// The editor's clipboards, shared by every definition.
Vector3 g_copiedPosition;
Vector3 g_copiedRotation;
Vector3 g_copiedScale{1.0f, 1.0f, 1.0f};

MapEditor* CurrentRegistry()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetMapEditor() : nullptr;
}
} // namespace

void WrapAngles(Vector3& angles)
{
    const float twoPi = 2.0f * kPi;
    for (float* c : {&angles.x, &angles.y, &angles.z})
    {
        float v = std::fmod(*c, twoPi);
        if (v > kPi)
            v -= twoPi;
        else if (v <= -kPi)
            v += twoPi;
        *c = v;
    }
}

BaseDef::BaseDef() { BaseDef::Clear(); }

BaseDef::~BaseDef()
{
    delete[] name;
    name = nullptr;
}

void BaseDef::SetName(const char* text)
{
    char* copy = DupScriptText(text);
    delete[] name;
    name = copy;
}

void BaseDef::SetNameWide(const char16_t* text)
{
    SetName(WideToCharTemp(text));
}

void BaseDef::SetDisplayName(const char16_t* text) { wideName = text ? text : u""; }

void BaseDef::SetDisplayName(const char* text)
{
    wideName.clear();
    for (const char* c = text ? text : ""; *c; ++c)
        wideName.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
}

void BaseDef::CopyTo(ScriptDef* target)
{
    ScriptDef::CopyTo(target);
    BaseDef* to = target ? RCast<BaseDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->SetName(name);
    if (!wideName.empty())
        to->wideName = wideName;
    to->pos = pos;
    to->rot = rot;
    to->scl = scl;
    to->layer = layer;
    to->m_orientation = m_orientation;
    to->m_matrix = m_matrix;
    to->m_bounds = m_bounds;
    to->ground = ground;
    to->draw = draw;
    to->selectable = selectable;
}

void BaseDef::Clear()
{
    SetName(nullptr);
    wideName.clear();
    pos = Vector3();
    rot = Vector3();
    scl = Vector3(1.0f, 1.0f, 1.0f);
    layer = 1;
    ground = true;
    m_orientation = Quaternion::Identity;
    draw = true;
    selectable = true;
}

void BaseDef::DeclareProperties()
{
    if (ScriptValue* v = AddProperty(SVT_STRING, &name, "name"))
        v->SetNameMark();
    else
        return;
    if (ScriptValue* v = AddProperty(SVT_VECTOR3, &pos, "pos"))
        v->SetRange(-100000.0f, 100000.0f)->SetStep(1.0f)->SetActions(kPositionActions);
    else
        return;
    if (ScriptValue* v = AddProperty(SVT_VECTOR3, &rot, "rot"))
        v->SetRange(kPi * -2.0f, kPi * 2.0f)->SetDisplayScale(180.0f / kPi)->SetStep(1.0f)->SetActions(kRotationActions);
    else
        return;
    if (ScriptValue* v = AddProperty(SVT_VECTOR3, &scl, "scl"))
        v->SetRange(0.0f, 10000.0f)->SetUniform(HasUniformScale())->SetActions(kScaleActions);
    else
        return;
    if (!AddProperty(SVT_HEX32, &layer, "layer") || !AddProperty(SVT_BOOL, &draw, "draw"))
        return;
    AddProperty(SVT_BOOL, &selectable, "selectable");
}

void BaseDef::OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/) { UpdateTransform(); }

void BaseDef::OnPropertyEdited(ScriptValue* record, int action)
{
    if (!record || (action != 0 && action != 1))
        return;
    if (strcmp(record->key, "pos") == 0)
        action == 0 ? void(g_copiedPosition = pos) : SetPosition(g_copiedPosition);
    else if (strcmp(record->key, "rot") == 0)
        action == 0 ? void(g_copiedRotation = rot) : SetRotation(g_copiedRotation);
    else if (strcmp(record->key, "scl") == 0)
        action == 0 ? void(g_copiedScale = scl) : SetScaleVector(g_copiedScale);
}

int BaseDef::ValidateProperty(ScriptValue* record)
{
    if (!record || strcmp(record->key, "name") != 0)
        return 1;
    MapEditor* registry = CurrentRegistry();
    if (registry && registry->HasDuplicateName(this))
    {
        record->SetMessage("Duplicate name");
        return 1;
    }
    return 0;
}

void BaseDef::CheckDuplicateName()
{
    MapEditor* registry = CurrentRegistry();
    if (registry && registry->HasDuplicateName(this))
        DebugPrint(DEBUG_PRINT_ERROR, "%s[]: Duplicate object name", name ? name : "");
}

void BaseDef::SetPosition(const Vector3& position)
{
    pos = position;
    UpdateTransform();
}

void BaseDef::SetRotation(const Vector3& rotation)
{
    rot = rotation;
    WrapAngles(rot);
    UpdateTransform();
}

void BaseDef::SetScaleVector(const Vector3& scale)
{
    scl = scale;
    UpdateTransform();
}

void BaseDef::SetScale(float scale) { SetScaleVector(Vector3(scale, scale, scale)); }

void BaseDef::UpdateTransform()
{
    m_matrix = Matrix::MakeTransform(rot, pos, scl);
    m_orientation.SetEuler(rot.y, rot.x, rot.z);
    // From the unit box each time, so the bounds never carry an earlier placement.
    m_bounds = BoundingBox();
    m_bounds.Transform(m_matrix);
}

bool BaseDef::SaveState(DataBuffer& buffer)
{
    buffer.WriteMagic();
    return !buffer.Failed();
}

// A wrong check word means the rest of the state is not what this definition wrote: refused.
bool BaseDef::LoadState(DataBuffer& buffer)
{
    return buffer.CheckMagic() && !buffer.Failed();
}
