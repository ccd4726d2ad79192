// The tank HUD's control widgets without a window: the fire button's sweeps, reload text and icon state for the
// weapon in its slot, the mortar button, the ammunition selector's slide and taps, the speed gauge, the chat
// keyboard's cooldown, team toggle and quick messages, and the life bar's bad values and mirror loops.
#include "Game/GameHUD/HudAmmoSelector.h"
#include "Game/GameHUD/HudFireButton.h"
#include "Game/GameHUD/HudKeyboard.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/HudMortarButton.h"
#include "Game/GameHUD/HudSpeed.h"
#include "OneDecimal.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/Weapons/MineLayer.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/GameObjects/Weapons/RocketLauncher.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Strings/WString.h"
#include "support/FrameStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An object that holds the weapons the test gives it, in the slots it names (it deletes them).
class Armed : public GameObject
{
public:
    Armed() { m_enabled = 1; }
    template <typename W> W* Give(int slot, WeaponCfg* config)
    {
        auto* weapon = new W(config);
        weapon->slot = slot;
        AddWeaponEntry(weapon);
        return weapon;
    }
};

// A match whose chat the keyboard writes into: every message is kept with its team.
class ChatMode : public GameMode
{
public:
    void ShowChatMessage(const char16_t* text, GameObject* sender, int team) override
    {
        std::u16string line;
        for (; text && *text; ++text)
            line += *text;
        sent.push_back({line, sender, team});
    }
    struct Sent
    {
        std::u16string text;
        GameObject* sender;
        int team;
    };
    std::vector<Sent> sent;
};

// A tank-like object that counts how often its held controls were released.
class Driver : public GameObject
{
public:
    void ReleaseControls() override { ++released; }
    int released = 0;
};

class HudControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrameTime = kStep;
        savedScale = SpriteScale;
        SpriteScale = 1.0f;
        savedW = ScreenWidth;
        ScreenWidth = 1280;
        hud.elementMask = 1;
        hud.SetOwner(&owner);
        gunCfg.reloadTime = 5.0f;
        gunCfg.magSize_int = 4;
        gunCfg.weaponFireType = 1;
    }
    void TearDown() override
    {
        hud.SetOwner(nullptr);
        SpriteScale = savedScale;
        ScreenWidth = savedW;
    }
    // A fire button of the HUD for the weapon slot, as the tank HUD makes them.
    std::unique_ptr<HudFireButton> Button(int slot)
    {
        auto b = std::make_unique<HudFireButton>(nullptr, nullptr);
        b->SetOwningHud(&hud);
        b->actionId = 7;
        b->actionExtra = slot;
        b->visibilityMask = 0xFFFF71DFu;
        b->iconBaseFrame = 105;
        return b;
    }
    Armed owner;
    TankHUD hud;
    WeaponCfg gunCfg;
    float savedScale = 1.0f;
    int savedW = 0;
};
} // namespace

TEST_F(HudControlsTest, TheSweepsRunFrom0428To0845AndOnlyForARealReloadTime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float left, reload;
        bool mirrored, drawn;
        float from, to;
    } reloads[] = {
        {5.0f, 5.0f, true, true, 0.428f, 0.428f},   // right after the shot: nothing yet
        {2.5f, 5.0f, true, true, 0.428f, 0.6365f},  // half way
        {0.0f, 5.0f, true, true, 0.428f, 0.845f},   // loaded
        {5.0f, 5.0f, false, true, 0.572f, 0.572f},  // the unmirrored sweep grows from its other end
        {0.0f, 5.0f, false, true, 0.155f, 0.572f},
        {9.0f, 5.0f, true, true, 0.428f, 0.428f},   // more than the reload left: held at the start
        {-3.0f, 5.0f, true, true, 0.428f, 0.845f},  // overdue: held at the end
        {1.0f, 0.0f, true, false, 0.0f, 0.0f},      // no reload time: no sweep, no division by it
        {1.0f, -2.0f, true, false, 0.0f, 0.0f},
        {1.0f, nan, true, false, 0.0f, 0.0f},
        {nan, 5.0f, true, false, 0.0f, 0.0f},
    };
    for (const auto& c : reloads)
    {
        float from = 0.0f, to = 0.0f;
        const bool drawn = HudFireButton::ReloadSweep(c.left, c.reload, c.mirrored, &from, &to);
        EXPECT_EQ(drawn, c.drawn) << c.left << " of " << c.reload;
        if (!c.drawn)
            continue;
        EXPECT_NEAR(from, c.from, 1e-5f) << c.left << " of " << c.reload << " mirrored " << c.mirrored;
        EXPECT_NEAR(to, c.to, 1e-5f) << c.left << " of " << c.reload << " mirrored " << c.mirrored;
    }
    const struct
    {
        float rounds;
        int magazine;
        bool drawn;
        float to;
    } magazines[] = {
        {2.0f, 4, true, 0.6365f}, {4.0f, 4, true, 0.845f}, {0.0f, 4, true, 0.428f},
        {9.0f, 4, true, 0.845f},  // more rounds than the magazine: held at the end
        {2.0f, 0, false, 0.0f},   // no magazine
    };
    for (const auto& c : magazines)
    {
        float from = 0.0f, to = 0.0f;
        EXPECT_EQ(HudFireButton::MagazineSweep(c.rounds, c.magazine, true, &from, &to), c.drawn) << c.rounds;
        if (c.drawn)
        {
            EXPECT_NEAR(from, 0.428f, 1e-6f);
            EXPECT_NEAR(to, c.to, 1e-5f) << c.rounds << " of " << c.magazine;
        }
    }
}

