/*
 * Keeps the fired projectiles in one shared array and steps, draws and deletes them from there.
 * Flight and drawing are left to each projectile's gun; the code here finds that gun and guards
 * the walk. Calls made during a walk can shrink the array, so the loops that step, draw or delete
 * run from the end and recheck the index before using it. InstallLiveProjectileHooks has to run
 * before the hooks lead to the walk and the draw.
 */
#include "Game/GameObjects/Weapons/LiveProjectiles.h"

#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameObjects/Weapon/LiveProjectileHooks.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/utils/Debug.h"

namespace
{
Array<Projectile*>& LiveList()
{
    // Built on the first call, so code that runs during static initialization can already use the
    // list.
    static Array<Projectile*> s_live;
    return s_live;
}

ProjectileGun* GunOf(Projectile* projectile)
{
    // Null for a null projectile, for one without a gun and for a gun outside the family; callers
    // treat the three alike.
    return projectile && projectile->gun ? projectile->gun->AsProjectileGun() : nullptr;
}

void WalkLiveProjectiles(float /*dt*/) { UpdateAllProjectiles(); }
void DrawLiveProjectiles(int pass) { DrawAllProjectiles(pass); }
} // namespace

void AddProjectile(Projectile* projectile)
{
    if (projectile)
        LiveList().Add(projectile);
}

void RemoveProjectile(Projectile* projectile)
{
    Array<Projectile*>& live = LiveList();
    for (int i = 0; i < live.Length(); ++i)
        if (live[i] == projectile)
        {
            live.RemoveAt(i);
            return;
        }
}

const Array<Projectile*>& GetLiveProjectiles() { return LiveList(); }

void UpdateAllProjectiles()
{
    Array<Projectile*>& live = LiveList();
    // With five projectiles and i at 4, a contact that removes three leaves two: i = 3 and i = 2
    // are skipped and the walk goes on at 1.
    for (int i = live.Length() - 1; i >= 0; --i)
    {
        // A contact may end more than its own projectile (a gun deleted by a kill takes its shots along).
        if (i >= live.Length())
            continue;
        Projectile* projectile = live[i];
        if (ProjectileGun* gun = GunOf(projectile))
            gun->HandleProjectileContact(projectile);
        else
        {
            // Taken out before the delete, so nothing the destructor reaches can find the dying
            // projectile in the list. A null entry also ends here, where the delete does nothing.
            live.RemoveAt(i);
            delete projectile;
        }
    }
}

void DrawAllProjectiles(int pass)
{
    Array<Projectile*>& live = LiveList();
    if (live.Length() == 0)
        return;
    if (Graphics* device = Graphics::GetInstance())
    {
        // Set once for the whole batch; without a device the guns are still called.
        device->blendState = BlendState::Opaque;
        device->depthState = DepthState::TestWriteLessEqual;
        device->rasterizerState = RasterizerState::CullBack;
    }
    for (int i = live.Length() - 1; i >= 0; --i)
    {
        if (i >= live.Length())
            continue;
        if (ProjectileGun* gun = GunOf(live[i]))
            gun->DrawProjectile(live[i], pass);
    }
}

void DeleteAllProjectiles()
{
    Array<Projectile*>& live = LiveList();
    for (int i = live.Length() - 1; i >= 0; --i)
    {
        if (i >= live.Length())
            continue;
        Projectile* projectile = live[i];
        live.RemoveAt(i);
        delete projectile;
    }
}

void ForgetObjectInProjectiles(GameObject* object)
{
    if (!object)
        return;
    Array<Projectile*>& live = LiveList();
    for (int i = live.Length() - 1; i >= 0; --i)
    {
        Projectile* projectile = live[i];
        if (!projectile)
            continue;
        projectile->OnObjectRemoved(object);
        if (projectile->ignoreObject == object)
            projectile->ignoreObject = nullptr;
    }
}

void DeleteOwnProjectiles(ProjectileGun* gun)
{
    Array<Projectile*>& live = LiveList();
    for (int i = live.Length() - 1; i >= 0; --i)
    {
        if (i >= live.Length())
            continue;
        Projectile* projectile = live[i];
        // Compared as the engine weapon: the gun may be in its destructor.
        if (!projectile || projectile->gun != static_cast<Weapon*>(gun))
            continue;
        DebugLog("\nREMOVING PROJECTILE FOR %p", static_cast<void*>(gun));
        live.RemoveAt(i);
        delete projectile;
    }
}

void InstallLiveProjectileHooks()
{
    LiveProjectileHooks& hooks = GetLiveProjectileHooks();
    hooks.walk = &WalkLiveProjectiles;
    hooks.draw = &DrawLiveProjectiles;
}
