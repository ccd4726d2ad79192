#pragma once
// The scripted player that walks through the tutorial, phase by phase, as a player who follows the tips does.
// The headless walkthrough (tests/Game/GameModes) gives it the match's controls as its hands; the run under
// Xvfb (tests/start_run) the real keyboard and mouse.
#include "Game/GameModes/GameModeTutorial.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameObjects/Weapon/IgnoreTargetTest.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

// The scripted player of the walkthrough. Its hands are the match's controls: it closes tips with the fire
// key, drives to the way points and turns the hull onto enemy 0 for the sight with the drive and steer keys,
// zooms with the zoom key, switches to the mortar and back with the mortar key, ranges the mortar with the
// pointer's aim motion and fires it with the fire key. A tank holding its turret in world space (the player's
// "control_flags" default) keeps the mortar's bearing whatever the hull does: the walker turns it with the
// pointer's sideways motion instead, as a player would. Its gun's shots are a hand of their own (`shoot`, true
// when a shell left): without one, shells are fired from the muzzle straight at the target's middle (a
// headless run has no view to aim); a run with the real keyboard and mouse aims and fires as a player does.
// Either way the shells are real, so every target dies of the damage they do; in the fights it holds fire
// while an ally stands in the line and drives to clear it, as a player would. The script hands it ally 3,
// and the final group's hits on that tank light the damage indicator.
class TutorialWalker
{
public:
    TutorialWalker(GameModeTutorial* tutorial, std::function<void(int, int)> send,
                   std::function<void(float, float)> aim, std::function<bool(int)> shoot = nullptr)
        : mode(tutorial), send(std::move(send)), aim(std::move(aim)), shoot(std::move(shoot))
    {
    }

