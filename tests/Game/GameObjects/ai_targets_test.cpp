// Which objects a computer unit may choose to shoot at: the navigator controller's target check (what its
// sighting search accepts) and the weapon AI's. Markers that the team modes stand on each side's base
// belong to a team and stay alive and enabled, but they are no combat object and must never be chosen;
// an invulnerable tank (the tutorial's first enemy) still is one.
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/SpawnPointObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
int IgnoreTargetReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

enum TargetKind
{
    TARGET_NONE,
    TARGET_SELF,
    TARGET_TANK,
    TARGET_MARKER,
};

struct TargetCase
{
    const char* name;
    TargetKind kind;
    int team;
    bool invulnerable;
    bool killed;
    bool disabled;
    bool navigator; // the navigator controller's answer
    bool weapon;    // the weapon AI's answer
};
} // namespace

TEST(AITargets, OnlyLivingEnemyCombatObjectsAreTargets)
{
    SetAssertAnswerOverride(&IgnoreTargetReport);
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    mode->CreateTeams(); // every team the enemy of every other

    {
        // The unit: a tank of team 0 driven by the navigator controller, its gun aimed by a weapon AI.
        TankObject unit;
        unit.Init();
        unit.SetTeam(0);
        unit.SetEnabled(true);
        GameActor actor;
        actor.SetObject(&unit);
        unit.SetActor(&actor);
        auto* controller = new NavigatorAIController();
        actor.SetAIAndController(new NavigatorAI(2), controller);
        Weapon gun;
        gun.SetOwner(&unit);
        gun.SetWeaponAI(new WeaponAI());

        const TargetCase cases[] = {
            {"no object", TARGET_NONE, 1, false, false, false, false, false},
            {"the unit itself", TARGET_SELF, 0, false, false, false, false, false},
            {"an enemy tank", TARGET_TANK, 1, false, false, false, true, true},
            {"an invulnerable enemy tank", TARGET_TANK, 1, true, false, false, true, true},
            {"a tank of the own team", TARGET_TANK, 0, false, false, false, false, false},
            {"a neutral tank", TARGET_TANK, TEAM_NEUTRAL, false, false, false, false, false},
            {"a killed enemy tank", TARGET_TANK, 1, false, true, false, false, false},
            {"a disabled enemy tank", TARGET_TANK, 1, false, false, true, false, true},
            {"the enemy's base marker", TARGET_MARKER, 1, false, false, false, false, false},
            {"the own base marker", TARGET_MARKER, 0, false, false, false, false, false},
        };
        SpawnPointDef markerDef;
        for (const TargetCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::unique_ptr<GameObject> made;
            if (c.kind == TARGET_TANK)
                made = std::make_unique<TankObject>();
            else if (c.kind == TARGET_MARKER)
                made = std::make_unique<SpawnPointObject>(&markerDef);
            if (made)
            {
                made->Init();
                made->SetTeam(c.team);
                made->SetEnabled(!c.disabled);
                made->SetInvulnerable(c.invulnerable);
                if (c.killed)
                    made->SetState(GAMEOBJECT_WRECK);
                if (c.kind == TARGET_MARKER)
                    made->ShowAsMapMarker(1);
            }
            GameObject* target = c.kind == TARGET_SELF ? &unit : made.get();
            EXPECT_EQ(controller->IsValidTarget(target), c.navigator);
            EXPECT_EQ(gun.GetWeaponAI()->IsValidTarget(target), c.weapon);
        }

        gun.SetWeaponAI(nullptr);
        unit.SetActor(nullptr);
        actor.SetObject(nullptr);
    } // the unit and its actor go before the mode they registered with
    SetCurrentGameMode(nullptr);
    SetAssertAnswerOverride(nullptr);
}
