#include "SDK/Physics/PhysicsPartHooks.h"

namespace
{
PhysicsPartHooks g_hooks;
}

void SetPhysicsPartHooks(const PhysicsPartHooks& hooks) { g_hooks = hooks; }
const PhysicsPartHooks& GetPhysicsPartHooks() { return g_hooks; }
void ResetPhysicsPartHooks() { g_hooks = PhysicsPartHooks(); }
