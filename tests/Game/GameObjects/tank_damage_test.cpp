// A tank's hits: the hit record's criticals (icons, voice lines, displays, fire damage), the damage by hit
// zone, side and angle on the sample tank, splash, damage meshes, the rocking of recoil and hits, and the
// sounds that follow the camera distance.
#include "TankFixture.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmDeath.h"
#include "Game/GameObjects/TankObjectHitsInformation.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"
#include "SDK/utils/VoiceLines.h"
#include "support/GameScriptActionsOnce.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Statistics.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
// A match whose loading has finished (fire burns only then).
class LoadedMode : public GameMode
{
public:
    // Setting the load step to its last value at construction lets a test run fire at once,
    // without stepping through a real loading.
    LoadedMode() { m_loadStep = kLoadSteps; }
};

// The voice line hook takes a plain function, so what it hears has to go into a global. SetUp
// empties it, and the table test empties it again for every row.
std::vector<int> g_spokenLines;
void RecordVoiceLine(int category, GameObject*, float, int, float) { g_spokenLines.push_back(category); }

int g_assertReports = 0;
// Stands in for the assert dialog: it counts the report and answers "continue", so code that
// asserts on bad input runs on and the test can check what it did afterwards.
int CountAssert(const char*, const char*)
{
    ++g_assertReports;
    return ASSERT_ANSWER_CONTINUE;
}

// A copy of the fields of one critical-hit message. The log keeps values and not the message
// pointer, so tests can read them long after the message has been delivered.
struct SeenCritical
{
    GameObject* object;
    int kind;
    float value, duration;
    bool ended;
};

class CriticalLog : public MessageSystemListener
{
public:
    explicit CriticalLog(GameMode* mode)
    {
        // The listener is registered for one message id within the game mode category; a temporary
        // message is built only to ask for that id. The log has to be destroyed before the mode
        // whose message system it is registered with.
        mode->GetMessageSystem().AddListenerFor(this, MESSAGE_CATEGORY_GAMEMODE, Message_CriticalHit().GetMessageId());
    }
    void OnMessage(Message* message) override
    {
        // This check has to come before the static_cast below, which would otherwise read a
        // different message type as a critical hit.
        if (message->GetUniqueId() != Message_CriticalHit().GetUniqueId())
            return;
        auto* hit = static_cast<Message_CriticalHit*>(message);
        seen.push_back({hit->object, hit->kind, hit->value, hit->duration, hit->ended});
    }
    std::vector<SeenCritical> seen;
};

// A tank whose life, radius and state the tests set.
class BareTank : public TankObject
{
public:
    // Life and the enabled flag are written straight into the object's fields, because this tank
    // has no definition, model or physics body to take them from. With a maximum of 100, life
    // reads as a percentage.
    BareTank()
    {
        m_life = m_maxLife = 100.0f;
        m_enabled = 1;
    }
    float GetRadius() override { return radius; }
    void SetHeight(float y) { m_position.y = y; }
    float radius = 1.0f;
};

// Gives each test a loaded match with a HUD and a critical log, and puts recorders in place of the
// global voice line and assert hooks. The tests drive a TankObjectHitsInformation by hand, calling
// Update once per step.
class TankHitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mode = new LoadedMode();
        SetCurrentGameMode(mode);
        hud = new TankHUD();
        mode->SetHud(hud);
        log = std::make_unique<CriticalLog>(mode);
        g_spokenLines.clear();
        g_assertReports = 0;
        SetPlayRandomVoiceLine(RecordVoiceLine);
        SetAssertAnswerOverride(CountAssert);
        ResetAssertSites();
        // Timers count down by the global FrameTime, so one Update call stands for one step of
        // kTankStep seconds. A test that forgot this would depend on whatever the test before it
        // left there.
        FrameTime = kTankStep;
    }
    void TearDown() override
    {
        // The hooks are global and are taken out first, so nothing during the teardown or in a
        // later test reaches them. The log follows while its mode is still current.
        SetPlayRandomVoiceLine(nullptr);
        SetAssertAnswerOverride(nullptr);
        log.reset();
        SetCurrentGameMode(nullptr);
    }
    // A hit record for a tank of the match; the HUD follows it when followed is set.
    std::unique_ptr<TankObjectHitsInformation> RecordFor(TankObject& tank, bool followed)
    {
        auto info = std::make_unique<TankObjectHitsInformation>();
        // The owner and the HUD's followed tank are both set before Reset, so the reset already
        // runs under the conditions the test asks for.
        info->SetOwner(&tank);
        hud->SetOwner(followed ? &tank : nullptr);
        info->Reset();
        return info;
    }

    LoadedMode* mode = nullptr;
    TankHUD* hud = nullptr;
    std::unique_ptr<CriticalLog> log;
};
} // namespace

TEST_F(TankHitsTest, AFireOfHalfForThreeAndAHalfSecondsBurnsThreeTimesThenEndsWithItsLine)
{
    BareTank tank;
    auto info = RecordFor(tank, true);
    info->SetCritical(4, 0.5f, 3.5f, Vector3());
    std::vector<float> ticks;
    for (int step = 1; step <= 24 * 5; ++step)
    {
        // Life is compared across a single Update, so each tick is caught in the step that makes
        // it and a double tick in one step would fail the amount check.
        const float before = tank.GetLife();
        info->Update();
        if (tank.GetLife() < before)
        {
            EXPECT_FLOAT_EQ(before - tank.GetLife(), 0.5f);
            ticks.push_back(step * kTankStep);
        }
    }
    ASSERT_EQ(ticks.size(), 3u);
    // Each tick comes the step after its second has run out: a step late per tick.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(ticks[i], i + 1.0f, 4.0f * kTankStep);
    ASSERT_EQ(log->seen.size(), 1u);
    EXPECT_EQ(log->seen[0].kind, 4);
    EXPECT_TRUE(log->seen[0].ended);
    EXPECT_FLOAT_EQ(log->seen[0].value, 1.0f);
    EXPECT_EQ(g_spokenLines, std::vector<int>{26});
    EXPECT_FLOAT_EQ(info->GetCritical(4), 1.0f);
}

