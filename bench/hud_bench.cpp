// The match HUD's per-frame costs: 200 on-screen markers updated (projection, edge arrows, colour, fade) and
// sorted farthest first, then the same with every marker drawn (icon, life bar, name) into the 256 x 256
// window; the tank crosshair's line search (five rays of 300 m through an empty physics
// world, the longest search) per second; the minimap with 16 tanks updated and drawn over the sample terrain's
// top view into a 256 x 256 window (Xvfb, Mesa llvmpipe); the whole tank HUD built from the generated HUD sheet
// for that window, with 16 tanks on its minimap and its screen markers, updated and drawn. Goals: markers under
// 0.5 ms a frame, a search under 0.1 ms, the minimap under 0.3 ms a frame, the whole HUD under 10 % of 1/60 s
// (1.67 ms).
#include "Game/GameHUD/HEScreen.h"
#include "Game/GameHUD/HudCrosshairTank.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameHUD/TankHudMap.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/Scene.h"

#include "BenchDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// An object made without a definition or a spawn: the constructor sets the marker flags itself and
// stores the team number directly, without the mode's team list.
class BenchObject : public GameObject
{
public:
    BenchObject(uint8_t team, const Vector3& at)
    {
        m_showOnHud = 1;
        m_enabled = 1;
        m_markerFlag = 1;
        StoreTeamId(team);
        SetPosition(at);
    }
};

// The setting for the marker, crosshair and minimap benchmarks: a current mode with teams and a
// physics world, a scene, a HUD with an owner, and a marker screen listing 200 objects. The
// objects are never added to the physics world, so it stays empty for the line search.
struct HudWorld
{
    HudWorld()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        mode->CreatePhysicsWorld(nullptr);
        scene = std::make_unique<Scene>();
        scene->frustum.Update(Matrix::MakePerspective(0.785f, 1.6f, 1.0f, 2000.0f), Matrix());
        hud = std::make_unique<TankHUD>();
        owner = std::make_unique<BenchObject>(0, Vector3());
        hud->SetOwner(owner.get());
        // With no sheet and no font this screen serves the update benchmark, which never draws it;
        // the drawing benchmark makes its own.
        viewer = std::make_unique<HEScreen>(nullptr, nullptr);
        viewer->SetOwningHud(hud.get());
        viewer->Show();
        // 200 objects around the camera, a quarter of them behind it (edge arrows).
        for (int i = 0; i < 200; ++i)
        {
            // Each object is 0.7 rad further round, at a radius that grows by 9 and starts over
            // after 37 objects: 20 for i = 0, 344 for i = 36, 20 again for i = 37. Teams alternate
            // between 1 and 2, so none shares the owner's team 0.
            const float a = float(i) * 0.7f, r = 20.0f + float(i % 37) * 9.0f;
            objects.push_back(std::make_unique<BenchObject>(uint8_t(1 + i % 2), Vector3(std::cos(a) * r, 2.0f, std::sin(a) * r)));
            viewer->AddEntity(objects.back().get());
        }
    }
    // The marker screen goes before the HUD it was given, and the HUD lets go of its owner before
    // it is deleted. The owner, the objects and the scene are members, so they last until after
    // the mode is dropped.
    ~HudWorld()
    {
        viewer.reset();
        hud->SetOwner(nullptr);
        hud.reset();
        SetCurrentGameMode(nullptr);
    }
    GameMode* mode = nullptr;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<TankHUD> hud;
    std::unique_ptr<BenchObject> owner;
    std::unique_ptr<HEScreen> viewer;
    std::vector<std::unique_ptr<BenchObject>> objects;
};

void BM_MarkersUpdateAndSort(benchmark::State& state)
{
    // A fixed frame time, so that the work does not depend on how fast the loop runs.
    FrameTime = 1.0f / 30.0f;
    HudWorld world;
    for (auto _ : state)
    {
        world.viewer->Update();
        benchmark::DoNotOptimize(world.viewer->GetEntity(0));
    }
    state.counters["markers"] = double(world.viewer->GetEntityCount());
}
BENCHMARK(BM_MarkersUpdateAndSort)->Unit(benchmark::kMicrosecond);

