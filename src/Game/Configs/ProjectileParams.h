#pragma once
// ProjectileParams: the parameter set of one kind of ammunition of a weapon: its card, its kind (from the
// card definition's name) with the kind's display colours and size, and the rounds left in a match.
#include "Game/Configs/GameCardParams.h"
#include "SDK/GameObjects/Weapon/ProjectileParamsView.h"
#include "SDK/math/Color.h"

#include <cstdint>

class CardCfg;
class WeaponParams;

// Kind indices (display order) and kind codes (what the guns and messages carry) of the six kinds.
enum EProjectileKindIndex
{
    PROJECTILE_INDEX_AP = 0,
    PROJECTILE_INDEX_APCR = 1,
    PROJECTILE_INDEX_HEAT = 2,
    PROJECTILE_INDEX_MORTAR = 3,
    PROJECTILE_INDEX_MISSILE = 4,
    PROJECTILE_INDEX_MINE = 5,
};
enum EProjectileKindCode
{
    PROJECTILE_CODE_AP = 0,
    PROJECTILE_CODE_MISSILE = 1,
    PROJECTILE_CODE_HEAT = 2,
    PROJECTILE_CODE_APCR = 3,
    PROJECTILE_CODE_MORTAR = 4,
    PROJECTILE_CODE_MINE = 5,
};

// One row of the kind table, matched exactly against the card definition's name.
struct ProjectileKind
{
    const char* name;
    int32_t code;
    int32_t index;
    const Color* firstColor;
    const Color* secondColor; // null: none
    float size;
};
constexpr int PROJECTILE_KIND_COUNT = 6;
extern const ProjectileKind kProjectileKinds[PROJECTILE_KIND_COUNT];

// The shared display colours; sets point to them.
extern const Color ProjectileColorWhite;
extern const Color ProjectileColorShellYellow; // (252, 217, 5, 255) x 0.75, truncated
extern const Color ProjectileColorRed;
extern const Color ProjectileColorSteelBlue;
extern const Color ProjectileColorOrange;

// A flying projectile reads it through the engine's view: its pass-through limit, the kind's first colour
// as its trail, its second colour as its light and its size as the light's radius and as its tracer's length.
class ProjectileParams : public GameCardParams, public ProjectileParamsView
{
public:
    float GetPassThroughLimit() const override { return passThroughLimit; }
    const Color* GetTrailColour() const override { return firstColor; }
    const Color* GetLightColour() const override { return secondColor; }
    float GetLightRadius() const override { return size; }
    float GetTracerLength() const override { return size; }

    // Stores the card (not owned) and its definition's subtype, then Recompute.
    virtual void SetCard(CardCfg* card);
    // count = amount, truncated toward zero.
    virtual void ResetAmmo();
    // The kind values from the card definition's name; kind code 0 without a card or definition, and an
    // unknown name leaves the other kind values as they were.
    virtual void Recompute();

    float amount = 0.0f;
    int32_t spare[3] = {};
    int32_t kindIndex = 0;
    int32_t count = 0; // rounds left in the match; the guns lower it
    int32_t kindCode = 0;
    int32_t spare2[2] = {};
    float spareFactor = 1.0f;
    const Color* firstColor = nullptr;
    const Color* secondColor = nullptr;
    float size = 0.0f;
    // Mines: how far the layer hurls one (launch speed 30 m/s per unit); about 0 drops it behind the tank.
    float throwValue = 0.0f;
    CardCfg* card = nullptr;          // not owned
    WeaponParams* weapon = nullptr;   // the owning weapon set
    int32_t cardSubtype = 0;
    // What a hit of this ammunition adds on a tank: the chance of a critical (0..1) and its extra-damage
    // factor, the fire value (a fire of value / 5 per second) and the slow-down time (seconds). The stack
    // fills them from the combined card values (StackCfg::BuildProjectileParams); 0 until then.
    float criticalChance = 0.0f;
    float extraDamageFactor = 0.0f;
    float fireValue = 0.0f;
    float slowDownValue = 0.0f;
    // How much a shell of this ammunition passes through (ProjectileParamsView). No card carries it, and
    // penetration_mm is armour millimetres, not a body count: by default a shell ends in the first body.
    float passThroughLimit = 0.0f;
};