// Runs each kind of critical twice, on a tank the HUD follows and on one it does not. Icons and
// the start line depend on being followed; the displays and the end line do not.
TEST_F(TankHitsTest, EachKindDarkensItsIconsSpeaksAndLightsItsDisplaysForTheFollowedTankOnly)
{
    // Each row gives the icons that darken, the voice lines at start and end (-1 for none) and the
    // display slots that light. Kind 1, for example, darkens icon 4, speaks 6 and later 10, and
    // lights slot 4. Kind 4 has no row, as the fire test above covers it.
    const struct
    {
        int kind;
        std::vector<int> icons;
        int start, end;
        std::vector<int> displays;
    } rows[] = {
        {0, {8}, 21, 22, {}},
        {1, {4}, 6, 10, {4}},
        {2, {2, 3}, 18, 19, {0, 3, 4, 5, 6}},
        {3, {6}, 13, 14, {1, 2}},
        {5, {}, -1, -1, {}},
        {6, {}, -1, -1, {}},
    };
    for (const auto& r : rows)
        for (bool followed : {true, false})
        {
            // Tank and record are new for every combination, so no critical carries over. The
            // record is declared after the tank it points to and is therefore destroyed before it.
            BareTank tank;
            auto info = RecordFor(tank, followed);
            // Cleared after the record's reset and before the critical, so the list holds only
            // lines this critical causes.
            g_spokenLines.clear();
            info->SetCritical(static_cast<int8_t>(r.kind), 0.5f, 1.0f, Vector3());
            for (int icon = 0; icon < TankStatusHudDial::ICON_COUNT; ++icon)
            {
                const bool dark = followed && std::find(r.icons.begin(), r.icons.end(), icon) != r.icons.end();
                // A part not hit is intact, or fading back from an earlier reset's end (the dial steps apart).
                const int state = hud->statusDial->GetIconState(icon);
                if (dark)
                    EXPECT_EQ(state, TankStatusHudDial::STATE_STARTING) << r.kind << " icon " << icon;
                else
                    EXPECT_TRUE(state == TankStatusHudDial::STATE_ENDING || state == TankStatusHudDial::STATE_INTACT)
                        << r.kind << " icon " << icon << " state " << state;
            }
            // Displays light whoever owns the record.
            for (int slot = 0; slot < 7; ++slot)
            {
                const bool lit = std::find(r.displays.begin(), r.displays.end(), slot) != r.displays.end();
                EXPECT_EQ(info->IsCriticalDisplayed(static_cast<int8_t>(slot)), lit) << r.kind << " slot " << slot;
            }
            // Thirty steps run past the critical's one second, so its end has been handled by the
            // time the lines and icons are checked again.
            for (int step = 0; step < 30; ++step)
                info->Update();
            // Built in the order of speaking. For kind 1 a followed tank gives {6, 10} and any
            // other tank gives {10}; kinds 5 and 6 stay silent either way.
            std::vector<int> expected;
            if (followed && r.start >= 0)
                expected.push_back(r.start);
            if (r.end >= 0)
                expected.push_back(r.end); // the end line is spoken for any tank
            EXPECT_EQ(g_spokenLines, expected) << r.kind << (followed ? " followed" : "");
            for (int icon = 0; icon < TankStatusHudDial::ICON_COUNT; ++icon)
            {
                const int state = hud->statusDial->GetIconState(icon);
                EXPECT_TRUE(state == TankStatusHudDial::STATE_ENDING || state == TankStatusHudDial::STATE_INTACT)
                    << r.kind << " icon " << icon << " state " << state;
            }
            // The lasting displays stay on after the end, until the next reset.
            if (r.kind == 3)
            {
                EXPECT_TRUE(info->IsCriticalDisplayed(1));
                info->Reset();
                EXPECT_FALSE(info->IsCriticalDisplayed(1));
            }
            // The HUD outlives this round's tank, so it has to let go of it before the tank leaves
            // scope.
            hud->SetOwner(nullptr);
        }
}

// Bad kinds are tried both through a direct call and through a message as another machine would
// send it. Neither may touch the seven stored factors, their remaining times or the voice lines.
TEST_F(TankHitsTest, AKindOutsideZeroToSixIsReportedAndStoredNowhereEvenFromTheNetwork)
{
    BareTank tank;
    auto info = RecordFor(tank, true);
    for (int kind : {7, -1, 16})
        info->SetCritical(static_cast<int8_t>(kind), 0.25f, 3.0f, Vector3());
    Message_CriticalHit* remote = Message_CriticalHit::Create();
    remote->object = &tank;
    remote->kind = 300; // beyond a byte: must not wrap onto a valid kind
    remote->value = 0.25f;
    remote->duration = 3.0f;
    remote->SetManager(&mode->GetMessageSystem());
    remote->Send();
    // At least one report is required, not one for each bad kind, so the test does not depend on
    // how often the same assert is reported.
    EXPECT_GE(g_assertReports, 1);
    // An untouched kind has the factor 1, meaning no effect, and no time left.
    for (int kind = 0; kind < 7; ++kind)
    {
        EXPECT_FLOAT_EQ(info->GetCritical(static_cast<int8_t>(kind)), 1.0f);
        EXPECT_FLOAT_EQ(info->GetCriticalTimeLeft(kind), 0.0f);
    }
    EXPECT_TRUE(g_spokenLines.empty());
    // A second critical of a kind restarts its time and replaces its factor.
    info->SetCritical(5, 0.25f, 3.0f, Vector3());
    // The later critical wins outright: 0.25 for 3 seconds followed by 0.75 for 1 second leaves
    // 0.75 and 1 second. Nothing is multiplied, added up or kept at the longer time. No Update
    // runs in between, so the time can be compared exactly.
    info->SetCritical(5, 0.75f, 1.0f, Vector3());
    EXPECT_FLOAT_EQ(info->GetCritical(5), 0.75f);
    EXPECT_FLOAT_EQ(info->GetCriticalTimeLeft(5), 1.0f);
}

// ---- damage by zone, side and angle on the sample tank -------------------------------------------------

namespace
{
// A weapon whose selected ammunition the test sets.
class AmmoWeapon : public Weapon
{
public:
    // The ammunition starts as null, so hits carry no ammunition effects unless a test points it
    // at its own ProjectileParams.
    explicit AmmoWeapon(WeaponCfg* config) : Weapon(config) {}
    void* GetSelectedAmmo() override { return ammo; }
    ProjectileParams* ammo = nullptr;
};
} // namespace

// Builds a real tank from the sample match on the hills plateau, with fixed armour values and a
// weapon whose numbers the tests control. Tests make impact records with HitOn and pass them to
// ComputeHitDamage: with a result pointer the call only predicts, without one the hit is applied
// to the tank.
class TankDamageTest : public HillsFixture
{
protected:
    // Criticals reach the match through the game's mode.
    GameMode* MakeMode() override { return new GameModeKelvo(); }
    void SetUp() override
    {
        HillsFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before its world is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        log = std::make_unique<CriticalLog>(mode);
        // Prototypes, components and cards are all loaded before the map is read and before the
        // tank is created from the slot's definition.
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        std::ifstream file(root + "data/maps/edt/sample_match.edt", std::ios::binary);
        ASSERT_TRUE(file.good());
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        document = std::make_unique<MapDocument>();
        document->SetMapName("sample_match");
        DataBuffer in(bytes.data(), static_cast<int>(bytes.size()));
        UseGameScriptActions();
        ASSERT_TRUE(document->Read(in));
        auto* slot = dynamic_cast<TankDef*>(document->definitions->FindObjectDef("player_001"));
        ASSERT_NE(slot, nullptr);
        // The slot's definition is changed before the tank is made from it. The actor id -1 is the
        // one the contact tests below use for a computer tank.
        slot->SetPosition(Vector3(0.0f, kPlateauHeight, 0.0f));
        slot->actorId = -1;
        tank = new TankObject(slot);
        tank->Create();
        mode->AddObject(tank);
        ASSERT_NE(tank->model, nullptr);
        ASSERT_NE(tank->params, nullptr);
        // The armour is overwritten after Create, so the expected damages rest on these round
        // numbers and not on the cards of the sample build.
        float* v = tank->params->values;
        v[CARD_PARAM_FRONT_ARMOR] = 100.0f;
        v[3] = 60.0f;  // side
        v[4] = 40.0f;  // rear
        v[43] = 90.0f; // turret front
        v[44] = 70.0f; // turret side
        v[45] = 50.0f; // turret rear
        cfg.damage_hp = 100.0f;
        cfg.penetration_mm = 120.0f;
        cfg.shakeCamOnHit = 1.0f;
        weapon = std::make_unique<AmmoWeapon>(&cfg);
    }
    void TearDown() override
    {
        // The weapon points at cfg and the log at the mode, so both go before the mode is
        // released. The document holding the tank's definition goes after the mode, and the card
        // and component data last.
        weapon.reset();
        log.reset();
        SetCurrentGameMode(nullptr);
        document.reset();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        HillsFixture::TearDown();
    }
    // A hit on the part at its own point (x, z) from the centre of its bounds, flying along the direction.
    ImpactRecord HitOn(TankAsmPart* part, float x, float z, const Vector3& direction, const Vector3& normal)
    {
        // The struck part is recognised by the collision shape in the record, while the point
        // decides the side. The offset is added to the centre of the model's bounds and then taken
        // through the part's matrix and the tank's. Negative z lies ahead and positive z behind;
        // positive x lies to the right.
        ImpactRecord hit;
        PhysicsShape* shape = tank->physicsTank->GetPartShape(part->GetShapeIndex());
        hit.collision.SetShapeTagB(shape ? shape->GetShape() : nullptr);
        const Matrix partWorld = Matrix::Multiply(tank->GetTransform(), *part->GetSecondMatrix());
        Vector3 centre = tank->model->GetLocalBounds()->centre;
        hit.collision.pointB = partWorld.TransformPoint(centre + Vector3(x, 0.0f, z));
        hit.hitDirection = direction;
        hit.surfaceNormal = normal;
        return hit;
    }
    // The hull looks along its negative Z axis, so forward is the third column negated.
    Vector3 Forward() const { return -tank->GetTransform().GetColumn3(2); }
    Vector3 Right() const { return tank->GetTransform().GetColumn3(0); }

