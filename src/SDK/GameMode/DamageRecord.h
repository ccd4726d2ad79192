#pragma once
// DamageRecord: one piece of damage as the match layer reports and replicates it (the game listener's
// OnDamage, the match protocol). Its wire form is 12 bytes, little-endian:
//   0  2  attacker's object id (low 16 bits; 0xFFFF for none)
//   2  4  amount (the float's 32 bits)
//   6  2  second attacker's object id (as above)
//   8  4  damage kind (the receiver keeps the low 4 bits as the object's attacker mode; 8 = train)
// GameMode::WriteDamageRecord / ReadDamageRecord write and read it; reading resolves the ids against the
// current mode's objects (an id that matches none reads as none).
#include <cstdint>

class GameObject;

constexpr int kDamageRecordBytes = 12;
constexpr int32_t kDamageKindTrain = 8;

struct DamageRecord
{
    GameObject* attacker = nullptr;       // credited with the damage; not owned
    GameObject* secondAttacker = nullptr; // a further object credited when it is not the first
    float amount = 0.0f;
    int32_t kind = 0;
};
