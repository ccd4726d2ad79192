#pragma once
// HudDamageIndicator: one arrow for each recent hit on the HUD's unit, pointing toward where the damage came
// from. An entry lives 3.25 s; a change of the HUD's owner drops them all. With a sprite, each arrow is the
// piece of the arrows frame its kind selects, drawn on a circle around the widget's position, turned with the
// camera so that it keeps pointing at the source's world direction; it flashes in and fades out.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

class GameHUD;
class GameObject;
class Weapon;

class HudDamageIndicator : public HudObject
{
public:
    static constexpr float ENTRY_TIME = 3.25f; // seconds an arrow lives
    static constexpr int ARROWS_FRAME = 28;    // the sprite frame whose pieces are the arrows, one per kind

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

    // A hit on the HUD's owner by the weapon, whose owner is the source; nothing without both owners. The
    // weapon's hit result picks the arrow (ArrowKind) and a hit that did damage splashes the lens toward the
    // source, the harder the larger its share of the owner's life.
    void AddDamageSource(Weapon* weapon);
    // The arrow of a hit by its direct and splash damage: 1 for a direct hit that did nothing to a marked
    // result, else 0 for a direct hit, 2 for a splash.
    static int ArrowKind(float directDamage, float splashDamage, bool marked);
    // The lens splash of a hit taking that share of the life: 0.25 up to a tenth, growing to 1 at a quarter.
    static float LensDirtStrength(float lifeShare);
    // Where on the lens a source lies for a camera (world transform) and projection: its screen direction,
    // scaled so that a point in front keeps its place up to the screen's edge and one behind is pushed to it.
    static Vector2 LensDirtDirection(const Matrix& cameraTransform, const Matrix& projection, const Vector3& source);
    // Drops the entries on an owner change; ages them and removes the spent ones, keeping the order.
    void Update() override;
    // Each arrow of the entries around the widget's position (nothing without a sprite or while hidden).
    void Draw() override;
    bool HitTest(float, float) override { return false; }
    bool OnTouchDown(int, int, int) override { return false; }
    bool OnTouchUp(int, int, int) override { return false; }
    bool OnTouchMove(int, int, int) override { return false; }

    // How an arrow with timeLeft seconds to go looks: its alpha (0..255: a flash from full to nothing over the
    // first 0.25 s, then full, fading out over the last 1.5 s) and its scale (2 shrinking to 1 over the first
    // 0.5 s).
    static void ArrowLook(float timeLeft, float* alpha, float* scale);
    // Where the arrow of an entry goes and how it is turned, for a camera of the given yaw: on the circle of
    // the given radius around (centreX, centreY).
    static void ArrowPlace(const TDamageSourceEntry& entry, float cameraYaw, float centreX, float centreY,
                           float radius, float* x, float* y, float* angle);

    const Array<TDamageSourceEntry>& GetEntries() const { return entries; }

private:
    GameHUD* m_hud = nullptr;
    GameObject* lastOwner = nullptr; // a key only, never dereferenced
    Array<TDamageSourceEntry> entries;
};