    std::unique_ptr<MapDocument> document;
    std::unique_ptr<CriticalLog> log;
    TankObject* tank = nullptr;
    WeaponCfg cfg;
    std::unique_ptr<AmmoWeapon> weapon;
};

// Each row is a prediction, so no row changes the tank for the next. The part has to be found from
// the shape, the side from the point, and the armour from both.
TEST_F(TankDamageTest, ArmourBySideAndAngleDecidesTheDamage)
{
    TankAsmPart* body = tank->model->GetBody();
    TankAsmPart* turret = tank->model->GetTurret();
    TankAsmPart* gun = tank->model->GetGun();
    ASSERT_TRUE(body && turret && gun);
    const Vector3 f = Forward(), r = Right();
    const float c60 = 0.5f, s60 = std::sqrt(3.0f) * 0.5f;
    // Damage is 100 and penetration 120. Armour of 100 or 90 leaves 100 damage, 70, 60 or 50 gives
    // 110, and 40 gives 125. At 60 degrees the front's 100 counts as 100 / 0.5 = 200, more than
    // 120, so nothing gets through. The sign of direction against normal does not matter: the
    // turret's rear row has both pointing the same way.
    const struct
    {
        const char* name;
        TankAsmPart* part;
        float x, z;
        Vector3 direction, normal;
        float damage;
        int side;
    } rows[] = {
        // Frontal hull hits meet the hull's forward axis whatever the surface says.
        {"front at normal", body, 0.0f, -5.0f, f * -1.0f, Vector3(0, 1, 0), 100.0f, TANK_HIT_FRONT},
        {"front at 60 degrees", body, 0.0f, -5.0f, f * -c60 + r * s60, Vector3(0, 1, 0), 0.0f, TANK_HIT_FRONT},
        {"rear", body, 0.0f, 5.0f, f, f * -1.0f, 125.0f, TANK_HIT_REAR},
        {"side", body, 5.0f, 0.0f, r * -1.0f, r, 110.0f, TANK_HIT_SIDE_RIGHT},
        {"other side", body, -5.0f, 0.0f, r, r * -1.0f, 110.0f, TANK_HIT_SIDE_LEFT},
        {"turret front", turret, 0.0f, -5.0f, f * -1.0f, f, 100.0f, TANK_HIT_FRONT},
        {"turret side", turret, 5.0f, 0.0f, r * -1.0f, r, 110.0f, TANK_HIT_SIDE_RIGHT},
        {"turret rear", turret, 0.0f, 5.0f, f, f, 110.0f, TANK_HIT_REAR},
        // A graze: |direction . normal| below 1e-6 gets through no armour, and never divides by it.
        {"graze", body, 5.0f, 0.0f, f, r, 0.0f, TANK_HIT_SIDE_RIGHT},
    };
    for (const auto& row : rows)
    {
        ImpactRecord hit = HitOn(row.part, row.x, row.z, row.direction, row.normal);
        WeaponHitResult result;
        const float damage = tank->ComputeHitDamage(weapon.get(), &hit, &result);
        EXPECT_NEAR(damage, row.damage, 1e-3f) << row.name;
        EXPECT_EQ(result.sideCode, row.side) << row.name;
        EXPECT_EQ(result.part, row.part) << row.name;
        EXPECT_TRUE(std::isfinite(damage)) << row.name;
    }
    // The gun counts as a rear hit: the turret's rear armour, side 4.
    tank->params->values[45] = 200.0f;
    // Struck from ahead, the gun still uses the turret's rear armour. At 200 it stops the 120
    // penetration, although the turret's front armour of 90 would not have; back at 50 the same
    // hit does 110, as in the turret rear row.
    ImpactRecord onGun = HitOn(gun, 0.0f, -1.0f, f * -1.0f, f);
    WeaponHitResult result;
    EXPECT_FLOAT_EQ(tank->ComputeHitDamage(weapon.get(), &onGun, &result), 0.0f);
    EXPECT_EQ(result.sideCode, TANK_HIT_REAR);
    tank->params->values[45] = 50.0f;
    EXPECT_FLOAT_EQ(tank->ComputeHitDamage(weapon.get(), &onGun, &result), 110.0f);
    // Graze with no armour at all: still nothing, still finite.
    tank->params->values[3] = 0.0f;
    // Direction and normal are at right angles here, so without armour a plain division would be 0
    // / 0 and give NaN. The graze has to be sorted out before dividing.
    ImpactRecord graze = HitOn(body, 5.0f, 0.0f, f, r);
    EXPECT_FLOAT_EQ(tank->ComputeHitDamage(weapon.get(), &graze, &result), 0.0f);
}

