#pragma once
// A weapon as its owner object sees it: the owner, the slot and index in the owner's list, the current
// target, and the per-step call the owner makes. Firing, reloading and shot movement run once per step from
// the game mode's weapon update, never from the owner's UpdateReload, so shots are not stepped twice.
#include <cstdint>

class GameObject;

class Weapon
{
public:
    virtual ~Weapon() = default;

    // The owner's per-step call: nothing in the base (see above).
    virtual void UpdateReload() {}
    // Drops the current target.
    virtual void ClearTarget() { target = nullptr; }
    void SetOwner(GameObject* object) { owner = object; }
    GameObject* GetOwner() const { return owner; }

    GameObject* owner = nullptr;  // not owned
    GameObject* target = nullptr; // not owned
    int32_t slot = 0;
    uint8_t index = 0;    // position in the owner's list
    uint8_t grouped = 0;
};
