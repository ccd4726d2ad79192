// What the track marks read of a tank: the ground contacts of its tank physics.
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"

int TankObject::GetTrackContact(int index)
{
    if (!physics)
        return -1;
    return physics->GetContactWheel(index) != nullptr ? 1 : 0;
}