void BM_MarkersUpdateSortAndDraw(benchmark::State& state)
{
    if (!Bench().lib)
        return state.SkipWithError("no OpenGL 3.3 context");
    FrameTime = 1.0f / 30.0f;
    HudWorld world;
    CSprite sheet;
    if (!sheet.LoadFromFile("data/sprites/hud.bspr", 1.0f, false, false))
        return state.SkipWithError("no HUD sheet (run datagen)");
    // A font that fails to load does not stop the run; the "font" counter is then 0, which tells
    // such a time apart from one with the font.
    CFont* font = LoadFont(0) ? GetFont(0) : nullptr;
    // Declared after the world and the sheet, so it is destroyed before both. It lists the same
    // 200 objects as the world's own screen, which is not updated in this loop.
    HEScreen viewer(&sheet, font);
    viewer.SetOwningHud(world.hud.get());
    viewer.Show();
    for (const auto& object : world.objects)
    {
        object->SetMaxLife(100.0f);
        // 60 of 100 leaves the life bar partly filled.
        object->SetLife(60.0f);
        viewer.AddEntity(object.get());
    }
    CLib2D* lib = Bench().lib;
    for (auto _ : state)
    {
        viewer.Update();
        lib->Begin2D();
        viewer.Draw();
        lib->End2D();
        // Waits for the GL work to end, so the iteration's time includes the drawing and not just
        // the issuing of commands.
        glFinish();
    }
    state.counters["markers"] = double(viewer.GetEntityCount());
    state.counters["font"] = font ? 1.0 : 0.0;
}
BENCHMARK(BM_MarkersUpdateSortAndDraw)->Unit(benchmark::kMicrosecond);

void BM_CrosshairSearch1500(benchmark::State& state)
{
    HudWorld world;
    Weapon gun;
    gun.SetOwner(world.owner.get());
    HudCrosshairTank cross(nullptr, nullptr);
    cross.SetWeapon(&gun);
    int rays = 0;
    for (auto _ : state)
    {
        // 1,500 units in rays of 300 make five; with nothing to hit, no search ends early.
        const HudCrosshairTank::LineSearch found = cross.SearchLine(Vector3(0, 2, 0), Vector3(0, 0, -1), 1500.0f);
        rays += found.rays;
        benchmark::DoNotOptimize(found.end);
    }
    gun.SetOwner(nullptr);
    state.SetItemsProcessed(state.iterations());
    // The sum over all searches divided by the iterations, so it reads as rays per search; the
    // items processed give searches per second.
    state.counters["rays"] = benchmark::Counter(double(rays), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrosshairSearch1500)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// Adds the map flag and icon to the base's marker flags, so one tank can be listed on both the
// minimap and the marker screen.
class BenchMapTank : public BenchObject
{
public:
    BenchMapTank(uint8_t team, const Vector3& at) : BenchObject(team, at)
    {
        m_showOnMap = 1;
        m_iconFrame = 134;
    }
};
} // namespace