// Makes the same rear hit first as a prediction and then for real, and compares every side effect:
// messages, the rear flag, the rocking and the fire in the hit record.
TEST_F(TankDamageTest, APredictionChangesNothingWhileAnAppliedHitReportsRocksAndFlagsTheRear)
{
    ProjectileParams ammo;
    ammo.fireValue = 10.0f;
    weapon->ammo = &ammo;
    TankAsmPart* body = tank->model->GetBody();
    const Vector3 f = Forward();
    ImpactRecord rear = HitOn(body, 0.0f, 5.0f, f, f * -1.0f);
    // Both fields start at values the applied hit must change, so any change by the prediction
    // shows. A negative shake time means that no rocking is running.
    tank->lastHitFromRear = false;
    tank->hitShakeTime = -1.0f;
    WeaponHitResult predicted;
    const float life = tank->GetLife();
    EXPECT_FLOAT_EQ(tank->ComputeHitDamage(weapon.get(), &rear, &predicted), 125.0f);
    EXPECT_EQ(predicted.criticalKind, 4);
    EXPECT_TRUE(log->seen.empty());
    EXPECT_FALSE(tank->lastHitFromRear);
    EXPECT_LT(tank->hitShakeTime, 0.0f);
    EXPECT_FLOAT_EQ(tank->GetLife(), life);

    // Applied through the weapon's own record.
    weapon->GetImpactRecord() = rear;
    // Without a hit argument the weapon's own impact record is used, and without a result argument
    // the outcome goes into the weapon's hitResult. Both being absent is what an applied hit looks
    // like.
    EXPECT_FLOAT_EQ(tank->ComputeHitDamage(weapon.get(), nullptr, nullptr), 125.0f);
    EXPECT_EQ(weapon->hitResult.sideCode, TANK_HIT_REAR);
    EXPECT_TRUE(tank->lastHitFromRear);
    ASSERT_EQ(log->seen.size(), 1u);
    EXPECT_EQ(log->seen[0].kind, 4);
    // The ammunition's fire value of 10 arrives as a fire of 2 lasting 5 seconds: 2 x 5 = 10.
    EXPECT_FLOAT_EQ(log->seen[0].value, 2.0f);
    EXPECT_FLOAT_EQ(log->seen[0].duration, 5.0f);
    EXPECT_FALSE(log->seen[0].ended);
    EXPECT_FLOAT_EQ(tank->hitShakeTime, 0.5f);
    EXPECT_FLOAT_EQ(tank->hitShakeStrength, 0.2f * cfg.GetHitShake());
    // The hit record took the fire.
    EXPECT_FLOAT_EQ(tank->hitsInfo->GetCritical(4), 2.0f);
    // A disabled or dead tank takes nothing and reports nothing.
    tank->SetState(GAMEOBJECT_DESTROYED);
    // This is an applied call, so a critical would have been logged. The log staying at one entry
    // shows that the dead tank is turned away before anything is reported.
    EXPECT_FLOAT_EQ(tank->ComputeHitDamage(weapon.get(), &rear, nullptr), 0.0f);
    EXPECT_EQ(log->seen.size(), 1u);
    // The ammunition is a local of this test while the weapon belongs to the fixture, so the
    // pointer is taken back before it would dangle.
    weapon->ammo = nullptr;
}

// Life falls and then rises again through the rows, so meshes must also be hidden once the tank is
// repaired: 65% shows two, 30% all four, 80% one and full life none.
TEST_F(TankDamageTest, LifeDecidesTheHullDamageMeshes)
{
    const struct
    {
        float life;
        int meshes;
    } rows[] = {{100.0f, 0}, {65.0f, 2}, {30.0f, 4}, {80.0f, 1}, {100.0f, 0}};
    const float maxLife = tank->GetMaxLife();
    for (const auto& r : rows)
    {
        tank->SetLife(r.life / 100.0f * maxLife);
        tank->UpdateDamageMeshes();
        int shown = 0;
        for (int i = 1; i <= 4; ++i)
        {
            shown += tank->damageMeshShown[i];
            // A body may lack the mesh for a level. The shown flag still counts then, and only
            // meshes that exist have their damage level compared.
            if (AsmMesh* mesh = tank->model->GetBody()->GetMesh(i))
            {
                EXPECT_EQ(mesh->GetDamageLevel(), tank->damageMeshShown[i] ? 1 : 0);
            }
        }
        EXPECT_EQ(shown, r.meshes) << r.life << "% life";
    }
}

// Damage falls in a line over the two radii added together: with 5 and 3, a blast at distance 3
// does 80 x (1 - 3 / 8) = 50. The reach is shorter than that sum: just past sqrt(5 x 5 + 3 x 3),
// about 5.83, nothing is left, although the line would still give about 21.
TEST(TankSplash, SplashFallsWithDistanceAndEndsBeyondTheSumOfTheRadii)
{
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    {
        // The inner block destroys the tank, weapon and config before the current mode is cleared
        // below.
        WeaponCfg cfg;
        cfg.splashRadius_m = 5.0f;
        cfg.splashDamage_hp = 80.0f;
        Weapon weapon(&cfg);
        BareTank tank;
        tank.radius = 3.0f;
        const struct
        {
            float distance, damage;
        } rows[] = {{3.0f, 50.0f}, {5.0f, 30.0f}, {std::sqrt(34.0f) + 0.01f, 0.0f}, {0.0f, 80.0f}};
        for (const auto& r : rows)
        {
            ImpactRecord hit;
            hit.collision.pointB = Vector3(r.distance, 0.0f, 0.0f);
            WeaponHitResult result;
            EXPECT_NEAR(tank.ComputeSplashDamage(&weapon, &hit, &result), r.damage, 1e-3f) << r.distance;
        }
        // A built tank reaches as far as its measured body and turret bounds (half size 1.5, 1, 3: radius 3.5),
        // not as the object base's 1 m.
        tank.radius = 1.0f;
        // With a measured radius of 3.5 the reach becomes sqrt(25 + 12.25), about 6.10. Distance
        // 6.0 is therefore still hurt, by about 23.5, and 6.2 is not.
        tank.localBounds = BoundingBox(Vector3(-1.5f, -1.0f, -3.0f), Vector3(1.5f, 1.0f, 3.0f));
        const struct
        {
            float distance, damage;
        } built[] = {{5.0f, 80.0f * (1.0f - 5.0f / 8.5f)}, {6.0f, 80.0f * (1.0f - 6.0f / 8.5f)}, {6.2f, 0.0f}};
        for (const auto& r : built)
        {
            ImpactRecord hit;
            hit.collision.pointB = Vector3(r.distance, 0.0f, 0.0f);
            WeaponHitResult result;
            // The box's radius comes through the fast inverse square root.
            EXPECT_NEAR(tank.ComputeSplashDamage(&weapon, &hit, &result), r.damage, 0.05f) << r.distance;
        }
        // The measured bounds are emptied as well; otherwise they would still give the tank a
        // radius in the case below.
        tank.localBounds = BoundingBox();
        // Both radii 0: nothing reaches, and nothing divides by their sum.
        cfg.splashRadius_m = 0.0f;
        tank.radius = 0.0f;
        // An untouched record lies at the origin, as the tank does, so distance and both radii are
        // 0. Dividing by the sum would make NaN, which the comparison with 0 would fail.
        ImpactRecord atCentre;
        WeaponHitResult result;
        const float damage = tank.ComputeSplashDamage(&weapon, &atCentre, &result);
        EXPECT_FLOAT_EQ(damage, 0.0f);
    }
    SetCurrentGameMode(nullptr);
}

// ---- rocking and sounds ------------------------------------------------------------------------------

namespace
{
// A sound source without any audio behind it: it remembers whether it was told to play and at what
// volume, and ignores position, distances and cone.
class FakeSource : public SoundSource3D
{
public:
    void Play() override { playing = true; }
    void Pause() override { playing = false; }
    bool IsPlaying() override { return playing; }
    void StopChannel() override { playing = false; }
    void SetVolume(float v) override { volume = v; }
    void SetDistances(float, float) override {}
    void SetPosition(const Vector3&) override {}
    void SetConeOrientation(const Vector3&) override {}
    bool playing = false;
    float volume = 0.0f;
};
} // namespace

