/*
 * Hands out one shared hook table, built on first call.
 */
#include "SDK/GameObjects/Weapon/LiveProjectileHooks.h"

LiveProjectileHooks& GetLiveProjectileHooks()
{
    static LiveProjectileHooks s_hooks;
    return s_hooks;
}
