/*
 * Describes point and spot lights for the map: colour, range, flicker and a marker to draw. The
 * shared base holds the values and their script keys, while each kind supplies its model and an
 * UpdateTransform that turns range into the scale of m_matrix. Changed values flow through
 * OnPropertiesLoaded to UpdateTransform and on to OnLightChanged, so a new value that affects the
 * shape belongs in UpdateTransform. RenderMarker draws from the same matrix, scaled down.
 */
#include "SDK/GameMap/Script/defs/LightDefs.h"

#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/math/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

KV_RCLASS_IMPLEMENT(LightDef, ObjectDef)
KV_RCLASS_IMPLEMENT(PointLightDef, LightDef)
KV_RCLASS_IMPLEMENT(SpotLightDef, LightDef)

const ScriptEnumName kLightPriorityNames[] = {
    {5, "V_HIGH"}, {10, "HIGH"}, {50, "MED"}, {100, "LOW"}, {1000, "V_LOW"}, {0, nullptr},
};

const ScriptEnumName kLightFlickerNames[] = {
    {0, "ALWAYS_ON"}, {1, "ALWAYS_OFF"}, {2, "MORSE"}, {3, "BROKEN_BULB"}, {4, "FIRE"}, {0, nullptr},
};

namespace light_defs
{
// Object keys a light neither shows nor saves.
const char* const kHiddenKeys[] = {
    "ground", "offset", "startLife", "maxLife", "team", "SpawnGameModeMask", "Parent", "navMapID", "showOnHud",
    "showOnMap", "showOnMapFar", "mapRenderPriority", "rotateOnMap", "weapon_shoot_distance",
    "sighting_sphere_radius", "sighting_cone_height", "sighting_cone_angle", "mass",
};

// The model's box (the unit box without a model) under m.
BoundingBox ModelBounds(const Model* model, const Matrix& m)
{
    BoundingBox box;
    if (model)
        box.SetFromCenteredBox(CenteredBox(model->boundsCentre, (model->boundsMax - model->boundsMin) * 0.5f));
    box.Transform(m);
    return box;
}

// Euler rotation of rot with its axes scaled by (sx, sy, sz), translated to pos.
Matrix ScaledRotation(const Vector3& rot, const Vector3& pos, float sx, float sy, float sz)
{
    return Matrix::MakeTransform(rot, pos, Vector3(sx, sy, sz));
}
} // namespace light_defs

// --- LightDef ------------------------------------------------------------------------------------------------

LightDef::LightDef() { LightDef::Clear(); }

LightDef::~LightDef()
{
    delete editorLight; // leaves its manager first
    delete[] text;
}

void LightDef::ClearLightValues()
{
    // This is HIGH in kLightPriorityNames, where smaller numbers stand for higher priority.
    priority = 10;
    color[0] = 245;
    color[1] = 222;
    color[2] = 179;
    color[3] = 255;
    multiplier = 1.0f;
    range = 20.0f;
    specular = 0.4f;
    flicker = 0;
    delete[] text;
    text = nullptr;
}

void LightDef::Clear()
{
    ObjectDef::Clear();
    ClearLightValues();
    SetTeam(126);
    // A light is scenery: it takes no object id, so it never shifts the ids that peers agree on.
    noId = true;
}

void LightDef::RenderMarker(int pass, bool flat)
{
    Graphics* device = Graphics::GetInstance();
    if (pass != 0 || !model || !device)
        return;
    // The marker changes blend, rasterizer and colour state, all put back at the end.
    const DeviceStateSnapshot saved = device->CaptureStates();
    device->blendState = BlendAlpha;
    // Two draws give an outlined marker. The first is 10 percent larger, black and opaque with its
    // front faces culled, so it shows as a rim around the second, drawn over it in the light's
    // colour at a quarter opacity. For a point light of range 20 the scales are 2.2 and 2.0.
    Matrix outline = m_matrix;
    outline.Scale(0.11f);
    device->rasterizerState = RasterCullFront;
    for (int i = 0; i < 3; ++i)
        device->color[i] = 0.0f;
    device->color[3] = 1.0f;
    if (flat)
        model->DrawFlat(outline);
    else
        model->Render(outline);
    Matrix body = m_matrix;
    body.Scale(0.1f);
    device->rasterizerState = RasterCullBack;
    for (int i = 0; i < 3; ++i)
        device->color[i] = color[i] / 255.0f;
    device->color[3] = 0.25f;
    if (flat)
        model->DrawFlat(body);
    else
        model->Render(body);
    device->RestoreStates(saved);
}

void LightDef::CopyTo(ScriptDef* target)
{
    ObjectDef::CopyTo(target);
    LightDef* to = target ? RCast<LightDef>(target) : nullptr;
    // On a copy onto itself the text would be freed below and then read.
    if (!to || to == this)
        return;
    to->priority = priority;
    to->range = range;
    to->specular = specular;
    std::memcpy(to->color, color, sizeof(color));
    to->multiplier = multiplier;
    to->flicker = flicker;
    delete[] to->text;
    to->text = DupScriptText(text);
    to->OnLightChanged();
}

void LightDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    for (const char* key : light_defs::kHiddenKeys)
        if (ScriptValue* v = FindProperty(key))
            v->SetShown(false)->SetSaved(false);
    // Hidden but still saved, unlike the keys above.
    if (ScriptValue* v = FindProperty("model"))
        v->SetShown(false);
    ScriptValue* v = AddProperty(SVT_INT32, &priority, "priority");
    if (!v)
        return;
    v->SetEnum(kLightPriorityNames);
    if (!AddProperty(SVT_COLOUR, color, "color") || !AddProperty(SVT_FLOAT, &multiplier, "multiplier"))
        return;
    if (!(v = AddProperty(SVT_FLOAT, &range, "range")))
        return;
    v->SetRange(0.0f, 100000.0f)->SetStep(1.0f);
    if (!(v = AddProperty(SVT_FLOAT, &specular, "specular")))
        return;
    v->SetRange(0.0f, 1.0f);
    if (!(v = AddProperty(SVT_INT32, &flicker, "flicker")))
        return;
    v->SetEnum(kLightFlickerNames);
    AddProperty(SVT_STRING, &text, "text");
}

void LightDef::OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/)
{
    UpdateTransform();
    OnLightChanged();
}

bool LightDef::IsPropertyEditable(ScriptValue* record)
{
    // The text can be edited only while flicker is 2, the MORSE entry of kLightFlickerNames, so
    // the two must change together; a null record counts as editable.
    if (record && std::strcmp(record->key, "text") == 0)
        return flicker == 2;
    return true;
}

Vector3 LightDef::GetLightColor() const
{
    // Not clamped: the default colour gives about (0.96, 0.87, 0.70), and a multiplier of 2 gives
    // (1.92, 1.74, 1.40). The fourth component is left out.
    return Vector3(color[0] / 255.0f * multiplier, color[1] / 255.0f * multiplier, color[2] / 255.0f * multiplier);
}

// --- PointLightDef -------------------------------------------------------------------------------------------

PointLightDef::PointLightDef() { PointLightDef::Clear(); }

void PointLightDef::Clear()
{
    LightDef::Clear();
    model = LoadModel("data/models/others/sphere.glm");
}

void PointLightDef::DeclareProperties()
{
    LightDef::DeclareProperties();
    // A point light shines alike in all directions and takes its scale from range, so neither key
    // is offered.
    for (const char* key : {"rot", "scl"})
        if (ScriptValue* v = FindProperty(key))
            v->SetShown(false)->SetSaved(false);
}

void PointLightDef::UpdateTransform()
{
    m_matrix = light_defs::ScaledRotation(rot, pos, range, range, range);
    m_orientation.SetEuler(rot.y, rot.x, rot.z);
    // The bounds use the outline scale of RenderMarker, 0.11, so they enclose the drawn marker and
    // not the light's whole reach; m_matrix itself stays at full range. If the factor changes
    // there, it must change here too.
    Matrix marker = m_matrix;
    marker.Scale(0.11f);
    m_bounds = light_defs::ModelBounds(model, marker);
    OnLightChanged();
}

GameObject* PointLightDef::NewGameObject() { return new PointLightObject(this); }

// --- SpotLightDef --------------------------------------------------------------------------------------------

SpotLightDef::SpotLightDef() { SpotLightDef::Clear(); }

void SpotLightDef::Clear()
{
    LightDef::Clear();
    model = LoadModel("data/models/others/cone.glm");
    angle = 30.0f;
    rotateSpeed = Vector3::Zero;
}

void SpotLightDef::CopyTo(ScriptDef* target)
{
    LightDef::CopyTo(target);
    SpotLightDef* to = target ? RCast<SpotLightDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->angle = angle;
    to->rotateSpeed = rotateSpeed;
}

void SpotLightDef::DeclareProperties()
{
    LightDef::DeclareProperties();
    if (ScriptValue* v = FindProperty("scl"))
        v->SetShown(false)->SetSaved(false);
    ScriptValue* v = AddProperty(SVT_FLOAT, &angle, "angle");
    if (!v)
        return;
    // The key accepts up to 360, while GetSideExtent clamps to kMaxAngle, so wider entries are
    // kept but do not widen the cone built here.
    v->SetRange(0.0f, 360.0f)->SetStep(1.0f);
    // Stored in radians and shown in degrees: the limits of 2 pi appear as 360, a stored pi / 2 as
    // 90.
    if ((v = AddProperty(SVT_VECTOR3, &rotateSpeed, "rotate_speed")))
        v->SetRange(-2.0f * MathPi, 2.0f * MathPi)->SetDisplayScale(180.0f / MathPi);
}

float SpotLightDef::GetSideExtent() const
{
    // A cone of 180 degrees or more has no finite side: the extent is built for the widest cone below it.
    const float degrees = std::clamp(std::isfinite(angle) ? angle : 0.0f, 0.0f, kMaxAngle);
    // Half the angle spans from axis to edge: the defaults, 30 degrees and range 20, give 20 x
    // tan(15) = 5.36. An angle that is not finite became 0 above, because clamp would let NaN
    // through; the extent is then 0.
    return range * std::tan(degrees * 0.5f * MathPi / 180.0f);
}

void SpotLightDef::UpdateTransform()
{
    const float side = GetSideExtent();
    // The side extent scales x and y and range scales z, so the cone runs along the local z axis
    // at full size. Unlike the point light's, the bounds use this matrix as it is and cover the
    // whole cone.
    m_matrix = light_defs::ScaledRotation(rot, pos, side, side, range);
    m_orientation.SetEuler(rot.y, rot.x, rot.z);
    m_bounds = light_defs::ModelBounds(model, m_matrix);
    OnLightChanged();
}