// Fires a clip of twenty shots from 19 left down to 0. The number left decides which machine gun
// shots rock the hull, so one in five gives 20 / 5 = 4, while a cannon rocks it all 20 times.
TEST(TankEffects, AMachineGunRocksTheHullOneShotInFiveACannonEveryShot)
{
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    {
        for (bool machineGun : {true, false})
        {
            WeaponCfg cfg;
            if (machineGun)
                cfg.weaponHash = WeaponClassCode("Machinegun");
            ProjectileGun gun(&cfg);
            BareTank tank;
            tank.mainGun = &gun;
            int rocks = 0;
            for (int left = 19; left >= 0; --left)
            {
                gun.shotsInClip = left;
                // Reset before every shot, so a positive time afterwards can only come from this
                // shot.
                tank.recoilTime = -1.0f;
                tank.OnWeaponFired(&gun);
                rocks += tank.recoilTime > 0.0f;
            }
            EXPECT_EQ(rocks, machineGun ? 4 : 20);
            tank.mainGun = nullptr;
        }
    }
    SetCurrentGameMode(nullptr);
}

// The distance is stored squared, so the values are 50, 150 and 99 metres multiplied by
// themselves. The engine flag and the track sound have to switch together, and come back once the
// camera is near again.
TEST(TankEffects, TheEngineAndTracksFallSilentBeyondAHundredMetresAndComeBack)
{
    BareTank tank;
    auto* tracks = new FakeSource();
    tank.tracksSound = tracks; // the tank owns it
    tank.cameraDistanceSq = 50.0f * 50.0f;
    tank.UpdateEngineSound();
    EXPECT_TRUE(tank.engineSoundOn);
    EXPECT_TRUE(tracks->playing);
    tank.cameraDistanceSq = 150.0f * 150.0f;
    tank.UpdateEngineSound();
    EXPECT_FALSE(tank.engineSoundOn);
    EXPECT_FALSE(tracks->playing);
    tank.cameraDistanceSq = 99.0f * 99.0f;
    tank.UpdateEngineSound();
    EXPECT_TRUE(tank.engineSoundOn);
    EXPECT_TRUE(tracks->playing);
    // A wreck's engine stays off even close by.
    tank.SetState(GAMEOBJECT_WRECK);
    tank.UpdateEngineSound();
    EXPECT_FALSE(tank.engineSoundOn);
}

// A hit swings the hull by turning it about its own place. The direction (3, 4) is brought to
// length 1, giving 0.6 and 0.8, and the strength of 9 is held at 0.5.
TEST(TankEffects, HitRockingSwaysTheHullInPlaceForItsTime)
{
    BareTank tank;
    Matrix start = Matrix::MakeRotationY(0.3f);
    start.SetTranslation(Vector3(4.0f, 2.0f, -7.0f));
    tank.SetTransform(start);
    // Recoil is switched off, so the tilt measured below comes from the hit alone.
    tank.recoilTime = -1.0f;
    tank.SetHitShake(0.5f, 9.0f, 3.0f, 4.0f);
    EXPECT_FLOAT_EQ(tank.hitShakeStrength, 0.5f); // clamped
    EXPECT_NEAR(tank.hitShakeDir.x, 0.6f, 1e-6f);
    EXPECT_NEAR(tank.hitShakeDir.z, 0.8f, 1e-6f);
    float largest = 0.0f;
    FrameTime = kTankStep;
    // Ends when the countdown falls below zero, which is also how the tank marks that no rocking
    // is running. The frame time must be set before this, or the countdown would not move.
    while (tank.hitShakeTime >= 0.0f)
    {
        tank.UpdateTankEffects();
        const Vector3 up = tank.GetTransform().GetColumn3(1);
        // The tilt is the angle between the hull's up axis and the vertical. Rounding can lift
        // up.y slightly above 1, where acos gives NaN, so it is capped first.
        largest = std::max(largest, std::acos(std::min(1.0f, up.y)));
        EXPECT_NEAR(tank.GetTransform().GetTranslation().x, 4.0f, 1e-4f);
    }
    EXPECT_GT(largest, 0.01f);
    EXPECT_LT(largest, 0.5f);
}

// An outer part goes in two stages. The first applied hit starts its death and switches its card
// off while its damage level stays 0; the second raises the level to 1 and detaches its shape.
// Neither costs the tank life, as the returned damage is 0.
TEST_F(TankDamageTest, AnOuterPartDiesOnTheFirstHitAndIsLostWithItsCardOnTheSecond)
{
    TankAsmPart* tracks = tank->model->GetTracks();
    ASSERT_NE(tracks, nullptr);
    ASSERT_NE(tracks->GetDeath(), nullptr);
    StackCfg* stack = tank->GetStackCfg();
    ASSERT_NE(stack, nullptr);
    CardCfg* card = stack->FindCardByComponent(tracks->GetConfig()->component);
    ASSERT_NE(card, nullptr);
    ImpactRecord hit = HitOn(tracks, 2.0f, 0.0f, Right() * -1.0f, Right());
    WeaponHitResult predicted;
    EXPECT_FLOAT_EQ(tank->ComputeHitDamage(weapon.get(), &hit, &predicted), 0.0f);
    EXPECT_FALSE(tracks->GetDeath()->active); // a prediction leaves the part alone
    EXPECT_TRUE(card->IsEnabled());
    EXPECT_FLOAT_EQ(tank->ComputeHitDamage(weapon.get(), &hit, nullptr), 0.0f);
    EXPECT_TRUE(tracks->GetDeath()->active);
    EXPECT_EQ(tracks->GetDamageLevel(), 0);
    EXPECT_FALSE(card->IsEnabled()); // the part is off the build from the first hit
    // Switched on again by hand, so the check after the second hit shows that this hit switches
    // the card off itself.
    card->SetEnabled(true);
    tank->ComputeHitDamage(weapon.get(), &hit, nullptr);
    EXPECT_EQ(tracks->GetDamageLevel(), 1);
    EXPECT_FALSE(card->IsEnabled());
    EXPECT_GE(tank->physicsTank->GetDetachedShapes().Length(), 1);
    // A destroyed part takes no further hits.
    card->SetEnabled(true);
    // The card was switched on just before; that it stays on shows that the hit on a destroyed
    // part did nothing.
    tank->ComputeHitDamage(weapon.get(), &hit, nullptr);
    EXPECT_TRUE(card->IsEnabled());
}

