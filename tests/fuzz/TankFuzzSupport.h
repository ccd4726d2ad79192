#pragma once
// A bare tank for the tank record targets: enabled and alive in a mode of its own, with an actor, a main
// gun of three ammunition entries and no body, so that only the records' own checks stand between the input
// and the tank's state.
#include "FuzzSupport.h"

#include "Game/Configs/ProjectileParams.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"

#include <cmath>
#include <cstdlib>

namespace fuzz
{
struct BareTank
{
    BareTank()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        config.magSize_int = 3;
        gun = new ProjectileGun(&config);
        for (ProjectileParams& entry : entries)
            gun->AddAmmoType(&entry);
        tank.Init();
        tank.AddWeaponEntry(gun);
        tank.mainGun = gun;
        actor.SetObject(&tank);
        tank.SetActor(&actor);
        mode->AddObject(&tank);
        mode->EnableObject(&tank);
    }
    // The inputs within -1..1, every blend time and the drawn position finite.
    void Check()
    {
        for (float v : {tank.pitchInput, tank.yawInput, tank.steerInput, tank.throttleInput})
            if (!(v >= -1.0f && v <= 1.0f))
                abort();
        for (float v : {tank.posBlendTime, tank.posBlendDuration, tank.rotBlendTime, tank.rotBlendDuration,
                        tank.renderPosition.x, tank.renderPosition.y, tank.renderPosition.z, tank.GetLife()})
            if (!std::isfinite(v))
                abort();
        if (gun->shotsInClip < 0 || gun->shotsInClip > 3)
            abort();
    }

    GameMode* mode = nullptr;
    WeaponCfg config;
    ProjectileParams entries[3];
    ProjectileGun* gun = nullptr;
    TankObject tank;
    GameActor actor;
};
} // namespace fuzz