void BM_MinimapSixteenTanks(benchmark::State& state)
{
    if (!Bench().lib)
        return state.SkipWithError("no OpenGL 3.3 context");
    FrameTime = 1.0f / 30.0f;
    HudWorld world;
    CSprite sheet;
    if (!sheet.LoadFromFile("data/sprites/hud.bspr", 1.0f, false, false))
        return state.SkipWithError("no HUD sheet (run datagen)");
    world.scene->topViewTexture =
        LoadTexture("data/terrain/sample/topview.png", FilterState::Linear, WrapState::Clamp, false);
    world.scene->topViewSize = 1000.0f;
    TankHudMap map(&sheet, nullptr, false);
    map.SetOwningHud(world.hud.get());
    map.followed = world.owner.get();
    map.currentFrame = TankHudMap::FRAME;
    // The rectangle runs from -48 to 48 on both axes, so it is centred on the position set next,
    // the middle of the 256 x 256 window.
    map.SetRect(-48, -48, 96, 96);
    map.SetPosition(128.0f, 128.0f);
    std::vector<std::unique_ptr<BenchMapTank>> tanks;
    for (int i = 0; i < 16; ++i)
    {
        // The tanks wind outwards from radius 40 to 415 (i = 15) in a little under one turn, 5.85
        // rad. The largest radius is below half the top view's 1,000 units.
        const float a = float(i) * 0.39f, r = 40.0f + float(i) * 25.0f;
        tanks.push_back(std::make_unique<BenchMapTank>(uint8_t(i % 2), Vector3(std::cos(a) * r, 2.0f, std::sin(a) * r)));
        map.AddEntity(tanks.back().get());
    }
    CLib2D* lib = Bench().lib;
    for (auto _ : state)
    {
        map.Update();
        lib->Begin2D();
        map.Draw();
        lib->End2D();
        glFinish();
    }
    state.counters["markers"] = double(map.GetEntityCount());
}
BENCHMARK(BM_MinimapSixteenTanks)->Unit(benchmark::kMicrosecond);

void BM_WholeHudSixteenTanks(benchmark::State& state)
{
    if (!Bench().lib)
        return state.SkipWithError("no OpenGL 3.3 context");
    FrameTime = 1.0f / 60.0f;
    // The screen size and scales are globals, so they are saved here and put back at the end for
    // the benchmarks that follow.
    const int savedW = ScreenWidth, savedH = ScreenHeight;
    const float savedSx = UIScaleX, savedSy = UIScaleY;
    ScreenWidth = ScreenHeight = 256;
    // The layout's 960 x 640 is squeezed into the square window: about 0.267 across and 0.4 down.
    // The scales and the sprite tables are set up before the HUD is built.
    UIScaleX = 256.0f / 960.0f;
    UIScaleY = 256.0f / 640.0f;
    CreateSpriteTables();
    {
        auto* mode = new GameModeKelvo(); // owned as the current mode, with its HUD
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        mode->CreatePhysicsWorld(nullptr);
        Scene scene;
        scene.frustum.Update(Matrix::MakePerspective(0.785f, 1.0f, 1.0f, 2000.0f), Matrix());
        auto* hud = new TankHUD();
        mode->SetHud(hud);
        hud->Build();
        BenchObject owner(0, Vector3());
        hud->SetOwner(&owner);
        std::vector<std::unique_ptr<BenchMapTank>> tanks;
        for (int i = 0; i < 16; ++i)
        {
            const float a = float(i) * 0.39f, r = 40.0f + float(i) * 25.0f;
            tanks.push_back(std::make_unique<BenchMapTank>(uint8_t(i % 2), Vector3(std::cos(a) * r, 2.0f, std::sin(a) * r)));
            // A widget that Build left null is skipped, and its cost is then missing from the
            // time.
            if (hud->miniMap)
                hud->miniMap->AddEntity(tanks.back().get());
            if (hud->entityScreen)
                hud->entityScreen->AddEntity(tanks.back().get());
        }
        CLib2D* lib = Bench().lib;
        for (auto _ : state)
        {
            hud->Update();
            lib->Begin2D();
            hud->Render();
            lib->End2D();
            glFinish();
        }
        state.counters["widgets"] = double(hud->root ? hud->root->GetChildCount() : 0);
        // The owner is a local, so the HUD lets go of it first. The mode, which owns the HUD, is
        // dropped while the scene, the owner and the tanks are still alive; they go at the end of
        // the block, before the sprite tables.
        hud->SetOwner(nullptr);
        SetCurrentGameMode(nullptr);
    }
    DestroySpriteTables();
    ScreenWidth = savedW;
    ScreenHeight = savedH;
    UIScaleX = savedSx;
    UIScaleY = savedSy;
}
BENCHMARK(BM_WholeHudSixteenTanks)->Unit(benchmark::kMicrosecond);
