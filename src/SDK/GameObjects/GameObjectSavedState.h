#pragma once
// GameObjectSavedState: one game object's placement and life state, written to and read from a DataBuffer
// and put back on the object (GameObject::RestoreSavedState). Vehicles derive their full-state records from
// it, doing the base's work first and then their own fields; sub-states follow everything else.
//
// Wire form (little-endian, 101 bytes for the base): position (3 floats), orientation (x, y, z, w),
// transform (16 floats in storage order), reserved word (u32), time (float: the recorder's clock when it
// was taken), state (byte), then each sub-state as it writes itself.
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class DataBuffer;
class GameObject;

constexpr int SAVED_STATE_BYTES = 12 + 16 + 64 + 4 + 4 + 1;
static_assert(SAVED_STATE_BYTES == 101);

// A record a provider attaches to saved states; it writes and reads itself behind the base fields.
class SavedSubState
{
public:
    virtual ~SavedSubState() = default;
    virtual void Write(DataBuffer& buffer) = 0;
    virtual void Read(DataBuffer& buffer) = 0;
};

// Makes the sub-state that a saved state holds for it.
class SavedSubStateProvider
{
public:
    virtual ~SavedSubStateProvider() = default;
    virtual SavedSubState* NewSubState() = 0;
};

class GameObjectSavedState
{
public:
    static constexpr int kMaxSubStates = 8;

    GameObjectSavedState() = default;
    // Deletes the sub-states.
    virtual ~GameObjectSavedState();
    GameObjectSavedState(const GameObjectSavedState&) = delete;
    GameObjectSavedState& operator=(const GameObjectSavedState&) = delete;

    // Position, orientation, world transform and state of the object; sub-states, the reserved word and the
    // time are left as they are.
    virtual void Capture(GameObject* object);
    // Appends the provider's record while fewer than eight are held; otherwise nothing.
    virtual void AddSubState(SavedSubStateProvider* provider);
    virtual void Write(DataBuffer& buffer);
    virtual void Read(DataBuffer& buffer);

    int GetSubStateCount() const { return m_subStateCount; }
    SavedSubState* GetSubState(int i) const { return i >= 0 && i < m_subStateCount ? m_subStates[i] : nullptr; }

    Vector3 position;
    Quaternion orientation;
    Matrix transform;
    uint32_t reserved = 0; // nothing sets it: only written, read and copied
    float time = 0.0f;     // seconds
    uint8_t state = 0;     // the object's GameObjectState

private:
    SavedSubState* m_subStates[kMaxSubStates] = {};
    int32_t m_subStateCount = 0;
};
