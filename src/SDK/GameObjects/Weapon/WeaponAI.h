#pragma once
// The aiming AI a weapon may own. So far the least the snapshots need: its saved-state trio, which the
// aiming behaviour's kinds override (the base saves nothing and is always valid).
class DataBuffer;

class WeaponAI
{
public:
    virtual ~WeaponAI() = default;
    virtual bool SaveState(DataBuffer& /*buffer*/) { return true; }
    virtual bool LoadState(DataBuffer& /*buffer*/) { return true; }
    // Once every object was read: whether the links it read make sense.
    virtual bool IsStateValid() { return true; }
};
