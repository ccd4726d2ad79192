#pragma once
// A producer of game actions. An action belongs to the dispatcher whose queue holds it until the controls
// manager takes it over in its Update; the destructor deletes the owned actions still queued.
#include "SDK/DataStructures/Array.h"

class GameAction;

class ControlsDispatcher
{
public:
    ControlsDispatcher() = default;
    ControlsDispatcher(const ControlsDispatcher&) = delete;
    ControlsDispatcher& operator=(const ControlsDispatcher&) = delete;

    // Appends to the queue; returns the new count.
    virtual int AddAction(GameAction* action);
    // Appends straight to the pending list of the running game mode's controls manager (delivered at the
    // end of its current or next Update); returns that list's count. Without a manager the action is
    // deleted and 0 returned.
    virtual int PostAction(GameAction* action);
    // Produces this step's actions into the queue.
    virtual void Poll() = 0;
    // Count to 0; the storage stays.
    virtual void ClearActions();
    // Removes the actions from the end one by one, deleting the owned ones.
    virtual void DeleteOwnedActions();
    virtual ~ControlsDispatcher();

    bool enabled = true; // the input dispatchers produce nothing while false
    Array<GameAction*> queue;
};

// A producer that only pushes actions.
class HUDControlsDispatcher : public ControlsDispatcher
{
public:
    void Poll() override {}
};
