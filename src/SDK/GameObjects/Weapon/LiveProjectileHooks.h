#pragma once
// The live projectiles of the game layer (shells, rockets and mines in flight live in one list there, not
// in a weapon): the engine's weapon step walks them once per fixed step after the weapons, and its weapon
// draw draws them after the weapons. The game fills the hooks; empty hooks walk and draw nothing.
struct LiveProjectileHooks
{
    void (*walk)(float dt) = nullptr; // seconds
    void (*draw)(int pass) = nullptr;
};
LiveProjectileHooks& GetLiveProjectileHooks();
