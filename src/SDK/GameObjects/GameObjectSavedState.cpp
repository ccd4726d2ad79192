/*
 * Takes a snapshot of an object's placement and life state and passes it through a DataBuffer.
 * Capture fills the fields, and AddSubState collects records that the saved state then owns. Write
 * and Read must keep the same field order, with the sub-states last.
 */
#include "SDK/GameObjects/GameObjectSavedState.h"

#include "SDK/GameObjects/GameObject.h"
#include "SDK/utils/DataBuffer.h"

GameObjectSavedState::~GameObjectSavedState()
{
    for (int i = 0; i < m_subStateCount; ++i)
        delete m_subStates[i];
}

void GameObjectSavedState::Capture(GameObject* object)
{
    if (!object)
        return;
    position = object->GetPosition();
    orientation = object->GetOrientation();
    transform = object->GetTransform();
    state = static_cast<uint8_t>(object->GetState());
}

void GameObjectSavedState::AddSubState(SavedSubStateProvider* provider)
{
    if (!provider || m_subStateCount >= kMaxSubStates)
        return;
    if (SavedSubState* sub = provider->NewSubState())
        m_subStates[m_subStateCount++] = sub;
}

void GameObjectSavedState::Write(DataBuffer& buffer)
{
    buffer.WriteVector3(position);
    buffer.WriteQuaternion(orientation);
    buffer.WriteMatrix(transform);
    buffer.WriteUInt32(reserved);
    buffer.WriteFloat(time);
    buffer.WriteUInt8(state);
    for (int i = 0; i < m_subStateCount; ++i)
        m_subStates[i]->Write(buffer);
}

void GameObjectSavedState::Read(DataBuffer& buffer)
{
    buffer.ReadVector3(position);
    buffer.ReadQuaternion(orientation);
    buffer.ReadMatrix(transform);
    reserved = buffer.ReadUInt32();
    time = buffer.ReadFloat();
    state = buffer.ReadUInt8();
    // Read creates no sub-states. The same providers must have been added beforehand in the same
    // order, or the bytes reach the wrong records.
    for (int i = 0; i < m_subStateCount; ++i)
        m_subStates[i]->Read(buffer);
}
