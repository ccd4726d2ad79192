// The tank HUD's map, status dial, domination bar, message timer, warnings and camera pad, without a window:
// the minimap picture's placement and turn, which markers the map shows, the dial's part colours over time and
// its hit marks, the bar's balance, trend and counts, the timer's text and floor, the warnings' pop and the
// bubbles sound, the pad's taps, drags and pinches.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameHUD/HudDirectionHelper.h"
#include "Game/GameHUD/HudDominationBar.h"
#include "Game/GameHUD/HudMessageTimer.h"
#include "Game/GameHUD/HudPadTank.h"
#include "Game/GameHUD/HudWarnings.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameHUD/TankHudMap.h"
#include "Game/GameHUD/TankStatusHudDial.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HudEntity.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Sound/SoundSource.h"
#include "support/FrameStep.h"
#include "support/NarrowText.h"
#include "support/Pi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class PlacedTank : public TankObject
{
public:
    PlacedTank()
    {
        m_life = m_maxLife = 100.0f;
        m_enabled = 1;
    }
    void PlaceAt(const Vector3& p)
    {
        m_position = p;
        m_transform.SetTranslation(p);
        Matrix::GetInverse(m_transform, m_inverseTransform);
    }
    void SetAlive(bool alive) { m_state = alive ? GAMEOBJECT_ALIVE : GAMEOBJECT_DESTROYED; }
    bool IsBelowZeroHeight() override { return underWater; }
    GameObjectStealth* GetStealth() override { return stealth; }
    ObjectHitsInformation* GetHitsInformation() override { return hits; }
    bool underWater = false;
    GameObjectStealth* stealth = nullptr;
    ObjectHitsInformation* hits = nullptr;
};

class PlainObject : public GameObject
{
public:
    PlainObject()
    {
        m_enabled = 1;
        m_showOnMap = 1;
        m_iconFrame = 134;
    }
    void PlaceAt(const Vector3& p)
    {
        m_position = p;
        m_transform.SetTranslation(p);
        Matrix::GetInverse(m_transform, m_inverseTransform);
    }
};

class MapTank : public PlacedTank
{
public:
    MapTank()
    {
        m_showOnMap = 1;
        m_iconFrame = 134;
    }
};

class FixedStealth : public GameObjectStealth
{
public:
    float GetDetectedLevel() override { return level; }
    float level = 0.0f;
};

class FiveCriticals : public ObjectHitsInformation
{
public:
    FiveCriticals()
    {
        m_initialised = true;
        m_criticalCount = 5;
        for (int i = 0; i < 5; ++i)
            m_criticalValue[i] = 1.0f;
    }
    void Set(int index, float value) { m_criticalValue[index] = value; }
};

// A looping source that only keeps whether it plays.
class CountingSource : public SoundSource
{
public:
    AudioChannel* GetChannel() override { return nullptr; }
    void ApplyVolumeScale(float) override {}
    void Stop() override
    {
        playing = false;
        ++stops;
    }
    void Play() override
    {
        playing = true;
        ++plays;
    }
    void Pause() override { playing = false; }
    void StopChannel() override { playing = false; }
    void SetVolume(float v) override { volume = v; }
    void SetLooping(bool b) override { looping = b; }
    bool IsPlaying() override { return playing; }
    bool IsPaused() override { return false; }
    void ForgetEngine() override {}
    int plays = 0, stops = 0;
};

// The marker of a target, as a viewer makes it.
struct Marker
{
    explicit Marker(GameObject* object)
    {
        entity.target = object;
    }
    HEMapTank entity;
};
} // namespace

// ---- the map ----------------------------------------------------------------------------------------------

