// Snapshots of game objects and of their actors' AI and controller: the whole state as a byte stream and
// back (the layout is in GameObjectSnapshot.h).
#include "SDK/GameObjects/GameObjectSnapshot.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/utils/DataBuffer.h"

#include <cmath>

namespace
{
// A bool of the stream: 0 or 1, anything else (-1) marks the stream malformed.
int ReadFlag(DataBuffer& buffer)
{
    const uint8_t v = buffer.ReadUInt8();
    return v <= 1 ? v : -1;
}

// The has-part flag and the block of an actor's AI or controller. A block carries its byte count first:
// the kinds of AI and controller write blocks of their own lengths (a navigator's holds its path), and a
// reader whose actor has no part, or a part of another kind, must still land on the next field.
template <typename Part> bool WriteActorPart(DataBuffer& buffer, Part* part)
{
    buffer.WriteBool(part != nullptr);
    if (!part)
        return true;
    const int lengthAt = buffer.GetPos();
    buffer.WriteUInt32(0);
    if (!part->WriteState(buffer) || buffer.Failed())
        return false;
    const int end = buffer.GetPos();
    buffer.SetPos(lengthAt);
    buffer.WriteUInt32(static_cast<uint32_t>(end - lengthAt - 4));
    buffer.SetPos(end);
    return !buffer.Failed();
}

// A flag of 0 takes the part away. A block is read by the part when the actor has one and passed over
// otherwise; a part that reads past its block's end makes the stream malformed, one that reads less is
// moved to the block's end.
template <typename Part>
bool ReadActorPart(DataBuffer& buffer, GameActor* actor, Part* (GameActor::*get)() const,
                   void (GameActor::*set)(Part*))
{
    const int has = ReadFlag(buffer);
    if (has < 0)
        return false;
    if (actor && has == 0)
        (actor->*set)(nullptr);
    if (has == 0)
        return true;
    const uint32_t length = buffer.ReadUInt32();
    if (buffer.Failed())
        return false;
    // A count past what the buffer holds is a cut or foreign stream.
    if (buffer.IsBounded() && length > static_cast<uint32_t>(buffer.Remaining()))
        return false;
    if (length > 0x3FFFFFFFu)
        return false;
    const int start = buffer.GetPos();
    const int end = start + static_cast<int>(length);
    if (Part* part = actor ? (actor->*get)() : nullptr)
    {
        if (!part->ReadState(buffer) || buffer.Failed() || buffer.GetPos() > end)
            return false;
        buffer.SetPos(end);
        return !buffer.Failed();
    }
    buffer.Skip(static_cast<int>(length));
    return !buffer.Failed();
}
} // namespace

// --- GameAI and AIController blocks --------------------------------------------------------------------------

bool GameAI::WriteState(DataBuffer& buffer)
{
    buffer.WriteInt32(m_mode);
    buffer.WriteUInt8(m_enabled);
    buffer.WriteFloat(m_difficulty);
    ObjectLinker::WriteObjectRef(m_actor ? m_actor->GetObject() : nullptr, buffer);
    return true;
}

bool GameAI::ReadState(DataBuffer& buffer)
{
    m_mode = buffer.ReadInt32();
    m_enabled = buffer.ReadUInt8() ? 1 : 0;
    // Written from a clamped value; the clamp keeps a foreign stream from storing NaN.
    const float difficulty = buffer.ReadFloat();
    m_difficulty = difficulty > 0.0f ? (difficulty < 1.0f ? difficulty : 1.0f) : 0.0f;
    ObjectLinker::ReadObjectRef(&m_object, buffer);
    return true;
}

bool GameAI::RelinkAfterRead()
{
    if (m_object)
        m_actor = m_object->GetActor();
    return true;
}

bool AIController::WriteState(DataBuffer& buffer)
{
    buffer.WriteInt32(m_spareInt);
    buffer.WriteFloat(m_thinkTimer);
    buffer.WriteFloat(m_thinkInterval);
    buffer.WriteFloat(m_randomExtra);
    ObjectLinker::WriteObjectRef(m_actor ? m_actor->GetObject() : nullptr, buffer);
    return true;
}

bool AIController::ReadState(DataBuffer& buffer)
{
    m_spareInt = buffer.ReadInt32();
    m_thinkTimer = buffer.ReadFloat();
    m_thinkInterval = buffer.ReadFloat();
    m_randomExtra = buffer.ReadFloat();
    ObjectLinker::ReadObjectRef(&m_object, buffer);
    return true;
}

bool AIController::RelinkAfterRead()
{
    if (m_object)
        m_actor = m_object->GetActor();
    return true;
}

// --- GameObject -------------------------------------------------------------------------------------------------