    void Act(float now)
    {
        clock = now;
        TankObject* tank = mode->GetPlayerTank();
        if (!tank)
            return;
        if (mode->IsTipOpen())
        {
            Hold(false, 0);
            if (tipSince < 0.0f)
                tipSince = now;
            if (now - tipSince > 1.5f)
            {
                Press(TUTORIAL_ACTION_FIRE);
                tipSince = -1.0f;
            }
            return;
        }
        tipSince = -1.0f;
        const int phase = mode->GetPhase(), step = mode->GetStep();
        bool driving = false;
        switch (phase)
        {
        case 2:
            if (step == 0)
                driving = DriveTo(tank, Point("player_init1"));
            // The sight on enemy 0: the hull turned toward it with the steer keys until the gun's line of fire
            // meets it.
            if (step == 2)
                driving = Face(tank, mode->GetEnemy(0)->GetPosition());
            break;
        case 3:
            // The first shot sets the world going again; then, from the way point itself, where no ally
            // stands in the line of fire (the tank stops short of it when the phase moves on).
            if (step >= 1 && !mode->IsFireLocked() && Alive(0))
            {
                if (mode->GetTimeMultiplier() < 1.0f)
                    Shoot(0);
                else if (!(driving = DriveTo(tank, Point("player_init1"), 2.0f)))
                    Shoot(0);
            }
            if (step == 3)
                driving = DriveTo(tank, Point("mortar_pos"));
            break;
        case 4:
            if (step == 1 && !tank->IsMortarMode())
                Press(TUTORIAL_ACTION_MORTAR);
            if (step >= 2 && Alive(4))
                driving = MortarAt(tank, 4);
            if (step >= 3 && !Alive(4) && tank->IsMortarMode())
                Press(TUTORIAL_ACTION_MORTAR);
            break;
        case 5:
            if (step == 3)
                driving = DriveTo(tank, Point("kill_enemies"));
            if (step >= 3)
                for (int n : {5, 6})
                    if (Alive(n) && Distance(tank, mode->GetEnemy(n)->GetPosition()) < 120.0f)
                        Shoot(n);
            break;
        case 6:
            // The zoom key into the sight when asked, and back out to fight.
            if (step == 2 && !mode->GetCamera()->specialView)
                Press(kZoom);
            if (step >= 3 && mode->GetCamera()->specialView)
                Press(kZoom);
            if (step >= 3)
            {
                for (int n : {1, 2, 3})
                    if (Alive(n))
                    {
                        driving = Engage(tank, n);
                        break;
                    }
            }
            break;
        case 8:
            // Until the attackers' hits light the damage indicator the walker waits for them.
            if (step >= 3)
                for (int n : {7, 8, 9, 10, 11})
                    if (Alive(n))
                    {
                        driving = Engage(tank, n);
                        break;
                    }
            break;
        default: break;
        }
        if (!driving)
            Hold(false, 0);
    }
    int shells = 0;

private:
    bool Alive(int n) const { return mode->GetEnemy(n) && mode->GetEnemy(n)->GetState() == GAMEOBJECT_ALIVE; }
    static float Distance(TankObject* tank, const Vector3& point)
    {
        return Vector3::DistanceXZ(tank->GetPosition(), point);
    }
    static float Heading(const Vector3& d) { return std::atan2(-d.x, -d.z); }
    Vector3 Point(const char* name) const
    {
        BaseDef* def = mode->GetMapEditor()->FindDef(name);
        return def ? def->GetPosition() : mode->GetPlayerTank()->GetPosition();
    }
    void Press(int id)
    {
        send(id, GameActionState::Begin);
        send(id, GameActionState::End);
    }
    // The forward key and one steer key (3 left, 4 right, 0 none) as a player holds them: a held key is
    // pressed again each step, since the tutorial stops the tank whenever it gives the controls back.
    void Hold(bool forward, int steerKey)
    {
        if (heldForward && !forward)
            send(1, GameActionState::End);
        if (heldSteer && heldSteer != steerKey)
            send(heldSteer, GameActionState::End);
        if (forward)
            send(1, GameActionState::Begin);
        if (steerKey)
            send(steerKey, GameActionState::Begin);
        heldForward = forward;
        heldSteer = steerKey;
    }
    // Turns toward the point and drives there; false once there.
    bool DriveTo(TankObject* tank, const Vector3& to, float near = 4.0f)
    {
        if (Distance(tank, to) < near)
            return false;
        const float error = WrapAngle(Heading(to - tank->GetPosition()) - Heading(tank->GetDirection()));
        Hold(std::fabs(error) < 0.6f, std::fabs(error) < 0.1f ? 0 : (error > 0.0f ? kTurnToward : kTurnAway));
        return true;
    }
    // Turns on the spot toward the point; false once facing it.
    bool Face(TankObject* tank, const Vector3& to)
    {
        const float error = WrapAngle(Heading(to - tank->GetPosition()) - Heading(tank->GetDirection()));
        if (std::fabs(error) < 0.03f)
            return false;
        Hold(false, error > 0.0f ? kTurnToward : kTurnAway);
        return true;
    }
    static Vector3 Middle(TankObject* target)
    {
        return target->GetTransform().TransformPoint(target->GetLocalBounds().GetCenter());
    }
    bool IsAlly(GameObject* object) const
    {
        for (int i = 0; i < TUTORIAL_PLAYER_TANKS; ++i)
            if (object == mode->GetAlly(i))
                return true;
        return false;
    }
    // Whether a shell from the muzzle to the target's middle would do harm: the same ray a shell casts, and
    // the first thing it meets is the target, another live enemy, or ground within the target's size of its
    // middle. Otherwise `blocker` is the object in the way (an ally, a wreck), none for the ground.
    bool ClearLine(TankObject* tank, TankObject* target, GameObject*& blocker) const
    {
        blocker = nullptr;
        PhysicsWorld* world = mode->GetPhysicsWorld();
        if (!world || !tank->mainGun)
            return true;
        Vector3 from, direction;
        tank->GetWeaponMuzzle(tank->mainGun, from, direction, 0);
        const Vector3 at = Middle(target);
        PhysicsCollisionInfo hit;
        hit.Reset();
        IgnoreTargetTest ignoreShooter(tank);
        world->RayTestAccept(from, at, hit, 0x7FFF, kRayCollisionGroup, &ignoreShooter);
        CollisionBody* body = hit.GetBodyB();
        GameObject* met = body ? body->AsGameObject() : nullptr;
        if (!body || met == target || (met && met->AsTank() && met->GetState() == GAMEOBJECT_ALIVE && !IsAlly(met)))
            return true;
        const float size = target->GetLocalBounds().IsValid() ? target->GetLocalBounds().GetRadius() : 3.0f;
        if (!met && Vector3::Distance(hit.pointB, at) < size)
            return true;
        blocker = met;
        return false;
    }
    // Fights enemy n as a player does: drives toward it while it is beyond the gun's reach and fires when the
    // line to it is clear. When an ally or a wreck stands in the line it drives to a point beside it, on the
    // far side of the line, from where the line passes it; when the ground stands in the way it closes in
    // on the enemy. False when it does not drive.
    bool Engage(TankObject* tank, int n)
    {
        TankObject* target = mode->GetEnemy(n);
        if (n != engaged)
            clearing = false;
        engaged = n;
        if (Distance(tank, target->GetPosition()) >= 120.0f)
        {
            clearing = false;
            return DriveTo(tank, target->GetPosition());
        }
        GameObject* blocker = nullptr;
        if (ClearLine(tank, target, blocker))
        {
            clearing = false;
            Shoot(n);
            return false;
        }
        if (!blocker)
        {
            clearing = false;
            return DriveTo(tank, target->GetPosition());
        }
        if (!clearing || Distance(tank, clearPoint) < 4.0f)
        {
            const Vector3 position = tank->GetPosition();
            Vector3 toward = target->GetPosition() - position;
            toward.y = 0.0f;
            toward = toward.Normalized();
            const Vector3 side(-toward.z, 0.0f, toward.x);
            const Vector3 centre = blocker->GetPosition();
            const Vector3 off = centre - position;
            const float away = side.x * off.x + side.z * off.z > 0.0f ? -1.0f : 1.0f;
            clearPoint = centre + side * (away * kClearance);
            clearing = true;
        }
        return DriveTo(tank, clearPoint);
    }
    // A shot at enemy n through the run's own hand, else a shell from the main gun's muzzle at the target's
    // middle, once the gun has a round in its clip, at most one a second.
    void Shoot(int n)
    {
        if (shoot)
        {
            shells += shoot(n) ? 1 : 0;
            return;
        }
        TankObject* tank = mode->GetPlayerTank();
        TankObject* target = mode->GetEnemy(n);
        ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
        if (!gun || !gun->GetConfig() || gun->shotsInClip < 1 || clock - lastShot < 1.0f)
            return;
        Vector3 from, direction;
        tank->GetWeaponMuzzle(tank->mainGun, from, direction, 0);
        const Vector3 at = Middle(target);
        gun->FireAt(from, (at - from).Normalized() * gun->GetConfig()->bulletSpeed_mpers);
        lastShot = clock;
        ++shells;
    }
    // The mortar on enemy n: the hull turned toward it with the steer keys, the mark brought onto it with the
    // pointer's forward and back motion (the range input in mortar mode), then the fire key, which also marks
    // where the salvo comes down.
    bool MortarAt(TankObject* tank, int n)
    {
        auto* mortar = tank->mortarGun ? static_cast<MortarGun*>(tank->mortarGun) : nullptr;
        if (!mortar || !tank->IsMortarMode())
            return false;
        const Vector3 at = mode->GetEnemy(n)->GetPosition();
        const float error = WrapAngle(Heading(at - tank->GetPosition()) - Heading(mortar->bearing));
        // The hull is turned with a lead, as a player lets go of the key before the mark is there: with the
        // real keys a turn goes on a few frames after the key is let go, and a turn until the bearing alone is
        // right swings past it, one side and then the other, for minutes. The salvo goes once the bearing is
        // near and the hull has come to rest (its shells leave one after another on the bearing of the moment).
        const float heading = Heading(mortar->bearing);
        float rate = 0.0f;
        if (clock > bearingClock && bearingClock >= 0.0f)
            rate = WrapAngle(heading - bearingHeading) / (clock - bearingClock);
        bearingHeading = heading;
        bearingClock = clock;
        const Vector3 from = mortar->aimPoint - mortar->bearing * mortar->range;
        const float shortBy = Vector3::DistanceXZ(from, at) - mortar->range;
        const float rangeMotion = std::clamp(shortBy / (mortar->rangeSpeed * FrameTime), -1.0f, 1.0f);
        if (tank->stabilised)
        {
            // A turret held in world space keeps its bearing whatever the hull does: the pointer's sideways
            // motion turns it (leftward raises the heading), and the turret stops when the pointer does.
            Hold(false, 0);
            aim(-std::clamp(error * kPointerTurnGain, -1.0f, 1.0f), rangeMotion);
        }
        else
        {
            const float ahead = error - rate * kTurnLead;
            const bool turning = std::fabs(ahead) > 0.02f;
            if (turning)
            {
                aim(0.0f, 0.0f);
                Hold(false, ahead > 0.0f ? kTurnToward : kTurnAway);
            }
            else
            {
                Hold(false, 0);
                aim(0.0f, rangeMotion);
            }
        }
        const bool near = std::fabs(error) < kMortarBearingFire && std::fabs(rate) < kRestingRate &&
                          std::fabs(shortBy) < 2.0f;
        if (near && clock - lastShot > 1.0f)
        {
            Press(TUTORIAL_ACTION_FIRE);
            lastShot = clock;
        }
        return true;
    }
    static constexpr int kZoom = 31;
    static constexpr float kTurnLead = 0.35f;          // seconds a turn goes on after the key is let go
    static constexpr float kPointerTurnGain = 4.0f;    // pointer motion per radian off the bearing
    static constexpr float kMortarBearingFire = 0.03f; // radians off the bearing at which the salvo goes
    static constexpr float kRestingRate = 0.03f;       // radians a second: the hull at rest
    static constexpr float kClearance = 8.0f; // metres beside what stands in the line of fire
    static constexpr int kTurnToward = 3; // the steer key that raises the heading
    static constexpr int kTurnAway = 4;

    GameModeTutorial* mode;
    std::function<void(int, int)> send;
    std::function<void(float, float)> aim; // the pointer's aim motion
    std::function<bool(int)> shoot;        // a shot at enemy n; true when a shell left
    float clock = 0.0f;
    float tipSince = -1.0f;
    float lastShot = -10.0f;
    float bearingHeading = 0.0f; // the mortar's bearing when last looked at
    float bearingClock = -1.0f;
    bool heldForward = false;
    int heldSteer = 0;
    int engaged = -1;      // the enemy the fight is with
    bool clearing = false; // driving beside an ally or wreck to clear the line of fire
    Vector3 clearPoint;
};