TEST(TankHudMapTest, ThePicturesPlaceFollowsTheOwnerAndItsTurnTheCamera)
{
    const float w = 96.0f, S = 2000.0f, range = 500.0f;
    float side = 0.0f, ox = 0.0f, oy = 0.0f;
    struct Row
    {
        const char* name;
        float px, pz, ox, oy;
    } rows[] = {
        {"at the origin the picture is centred", 0.0f, 0.0f, 0.0f, 0.0f},
        {"S/2 along x moves it t/4", S / 2.0f, 0.0f, 96.0f, 0.0f},
        {"S/2 along z moves it t/4 down the screen", 0.0f, S / 2.0f, 0.0f, 96.0f},
    };
    for (const Row& r : rows)
    {
        ASSERT_TRUE(TankHudMap::MinimapQuad(w, S, range, r.px, r.pz, &side, &ox, &oy)) << r.name;
        EXPECT_FLOAT_EQ(side, 384.0f) << r.name; // t = w S / range
        EXPECT_FLOAT_EQ(ox, r.ox) << r.name;
        EXPECT_FLOAT_EQ(oy, r.oy) << r.name;
        EXPECT_FLOAT_EQ(ox, r.px / S * side / 2.0f) << r.name;
    }
    // No range or no world size: nothing is drawn rather than a division by zero.
    for (float badRange : {0.0f, -1.0f})
        EXPECT_FALSE(TankHudMap::MinimapQuad(w, S, badRange, 10.0f, 0.0f, &side, &ox, &oy));
    for (float badSize : {0.0f, -5.0f})
        EXPECT_FALSE(TankHudMap::MinimapQuad(w, badSize, range, 10.0f, 0.0f, &side, &ox, &oy));
    // Looking along -z the camera's yaw is 0 and the picture turns by yaw + pi.
    EXPECT_NEAR(TankHudMap::CameraYaw(0.0f, -1.0f) + kPi, kPi, 1e-6f);
    EXPECT_NEAR(TankHudMap::CameraYaw(-1.0f, 0.0f), kPi / 2.0f, 1e-6f);
}

TEST(TankHudMapTest, PictureNamesThatLeaveTheDataFolderAreRefused)
{
    char out[64];
    struct Row
    {
        const char* name;
        bool ok;
    } rows[] = {
        {"terrain/sample/topview.png", true}, {"../secret.png", false}, {"/etc/passwd", false},
        {"terrain/../../x.png", false},       {"", false},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(TankHudMap::PicturePath("data", r.name, out, int(sizeof(out))), r.ok) << r.name;
        if (r.ok)
            EXPECT_EQ(std::string(out), std::string("data/") + r.name);
        else
            EXPECT_EQ(out[0], 0) << r.name;
    }
    // A name too long for the buffer is refused, not cut into another file's name.
    EXPECT_FALSE(TankHudMap::PicturePath("data", "terrain/sample/a_rather_long_picture_name_for_this_buffer.png", out,
                                         24));
}

TEST(TankHudMapTest, NeutralTanksNeverShowAndNeutralBuildingsDo)
{
    TankHudMap map(nullptr, nullptr, false);
    EXPECT_FALSE(map.enabled) << "the HUD makes both maps active";
    MapTank tank;
    PlainObject building;
    struct Row
    {
        const char* name;
        GameObject* object;
        int team;
        bool shown;
    } rows[] = {
        {"a tank of team 0", &tank, 0, true},
        {"a neutral tank", &tank, 126, false},
        {"a neutral building", &building, 126, true},
    };
    for (const Row& r : rows)
    {
        r.object->StoreTeamId(r.team);
        Marker m(r.object);
        EXPECT_EQ(map.IsOnMap(&m.entity), r.shown) << r.name;
    }
    // A disabled object is never on the map; nor is a marker without a target.
    building.StoreTeamId(1);
    building.SetEnabled(false);
    Marker off(&building);
    EXPECT_FALSE(map.IsOnMap(&off.entity));
    EXPECT_FALSE(map.IsOnMap(nullptr));
}

// The player's first critical (the tracks' terrain sense) below 0.5 hides the map's markers; at 0.5 they show.
TEST(TankHudMapTest, ThePlayersFirstCriticalBelowHalfHidesTheMarkers)
{
    GameMode* mode = new GameMode(); // owned as the current mode
    SetCurrentGameMode(mode);
    MapTank player;
    FiveCriticals hits;
    player.hits = &hits;
    GameActor actor;
    actor.SetObject(&player);
    mode->SetPlayerActor(&actor);
    TankHudMap map(nullptr, nullptr, false);
    map.shown = true;
    const struct
    {
        float critical;
        bool markers;
    } rows[] = {{1.0f, true}, {0.5f, true}, {0.49f, false}, {0.0f, false}, {0.8f, true}};
    for (const auto& r : rows)
    {
        hits.Set(0, r.critical);
        map.Update();
        EXPECT_EQ(map.drawMarkers, r.markers) << r.critical;
    }
    mode->SetPlayerActor(nullptr);
    actor.SetObject(nullptr);
    SetCurrentGameMode(nullptr);
}

// ---- the status dial -------------------------------------------------------------------------------------

