// The running game under Xvfb on the sample match, drawn on the deferred tier: its point lights reach the
// renderer's visible list, the Morse light is read back on and then off at least one Morse unit (0.15 s)
// later, the walking human's limbs move from frame to frame, the point lights light the ground near them
// (brighter there than in the same frame with the lights switched off), and the map's light trigger has
// widened the fire light and given the steady light its text. The map's effects are stopped before the
// captures so that only the lights change between them; the frames with and without the point lights are
// saved under build/test_screens.
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/BasicHumanObject.h"
#include "SDK/GameObjects/HumanAnimator.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/utils/LightPattern.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kLightsRunWidth = 480;
constexpr int kLightsRunHeight = 270;
constexpr int kSettleFrames = 20;
constexpr int kMaxPasses = 4000;

enum LightsRunPhase
{
    PHASE_SETTLE,      // the match runs in
    PHASE_MORSE_ON,    // capture while the Morse light is on
    PHASE_MORSE_OFF,   // capture once it is off, a Morse unit or more later
    PHASE_LIGHTS_ON,   // capture with the lights as they are
    PHASE_LIGHTS_OFF,  // the point lights switched off: capture
    PHASE_DONE,
};

struct LightsRun
{
    int passes = 0;
    int framesInMatch = 0;
    int phase = PHASE_SETTLE;
    bool captureNext = false;
    float morseOnTime = 0.0f;
    float morseOffTime = 0.0f;
    float fireRadiusMax = 0.0f;
    std::string steadyText;
    bool sawDeferred = false;
    int mostVisibleLights = 0;
    int limbChanges = 0;
    int limbFrames = 0;
    Matrix lastSpine;
    Matrix projView;
    // Ground near the steady and the fire light, in their reach.
    std::vector<Vector3> litGround;
    std::vector<uint8_t> morseOn, morseOff, lightsOn, lightsOff;
};
LightsRun g_lightsRun;

LightObject* LightsRunLight(MapEditor& registry, const char* name)
{
    ObjectDef* def = registry.FindObjectDef(name);
    return def ? dynamic_cast<LightObject*>(def->GetObject()) : nullptr;
}

void LightsRunStopEffects(MapEditor& registry)
{
    if (EffectDef* smoke = RCast<EffectDef>(registry.FindObjectDef("effect_001")))
    {
        smoke->keepSpawning = false;
        smoke->StopEffect();
    }
    if (EffectAreaDef* area = RCast<EffectAreaDef>(registry.FindObjectDef("effectarea_001")))
        area->Deactivate();
    DeleteAllEffects();
}

void LightsRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    LightsRun& run = g_lightsRun;
    ++run.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    MapEditor* registry = mode ? mode->GetMapEditor() : nullptr;
    if (GetCurrentScreen() == screen && screen->IsReady() && registry && run.phase != PHASE_DONE)
    {
        ++run.framesInMatch;
        WatchFromMatchStart();
        run.sawDeferred = run.sawDeferred || Scene::IsDeferredFrame();
        if (const LightManager* lights = LightManager::Get())
            run.mostVisibleLights = std::max(run.mostVisibleLights, lights->GetVisibleCount());
        LightObject* morse = LightsRunLight(*registry, "light_morse_001");
        LightObject* fire = LightsRunLight(*registry, "light_fire_001");
        LightObject* steady = LightsRunLight(*registry, "light_on_001");
        if (fire)
            run.fireRadiusMax = std::max(run.fireRadiusMax, fire->GetLamp().radius);
        if (steady && steady->GetText())
            run.steadyText = steady->GetText();
        ObjectDef* humanDef = registry->FindObjectDef("human_001");
        auto* human = humanDef ? dynamic_cast<BasicHumanObject*>(humanDef->GetObject()) : nullptr;
        GameObjectModel* model = human && human->GetAnimator() ? human->GetAnimator()->GetModel() : nullptr;
        if (JointInstance* spine = model ? model->FindJointByName("Bip001 Spine2") : nullptr)
        {
            if (run.limbFrames++ > 0 && std::memcmp(&run.lastSpine, &spine->world, sizeof(Matrix)) != 0)
                ++run.limbChanges;
            run.lastSpine = spine->world;
        }
        if (!morse || run.captureNext)
        {
        }
        // The lit and the unlit frame are compared by brightness: neither may fall under the match's fade-in
        // from black, which brightens from one frame to the next.
        else if (run.phase == PHASE_SETTLE && run.framesInMatch >= kSettleFrames && !GameRunSceneFading(GetScene()))
        {
            LightsRunStopEffects(*registry);
            run.phase = PHASE_MORSE_ON;
        }
        else if (run.phase == PHASE_MORSE_ON && morse->GetLamp().radius >= 20.0f)
        {
            run.morseOnTime = morse->GetFlickerTime();
            run.captureNext = true;
        }
        else if (run.phase == PHASE_MORSE_OFF && morse->GetLamp().radius <= 0.01f &&
                 morse->GetFlickerTime() - run.morseOnTime >= LightPattern::kMorseUnitSeconds)
        {
            run.morseOffTime = morse->GetFlickerTime();
            run.captureNext = true;
        }
        else if (run.phase == PHASE_LIGHTS_ON && morse->GetLamp().radius >= 20.0f)
        {
            // Taken while the Morse light is lit: it is the nearest to the ground spots, so a dark phase
            // would leave only the further lights' share to compare.
            Scene* scene = GetScene();
            const GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
            if (scene && scene->camera && terrain)
            {
                run.projView = Matrix::Multiply(scene->projection, scene->camera->view);
                for (LightObject* light : {steady, fire})
                    if (light)
                    {
                        // The ground right under the lights lies beside the view's lower corners: a spot
                        // well inside the light's range, nearer the middle of the view and further out.
                        const Vector3 at = light->GetPosition();
                        const float x = at.x / 3.0f, z = at.z - 8.0f;
                        run.litGround.push_back(Vector3(x, terrain->GetHeight(x, z), z));
                    }
            }
            run.captureNext = true;
        }
        else if (run.phase == PHASE_LIGHTS_OFF)
        {
            for (LightObject* light : {morse, fire, steady})
                if (light)
                    light->SetLightEnabled(false);
            run.captureNext = true;
        }
    }
    if (run.phase == PHASE_DONE || run.passes >= kMaxPasses)
        RequestQuit(params);
}

