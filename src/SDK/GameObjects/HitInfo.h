#pragma once
// The record of the hit that changes an object's state: its kind, the attacking object and the flags of
// a kill (bit 0 scored, bit 1 the scoring manager's bonus flag). Four bytes on the wire: kind, attacker
// id (16 bits, 0xFFFF for none), flags.
#include <cstdint>

class DataBuffer;
class GameObject;

struct HitInfo
{
    uint8_t kind = 0;
    GameObject* attacker = nullptr;
    uint8_t flags = 0;

    bool IsScored() const { return (flags & 1) != 0; }
    bool GetBonusFlag() const { return (flags & 2) != 0; }

    void Write(DataBuffer& buffer) const;
    // The attacker is looked up by id in the current game mode's objects; 0xFFFF, an id no object has or
    // no game mode leave it none. A short buffer reads zeros.
    void Read(DataBuffer& buffer);
};