// An invulnerable tank keeps its parts as it keeps its life, from hits and from splash.
TEST_F(TankDamageTest, AnInvulnerableTankLosesNoPartToHitsOrSplash)
{
    TankAsmPart* tracks = tank->model->GetTracks();
    ASSERT_NE(tracks, nullptr);
    ASSERT_NE(tracks->GetDeath(), nullptr);
    CardCfg* card = tank->GetStackCfg()->FindCardByComponent(tracks->GetConfig()->component);
    ASSERT_NE(card, nullptr);
    tank->SetInvulnerable(true);
    ImpactRecord hit = HitOn(tracks, 2.0f, 0.0f, Right() * -1.0f, Right());
    // Two hits are enough to lose a part, so three would show any leak in the protection, through
    // the first stage or the second.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(tank->ComputeHitDamage(weapon.get(), &hit, nullptr), 0.0f);
    cfg.splashRadius_m = 6.0f;
    cfg.splashDamage_hp = 300.0f;
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(tank->ComputeSplashDamage(weapon.get(), &hit, nullptr), 0.0f);
    EXPECT_FALSE(tracks->GetDeath()->active);
    EXPECT_EQ(tracks->GetDamageLevel(), 0);
    EXPECT_TRUE(card->IsEnabled());
    for (TankAsmPart* part : tank->model->GetAllParts())
        EXPECT_EQ(part->GetDamageLevel(), 0) << (part->GetName() ? part->GetName() : "");
    // Once it can be hurt again, the same hit takes the part.
    tank->SetInvulnerable(false);
    // Repeats the very same hit. That it now takes the part shows it was a valid one all along and
    // that only the invulnerability held it off.
    tank->ComputeHitDamage(weapon.get(), &hit, nullptr);
    EXPECT_TRUE(tracks->GetDeath()->active);
    EXPECT_FALSE(card->IsEnabled());
}

// The score grows with the victim's lead in level but is not cut when the attacker leads. A lead
// of 2 changes nothing and a lead of 12 doubles it: 50 becomes 100. The last argument doubles the
// result once more, to 200.
TEST_F(TankDamageTest, ABetterLevelledVictimPaysTheAttackerMore)
{
    StackCfg* own = tank->GetStackCfg();
    ASSERT_NE(own, nullptr);
    StackCfg victimStack;
    char text[STACK_TEXT_SIZE];
    ASSERT_GT(own->ToText(text, sizeof(text), true), 0);
    // The victim's stack is copied through its text form, so both tanks carry the same cards and
    // only the levels set below tell them apart.
    victimStack.FromText(text);
    BareTank victim;
    victim.SetStackCfg(&victimStack);
    const struct
    {
        int ownLevel, victimLevel;
        float factor;
    } rows[] = {{10, 10, 1.0f}, {10, 12, 1.0f}, {10, 22, 2.0f}, {22, 10, 1.0f}};
    for (const auto& r : rows)
    {
        own->SetAllLevels(r.ownLevel);
        victimStack.SetAllLevels(r.victimLevel);
        EXPECT_FLOAT_EQ(tank->GetDamageScore(&victim, 50.0f, false), 50.0f * r.factor) << r.victimLevel;
        EXPECT_FLOAT_EQ(tank->GetDamageScore(&victim, 50.0f, true), 100.0f * r.factor) << r.victimLevel;
    }
    victim.SetStackCfg(nullptr);
}

// A splash needs a step from above the water to below it at more than 3, forwards or backwards.
// Going deeper or bobbing under the surface afterwards adds none.
TEST(TankEffects, RollingIntoWaterFastSplashesOnceSlowlyNot)
{
    for (float speed : {4.0f, 2.0f, -4.0f})
    {
        BareTank tank;
        tank.averageSpeed = speed;
        tank.SetHeight(0.5f);
        // This first update above the water gives the tank a dry state to enter the water from.
        tank.UpdateWaterEntry();
        EXPECT_FLOAT_EQ(tank.splashTimer, 0.0f);
        int splashes = 0;
        for (float h : {-0.5f, -1.0f, -0.2f})
        {
            // Cleared before each step, so a value of 2 afterwards marks a splash started in this
            // very step.
            tank.splashTimer = 0.0f;
            tank.SetHeight(h);
            tank.UpdateWaterEntry();
            splashes += tank.splashTimer == 2.0f;
        }
        EXPECT_EQ(splashes, std::fabs(speed) > 3.0f ? 1 : 0) << speed;
    }
}

// The rows run on the same tank, so each also checks that the sound stops or starts again from the
// state the row before left.
TEST(TankEffects, TheTurretSoundPlaysWhileAStandingTankTurnsItsTurretSlowly)
{
    FrameTime = kTankStep;
    BareTank tank;
    auto* turret = new FakeSource();
    tank.turretSound = turret; // the tank owns it
    const struct
    {
        float turn, speed, throttle;
        bool plays;
    } rows[] = {
        {0.05f, 0.0f, 0.0f, true},   // turning while standing
        {0.0f, 0.0f, 0.0f, false},   // still turret
        {0.2f, 0.0f, 0.0f, false},   // a snap, not a traverse
        {0.05f, 6.0f, 0.0f, false},  // rolling
        {0.05f, 0.0f, 1.0f, false},  // driven
        {-0.05f, 0.0f, 0.0f, true},  // the other way
    };
    for (const auto& r : rows)
    {
        tank.averageSpeed = r.speed;
        tank.throttleInput = r.throttle;
        // The yaw is set relative to the last one the tank remembers, so each row turns by exactly
        // its own amount whatever the earlier rows did. A turn of 0.05 in a step is a traverse,
        // 0.2 is too much for one.
        tank.turretAnglesCur.y = tank.lastGunYaw + r.turn;
        tank.UpdateTurretSound();
        EXPECT_EQ(turret->playing, r.plays) << r.turn << " " << r.speed << " " << r.throttle;
    }
}

// ---- contacts and one-shot sounds ----------------------------------------------------------------------

namespace
{
// What the tanks asked of the sound layer.
class TankSoundLog : public SoundServices
{
public:
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    void PlayTankSoundAt(TankSoundKind kind, const Vector3&, float range, float) override
    {
        tankSounds.push_back(kind);
        ranges.push_back(range);
    }
    void PlayCollisionAt(float speed, const Vector3&) override { blows.push_back(speed); }
    // Answers from the log's own state, which starting sets and fading clears. The tank can
    // therefore see a rumble that another tank began, as it would with real sound.
    bool IsCollisionLoopPlaying() override { return loopPlaying; }
    void StartCollisionLoop(const Vector3&, float strength) override
    {
        ++loopStarts;
        loopPlaying = true;
        loopStrength = strength;
    }
    void MoveCollisionLoop(const Vector3&, float strength) override { loopStrength = strength; }
    void FadeCollisionLoop() override
    {
        ++loopFades;
        loopPlaying = false;
    }
    void PlayVehicleDeathAt(const Vector3&) override { ++deaths; }
    void PlayPassingShell(int index, float volume, float pitch) override
    {
        // Index, volume and pitch may vary from shell to shell, so they are held to their ranges
        // here and not compared with fixed values.
        EXPECT_TRUE(index == 0 || index == 1);
        EXPECT_TRUE(volume >= 0.25f && volume <= 1.0f) << volume;
        EXPECT_TRUE(pitch >= 0.5f && pitch <= 2.0f) << pitch;
        ++passingShells;
    }
    std::vector<int> tankSounds;
    std::vector<float> ranges;
    std::vector<float> blows;
    bool loopPlaying = false;
    int loopStarts = 0, loopFades = 0, deaths = 0, passingShells = 0;
    float loopStrength = 0.0f;
};

// A match that notes the collisions it is told of.
class CollisionNotesMode : public GameModeKelvo
{
public:
    // Only notes the pair and does not call the base, so the match's own reaction to a collision
    // stays out of these tests.
    void OnObjectCollision(GameObject* object, CollisionObject* other, const Vector3&, PhysicsCollisionInfo*) override
    {
        told.push_back({object, other});
    }
    std::vector<std::pair<GameObject*, CollisionObject*>> told;
};

// A tank of the actor id its definition gives, with the speed, velocity and stealth the test sets.
class ContactTank : public TankObject
{
public:
    explicit ContactTank(int actorId)
    {
        def.actorId = actorId;
        m_def = &def;
        m_life = m_maxLife = 100.0f;
        m_enabled = 1;
        // Links the body back to its tank, so that another tank touching this body can find out
        // whom it hit.
        body.SetCollisionObject(this);
    }
    void SetMotion(float speed, const Vector3& velocity)
    {
        m_speed = speed;
        m_velocity = velocity;
    }
    // The definition is a member of this class and is destroyed before the TankObject destructor
    // runs, so the base has to drop its pointer here first.
    ~ContactTank() override { ForgetDefinition(); } // the definition goes first
    void GiveStealth() { m_stealth = new GameObjectStealth(); }
    TankDef def;
    CollisionBody body;
};

// This tank's view of a contact with the other body.
PhysicsCollisionInfo Touching(CollisionBody& other, bool withPoint = true)
{
    // The tank under test is always side A and the other body is side B. The normal has length 3,
    // so code handling the contact cannot count on a unit normal.
    PhysicsCollisionInfo contact;
    contact.isContact = 1;
    contact.bodyB = &other;
    contact.hasPoint = withPoint ? 1 : 0;
    contact.pointA = Vector3(1.0f, 0.5f, 0.0f);
    contact.normal = Vector3(0.0f, 0.0f, 3.0f);
    return contact;
}

class TankContactTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrameTime = kTankStep;
        mode = new CollisionNotesMode();
        SetCurrentGameMode(mode);
        SetSoundServices(&sounds);
    }
    void TearDown() override
    {
        SetSoundServices(nullptr);
        SetCurrentGameMode(nullptr);
    }
    CollisionNotesMode* mode = nullptr;
    TankSoundLog sounds;
};
} // namespace