TEST_F(HudControlsTest, AFireButtonFollowsTheWeaponInItsSlot)
{
    // No weapon in the slot: invisible, and still answering touches.
    auto main = Button(0);
    main->Update();
    EXPECT_FALSE(main->shown);
    EXPECT_TRUE(main->enabled);

    // A machine gun shows no reload even while it reloads.
    WeaponCfg mgCfg;
    mgCfg.reloadTime = 3.0f;
    Machinegun* mg = owner.Give<Machinegun>(0, &mgCfg);
    main->Update();
    EXPECT_TRUE(main->shown);
    EXPECT_EQ(main->weapon, mg);
    EXPECT_FLOAT_EQ(HudFireButton::ReloadLeft(mg), 0.0f);
    owner.RemoveWeapon(mg);

    // A cannon with a 5 s reload and a magazine of 4: the count, the icon by its ammunition, the reload text.
    ProjectileGun* gun = owner.Give<ProjectileGun>(0, &gunCfg);
    main->Update();
    EXPECT_TRUE(main->shown);
    EXPECT_FLOAT_EQ(main->ammoCount, 4.0f);
    EXPECT_FALSE(main->IsIconDimmed());
    EXPECT_EQ(main->iconFrame, 105 + gun->GetAmmoKind());
    EXPECT_FALSE(main->tripleIcon);
    gun->shotsInClip = 0;
    gun->reloadTimer = 0.0f; // the shot just left
    main->Update();
    EXPECT_FLOAT_EQ(main->ammoCount, 0.0f) << "an empty clip shows 0 and dims the icon";
    EXPECT_TRUE(main->IsIconDimmed());
    std::vector<std::string> texts;
    for (int step = 0; step < 200 && HudFireButton::ReloadLeft(gun) > 0.0f; ++step)
    {
        texts.push_back(Format1(HudFireButton::ReloadLeft(gun)));
        gun->reloadTimer += 0.1f;
    }
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "5.0");
    EXPECT_EQ(texts.back(), "0.1");

    // A view without the button's bits hides it; a class filter hides other weapons.
    hud.elementMask = 0x800;
    main->Update();
    EXPECT_FALSE(main->shown);
    hud.elementMask = 1;
    main->classFilter = MineLayer::s_typeId;
    main->Update();
    EXPECT_FALSE(main->shown) << "a mine-layer button hides a cannon";
}

TEST_F(HudControlsTest, TheMortarButtonShowsOnlyForAMortarAndItsAimingSwapsTheIcon)
{
    HudMortarButton button(nullptr, nullptr);
    button.SetOwningHud(&hud);
    button.visibilityMask = 0xFFFF79DFu;
    ProjectileGun* gun = owner.Give<ProjectileGun>(0, &gunCfg);
    WeaponCfg rocketCfg;
    RocketLauncher* rockets = owner.Give<RocketLauncher>(1, &rocketCfg);
    button.Update();
    EXPECT_FALSE(button.shown) << "rockets never show the mortar button";
    owner.RemoveWeapon(rockets);

    WeaponCfg mortarCfg;
    mortarCfg.reloadTime = 5.0f;
    MortarGun* mortar = owner.Give<MortarGun>(1, &mortarCfg);
    mortar->reloadTimer = 2.5f; // 2.5 of 5 s to go
    button.Update();
    EXPECT_TRUE(button.shown);
    EXPECT_EQ(button.currentFrame, HudMortarButton::MORTAR_ICON_FRAME);
    EXPECT_FLOAT_EQ(button.iconScale, 1.0f);
    EXPECT_EQ(Format1(button.ReloadSecondsShown()), "2.5");

    mortar->mortarMode = true;
    button.Update();
    EXPECT_EQ(button.currentFrame, 105 + gun->GetAmmoKind()) << "the main gun's ammunition, the way back";
    EXPECT_FLOAT_EQ(button.iconScale, 0.65f);
    EXPECT_TRUE(button.enabled);
    EXPECT_LT(button.ReloadSecondsShown(), 0.0f) << "no reload text while aiming";
}

