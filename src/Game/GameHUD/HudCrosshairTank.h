#pragma once
// The tank HUD's crosshair ("cross1"): the engine's crosshair plus what the outline of the player's tank
// reads of it, the object it aims at and the damage it predicts for a shot at that object, direct hit and
// splash. Each update searches the main gun's line of fire for the object it meets; the damage estimate
// grows here.
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudCrosshair.h"
#include "SDK/math/Vector3.h"

class HudCrosshairTank : public HudCrosshair, public IHudCrosshair
{
public:
    HudCrosshairTank(CSprite* sprite, CFont* font) : HudCrosshair(sprite, font) {}

    // The engine's crosshair, then the line-of-fire search.
    void Update() override;
    // The object the line of fire of the HUD owner's main gun meets (friends and the shooter let it through):
    // up to the locked target's distance and on past it while the auto-aim holds a lock, else along a line
    // that creeps from 300 m out to 1500 m. Sets target and hitDistance.
    virtual void LockTarget();

    GameObject* GetCrosshairTarget() const override { return target; }
    float GetPredictedHitDamage() const override { return damageEstimate.direct; }
    float GetPredictedSplashDamage() const override { return damageEstimate.splash; }

    struct DamageEstimate
    {
        float direct = 0.0f;
        float splash = 0.0f;
    };

    GameObject* target = nullptr; // not owned; none while aiming at nothing
    DamageEstimate damageEstimate;
    float lockRayLength = 300.0f; // metres searched without a lock
    float hitDistance = -1.0f;    // muzzle to the searched line's end; -1 while nothing was met
};
