/*
 * Builds, copies and serialises the action classes. A derived WriteTo or ReadFrom runs the base
 * part first, then its own payload, and reports the buffer's state once at the end. Each ReadFrom
 * must take the fields in the very order its WriteTo puts them, because the stream holds nothing
 * to tell them apart. Clone goes back through the constructor, which is what gives a copy its new
 * time stamp and flags.
 */
#include "SDK/Input/GameAction.h"

#include "SDK/utils/Clock.h"
#include "SDK/utils/DataBuffer.h"

namespace
{
// Every write and read goes through the buffer's reserve and check calls; the fail flag says whether
// any of them was refused.
bool GameActionBufferOk(const DataBuffer& buffer) { return !buffer.Failed(); }
}

GameAction::GameAction(GameActionId id_, int state_)
    : owned(true), id(id_), state(state_), handled(false), time(GetTimeSeconds())
{
}

void GameAction::WriteBase(DataBuffer& buffer) const
{
    buffer.WriteUInt16(id);
    // Just the low byte survives, and ReadBase widens it without a sign: 2 comes back as 2, but -1
    // is written as 255 and returns as 255.
    buffer.WriteUInt8(static_cast<uint8_t>(state & 0xFF));
    buffer.WriteFloat(time);
}

// The base part takes 2 + 1 + 4 = 7 bytes, which is why each payload begins at offset 7.
void GameAction::ReadBase(DataBuffer& buffer)
{
    id = buffer.ReadUInt16();
    state = buffer.ReadUInt8();
    time = buffer.ReadFloat();
}

bool GameAction::WriteTo(DataBuffer& buffer) const
{
    WriteBase(buffer);
    return GameActionBufferOk(buffer);
}

// The fields are overwritten as they are read, so the action does not keep its old values when the
// result is false.
bool GameAction::ReadFrom(DataBuffer& buffer)
{
    ReadBase(buffer);
    return GameActionBufferOk(buffer);
}

// Carries id and state only; a derived class has to override this or its payload would be missing
// from the copy.
GameAction* GameAction::Clone() const { return new GameAction(id, state); }

GameActionInt::GameActionInt(GameActionId id_, int state_, int32_t value_) : GameAction(id_, state_), value(value_) {}

bool GameActionInt::WriteTo(DataBuffer& buffer) const
{
    WriteBase(buffer);
    buffer.WriteInt32(value);
    return GameActionBufferOk(buffer);
}

bool GameActionInt::ReadFrom(DataBuffer& buffer)
{
    ReadBase(buffer);
    value = buffer.ReadInt32();
    return GameActionBufferOk(buffer);
}

GameAction* GameActionInt::Clone() const { return new GameActionInt(id, state, value); }

GameActionFloat::GameActionFloat(GameActionId id_, int state_, float value_, uint16_t extra_)
    : GameAction(id_, state_), value(value_), extra(extra_)
{
}

bool GameActionFloat::WriteTo(DataBuffer& buffer) const
{
    WriteBase(buffer);
    // Here extra precedes value, whereas the two vector classes put it last; swapping the pair
    // would change the binary form.
    buffer.WriteUInt16(extra);
    buffer.WriteFloat(value);
    return GameActionBufferOk(buffer);
}

bool GameActionFloat::ReadFrom(DataBuffer& buffer)
{
    ReadBase(buffer);
    extra = buffer.ReadUInt16();
    value = buffer.ReadFloat();
    return GameActionBufferOk(buffer);
}

GameAction* GameActionFloat::Clone() const { return new GameActionFloat(id, state, value, extra); }

GameActionVector::GameActionVector(GameActionId id_, int state_, float x, float y, float z, uint16_t extra_)
    : GameAction(id_, state_), value(x, y, z), extra(extra_)
{
}

bool GameActionVector::WriteTo(DataBuffer& buffer) const
{
    WriteBase(buffer);
    buffer.WriteVector3(value);
    buffer.WriteUInt16(extra);
    return GameActionBufferOk(buffer);
}

bool GameActionVector::ReadFrom(DataBuffer& buffer)
{
    ReadBase(buffer);
    buffer.ReadVector3(value);
    extra = buffer.ReadUInt16();
    return GameActionBufferOk(buffer);
}

GameAction* GameActionVector::Clone() const { return new GameActionVector(id, state, value.x, value.y, value.z, extra); }

GameActionVector2::GameActionVector2(GameActionId id_, int state_, float x, float y, uint16_t extra_)
    : GameAction(id_, state_), value(x, y), extra(extra_)
{
}

bool GameActionVector2::WriteTo(DataBuffer& buffer) const
{
    WriteBase(buffer);
    buffer.WriteVector2(value);
    buffer.WriteUInt16(extra);
    return GameActionBufferOk(buffer);
}

bool GameActionVector2::ReadFrom(DataBuffer& buffer)
{
    ReadBase(buffer);
    buffer.ReadVector2(value);
    extra = buffer.ReadUInt16();
    return GameActionBufferOk(buffer);
}

GameAction* GameActionVector2::Clone() const { return new GameActionVector2(id, state, value.x, value.y, extra); }

GameActionPhysState::GameActionPhysState(GameActionId id_, int state_, const PhysState& physState_)
    : GameAction(id_, state_), physState(physState_)
{
}

bool GameActionPhysState::WriteTo(DataBuffer& buffer) const
{
    WriteBase(buffer);
    // This order is part of the binary form and differs from the order in the struct. Five vectors
    // of 12 bytes bring the offset from 7 to 67, and the quaternion's 16 bytes end it at 83.
    buffer.WriteVector3(physState.second);
    buffer.WriteVector3(physState.first);
    buffer.WriteVector3(physState.fifth);
    buffer.WriteVector3(physState.third);
    buffer.WriteVector3(physState.fourth);
    buffer.WriteQuaternion(physState.rotation);
    return GameActionBufferOk(buffer);
}

bool GameActionPhysState::ReadFrom(DataBuffer& buffer)
{
    ReadBase(buffer);
    buffer.ReadVector3(physState.second);
    buffer.ReadVector3(physState.first);
    buffer.ReadVector3(physState.fifth);
    buffer.ReadVector3(physState.third);
    buffer.ReadVector3(physState.fourth);
    buffer.ReadQuaternion(physState.rotation);
    return GameActionBufferOk(buffer);
}

GameAction* GameActionPhysState::Clone() const { return new GameActionPhysState(id, state, physState); }

void GetActionValues(const GameAction& action, float& a, float& b)
{
    a = b = 0.0f;
    // The three classes are siblings, so the order of the tests does not matter. A
    // GameActionVector with (1, 2, 3) gives a = 1 and b = 2, its z being dropped; a GameActionInt
    // matches none and keeps the zeros.
    if (const auto* v2 = dynamic_cast<const GameActionVector2*>(&action))
    {
        a = v2->value.x;
        b = v2->value.y;
    }
    else if (const auto* v3 = dynamic_cast<const GameActionVector*>(&action))
    {
        a = v3->value.x;
        b = v3->value.y;
    }
    else if (const auto* f = dynamic_cast<const GameActionFloat*>(&action))
        a = f->value;
}