TEST_F(HudControlsTest, TheAmmoSelectorSlidesOpenHoldsAndClosesOnItsClock)
{
    HudAmmoSelector selector(nullptr, nullptr);
    EXPECT_FLOAT_EQ(selector.openWidth, 210.0f) << "no entries: the open body is 210 wide";
    for (int i = 0; i < 3; ++i)
        selector.AddEntry(i, 105 + i);
    EXPECT_FLOAT_EQ(selector.openWidth, 240.0f);
    EXPECT_EQ(selector.state, HudAmmoSelector::STATE_CLOSED);
    const auto stepsUntil = [&](int state) {
        int n = 0;
        while (selector.state != state && n < 1000)
        {
            selector.Update();
            ++n;
        }
        return n;
    };
    selector.state = HudAmmoSelector::STATE_OPENING;
    EXPECT_EQ(stepsUntil(HudAmmoSelector::STATE_OPEN), 12) << "opening takes 0.5 s";
    EXPECT_FLOAT_EQ(selector.width, 240.0f);
    // 5 s of 1/24 s steps: 120 steps, or one more where the float sum stops a hair above 0.
    EXPECT_NEAR(stepsUntil(HudAmmoSelector::STATE_CLOSING), 120, 1) << "an open panel waits 5 s";
    EXPECT_EQ(stepsUntil(HudAmmoSelector::STATE_CLOSED), 12) << "closing takes 0.5 s";
    EXPECT_FLOAT_EQ(selector.width, selector.closedWidth);
}

TEST_F(HudControlsTest, ATapOnAnIconSelectsItAndASecondFingerOrAStrayIndexDoesNothing)
{
    HudAmmoSelector& selector = *hud.controls->ammoSelector;
    for (int i = 0; i < 3; ++i)
        selector.AddEntry(i, 105 + i);
    selector.OpenNow();
    ASSERT_EQ(selector.state, HudAmmoSelector::STATE_OPEN);
    const int y = int(selector.absY);
    const int onSecond = int(selector.GetBodyLeft() + 1.5f * selector.entryWidth);
    hud.DeleteOwnedActions();
    ASSERT_TRUE(selector.OnTouchDown(1, onSecond, y));
    EXPECT_FALSE(selector.OnTouchDown(2, onSecond, y)) << "a second finger is ignored";
    EXPECT_FALSE(selector.OnTouchUp(2, onSecond, y));
    ASSERT_TRUE(selector.OnTouchUp(1, onSecond, y));
    EXPECT_EQ(selector.GetSelectedIndex(), 1);
    EXPECT_EQ(selector.state, HudAmmoSelector::STATE_CLOSING);
    ASSERT_EQ(hud.queue.Length(), 1);
    const auto* pick = dynamic_cast<const GameActionInt*>(hud.queue[0]);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(int(pick->id), HUD_ACTION_SELECT_AMMO);
    EXPECT_EQ(int(pick->state), 2);
    EXPECT_EQ(pick->value, 1);

    // The index is checked both ways: nothing is sent for -1 or past the entries.
    hud.DeleteOwnedActions();
    selector.SendSelection(-1);
    selector.SendSelection(3);
    EXPECT_EQ(hud.queue.Length(), 0);
    // An unknown id leaves the selection.
    selector.SetSelectedById(7);
    EXPECT_EQ(selector.GetSelectedIndex(), 1);

    // A closed panel opens on a tap; an open one closes on a tap left of the tab region.
    selector.CloseNow();
    ASSERT_TRUE(selector.OnTouchDown(1, int(selector.GetTabLeft()) + 1, y));
    selector.OnTouchUp(1, int(selector.GetTabLeft()) + 1, y);
    EXPECT_EQ(selector.state, HudAmmoSelector::STATE_OPENING);
    selector.OpenNow();
    ASSERT_TRUE(selector.OnTouchDown(1, int(selector.GetTabLeft()) + 1, y));
    selector.OnTouchUp(1, int(selector.GetTabLeft()) + 1, y);
    EXPECT_EQ(selector.state, HudAmmoSelector::STATE_CLOSING);
    EXPECT_EQ(hud.queue.Length(), 0);

    // With no entries a tap on the open body selects nothing.
    selector.ClearEntries();
    selector.OpenNow();
    const int onBody = int(selector.GetBodyLeft() + 100.0f);
    ASSERT_TRUE(selector.OnTouchDown(1, onBody, y));
    selector.OnTouchUp(1, onBody, y);
    EXPECT_EQ(hud.queue.Length(), 0);
    EXPECT_EQ(selector.selected, nullptr);
}