bool GameObject::WriteSnapshot(DataBuffer& buffer)
{
    buffer.WriteMagic();
    buffer.WriteVector3(m_position);
    buffer.WriteVector3(m_direction);
    buffer.WriteMatrix(m_transform);
    buffer.WriteFloat(m_life);
    buffer.WriteFloat(m_speed);
    buffer.WriteInt32(m_state);
    buffer.WriteUInt8(m_team);
    buffer.WriteBool(m_enabled != 0);
    buffer.WriteFloat(m_maxSpeed);
    buffer.WriteFloat(m_speed);

    if (!WriteActorPart(buffer, m_actor ? m_actor->GetAI() : nullptr) ||
        !WriteActorPart(buffer, m_actor ? m_actor->GetController() : nullptr))
        return false;

    buffer.WriteBool(m_lightOn != 0);
    buffer.WriteVector3(m_lightAnchor);
    buffer.WriteBool(m_light != nullptr);
    if (m_light)
    {
        buffer.WriteVector3(m_light->position);
        buffer.WriteFloat(m_light->radius);
        buffer.WriteVector3(m_light->coneDirection);
        buffer.WriteFloat(m_light->coneAngle);
        buffer.WriteVector3(m_light->color);
        buffer.WriteFloat(m_light->intensity);
        buffer.WriteInt32(m_light->kind);
    }
    for (Weapon* weapon : m_weapons)
        if (!weapon->SaveAIState(buffer))
            return false;
    return true;
}

bool GameObject::ReadSnapshot(DataBuffer& buffer)
{
    buffer.CheckMagic();
    buffer.ReadVector3(m_position);
    buffer.ReadVector3(m_direction);
    buffer.ReadMatrix(m_transform);
    m_life = buffer.ReadFloat();
    m_speed = buffer.ReadFloat();
    const int32_t state = buffer.ReadInt32();
    // Stored as it stands (no SetState effects), so only a state an object can be in.
    if (state < GAMEOBJECT_ALIVE || state > GAMEOBJECT_REMOVED)
        return false;
    m_state = state;
    SetTeam(buffer.ReadUInt8());
    const int enabled = ReadFlag(buffer);
    m_maxSpeed = buffer.ReadFloat();
    m_speed = buffer.ReadFloat();
    if (enabled < 0)
        return false;

    if (!ReadActorPart(buffer, m_actor, &GameActor::GetAI, &GameActor::SetAI) ||
        !ReadActorPart(buffer, m_actor, &GameActor::GetController, &GameActor::SetController))
        return false;

    const int lightOn = ReadFlag(buffer);
    if (lightOn < 0)
        return false;
    m_lightOn = static_cast<uint8_t>(lightOn);
    buffer.ReadVector3(m_lightAnchor);
    const int hasLight = ReadFlag(buffer);
    if (hasLight < 0)
        return false;
    if (hasLight == 1)
    {
        Vector3 position, direction, color;
        buffer.ReadVector3(position);
        const float radius = buffer.ReadFloat();
        buffer.ReadVector3(direction);
        const float coneAngle = buffer.ReadFloat();
        buffer.ReadVector3(color);
        const float factor = buffer.ReadFloat();
        const int32_t kind = buffer.ReadInt32();
        // A non-finite radius, cone or place would poison the light tree and the cone terms.
        const bool finite = std::isfinite(radius) && std::isfinite(coneAngle) && std::isfinite(position.x) &&
                            std::isfinite(position.y) && std::isfinite(position.z);
        if (!finite || buffer.Failed())
            return false;
        delete m_light; // leaves its manager
        m_light = new Light();
        m_light->SetPosition(position);
        m_light->SetRadius(radius);
        m_light->coneDirection = direction;
        m_light->SetSpotAngle(coneAngle);
        m_light->color = color;
        m_light->intensity = factor;
        m_light->kind = kind;
        if (!m_light->manager && LightManager::Get())
            LightManager::Get()->AddLight(m_light);
    }
    else
    {
        delete m_light;
        m_light = nullptr;
    }

    for (Weapon* weapon : m_weapons)
        if (!weapon->LoadAIState(buffer))
            return false;
    if (buffer.Failed())
        return false;
    if (enabled == 0)
    {
        if (GameMode* mode = GetCurrentGameMode())
            mode->DisableObject(this);
        else
            SetEnabled(false);
    }
    return true;
}

bool GameObject::RelinkAfterRead()
{
    if (m_actor)
    {
        if (GameAI* ai = m_actor->GetAI(); ai && !ai->RelinkAfterRead())
            return false;
        if (AIController* controller = m_actor->GetController(); controller && !controller->RelinkAfterRead())
            return false;
    }
    for (Weapon* weapon : m_weapons)
        if (!weapon->ValidateAIState())
            return false;
    return true;
}