void LightsRunCapture()
{
    LightsRun& run = g_lightsRun;
    if (!run.captureNext)
        return;
    run.captureNext = false;
    std::vector<uint8_t> rgba(size_t(kLightsRunWidth) * kLightsRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kLightsRunWidth, kLightsRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    switch (run.phase)
    {
    case PHASE_MORSE_ON: run.morseOn = std::move(rgba); break;
    case PHASE_MORSE_OFF: run.morseOff = std::move(rgba); break;
    case PHASE_LIGHTS_ON: run.lightsOn = std::move(rgba); break;
    case PHASE_LIGHTS_OFF: run.lightsOff = std::move(rgba); break;
    default: return;
    }
    ++run.phase;
}

// The summed brightness (r + g + b) of a 9 by 9 pixel patch around the screen point of `at`; -1 off screen.
int LightsRunPatchBrightness(const std::vector<uint8_t>& rgba, const Matrix& projView, const Vector3& at)
{
    const Vector3 c = projView.TransformProjected(at);
    const int cx = int((c.x + 1.0f) * 0.5f * kLightsRunWidth), cy = int((c.y + 1.0f) * 0.5f * kLightsRunHeight);
    if (rgba.empty() || cx < 4 || cy < 4 || cx >= kLightsRunWidth - 4 || cy >= kLightsRunHeight - 4)
        return -1;
    int sum = 0;
    for (int y = cy - 4; y <= cy + 4; ++y)
        for (int x = cx - 4; x <= cx + 4; ++x)
        {
            const uint8_t* q = &rgba[(size_t(y) * kLightsRunWidth + x) * 4];
            sum += q[0] + q[1] + q[2];
        }
    return sum;
}

void LightsRunSave(const std::filesystem::path& folder, const char* name, const std::vector<uint8_t>& rgba)
{
    if (rgba.empty())
        return;
    stbi_flip_vertically_on_write(1);
    stbi_write_png((folder / name).c_str(), kLightsRunWidth, kLightsRunHeight, 4, rgba.data(), kLightsRunWidth * 4);
    stbi_flip_vertically_on_write(0);
}

} // namespace

TEST(LightsRun, TheSampleMatchsLightsAreCollectedBlinkAndFollowTheirTrigger)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    // The lights are drawn on the deferred tiers only: this run asks for one whatever the settings say.
    // The forced tier goes through the game's own override; swapping or clearing the quality hooks here would
    // drop that override for every later run in this process.
    setenv("KORVANE_QUALITY", "-2", 1);
    setenv("KORVANE_START_MAP", "sample_match", 1);
    const GameRunResult run = RunGameForTest("424249", kLightsRunWidth, kLightsRunHeight, &LightsRunProbe,
                                             &LightsRunCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_QUALITY");
    EXPECT_EQ(run.exitCode, 0);
    const LightsRun& r = g_lightsRun;
    ASSERT_EQ(r.phase, PHASE_DONE) << "passes " << r.passes << ", frames in the match " << r.framesInMatch;
    EXPECT_TRUE(r.sawDeferred);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    LightsRunSave(run.buildDir / "test_screens", "lights_run_on.png", r.lightsOn);
    LightsRunSave(run.buildDir / "test_screens", "lights_run_off.png", r.lightsOff);
    // The point lights and the spot's neighbours are collected for drawing.
    EXPECT_GE(r.mostVisibleLights, 3);
    // The Morse light was read back on and then off, a Morse unit or more apart.
    ASSERT_FALSE(r.morseOn.empty());
    ASSERT_FALSE(r.morseOff.empty());
    EXPECT_GE(r.morseOffTime - r.morseOnTime, LightPattern::kMorseUnitSeconds);
    // The human is posed anew as the frames go.
    EXPECT_GT(r.limbChanges, r.limbFrames / 2);
    // The ground near the steady and the fire light is lit: more than a tenth brighter than the same spot
    // without the lights (they add about a fifth). The share is measured against the unlit ground, since
    // the whole frame's brightness differs from run to run by up to a third.
    ASSERT_EQ(r.litGround.size(), 2u);
    for (const Vector3& ground : r.litGround)
    {
        const int lit = LightsRunPatchBrightness(r.lightsOn, r.projView, ground);
        const int unlit = LightsRunPatchBrightness(r.lightsOff, r.projView, ground);
        ASSERT_GE(unlit, 0) << "the ground near the light at x " << ground.x << " is on screen";
        EXPECT_GT(lit * 10, unlit * 11) << "near the light at x " << ground.x << ": " << lit << " against "
                                        << unlit;
    }
    // The trigger's lightRange and lightText reached the lights.
    EXPECT_GT(r.fireRadiusMax, 20.0f);
    EXPECT_EQ(r.steadyText, "OK");
}
