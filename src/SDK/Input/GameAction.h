#pragma once
// One player command (drive, fire, aim, look, pause, menu navigation): a small heap object with an action
// number, a state and a time stamp, optionally carrying a number or a vector. Producers are
// ControlsDispatchers, consumers ControlsListeners; the running game mode's ControlsManager carries them.
//
// Binary form (little-endian, no tag or length: the reader must know the class):
//   0 id u16 | 2 state low byte | 3 time f32 | payload from 7
//   GameActionInt      7 value i32                                  (11 bytes)
//   GameActionFloat    7 extra u16, 9 value f32                     (13 bytes)
//   GameActionVector   7 value 3 x f32, 19 extra u16                (21 bytes)
//   GameActionVector2  7 value 2 x f32, 15 extra u16                (17 bytes)
//   GameActionPhysState 7 five Vector3 (second, first, fifth, third, fourth), 67 quaternion (83 bytes)
// owned and handled are not written; reading leaves them as they are.
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class DataBuffer;

using GameActionId = uint16_t;

// State of an action: pressed / input started, continuing analog input, released / input back at zero.
struct GameActionState
{
    enum : int
    {
        Begin = 0,
        Update = 1,
        End = 2,
    };
};

constexpr int GAME_ACTION_BASE_BYTES = 7;
constexpr int GAME_ACTION_INT_BYTES = 11;
constexpr int GAME_ACTION_FLOAT_BYTES = 13;
constexpr int GAME_ACTION_VECTOR_BYTES = 21;
constexpr int GAME_ACTION_VECTOR2_BYTES = 17;
constexpr int GAME_ACTION_PHYS_STATE_BYTES = 83;

class GameAction
{
public:
    // owned = true, handled = false, time = now.
    GameAction(GameActionId id, int state);

    // Write and read the fields of the binary form; false when the buffer refused a field (a failed read
    // leaves zeros in the fields it could not read).
    virtual bool WriteTo(DataBuffer& buffer) const;
    virtual bool ReadFrom(DataBuffer& buffer);
    // A new heap copy with the same id, state and payload, stamped anew and not handled.
    virtual GameAction* Clone() const;
    virtual ~GameAction() = default;

    bool owned;       // the dispatcher that still holds the action deletes it
    GameActionId id;
    int state;        // GameActionState
    bool handled;     // set by a consuming listener; stops delivery to later listeners
    float time;       // GetTimeSeconds at construction

protected:
    void WriteBase(DataBuffer& buffer) const;
    void ReadBase(DataBuffer& buffer);
};

class GameActionInt : public GameAction
{
public:
    GameActionInt(GameActionId id, int state, int32_t value);
    bool WriteTo(DataBuffer& buffer) const override;
    bool ReadFrom(DataBuffer& buffer) override;
    GameAction* Clone() const override;

    int32_t value;
};

class GameActionFloat : public GameAction
{
public:
    GameActionFloat(GameActionId id, int state, float value, uint16_t extra);
    bool WriteTo(DataBuffer& buffer) const override;
    bool ReadFrom(DataBuffer& buffer) override;
    GameAction* Clone() const override;

    float value;
    uint16_t extra; // sub-selector, e.g. the fire trigger of action 7
};

class GameActionVector : public GameAction
{
public:
    GameActionVector(GameActionId id, int state, float x, float y, float z, uint16_t extra);
    bool WriteTo(DataBuffer& buffer) const override;
    bool ReadFrom(DataBuffer& buffer) override;
    GameAction* Clone() const override;

    Vector3 value;
    uint16_t extra;
};

class GameActionVector2 : public GameAction
{
public:
    GameActionVector2(GameActionId id, int state, float x, float y, uint16_t extra);
    bool WriteTo(DataBuffer& buffer) const override;
    bool ReadFrom(DataBuffer& buffer) override;
    GameAction* Clone() const override;

    Vector2 value;
    uint16_t extra;
};

// A physics body state: five vectors and an orientation.
struct PhysState
{
    Vector3 first;
    Vector3 second;
    Vector3 third;
    Vector3 fourth;
    Vector3 fifth;
    Quaternion rotation;
};

class GameActionPhysState : public GameAction
{
public:
    GameActionPhysState(GameActionId id, int state, const PhysState& physState);
    bool WriteTo(DataBuffer& buffer) const override;
    bool ReadFrom(DataBuffer& buffer) override;
    GameAction* Clone() const override;

    PhysState physState;
};

// An action's two values whatever its payload: a vector's x and y, a number and 0; zeros for the others.
void GetActionValues(const GameAction& action, float& a, float& b);