TEST(TankStatusDialTest, APartTurnsRedInAThirdOfASecondPulsesAndFadesBack)
{
    FrameTime = kStep;
    TankStatusHudDial dial(nullptr, nullptr);
    EXPECT_EQ(dial.GetIconState(4), TankStatusHudDial::STATE_INTACT);
    dial.StartPartDamage(4);
    EXPECT_EQ(dial.GetIconState(4), TankStatusHudDial::STATE_STARTING);
    dial.Update();
    const Color firstStep = dial.GetPart(4).colour;
    EXPECT_EQ(firstStep.r, 255);
    EXPECT_LT(firstStep.g, 255);
    EXPECT_GT(firstStep.g, 0);
    int steps = 1;
    while (dial.GetIconState(4) == TankStatusHudDial::STATE_STARTING && steps < 100)
    {
        dial.Update();
        ++steps;
    }
    EXPECT_NEAR(steps * kStep, 1.0f / 3.0f, kStep + 1e-5f);
    EXPECT_EQ(dial.GetIconState(4), TankStatusHudDial::STATE_DAMAGED);
    EXPECT_EQ(dial.GetPart(4).colour.g, 0) << "full red";
    // It pulses between half and full red.
    int minGreen = 255, maxGreen = 0;
    for (int i = 0; i < 48; ++i)
    {
        dial.Update();
        minGreen = std::min<int>(minGreen, dial.GetPart(4).colour.g);
        maxGreen = std::max<int>(maxGreen, dial.GetPart(4).colour.g);
        EXPECT_EQ(dial.GetIconState(4), TankStatusHudDial::STATE_DAMAGED);
    }
    // Half red is green 127; the turn comes on the step that passes it, at most two steps' worth below.
    EXPECT_LE(minGreen, 8);
    EXPECT_GE(maxGreen, 120);
    EXPECT_LE(maxGreen, int(255.0f * (0.5f + 2.0f * kStep)) + 1);
    dial.EndPartDamage(4);
    steps = 0;
    while (dial.GetIconState(4) != TankStatusHudDial::STATE_INTACT && steps < 100)
    {
        dial.Update();
        ++steps;
    }
    EXPECT_LE(steps * kStep, 1.0f / 3.0f + kStep);
    EXPECT_EQ(dial.GetPart(4).colour.g, 255) << "white again";
    // The other parts never moved.
    for (int part = 0; part < TankStatusHudDial::PART_COUNT; ++part)
        if (part != 4)
        {
            EXPECT_EQ(dial.GetIconState(part), TankStatusHudDial::STATE_INTACT) << part;
        }
}

TEST(TankStatusDialTest, PartIndicesOutsideTheDialAreIgnored)
{
    TankStatusHudDial dial(nullptr, nullptr);
    for (int bad : {-1, 11, 1000})
    {
        dial.StartPartDamage(bad);
        dial.EndPartDamage(bad);
        EXPECT_EQ(dial.GetIconState(bad), TankStatusHudDial::STATE_INTACT) << bad;
    }
    for (int part = 0; part < TankStatusHudDial::PART_COUNT; ++part)
        EXPECT_EQ(dial.GetIconState(part), TankStatusHudDial::STATE_INTACT) << part;
    // The layout frames of the modes; the current mode reads nothing again.
    EXPECT_EQ(TankStatusHudDial::LayoutFrameOfMode(0), 76);
    EXPECT_EQ(TankStatusHudDial::LayoutFrameOfMode(1), 78);
    EXPECT_EQ(TankStatusHudDial::LayoutFrameOfMode(2), 77);
    dial.currentFrame = 5;
    dial.SetMode(0);
    EXPECT_EQ(dial.currentFrame, 5) << "the same mode does not re-read the layout";
    dial.SetMode(2);
    EXPECT_EQ(dial.currentFrame, 77);
}

