/*
 * Holds one process-wide hook table: setting replaces both hooks together, resetting makes both
 * null again.
 */
#include "SDK/Physics/PhysicsPartHooks.h"

namespace
{
PhysicsPartHooks g_physicsPartHooks;
}

void SetPhysicsPartHooks(const PhysicsPartHooks& hooks) { g_physicsPartHooks = hooks; }
const PhysicsPartHooks& GetPhysicsPartHooks() { return g_physicsPartHooks; }
void ResetPhysicsPartHooks() { g_physicsPartHooks = PhysicsPartHooks(); }
