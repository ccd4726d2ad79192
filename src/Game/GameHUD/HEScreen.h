#pragma once
// HEScreen: the game's viewer of on-screen markers ("hudEntities"). Each marker draws the damage records of
// its object's hit information as "-<amount>" at the object's place on the screen, moving away from it by
// 175 x the HUD scale x (1 - ratio) along the record's direction and fading while less than half of its
// display time is left.
#include "SDK/GameHUD/HEViewer.h"

class HEScreen : public HEViewer
{
public:
    static constexpr float DAMAGE_RISE = 175.0f; // layout pixels at HUD scale 1

    HEScreen(CSprite* sprite, CFont* font) : HEViewer(sprite, font) {}
    HudEntity* NewEntity(IHudEntity* target) override;
    // Stamps the current game time as the hit time of the object's marker; nothing when it has none.
    void MarkHit(IHudEntity* object);

    // Where the damage text of a record is drawn and how opaque (0..1), from the marker's screen point.
    static void PlaceDamage(float markerX, float markerY, float dirX, float dirY, float ratio, float hudScale,
                            float* x, float* y, float* alpha);
};

class HEScreenEntity : public HudEntity
{
public:
    void Draw() override;
};