// Each tank counts its own contacts, and the rumble is shared. It starts with the first touch,
// follows the faster tank by absolute speed (9 from -9 against 4) and fades when the count of the
// tank leaving the contact reaches zero.
TEST_F(TankContactTest, TanksTellTheMatchRumbleOnceAndFadeWithTheLastContact)
{
    ContactTank player(0), second(1), third(2), computer(-1);
    player.SetMotion(4.0f, Vector3());
    second.SetMotion(-9.0f, Vector3());
    PhysicsCollisionInfo withSecond = Touching(second.body), withThird = Touching(third.body);
    player.OnCollisionBegin(withSecond);
    player.OnCollisionBegin(withThird);
    ASSERT_EQ(mode->told.size(), 2u);
    EXPECT_EQ(mode->told[0].first, static_cast<GameObject*>(&player));
    EXPECT_EQ(mode->told[0].second, static_cast<CollisionObject*>(&second));
    EXPECT_EQ(sounds.loopStarts, 1) << "one rumble for every touch";
    EXPECT_EQ(player.contactCount, 2);
    // The other tank's own begin joins the rumble already playing.
    PhysicsCollisionInfo withPlayer = Touching(player.body);
    second.OnCollisionBegin(withPlayer);
    EXPECT_EQ(sounds.loopStarts, 1);
    // Louder with the faster tank of the two, whichever direction it goes.
    EXPECT_FLOAT_EQ(sounds.loopStrength, 9.0f);
    player.OnCollisionEnd(withSecond);
    EXPECT_EQ(sounds.loopFades, 0) << "still touching the third tank";
    player.OnCollisionEnd(withThird);
    EXPECT_EQ(sounds.loopFades, 1);
    // An end without its begin (the tank respawned meanwhile) counts nothing.
    player.OnCollisionEnd(withThird);
    // The count stays at 0 and does not go negative; at -1 the next real contact would bring it
    // only to 0.
    EXPECT_EQ(player.contactCount, 0);
    EXPECT_EQ(sounds.loopFades, 1);
    // A computer tank tells the match too but does not rumble.
    sounds.loopPlaying = false;
    // The rumble was marked as stopped just before, so the unchanged start count comes from this
    // being a computer tank. The match has now been told four times: twice by the first tank and
    // once each by the second and this one.
    computer.OnCollisionBegin(withSecond);
    EXPECT_EQ(mode->told.size(), 4u);
    EXPECT_EQ(sounds.loopStarts, 1);
    EXPECT_EQ(computer.contactCount, 0);
    // A contact with its own body is no collision.
    PhysicsCollisionInfo self = Touching(player.body);
    player.OnCollisionBegin(self);
    EXPECT_EQ(mode->told.size(), 4u);
}

// Each row touches a prop twice in a row. Actor 0 and the network id 255 bang on materials 0 and
// 7, material 3 stays quiet, and a computer tank makes no sound at all.
TEST_F(TankContactTest, HardPropsBangOncePerCooldownAndOnlyForPlayersAndNetworkTanks)
{
    const struct
    {
        int actorId;
        uint8_t material;
        bool bangs;
    } rows[] = {{0, 0, true}, {255, 7, true}, {0, 3, false}, {-1, 0, false}};
    for (const auto& r : rows)
    {
        sounds.blows.clear();
        ContactTank tank(r.actorId);
        tank.averageSpeed = 12.0f;
        // The model's material decides, not the prop's destroy kind (the two were once confused).
        EnvModelGeneric model;
        model.material = r.material;
        EnvObject prop;
        prop.SetModel(&model);
        // The destroy kind is set to disagree with the material. In the third row it is 7 while
        // the material is 3, so a check on the wrong field would bang there.
        prop.SetDestroyKind(r.material == 7 ? 0 : 7);
        CollisionBody propBody;
        propBody.SetCollisionObject(&prop);
        PhysicsCollisionInfo contact = Touching(propBody);
        tank.OnCollisionBegin(contact);
        tank.OnCollisionBegin(contact); // within the cooldown
        EXPECT_EQ(sounds.blows.size(), r.bangs ? 1u : 0u) << r.actorId << " " << int(r.material);
        if (r.bangs)
        {
            EXPECT_FLOAT_EQ(sounds.blows[0], 12.0f);
            // The cooldown runs out with the tank's steps.
            tank.collisionCooldown = 0.0f;
            tank.OnCollisionBegin(contact);
            EXPECT_EQ(sounds.blows.size(), 2u);
        }
    }
    // Four rows with two begins each, and a third begin in the two rows that bang: 4 x 2 + 2 = 10.
    // The cooldown limits the sound only, not what the match is told.
    EXPECT_EQ(mode->told.size(), 10u) << "every begin is told to the match";
}

