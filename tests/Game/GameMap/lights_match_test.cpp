// The sample match's lights, effects and walking human played headless on a driven clock: the lights come
// up with the map's objects and follow their modes, its trigger widens one and gives another a text, the
// effect restarts after its smoke has died, the area spawns for its two seconds, and the human's limbs move.
#include "support/ScopedDataFolders.h"
#include "support/ScriptedMatchScene.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/GameObjects/BasicHumanObject.h"
#include "SDK/GameObjects/HumanAnimator.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

namespace
{
int LightsMatchReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

LightObject* LightOf(MapEditor& registry, const char* name)
{
    ObjectDef* def = registry.FindObjectDef(name);
    return def ? dynamic_cast<LightObject*>(def->GetObject()) : nullptr;
}
} // namespace

TEST(LightsMatch, LightsEffectsAndTheHumanLiveInTheSampleMatch)
{
    SetAssertAnswerOverride(LightsMatchReport);
    if (!UseBuildDataRoot().empty() && GetStateAnimationsMgr().GetCount() == 0)
        LoadStateAnimationConfigs(); // as the menu screen's loading does
    auto scene = std::make_unique<ScriptedMatchScene>();
    if (scene->failure == "no build folder")
        GTEST_SKIP() << scene->failure;
    ASSERT_TRUE(scene->Ready()) << scene->failure;
    MapEditor& registry = *scene->mode->GetMapEditor();
    LightObject* steady = LightOf(registry, "light_on_001");
    LightObject* morse = LightOf(registry, "light_morse_001");
    LightObject* fire = LightOf(registry, "light_fire_001");
    ASSERT_NE(steady, nullptr);
    ASSERT_NE(morse, nullptr);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(registry.FindObjectDef("spotlight_001")->GetObject(), nullptr) << "spot lights make no object";
    EffectDef* smoke = RCast<EffectDef>(registry.FindObjectDef("effect_001"));
    ASSERT_NE(smoke, nullptr);
    ObjectDef* humanDef = registry.FindObjectDef("human_001");
    ASSERT_NE(humanDef, nullptr);
    auto* human = dynamic_cast<BasicHumanObject*>(humanDef->GetObject());
    ASSERT_NE(human, nullptr);
    ASSERT_NE(human->GetAnimator(), nullptr);
    GameObjectModel* humanModel = human->GetAnimator()->GetModel();
    ASSERT_NE(humanModel, nullptr);
    JointInstance* spine = humanModel->FindJointByName("Bip001 Spine2");
    ASSERT_NE(spine, nullptr);

    std::set<float> morseRadii;
    std::set<float> fireRadii;
    int limbChanges = 0;
    int smokeStarts = 0;
    PSystem* lastSmoke = nullptr;
    Matrix lastSpine = spine->world;
    for (int step = 0; step < 24 * 6; ++step)
    {
        scene->Step();
        morseRadii.insert(morse->GetLamp().radius);
        fireRadii.insert(fire->GetLamp().radius);
        EXPECT_FLOAT_EQ(steady->GetLamp().radius, 20.0f) << step;
        if (std::memcmp(&lastSpine, &spine->world, sizeof(Matrix)) != 0)
            ++limbChanges;
        lastSpine = spine->world;
        if (smoke->GetSystem() && smoke->GetSystem() != lastSmoke)
            ++smokeStarts;
        lastSmoke = smoke->GetSystem();
    }
    // Morse blinks between off (the least radius) and on; the fire flickers through many radii.
    EXPECT_TRUE(morseRadii.count(0.001f));
    EXPECT_TRUE(morseRadii.count(20.0f));
    EXPECT_GT(fireRadii.size(), 5u);
    // The trigger widened the fire light and gave the steady one its text without switching its mode.
    EXPECT_GT(*fireRadii.rbegin(), 20.0f);
    EXPECT_LE(*fireRadii.rbegin(), 40.0f);
    ASSERT_NE(steady->GetText(), nullptr);
    EXPECT_STREQ(steady->GetText(), "OK");
    EXPECT_EQ(steady->GetFlickerMode(), LIGHT_ALWAYS_ON);
    EXPECT_GE(smokeStarts, 1);
    EXPECT_NE(smoke->GetSystem(), nullptr) << "the smoke keeps spawning";
    EXPECT_GT(limbChanges, 24 * 6 / 2) << "the human's limbs are posed anew step after step";
    SetAssertAnswerOverride(nullptr);
}
