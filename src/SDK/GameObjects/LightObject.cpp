/*
 * Places a lamp in the light manager and makes it shine steadily, blink in Morse, flicker like
 * fire or stay dark. LightObject::Update only turns the mode and the running time into
 * m_intensity; PointLightObject then scales the lamp's radius by it, and SpotLightObject also
 * turns the cone. The lamp's manager pointer doubles as the on/off state. Snapshots carry the
 * lamp's values, text, mode and that state.
 */
#include "SDK/GameObjects/LightObject.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/LightPattern.h"
#include "SDK/utils/Misc.h"
#include "SDK/math/FastMath.h"

#include <algorithm>
#include <cmath>

namespace light_object
{
bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace light_object

LightObject::LightObject(LightDef* def) : GameObject(def)
{
    m_lamp.Init(0);
    if (def)
    {
        // The definition's text is kept as a pointer, not copied.
        m_priority = def->priority;
        m_lamp.SetPosition(def->pos);
        m_range = std::max(def->range, 0.001f);
        m_lamp.SetRadius(def->range);
        m_lamp.color = def->GetLightColor();
        m_specular = def->specular;
        m_text = def->text;
        m_mode = def->flicker;
    }
    // The manager is given the address of a member, so the destructor has to take the lamp out
    // again. Without a manager the lamp stays off until SetLightEnabled finds one.
    if (LightManager* manager = LightManager::Get())
        manager->AddLight(&m_lamp);
}

LightObject::~LightObject()
{
    if (m_lamp.manager)
        m_lamp.manager->RemoveLight(&m_lamp);
    FreeText();
}

// Only a text copied by this object is deleted. Clearing the pointer and the flag together makes a
// second call harmless.
void LightObject::FreeText()
{
    if (m_ownsText)
        delete[] m_text;
    m_text = nullptr;
    m_ownsText = false;
}

void LightObject::Update()
{
    m_time += FrameTime;
    switch (m_mode)
    {
    case LIGHT_ALWAYS_OFF:
        m_intensity = 0.0f;
        break;
    case LIGHT_MORSE:
        // No text at all keeps the light on; an empty one blinks only the closing pause (dark).
        m_intensity = m_text ? LightPattern::MorseValue(m_text, m_time) : 1.0f;
        break;
    case LIGHT_FIRE:
        m_intensity = LightPattern::FlickerValue(m_time);
        break;
    default:
        m_intensity = 1.0f;
        break;
    }
}

void LightObject::SetLightEnabled(bool on)
{
    // Testing the lamp's manager keeps a lamp from being added twice or removed when it is not in.
    if (on && !m_lamp.manager)
    {
        if (LightManager* manager = LightManager::Get())
            manager->AddLight(&m_lamp);
    }
    else if (!on && m_lamp.manager)
        m_lamp.manager->RemoveLight(&m_lamp);
}

void LightObject::SetFlickerMode(int32_t mode)
{
    // The pattern is a function of m_time, so setting it to 0 starts the new mode from its
    // beginning.
    m_mode = mode;
    m_time = 0.0f;
}

// Keeps the caller's pointer, so the text must outlive its use here; SetMorseText makes a copy
// instead.
void LightObject::SetText(const char* text, bool morse)
{
    FreeText();
    m_text = text;
    if (morse)
        SetFlickerMode(LIGHT_MORSE);
}

void LightObject::SetMorseText(const char* text, bool morse)
{
    SetText(nullptr, morse);
    m_text = StrDup(text);
    m_ownsText = m_text != nullptr;
}

void LightObject::SetRange(float range)
{
    // NaN and infinity become the smallest range. They need their own test, because a plain max
    // would let infinity through.
    m_range = std::isfinite(range) ? std::max(range, 0.001f) : 0.001f;
    m_lamp.SetRadius(m_range);
}

void LightObject::SetColor(uint8_t r, uint8_t g, uint8_t b)
{
    m_lamp.color = Vector3(r / 255.0f, g / 255.0f, b / 255.0f);
}

// ReadSnapshot reads the same fields in the same order, so the two must change together.
bool LightObject::WriteSnapshot(DataBuffer& buffer)
{
    if (!GameObject::WriteSnapshot(buffer))
        return false;
    buffer.WriteVector3(m_lamp.position);
    buffer.WriteFloat(m_lamp.radius);
    buffer.WriteVector3(m_lamp.coneDirection);
    buffer.WriteFloat(m_lamp.coneAngle);
    buffer.WriteVector3(m_lamp.color);
    buffer.WriteFloat(m_specular);
    buffer.WriteInt32(m_priority);
    buffer.WriteString(m_text ? m_text : "");
    buffer.WriteInt32(m_mode);
    buffer.WriteUInt8(m_lamp.manager ? 1 : 0);
    return !buffer.Failed();
}

bool LightObject::ReadSnapshot(DataBuffer& buffer)
{
    if (!GameObject::ReadSnapshot(buffer))
        return false;
    // Everything is read into locals and checked before the lamp is touched, so a short buffer or
    // a number that is not finite leaves the light's own fields as they were.
    Vector3 position, direction, color;
    buffer.ReadVector3(position);
    const float radius = buffer.ReadFloat();
    buffer.ReadVector3(direction);
    const float cone = buffer.ReadFloat();
    buffer.ReadVector3(color);
    const float specular = buffer.ReadFloat();
    const int32_t priority = buffer.ReadInt32();
    // The text is read in place: it can be no longer than what the buffer holds.
    const char* text = buffer.ReadStringInPlace();
    const int32_t mode = buffer.ReadInt32();
    const bool enabled = buffer.ReadUInt8() != 0;
    if (buffer.Failed() || !light_object::IsFinite(position) || !std::isfinite(radius) ||
        !light_object::IsFinite(direction) || !std::isfinite(cone) || !light_object::IsFinite(color) ||
        !std::isfinite(specular))
        return false;
    m_lamp.SetPosition(position);
    m_lamp.SetRadius(radius);
    m_lamp.SetDirection(direction);
    m_lamp.SetSpotAngle(cone);
    m_lamp.color = color;
    m_specular = specular;
    m_priority = priority;
    FreeText();
    // The text still lies in the buffer, so it is copied to outlast it.
    m_text = StrDup(text);
    m_ownsText = true;
    m_mode = mode;
    m_time = 0.0f;
    // Comes last, so a lamp that is switched on enters the manager with its new position and
    // radius.
    SetLightEnabled(enabled);
    return true;
}

// --- PointLightObject ----------------------------------------------------------------------------------------

void PointLightObject::Update()
{
    // Has to run first, as it sets the intensity used below. A range of 10 at intensity 0.5 gives
    // a radius of 5; a dark light shrinks to 0.001 but stays in the manager.
    LightObject::Update();
    // The range is the definition's until a script sets another, so a new range outlasts the next step.
    // Light::SetRadius keeps the tree box and the squares in step.
    m_lamp.SetRadius(std::max(m_range * m_intensity, 0.001f));
}

// --- SpotLightObject -----------------------------------------------------------------------------------------

SpotLightObject::SpotLightObject(SpotLightDef* def) : PointLightObject(def)
{
    if (def)
    {
        m_rotateSpeed = def->rotateSpeed;
        // The definition gives degrees and the lamp takes radians: 90 becomes about 1.571.
        m_lamp.SetSpotAngle(def->angle * MathPi / 180.0f);
    }
}

void SpotLightObject::Update()
{
    PointLightObject::Update();
    if (m_rotateSpeed.x == 0.0f && m_rotateSpeed.y == 0.0f && m_rotateSpeed.z == 0.0f)
        return;
    // The speeds are radians per second about X, then Y, then Z. Each step turns the current
    // direction, so the turns add up: a Y speed of pi makes half a turn in a second.
    Matrix turn = Matrix::MakeRotationX(m_rotateSpeed.x * FrameTime);
    turn = Matrix::Multiply(turn, Matrix::MakeRotationY(m_rotateSpeed.y * FrameTime));
    turn = Matrix::Multiply(turn, Matrix::MakeRotationZ(m_rotateSpeed.z * FrameTime));
    m_lamp.SetDirection(turn.TransformDirection(m_lamp.coneDirection));
}