TEST(TankStatusDialTest, HitsLiveFiveSecondsAndGoWithTheirAttacker)
{
    FrameTime = kStep;
    TankHUD hud;
    PlacedTank owner, attacker, other;
    owner.PlaceAt(Vector3(0.0f, 0.0f, 0.0f));
    attacker.PlaceAt(Vector3(10.0f, 0.0f, 0.0f));
    other.PlaceAt(Vector3(-10.0f, 0.0f, 0.0f));
    hud.SetOwner(&owner);
    Weapon gun, otherGun;
    gun.SetOwner(&attacker);
    otherGun.SetOwner(&other);
    TankStatusHudDial& dial = *hud.statusDial;
    // The game mode's hit handling reaches the dial through the HUD.
    hud.OnDamageIndicator(&gun);
    hud.OnDamageIndicator(&gun);
    hud.OnDamageIndicator(&otherGun);
    ASSERT_EQ(dial.GetHits().Length(), 3);
    EXPECT_EQ(dial.GetHits()[0].source, &attacker);
    EXPECT_FLOAT_EQ(dial.GetHits()[0].timer, TankStatusHudDial::HIT_TIME);
    // No part struck: the mark stays at the dial's centre.
    EXPECT_EQ(dial.GetHits()[0].x, 0.0f);
    EXPECT_EQ(dial.GetHits()[0].y, 0.0f);
    // Kinds: a direct hit 0, one with splash 2.
    EXPECT_EQ(dial.GetHits()[0].kind, 0);
    gun.hitResult.splashDamage = 5.0f;
    hud.OnDamageIndicator(&gun);
    EXPECT_EQ(dial.GetHits()[3].kind, 2);
    // The attacker leaves: both of its marks go at once, the other's stays.
    hud.OnObjectRemoved(&attacker);
    ASSERT_EQ(dial.GetHits().Length(), 1);
    EXPECT_EQ(dial.GetHits()[0].source, &other);
    int steps = 0;
    while (dial.GetHits().Length() > 0 && steps < 400)
    {
        dial.Update();
        ++steps;
    }
    EXPECT_NEAR(steps * kStep, TankStatusHudDial::HIT_TIME, kStep + 1e-4f);
    // The attacker along +x of an unturned tank (its transform's third row +z): a quarter turn; the hull's
    // angle adds to it.
    EXPECT_NEAR(TankStatusHudDial::IndicatorAngle(Vector2(1.0f, 0.0f), Vector2(0.0f, 1.0f), 0.0f), kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(TankStatusHudDial::IndicatorAngle(Vector2(1.0f, 0.0f), Vector2(0.0f, 1.0f), 0.5f), kPi / 2.0f + 0.5f,
                1e-5f);
}

TEST(TankStatusDialTest, MarksScaleTheHitIntoTheImageAndZeroSizesStayCentred)
{
    const Vector2 a = TankStatusHudDial::MarkPlace(1.0f, -2.0f, 28.0f, 44.0f, 2.0f, 4.0f);
    EXPECT_FLOAT_EQ(a.x, 7.0f);
    EXPECT_FLOAT_EQ(a.y, -11.0f);
    for (float bad : {0.0f, -1.0f})
    {
        const Vector2 b = TankStatusHudDial::MarkPlace(1.0f, -2.0f, 28.0f, 44.0f, bad, bad);
        EXPECT_EQ(b.x, 0.0f);
        EXPECT_EQ(b.y, 0.0f);
    }
}

// ---- the domination bar ----------------------------------------------------------------------------------

TEST(DominationBarTest, BalanceTrendAndCounts)
{
    FrameTime = kStep;
    HudDominationBar bar(nullptr, nullptr);
    struct BalanceRow
    {
        float x, share;
    } balances[] = {{-1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.5f}, {-3.0f, 0.0f}, {2.0f, 1.0f}};
    for (const BalanceRow& r : balances)
    {
        bar.SetBalance(r.x);
        EXPECT_FLOAT_EQ(bar.GetBalance(), r.share) << r.x;
    }
    bar.SetBalance(std::nanf(""));
    EXPECT_FLOAT_EQ(bar.GetBalance(), 1.0f) << "not a number leaves the share";

    // A balance that rises by 0.2 within half a second shows 143 (141 with team A on the red side); still 142.
    for (bool teamAIsRed : {false, true})
    {
        HudDominationBar b(nullptr, nullptr);
        b.SetSide(teamAIsRed);
        b.SetBalance(0.0f);
        b.Update(); // the first check takes the start
        for (int i = 0; i < 12; ++i)
            b.Update();
        EXPECT_EQ(b.GetArrowFrame(), HudDominationBar::FRAME_TREND_STILL) << teamAIsRed;
        b.SetBalance(0.4f); // +0.2 of the share
        for (int i = 0; i < 12; ++i)
            b.Update();
        EXPECT_EQ(b.GetArrowFrame(), teamAIsRed ? HudDominationBar::FRAME_TREND_UP : HudDominationBar::FRAME_TREND_DOWN)
            << teamAIsRed;
        for (int i = 0; i < 12; ++i)
            b.Update();
        EXPECT_EQ(b.GetArrowFrame(), HudDominationBar::FRAME_TREND_STILL) << teamAIsRed;
    }

    char16_t text[32];
    HudDominationBar::FormatCount(text, 32, 5, true);
    EXPECT_EQ(Narrow(text), "5 x ");
    HudDominationBar::FormatCount(text, 32, 12, false);
    EXPECT_EQ(Narrow(text), " x 12");
}

TEST(DominationBarTest, AMirrorChainVisitsEachBarOnce)
{
    HudDominationBar a(nullptr, nullptr), b(nullptr, nullptr);
    a.SetMirror(&b);
    b.SetMirror(&a); // a loop
    a.SetCounts(3, 4);
    a.SetBalance(0.0f);
    a.SetSide(true);
    for (HudDominationBar* bar : {&a, &b})
    {
        EXPECT_EQ(bar->GetCount(0), 3);
        EXPECT_EQ(bar->GetCount(1), 4);
        EXPECT_FLOAT_EQ(bar->GetBalance(), 0.5f);
        EXPECT_TRUE(bar->IsPlayerTeam1());
    }
    HudDominationBar self(nullptr, nullptr);
    self.SetMirror(&self);
    self.SetCounts(1, 2);
    EXPECT_EQ(self.GetCount(1), 2);
}

// ---- the message timer -----------------------------------------------------------------------------------

TEST(MessageTimerTest, TheTimeRunsOutToZeroAndTheTextTakesOneNumber)
{
    FrameTime = kStep;
    HudMessageTimer timer(nullptr, nullptr);
    timer.SetText(u"Back in %.1f s");
    timer.SetTimes(2.5f, 5.0f);
    char16_t out[64];
    timer.FormatText(out, 64);
    EXPECT_EQ(Narrow(out), "Back in 2.5 s");
    for (int i = 0; i < 100; ++i)
        timer.Update();
    float left = -1.0f, duration = 0.0f;
    timer.GetTimes(&left, &duration);
    EXPECT_EQ(left, 0.0f) << "never below 0";
    EXPECT_EQ(duration, 5.0f);
    // Texts that are not exactly one floating-point conversion are drawn as they stand.
    struct Row
    {
        const char16_t* format;
        const char* shown;
    } rows[] = {
        {u"Wait %d s", "Wait %d s"},
        {u"%f and %f", "%f and %f"},
        {u"%s", "%s"},
        {u"100%% ready", "100%% ready"},
    };
    timer.SetTime(3.0f);
    for (const Row& r : rows)
    {
        timer.SetText(r.format);
        timer.FormatText(out, 64);
        EXPECT_EQ(Narrow(out), r.shown);
    }
    // An invisible timer keeps its time.
    timer.visible = false;
    timer.Update();
    timer.GetTimes(&left, nullptr);
    EXPECT_EQ(left, 3.0f);
}

// ---- the warnings ----------------------------------------------------------------------------------------

TEST(HudWarningsTest, ALabelPopsInFromNothingAndEachWarningKeepsItsOwnTime)
{
    struct Row
    {
        float t, scale, brightness;
    } rows[] = {{0.0f, 0.0f, 0.5f}, {0.05f, 1.0f, 0.55f}, {0.3f, 2.0f, 0.8f}, {0.85f, 1.5f, 1.0f}, {2.0f, 1.0f, 1.0f}};
    for (const Row& r : rows)
    {
        EXPECT_NEAR(HudWarnings::LabelScale(r.t), r.scale, 1e-5f) << r.t;
        EXPECT_NEAR(HudWarnings::LabelBrightness(r.t), r.brightness, 1e-5f) << r.t;
    }
    EXPECT_EQ(HudWarnings::StealthLevel(0.5f, 6.0f), 0);
    EXPECT_EQ(HudWarnings::StealthLevel(0.7f, 6.0f), 1);
    EXPECT_EQ(HudWarnings::StealthLevel(5.5f, 6.0f), 2);
    EXPECT_EQ(HudWarnings::StealthLevel(5.5f, 0.0f), 0) << "no maximum";
    EXPECT_FLOAT_EQ(HudWarnings::DrownRatio(2.5f, 10.0f), 0.75f);
    EXPECT_FLOAT_EQ(HudWarnings::DrownRatio(12.0f, 10.0f), -0.2f);
    EXPECT_FLOAT_EQ(HudWarnings::DrownRatio(1.0f, 0.0f), -1.0f) << "a unit without air has none left";

    HudWarnings warnings(nullptr, nullptr);
    warnings.bubbles = nullptr;
    PlacedTank tank;
    FiveCriticals hits;
    FixedStealth stealth;
    tank.hits = &hits;
    tank.stealth = &stealth;
    // Fire: burns, ends, starts again from 0.
    hits.Set(HudWarnings::FIRE_CRITICAL, 0.5f);
    for (int i = 0; i < 12; ++i)
        warnings.StepTimes(&tank, kStep);
    EXPECT_TRUE(warnings.burning);
    EXPECT_NEAR(warnings.fireTime, 0.5f, 1e-4f);
    hits.Set(HudWarnings::FIRE_CRITICAL, 1.0f);
    warnings.StepTimes(&tank, kStep);
    EXPECT_FALSE(warnings.burning);
    EXPECT_EQ(warnings.fireTime, 0.0f);
    hits.Set(HudWarnings::FIRE_CRITICAL, 0.2f);
    warnings.StepTimes(&tank, kStep);
    EXPECT_NEAR(HudWarnings::LabelScale(warnings.fireTime - kStep), 0.0f, 1e-5f) << "pops in from scale 0 again";
    // Stealth: yellow, then red past 0.9 of the limit, without popping in again.
    stealth.level = 0.2f * stealth.GetDetectionTimeLimit();
    for (int i = 0; i < 6; ++i)
        warnings.StepTimes(&tank, kStep);
    EXPECT_EQ(warnings.stealthLevel, 1);
    const float yellowTime = warnings.stealthTime;
    stealth.level = 0.95f * stealth.GetDetectionTimeLimit();
    warnings.StepTimes(&tank, kStep);
    EXPECT_EQ(warnings.stealthLevel, 2);
    EXPECT_NEAR(warnings.stealthTime, yellowTime + kStep, 1e-5f);
    // Drowning: the air ratio from the tank's own times.
    tank.underWater = true;
    tank.drownTime = 2.5f;
    warnings.StepTimes(&tank, kStep);
    EXPECT_TRUE(warnings.drowning);
    EXPECT_FLOAT_EQ(warnings.drownRatio, 0.75f);
    tank.maxDrownTime = 0.0f;
    warnings.StepTimes(&tank, kStep);
    EXPECT_FLOAT_EQ(warnings.drownRatio, -1.0f);
    // Without a tank every warning ends.
    warnings.StepTimes(nullptr, kStep);
    EXPECT_EQ(warnings.stealthTime, 0.0f);
    EXPECT_EQ(warnings.drownTime, 0.0f);
}

TEST(HudWarningsTest, BubblesPlayOnlyUnderWaterAndStopWithTheWidget)
{
    FrameTime = kStep;
    TankHUD hud;
    PlacedTank tank;
    hud.SetOwner(&tank);
    CountingSource bubbles;
    {
        HudWarnings warnings(nullptr, nullptr);
        warnings.SetOwningHud(&hud);
        warnings.bubbles = &bubbles;
        warnings.Update();
        EXPECT_FALSE(bubbles.IsPlaying()) << "dry";
        tank.underWater = true;
        warnings.Update();
        warnings.Update();
        EXPECT_TRUE(bubbles.IsPlaying());
        EXPECT_EQ(bubbles.plays, 1) << "started once";
        tank.underWater = false;
        warnings.Update();
        EXPECT_FALSE(bubbles.IsPlaying()) << "stops on the next update after leaving the water";
        tank.underWater = true;
        warnings.Update();
        EXPECT_TRUE(bubbles.IsPlaying());
        // A dead tank does not drown.
        tank.SetAlive(false);
        warnings.Update();
        EXPECT_FALSE(bubbles.IsPlaying());
        tank.SetAlive(true);
        warnings.Update();
        EXPECT_TRUE(bubbles.IsPlaying());
    }
    EXPECT_FALSE(bubbles.IsPlaying()) << "destroying the widget stops them";
    hud.SetOwner(nullptr);
}

// ---- the objective arrow ----------------------------------------------------------------------------------

TEST(DirectionHelperTest, TheArrowTurnsTowardTheTargetAndKeepsStillWithoutOne)
{
    float turn = 0.0f;
    struct Row
    {
        const char* name;
        Vector3 target;
        float cameraYaw, turn;
    } rows[] = {
        {"straight ahead (along -z) with the camera's yaw 0", Vector3(0.0f, 5.0f, -50.0f), 0.0f, kPi},
        {"to the right (+x)", Vector3(50.0f, 0.0f, 0.0f), 0.0f, -kPi / 2.0f + kPi},
        {"behind, the camera turned a quarter", Vector3(0.0f, 0.0f, 50.0f), kPi / 2.0f, kPi - kPi / 2.0f + kPi},
    };
    for (const Row& r : rows)
    {
        ASSERT_TRUE(HudDirectionHelper::ArrowTurn(Vector3(0.0f, 0.0f, 0.0f), r.target, r.cameraYaw, &turn)) << r.name;
        // The same turn, whole turns apart (atan2 answers -pi or pi straight behind).
        const float apart = std::remainder(turn - r.turn, 2.0f * kPi);
        EXPECT_NEAR(apart, 0.0f, 1e-5f) << r.name << " " << turn;
    }
    // A target on the unit's own spot (height apart) gives no direction: the arrow stays as it was.
    turn = 7.0f;
    EXPECT_FALSE(HudDirectionHelper::ArrowTurn(Vector3(3.0f, 0.0f, 4.0f), Vector3(3.0f, 9.0f, 4.0f), 0.0f, &turn));
    EXPECT_EQ(turn, 7.0f);

    // Without a target nothing is placed.
    TankHUD hud;
    PlacedTank owner;
    hud.SetOwner(&owner);
    HudDirectionHelper arrow(nullptr, nullptr);
    arrow.SetOwningHud(&hud);
    arrow.Update();
    EXPECT_FALSE(arrow.updated);
    EXPECT_EQ(arrow.transform.m[0], 1.0f);
    // The HUD clears a removed target.
    PlacedTank objective;
    hud.directionHelper = &arrow;
    arrow.SetTarget(&objective);
    hud.OnObjectRemoved(&objective);
    EXPECT_EQ(arrow.GetTarget(), nullptr);
    hud.directionHelper = nullptr;
    hud.SetOwner(nullptr);
}

// ---- the camera pad --------------------------------------------------------------------------------------

namespace
{
class CameraPadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrameTime = kStep;
        pad.SetOwningHud(&hud);
        pad.SetRect(0, 0, 640, 360);
        pad.SetPosition(0.0f, 0.0f);
    }
    void TearDown() override { hud.DeleteOwnedActions(); }
    void Wait(float seconds)
    {
        for (int i = 0; i < int(seconds / kStep + 0.5f); ++i)
            pad.Update();
    }
    int CountActions(int id, int state) const
    {
        int n = 0;
        for (GameAction* a : hud.queue)
            n += a->id == id && a->state == state ? 1 : 0;
        return n;
    }
    TankHUD hud;
    HudPadTank pad{nullptr, nullptr};
};
} // namespace

