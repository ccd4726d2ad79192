#pragma once
// HudDamageIndicator: one arrow for each recent hit on the HUD's unit, pointing toward where the damage came
// from. An entry lives 3.25 s; a change of the HUD's owner drops them all. This is the least the match's
// damage handling needs: the entries are kept and aged, nothing is drawn yet.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameHUD/HudObject.h"

class GameHUD;
class GameObject;
class Weapon;

class HudDamageIndicator : public HudObject
{
public:
    static constexpr float ENTRY_TIME = 3.25f; // seconds an arrow lives

    struct TDamageSourceEntry
    {
        float localAngle = 0.0f; // radians: the source in the owner's own frame, atan2(x, -z)
        float worldAngle = 0.0f; // radians: atan2(dx, -dz) of source minus owner
        float ownerYaw = 0.0f;   // radians: the owner's yaw at the hit
        float timeLeft = ENTRY_TIME;
        int kind = 0;
    };
    static_assert(sizeof(TDamageSourceEntry) == 20);

    // The HUD whose owner the arrows are about (not owned).
    explicit HudDamageIndicator(GameHUD* hud);

    // A hit on the HUD's owner by the weapon, whose owner is the source; nothing without both owners.
    void AddDamageSource(Weapon* weapon);
    // Drops the entries on an owner change; ages them and removes the spent ones, keeping the order.
    void Update() override;
    bool HitTest(float, float) override { return false; }

    const Array<TDamageSourceEntry>& GetEntries() const { return entries; }

private:
    GameHUD* m_hud = nullptr;
    GameObject* lastOwner = nullptr; // a key only, never dereferenced
    Array<TDamageSourceEntry> entries;
};
