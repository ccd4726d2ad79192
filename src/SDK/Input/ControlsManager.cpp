/*
 * Moves actions from the dispatchers' queues into one pending list, then walks that list past the
 * listeners. The pointers change hands without a copy: polling takes them from the queue and
 * DeliverActions deletes them. Listeners and dispatchers are only referred to, not deleted.
 */
#include "SDK/Input/ControlsManager.h"

#include "SDK/Input/ControlsDispatcher.h"
#include "SDK/Input/ControlsListener.h"
#include "SDK/Input/GameAction.h"

ControlsManager::~ControlsManager()
{
    // Comes first because delivery still needs the listeners, so those registered must be alive
    // here.
    DeliverActions();
    listeners.Free();
    pending.Free();
    dispatchers.Free();
}

void ControlsManager::AddListener(ControlsListener* listener)
{
    if (!listeners.Contains(listener))
        listeners.Add(listener);
}

void ControlsManager::RemoveListener(ControlsListener* listener) { listeners.Remove(listener); }

void ControlsManager::AddDispatcher(ControlsDispatcher* dispatcher)
{
    if (!dispatchers.Contains(dispatcher))
        dispatchers.Add(dispatcher);
}

void ControlsManager::RemoveDispatcher(ControlsDispatcher* dispatcher) { dispatchers.Remove(dispatcher); }

void ControlsManager::Update()
{
    if (!pollPerFrame)
        PollDispatchers();
    DeliverActions();
}

void ControlsManager::PollDispatchers()
{
    for (int d = 0; d < dispatchers.Length(); ++d)
    {
        ControlsDispatcher* dispatcher = dispatchers[d];
        if (!dispatcher)
            continue;
        dispatcher->Poll();
        for (GameAction* action : dispatcher->queue)
            pending.Add(action);
        // The pointers now sit in pending; left in the queue too, they would be delivered and
        // deleted twice.
        dispatcher->ClearActions();
    }
}

void ControlsManager::DeliverActions()
{
    // The count is read again at every turn: listeners may post further actions while we deliver.
    for (int i = 0; i < pending.Length(); ++i)
    {
        GameAction* action = pending[i];
        if (!action)
            continue;
        for (int l = 0; l < listeners.Length(); ++l)
        {
            ControlsListener* listener = listeners[l];
            if (!listener)
                continue;
            // Tested before each call, so an action that arrives handled reaches no listener and
            // is just deleted.
            if (action->handled)
                break;
            listener->OnControl(*action);
        }
        delete action;
        pending[i] = nullptr;
    }
    pending.Clear();
}