TEST_F(CameraPadTest, TwoQuickTapsMakeOneDoubleTapAndAHeldTapResetsTheCount)
{
    ASSERT_TRUE(pad.OnTouchDown(1, 100, 100));
    EXPECT_EQ(CountActions(HudPadTank::ACTION_LOOK, GameActionState::Begin), 1);
    Wait(0.2f);
    EXPECT_TRUE(pad.OnTouchUp(1, 100, 100));
    Wait(0.2f);
    ASSERT_TRUE(pad.OnTouchDown(1, 100, 100));
    EXPECT_TRUE(pad.OnTouchUp(1, 100, 100));
    EXPECT_EQ(CountActions(HudPadTank::ACTION_LOOK, GameActionState::End), 1);
    // A new window: a tap held for a second resets the count.
    Wait(2.5f);
    ASSERT_TRUE(pad.OnTouchDown(2, 50, 50));
    Wait(1.2f);
    pad.OnTouchUp(2, 50, 50);
    EXPECT_EQ(pad.taps, 0);
    EXPECT_FALSE(pad.OnTouchUp(7, 0, 0)) << "a finger the pad never took";
    EXPECT_FALSE(pad.OnTouchDown(3, 900, 900)) << "outside the pad";
}

TEST_F(CameraPadTest, ALateSecondFingerIsRefusedAndTheFirstKeepsDragging)
{
    Wait(2.5f); // the window stands at its limit: the first finger starts a new one
    ASSERT_TRUE(pad.OnTouchDown(1, 100, 100));
    Wait(0.75f);
    EXPECT_FALSE(pad.OnTouchDown(2, 200, 100));
    EXPECT_EQ(pad.secondTouch, -1);
    EXPECT_TRUE(pad.OnTouchMove(1, 120, 100));
    EXPECT_EQ(CountActions(HudPadTank::ACTION_LOOK, GameActionState::Update), 1);
    EXPECT_FALSE(pad.OnTouchMove(2, 200, 100));
    // An early second finger is taken.
    pad.OnTouchUp(1, 0, 0);
    Wait(2.5f);
    ASSERT_TRUE(pad.OnTouchDown(1, 100, 100));
    EXPECT_TRUE(pad.OnTouchDown(2, 200, 100));
    EXPECT_FLOAT_EQ(pad.pinchDistance, 100.0f);
}

