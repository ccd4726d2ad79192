#pragma once
// The player statistics that combat feeds, keyed by the build id of an object's stack. The player-data
// layer fills these entries when it starts; an empty entry is skipped, so the engine counts nothing
// before (or without) a player profile.
class StackCfg;

struct ObjectStatisticsHooks
{
    int (*getBuildId)(StackCfg* stack) = nullptr; // without it every build id is 0
    void (*addWeaponKill)(int buildId) = nullptr;
    void (*addWeaponDeath)(int buildId) = nullptr;
    void (*addWeaponDamageDone)(int buildId, int amount) = nullptr;
    void (*addWeaponDamageReceived)(int buildId, int amount) = nullptr;
};

ObjectStatisticsHooks& GetObjectStatisticsHooks();
// Empties every entry (tests).
void ResetObjectStatisticsHooks();
