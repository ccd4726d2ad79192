#pragma once
// Particle configurations by file name and the effect manager's entry point, in their least form: the
// configuration files and the manager's update and drawing are the effects work's and grow here in place.
// Until then a configuration exists only when registered, so asking for a file nobody registered gives
// none and its users spawn nothing. Main thread only.
#include <string>

class PSystem;

class PConfig
{
public:
    std::string name;
    float sizeScale = 1.0f; // the base scale of systems made from it
};

class PCfgMgr
{
public:
    // The configuration of that name, or none.
    static PConfig* GetConfig(const char* name);
    // Adds (or finds) the configuration of that name; the manager owns it.
    static PConfig* Register(const char* name);
    // Deletes every configuration (tests, shut-down); systems must not use them afterwards.
    static void Reset();
};

// Hands an effect to the effect manager, which owns it from then on; an effect already handed over is
// not added twice.
void AddEffect(PSystem* effect);
// Effects handed over and not yet deleted.
int GetEffectCount();
// Deletes every effect handed over.
void ClearEffects();