TEST(CameraPadRulesTest, DragsTurnByTheFieldOfViewAndPinchesZoom)
{
    const float rw = 1280.0f, rh = 720.0f, f = 0.8f, a = rw / rh;
    // A drag of rw / 3.5 pixels to the left gives dx = f a.
    const Vector2 d = HudPadTank::DragAmount(Vector2(rw / 3.5f, 300.0f), 0.0f, 300.0f, f, a, rw, rh);
    EXPECT_NEAR(d.x, f * a, 1e-5f);
    EXPECT_EQ(d.y, 0.0f);
    const Vector2 none = HudPadTank::DragAmount(Vector2(10.0f, 10.0f), 0.0f, 0.0f, f, a, 0.0f, 0.0f);
    EXPECT_EQ(none.x, 0.0f) << "no target size, no turn";
    EXPECT_EQ(none.y, 0.0f);
    // Spreading the fingers 0.02 m further apart within 1/24 s lowers the zoom by 1/24; clamped to [0, 1].
    const float m = 360.0f;
    EXPECT_NEAR(HudPadTank::PinchZoom(0.5f, 100.0f, 100.0f + 0.02f * m, m, kStep), 0.5f - kStep, 1e-5f);
    EXPECT_NEAR(HudPadTank::PinchZoom(0.5f, 100.0f, 100.0f - 0.02f * m, m, kStep), 0.5f + kStep, 1e-5f);
    EXPECT_EQ(HudPadTank::PinchZoom(0.01f, 100.0f, 400.0f, m, kStep), 0.0f);
    EXPECT_EQ(HudPadTank::PinchZoom(0.99f, 400.0f, 0.0f, m, kStep), 1.0f);
    EXPECT_TRUE(std::isfinite(HudPadTank::PinchZoom(0.5f, 100.0f, 90.0f, 0.0f, kStep))) << "a pad of no size";
}

