#pragma once
// Gathers the actions of its dispatchers once per fixed step and offers each, in order, to its listeners
// until one marks it handled; then deletes it. Owned by the running game mode. Lists keep their storage
// between steps, so a steady stream of actions does not reallocate. Main thread only.
#include "SDK/DataStructures/Array.h"

class ControlsDispatcher;
class ControlsListener;
class GameAction;

class ControlsManager
{
public:
    ControlsManager() = default;
    ControlsManager(const ControlsManager&) = delete;
    ControlsManager& operator=(const ControlsManager&) = delete;
    // Delivers and deletes whatever is still pending.
    virtual ~ControlsManager();

    // Polls each dispatcher in order, takes its queue over, then delivers. Once the owner polls per rendered
    // frame (PollDispatchers), Update only delivers: a press is then neither lost in a frame without a
    // fixed step nor seen twice in a frame with two.
    virtual void Update();
    // Polls each dispatcher in order and takes its queue over, without delivering.
    void PollDispatchers();
    bool pollPerFrame = false;
    // Actions appended during delivery (PostAction from a listener) are delivered in the same pass.
    void DeliverActions();

    // Adding a present pointer changes nothing; removal keeps the order of the others.
    void AddListener(ControlsListener* listener);
    void RemoveListener(ControlsListener* listener);
    void AddDispatcher(ControlsDispatcher* dispatcher);
    void RemoveDispatcher(ControlsDispatcher* dispatcher);

    Array<ControlsListener*> listeners;
    Array<GameAction*> pending;
    Array<ControlsDispatcher*> dispatchers;
};
