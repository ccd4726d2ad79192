// What the track marks read of a tank: the ground contacts of its tank physicsTank.
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"

int TankObject::GetTrackContact(int index)
{
    if (!physicsTank)
        return -1;
    return physicsTank->GetContactWheel(index) != nullptr ? 1 : 0;
}