// Of the speeds run through, only 3 to 1 and 3 to -1 make the brakes sigh, which gives two sounds.
// Slowing further from 1 to 0.5 adds none, and the tank has to pick up speed before it can sigh
// again.
TEST_F(TankContactTest, BrakesSighOnceWhenTheForwardSpeedDropsAndShellsWhistlePastThePlayer)
{
    ContactTank tank(0);
    const Vector3 forward = -tank.GetTransform().GetColumn3(2);
    for (float speed : {0.0f, 3.0f, 3.0f, 1.0f, 0.5f, 3.0f, -1.0f})
    {
        tank.SetMotion(speed, forward * speed);
        tank.UpdateStopSound();
    }
    EXPECT_EQ(sounds.tankSounds, (std::vector<int>{TANK_SOUND_BRAKE_RELEASE, TANK_SOUND_BRAKE_RELEASE}));
    EXPECT_FLOAT_EQ(sounds.ranges[0], 10.0f);

    // Passing shells: only the player's tank hears them, only the cannon's, at most once per cooldown.
    WeaponCfg cfg;
    ProjectileGun gun(&cfg);
    Weapon plain(&cfg);
    GameActor actor;
    actor.SetKind(ACTOR_KIND_LOCAL_PLAYER);
    // Hands the message straight to the tank without sending it through the match, so only the
    // tank's own handler is tested. As it was not sent, it is discarded by hand.
    auto pass = [&](Weapon* weapon) {
        Message_ProjectileMiss* miss = Message_ProjectileMiss::Create();
        miss->SetManager(&mode->GetMessageSystem());
        miss->object = &tank;
        miss->weapon = weapon;
        tank.OnMessage(miss);
        miss->Discard();
    };
    pass(&gun);
    EXPECT_EQ(sounds.passingShells, 0) << "not the player's tank";
    // Until here the tank had no actor. Joining it to the local player's actor is the only change,
    // so it alone decides whether the shell is heard.
    actor.SetObject(&tank);
    pass(&plain);
    EXPECT_EQ(sounds.passingShells, 0) << "not a shell";
    pass(&gun);
    pass(&gun);
    EXPECT_EQ(sounds.passingShells, 1);
    EXPECT_TRUE(tank.missSoundCooldown == 0.4f || tank.missSoundCooldown == 1.0f) << tank.missSoundCooldown;
    tank.missSoundCooldown = 0.0f;
    pass(&gun);
    EXPECT_EQ(sounds.passingShells, 2);
    // The actor is declared after the tank and destroyed before it, so the link is cut on both
    // sides first.
    actor.SetObject(nullptr);
    tank.SetActor(nullptr);

    tank.OnDestroyed();
    EXPECT_EQ(sounds.deaths, 1);
}

// Fires one tank under changing conditions and compares the shot count with a single starting
// value. Just one of the four shots may count: the main gun's, from the player's tank, outside the
// menu match.
TEST_F(TankContactTest, EveryShotExposesTheTankAndThePlayersShotsCountOutsideTheHangar)
{
    Statistics stats;
    // Parsing no data for id 77 still makes an entry for it. The stack below gets the same id,
    // which is how a shot finds its entry.
    stats.ParseWeaponStats(nullptr, 0, 77);
    Weapon_Stats* entry = stats.FindWeaponStats(77);
    ASSERT_NE(entry, nullptr);
    AchievementServices services;
    services.statistics = &stats;
    SetAchievementServices(services);
    {
        // A machine gun between its rocking shots: the build is only asked for its statistics entry.
        WeaponCfg cfg;
        cfg.weaponHash = WeaponClassCode("Machinegun");
        ProjectileGun gun(&cfg), secondary(&cfg);
        gun.shotsInClip = 1;
        StackCfg stack;
        stack.m_dbId = 77;
        ContactTank tank(0);
        tank.mainGun = &gun;
        tank.SetStackCfg(&stack);
        tank.GiveStealth();
        GameActor actor;
        actor.SetObject(&tank);
        mode->SetPlayerActor(&actor);
        const int before = entry->shotsFired;
        tank.OnWeaponFired(&gun);
        EXPECT_EQ(entry->shotsFired, before + 1);
        EXPECT_FLOAT_EQ(tank.GetStealth()->GetFireTimer(), 3.0f);
        tank.OnWeaponFired(&secondary); // exposes, but only the main gun's shots count
        EXPECT_EQ(entry->shotsFired, before + 1);
        // The first shot set the timer to 3; the second raises it only to 4, where it is held.
        EXPECT_FLOAT_EQ(tank.GetStealth()->GetFireTimer(), 4.0f) << "capped at its limit";
        mode->SetMatchKind(KELVO_KIND_MENU);
        tank.OnWeaponFired(&gun);
        EXPECT_EQ(entry->shotsFired, before + 1) << "the hangar's test drive counts nothing";
        // The match kind is put back before the player's actor is removed, so the last shot fails
        // to count for that one reason.
        mode->SetMatchKind(0);
        mode->SetPlayerActor(nullptr);
        tank.OnWeaponFired(&gun);
        EXPECT_EQ(entry->shotsFired, before + 1) << "a tank of someone else";
        tank.mainGun = nullptr;
        tank.SetStackCfg(nullptr);
        actor.SetObject(nullptr);
        tank.SetActor(nullptr);
    }
    // The statistics are local to this test, so the global services must not keep pointing at
    // them.
    SetAchievementServices(AchievementServices());
}

// The first two flags belong to one end of the hull and the last two to the other. Two wet points
// spray only if they share an end: the first and third, or the second and third, are not enough.
TEST(TankEffects, AHoverTrailSpraysOnlyWithAWholeEndOnTheWaterAndOtherBuildsLetItDie)
{
    const struct
    {
        bool onWater[4];
        bool spray;
    } rows[] = {
        {{true, true, false, false}, true},  {{false, false, true, true}, true}, {{true, true, true, true}, true},
        {{true, false, true, false}, false}, {{false, true, true, false}, false}, {{false, false, false, false}, false},
    };
    for (const auto& r : rows)
        EXPECT_STREQ(TankObject::HoverTrailFor(r.onWater), r.spray ? "boat_trail_idle.psc" : "boat_trail_idle_dust.psc");
    BareTank tracked; // no hover skirt
    auto* trail = new PSystem(nullptr, Vector3(0.0f, 1.0f, 0.0f));
    // The trail is switched on by hand, so finding it off after the update shows that the tank
    // stopped it.
    trail->emitting = true;
    tracked.boatTrailEffect = trail;
    tracked.UpdateHoverTrail();
    EXPECT_FALSE(trail->emitting);
    // The test deletes the trail itself, so the tank must no longer point at it by then.
    tracked.boatTrailEffect = nullptr;
    delete trail;
}

// All cases ram the same fence model at the same speed of 8 and differ only in the prop's destroy
// kind, so the kind alone decides whether a fall is started.
TEST_F(TankContactTest, ARamFellsAFenceAndLeavesHardAndHoledPropsStanding)
{
    EnvObjects env;
    auto* model = new EnvModelGeneric();
    model->material = ENVTYPE_FENCE;
    model->radius = 3.0f;
    env.models.Add(model);
    struct Case
    {
        uint8_t kind;
        bool falls;
    } cases[] = {{EnvObjectDestroyFallImpulse, true}, {EnvObjectDestroyDisable, false},
                 {EnvObjectDestroyBooleanDamage, false}};
    for (const Case& c : cases)
    {
        auto* prop = new EnvObject();
        prop->SetModel(model);
        prop->SetPlacement(Matrix::Identity);
        prop->SetDestroyKind(c.kind);
        env.AddObject(prop);
        ContactTank tank(0);
        tank.SetMotion(8.0f, Vector3(0, 0, -8.0f));
        CollisionBody propBody;
        propBody.SetCollisionObject(prop);
        PhysicsCollisionInfo contact = Touching(propBody);
        tank.OnCollisionBegin(contact);
        EXPECT_EQ(env.FindFall(prop) != nullptr, c.falls) << int(c.kind);
        // The prop is taken out before the next case puts its own in the same place.
        env.RemoveObject(prop);
    }
}
