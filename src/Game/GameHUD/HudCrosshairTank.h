#pragma once
// The tank HUD's crosshair ("cross1"), bound to the HUD owner's main gun. Each fixed update it searches the
// gun's line of fire through the physics world for the object it meets (the crosshair's target), predicts
// the damage a shot would do to a target tank, measures the distance along the camera's view and projects
// the line's end to the screen, where a smoothed point carries the spread ring. Each frame it draws a fixed
// reticle at the screen centre, the ring (HudGappedCircle), the reload sweep and time, the view distance,
// the tank's speed, the damage estimate and a timed label; reticle and ring turn red while the gun is loaded
// and the line rests on an enemy. The auto-aim lock decides how far the line is followed.
//
// The weapon, its owner and the target are not owned; the ring is. Nothing happens without a weapon.
#include "Game/GameHUD/HudGappedCircle.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudCrosshair.h"
#include "SDK/GameObjects/Weapon/WeaponHitResult.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

class Weapon;

class HudCrosshairTank : public HudCrosshair, public IHudCrosshair
{
public:
    static constexpr float kSearchStep = 300.0f;   // metres per ray of a line search
    static constexpr float kFarSearch = 1500.0f;   // metres: the longest line searched
    static constexpr float kStartRayLength = 300.0f;
    static constexpr uint16_t kLineOfFireMask = kCollisionSightMask;
    static constexpr uint16_t kLineOfFireGroup = kCollisionRays;

    // What a stepped line search found: the collision of the first body met (hit), the end point (the contact
    // point, or the last segment's end; the origin's zero when nothing was cast), and how it was cast.
    struct LineSearch
    {
        PhysicsCollisionInfo info;
        CollisionBody* body = nullptr; // the body met; null when none
        Vector3 end;
        float step = 0.0f; // metres per ray
        int rays = 0;      // rays cast
        bool Hit() const { return body != nullptr; }
    };

    // The estimate of a shot at the target: what the target's damage routines add up for a shot of the
    // bound weapon, and their bookkeeping.
    struct DamageEstimate
    {
        float direct = 0.0f;
        float splash = 0.0f;
        WeaponHitResult record;
        void Clear()
        {
            direct = splash = 0.0f;
            record.Clear();
        }
    };

    HudCrosshairTank(CSprite* sprite, CFont* font);
    ~HudCrosshairTank() override;

    void Update() override;
    void Draw() override;
    // Searches the line of fire; sets target, damage estimate, aimScreenPoint and position.
    virtual void LockTarget();
    // viewRange: the distance along the camera's view to the first body, -1 when none within 1500 m.
    virtual void MeasureViewRange();

    // Binds the weapon (null unbinds it).
    void SetWeapon(Weapon* bound) { weapon = bound; }
    // The label text for a time (seconds); at most 127 characters, an empty text clears it.
    using HudCrosshair::SetLabel;
    void SetLabel(const char16_t* text, float seconds);
    // The target goes when its object leaves the match.
    void ForgetObject(GameObject* object) override;

    // The line from origin along the unit direction, in rays of at most 300 m; the first body that the
    // auto-aim filter lets through (the shooter and its friends pass) ends it.
    LineSearch SearchLine(const Vector3& origin, const Vector3& direction, float length) const;
    // Rays a search of that length casts and their length: none for a non-finite or non-positive length,
    // and never past 1500 m (a stray lock distance would cast millions of rays).
    static int SearchSteps(float length, float* step);

    // The texts the draw shows (UTF-16, at most `size` units with the terminator).
    static void FormatRange(float metres, char16_t* out, int size);
    // False when the speed (metres per second) is too slow to show.
    static bool FormatSpeed(float metresPerSecond, char16_t* out, int size);
    // The reload sweep as a sector in turns; false when the gun is (nearly) loaded and nothing is drawn.
    static bool GetSweep(float progress, float* from, float* to);

    GameObject* GetCrosshairTarget() const override { return target; }
    float GetPredictedHitDamage() const override { return damageEstimate.direct; }
    float GetPredictedSplashDamage() const override { return damageEstimate.splash; }
    HudGappedCircle* GetRing() const { return ring; }
    const LineSearch& GetLastSearch(int index) const { return searches[index == 0 ? 0 : 1]; }
    int GetSearchCount() const { return searchCount; }

    GameObject* target = nullptr; // not owned; none while aiming at nothing
    Vector2 position;             // smoothed screen point of impact (pixels)
    Weapon* weapon = nullptr;     // not owned
    float labelTime = 0.0f;       // seconds left to show the label
    char16_t label[TEXT_UNITS] = {};
    DamageEstimate damageEstimate;
    char16_t damageText[TEXT_UNITS] = {};

    Vector2 aimScreenPoint;            // unsmoothed screen point of impact
    float ringRadius = 0.0f;           // pixels
    float lockRayLength = kStartRayLength; // metres searched without a lock
    float hitDistance = -1.0f;         // muzzle to the searched line's end; -1 until measured
    float viewRange = -1.0f;           // metres; -1 when no body within 1500 m
    bool aimInFront = true;            // the point of impact lies in front of the camera
    float spread = 0.0f;
    bool hostile = false;   // the line rests on an enemy and the gun is loaded
    bool aimingType2 = false;
    bool grey = false;      // the tank's pointing module is switched off

private:
    // The weapon owner's muzzle (the tank's gun direction and gun transform for a tank); false without one.
    bool GetMuzzle(Vector3& position, Vector3& direction) const;
    void EstimateDamage(const LineSearch& used, const Vector3& direction);
    void UpdateRing();

    HudGappedCircle* ring = nullptr; // owned
    LineSearch searches[2];          // the searches of the last LockTarget
    int searchCount = 0;
};