// The tank's build decides the accessory parts: a radar card shows the radar, white while its first flag is
// set and solid red once it is clear; a build without the card hides it; a card whose second flag is clear does
// not count.
TEST(TankStatusDialTest, TheRadarCardShowsTheRadarSolidRedWhenItsFirstFlagIsClear)
{
    FrameTime = kStep;
    CardDataCfg radar; // outlives the build, whose card points at it
    radar.type = 6;    // accessory
    radar.subtype = 13;
    class BuiltTank : public PlacedTank
    {
    public:
        StackCfg* GetStackCfg() override { return &build; }
        StackCfg build;
    } owner;
    auto* card = new CardCfg();
    card->cardId = 1;
    card->cardData = &radar;
    owner.build.cards.PushItem(card);
    TankHUD hud;
    hud.SetOwner(&owner);
    TankStatusHudDial& dial = *hud.statusDial;
    dial.SetOwningHud(&hud); // the build hangs it into the HUD; here it stands alone
    const TankStatusHudDial::DialPart& part = dial.GetPart(TankStatusHudDial::PART_RADAR);
    const struct
    {
        bool first, second;
        bool visible;
        int state;
        uint8_t green; // 255 white, 0 red
    } rows[] = {
        {true, true, true, TankStatusHudDial::STATE_INTACT, 255},
        {false, true, true, TankStatusHudDial::STATE_DESTROYED, 0},
        {false, false, false, -1, 0},
    };
    for (const auto& r : rows)
    {
        card->enabled = r.first;
        card->secondFlag = r.second;
        dial.RefreshAccessories();
        dial.Update();
        EXPECT_EQ(part.visible, r.visible) << r.first << r.second;
        if (!r.visible)
            continue;
        EXPECT_EQ(dial.GetIconState(TankStatusHudDial::PART_RADAR), r.state) << r.first;
        EXPECT_EQ(part.colour.r, 255) << r.first;
        EXPECT_EQ(part.colour.g, r.green) << r.first;
        EXPECT_EQ(part.colour.b, r.green) << r.first;
    }
    // The red stays while the card stays clear: no pulse.
    card->secondFlag = true;
    for (int i = 0; i < 30; ++i)
    {
        dial.RefreshAccessories();
        dial.Update();
        EXPECT_EQ(part.colour.g, 0);
    }
    hud.SetOwner(nullptr);
}