TEST_F(HudControlsTest, TheSpeedNeedleStopsAtHalfATurnAndReversingReadsPositive)
{
    const float pi = 3.14159265f;
    const struct
    {
        float speed, maximum, shown, ratio;
    } cases[] = {
        {10.0f, 20.0f, 10.0f, 0.5f},
        {-10.0f, 20.0f, 10.0f, 0.5f}, // reversing
        {45.0f, 20.0f, 45.0f, 1.0f},  // above the maximum: the needle stops
        {0.0f, 0.0f, 0.0f, 0.0f},     // no maximum: at rest
        {3.0f, 0.0f, 3.0f, 1.0f},     // no maximum: moving shows the top
        {std::numeric_limits<float>::quiet_NaN(), 20.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        float speed = -1.0f, ratio = -1.0f;
        HudSpeed::Measure(c.speed, c.maximum, &speed, &ratio);
        EXPECT_FLOAT_EQ(speed, c.shown) << c.speed;
        EXPECT_FLOAT_EQ(ratio, c.ratio) << c.speed;
    }
    EXPECT_FLOAT_EQ(HudSpeed::NeedleAngle(1.0f), pi);
    HudSpeed gauge(nullptr, nullptr);
    gauge.SetOwningHud(&hud);
    owner.SetSpeed(-12.0f);
    gauge.Update();
    EXPECT_FLOAT_EQ(gauge.speed, 12.0f);
    hud.SetOwner(nullptr);
    gauge.Update();
    EXPECT_FLOAT_EQ(gauge.speed, -1.0f) << "without an owner nothing is drawn";
    EXPECT_FLOAT_EQ(gauge.ratio, -1.0f);
}

TEST_F(HudControlsTest, TheChatKeyboardSendsOneMessageEveryThreeSecondsToAllOrTheTeam)
{
    const float savedSx = UIScaleX, savedSy = UIScaleY;
    UIScaleX = UIScaleY = 1.0f;
    ChatMode* mode = new ChatMode();
    SetCurrentGameMode(mode);
    Driver player;
    player.StoreTeamId(1);
    GameActor actor;
    actor.SetObject(&player);
    mode->SetPlayerActor(&actor);
    Options& options = GetSettings().options;
    char16_t savedQuick[OPTIONS_TEXT_CAPACITY];
    WStrCopyN(savedQuick, options.customMessages[1], OPTIONS_TEXT_CAPACITY);
    WStrCopyN(options.customMessages[1], u"Fall back!", OPTIONS_TEXT_CAPACITY);
    {
        HudKeyboard keyboard(nullptr, nullptr);
        keyboard.Init();
        EXPECT_EQ(player.released, 0);
        keyboard.Show();
        EXPECT_EQ(player.released, 1) << "showing releases the player's held controls";
        keyboard.Update(); // the cooldown starts at 0: one step makes it negative
        keyboard.OnTextEntered(u"hello");
        keyboard.OnTextEntered(u"again"); // within 3 s: dropped
        keyboard.OnTextEntered(u"");
        ASSERT_EQ(mode->sent.size(), 1u);
        EXPECT_EQ(mode->sent[0].text, u"hello");
        EXPECT_EQ(mode->sent[0].team, HudKeyboard::TEAM_EVERYONE);
        EXPECT_EQ(mode->sent[0].sender, &player);
        // The toggle flips the frame and sends nothing.
        const HudKeyboard::Rect toggle = keyboard.toggleRect;
        keyboard.touchId = 3;
        keyboard.SetRect(-10000, -10000, 20000, 20000); // the whole plane is the widget's
        ASSERT_TRUE(keyboard.OnTouchUp(3, toggle.x + 1, toggle.y + 1));
        EXPECT_EQ(keyboard.toggleFrame, HudKeyboard::TOGGLE_TEAM_FRAME);
        EXPECT_FALSE(keyboard.toAll);
        EXPECT_EQ(mode->sent.size(), 1u);
        for (int i = 0; i < 72; ++i) // 3 s
            keyboard.Update();
        // A release on the second quick button sends quick message 1 to the team.
        const HudKeyboard::Rect quick = keyboard.quickRects[1];
        keyboard.touchId = 4;
        ASSERT_TRUE(keyboard.OnTouchUp(4, quick.x, quick.y));
        ASSERT_EQ(mode->sent.size(), 2u);
        EXPECT_EQ(mode->sent[1].text, u"Fall back!");
        EXPECT_EQ(mode->sent[1].team, 1);
        keyboard.touchId = 5;
        ASSERT_TRUE(keyboard.OnTouchUp(5, toggle.x + 1, toggle.y + 1));
        EXPECT_EQ(keyboard.toggleFrame, HudKeyboard::TOGGLE_ALL_FRAME);
        keyboard.Hide();
        EXPECT_EQ(player.released, 2) << "hiding releases them too";
        EXPECT_FALSE(keyboard.IsOpen());
    }
    WStrCopyN(options.customMessages[1], savedQuick, OPTIONS_TEXT_CAPACITY);
    mode->SetPlayerActor(nullptr);
    actor.SetObject(nullptr);
    SetCurrentGameMode(nullptr);
    UIScaleX = savedSx;
    UIScaleY = savedSy;
}

TEST_F(HudControlsTest, ALifeBarReadsBadAmountsAsEmptyAndAMirrorLoopSetsEachBarOnce)
{
    HudLifeBar a(nullptr, nullptr), b(nullptr, nullptr), c(nullptr, nullptr);
    a.SetMaximum(100.0f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.5f})
    {
        a.value = a.shownValue = 1.0f;
        a.SetValue(bad);
        EXPECT_EQ(a.value, 0.0f) << bad;
    }
    // A tracked object whose maximum is 0 or less counts as empty.
    Armed tracked;
    tracked.SetMaxLife(0.0f);
    tracked.SetLife(50.0f);
    a.tracked = &tracked;
    a.SetMaximum(0.0f);
    a.value = 1.0f;
    a.Update();
    EXPECT_EQ(a.value, 0.0f);
    a.tracked = nullptr;
    // a -> b -> c -> a: every bar takes the value once and the call comes back.
    a.SetMirror(&b);
    b.SetMirror(&c);
    c.SetMirror(&a);
    a.value = b.value = c.value = 1.0f;
    a.SetValue(0.4f);
    EXPECT_FLOAT_EQ(a.value, 0.4f);
    EXPECT_FLOAT_EQ(b.value, 0.4f);
    EXPECT_FLOAT_EQ(c.value, 0.4f);
    b.SetValue(0.2f);
    EXPECT_FLOAT_EQ(a.value, 0.2f);
    EXPECT_FLOAT_EQ(c.value, 0.2f);
}

