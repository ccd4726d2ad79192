#pragma once
// The game-object base, reduced to what the controls need: the control handler that receives the
// player's actions through the actor, and the airplane query.
class GameAction;
class AirplaneObject;

class GameObject
{
public:
    virtual ~GameObject() = default;
    // The player's actions; true when handled. The base takes every action.
    virtual bool HandleControlEvent(GameAction& /*action*/) { return true; }
    // The object as an airplane, or null for every other kind.
    virtual AirplaneObject* AsAirplane() { return nullptr; }
};
