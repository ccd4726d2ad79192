#pragma once
// The tank HUD's crosshair ("cross1"): the engine's crosshair plus what the outline of the player's tank
// reads of it, the object it aims at and the damage it predicts for a shot at that object, direct hit and
// splash. The line-of-fire search that fills them each update grows here.
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudCrosshair.h"

class HudCrosshairTank : public HudCrosshair, public IHudCrosshair
{
public:
    HudCrosshairTank(CSprite* sprite, CFont* font) : HudCrosshair(sprite, font) {}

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
};
