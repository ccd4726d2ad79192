/*
 * Keeps a producer's queue and its hand-over: queued actions wait for the manager, posted ones
 * skip the queue.
 */
#include "SDK/Input/ControlsDispatcher.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/Input/GameAction.h"

int ControlsDispatcher::AddAction(GameAction* action)
{
    queue.Add(action);
    return queue.Length();
}

int ControlsDispatcher::PostAction(GameAction* action)
{
    GameMode* mode = GetCurrentGameMode();
    ControlsManager* manager = mode ? mode->GetControlsManager() : nullptr;
    if (!manager)
    {
        // PostAction takes the action over on both paths, so after a return of 0 the pointer is
        // dead.
        delete action;
        return 0;
    }
    manager->pending.Add(action);
    return manager->pending.Length();
}

void ControlsDispatcher::ClearActions() { queue.Clear(); }

void ControlsDispatcher::DeleteOwnedActions()
{
    while (!queue.IsEmpty())
    {
        GameAction* action = queue.Pop();
        // An action with owned false only leaves the queue and stays allocated.
        if (action && action->owned)
            delete action;
    }
}

ControlsDispatcher::~ControlsDispatcher()
{
    DeleteOwnedActions();
    queue.Free();
}