TEST_F(HudControlsTest, TheChatKeyboardTakesTouchesBeforeTheTreeAndAReleaseEndsTheLastLock)
{
    Armed dropped;
    AutoAimer* aimer = AutoAimer::GetInstance();
    // A disabled HUD takes nothing, but a release still forgets the auto-aimer's last target.
    hud.enabled = false;
    aimer->lastTarget = &dropped;
    EXPECT_FALSE(hud.OnTouchDown(1, 5, 5));
    EXPECT_FALSE(hud.OnTouchUp(1, 5, 5));
    EXPECT_EQ(aimer->lastTarget, nullptr);
    hud.enabled = true;
    // The shown keyboard holds the touch; the tree never sees it.
    hud.root = new HudObjectGroup(nullptr, nullptr);
    hud.root->SetRect(0, 0, 100, 100);
    auto* under = new HudButton(nullptr, nullptr);
    under->SetRect(0, 0, 50, 50);
    hud.root->AddChild(under, true);
    hud.ShowKeyboard();
    ASSERT_TRUE(hud.IsChatKeyboardOpen());
    // The keyboard, made on opening, is laid out at the screen's bottom; the test puts it under the touch.
    hud.keyboard->SetPosition(0.0f, 0.0f);
    hud.keyboard->SetRect(0, 0, 50, 50);
    EXPECT_TRUE(hud.OnTouchDown(1, 5, 5));
    EXPECT_EQ(under->touchId, -1);
    aimer->lastTarget = &dropped;
    EXPECT_TRUE(hud.OnTouchUp(1, 5, 5));
    EXPECT_EQ(aimer->lastTarget, nullptr);
    hud.HideKeyboard();
    EXPECT_FALSE(hud.IsChatKeyboardOpen());
    EXPECT_TRUE(hud.OnTouchDown(2, 5, 5)) << "with the keyboard gone the tree takes it";
    EXPECT_EQ(under->touchId, 2);
    hud.OnTouchUp(2, 5, 5);
    aimer->Reset();
}
