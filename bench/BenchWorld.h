// The set-up the benches share when they play on the generated sample data: the data root, the hills map
// (k = 8) without graphics, the parts and cards, and a headless match world on that map.
#pragma once

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/math/Random.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/GeneratedMaps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Reads the data under KORVANE_BUILD_DIR (else under `fallback`); returns the root with its slash.
inline std::string BenchUseDataRoot(const char* fallback = ".")
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    const std::string root = std::string(build ? build : fallback) + "/";
    SetDataRoot(root.c_str());
    FileSystem::Reset();
    return root;
}

// The 1 km hills map centred on the origin, its base 100 m down; null when the height map is missing.
inline GeoTerrain* BenchBuildHills() { return BuildHillsTerrain(); }

// The object prototypes and every part; with `cards`, the card catalogue too.
inline void BenchLoadParts(bool cards)
{
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    if (cards)
        CardDataMgr::GetInstance().LoadAll();
}

// A headless match world on the terrain: physics, teams, sighting, live shells, the fixed step.
inline void BenchStartMatchWorld(GameMode& mode, GeoTerrain* terrain, float step)
{
    InstallLiveProjectileHooks();
    mode.CreatePhysicsWorld(terrain);
    mode.CreateTeams();
    mode.SetSighting(new GameObjectSighting());
    FrameTime = step;
}

// A digest of every object's state in the mode (transform bits, life, state), printed to stderr as "state
// digest <name> <hex>" when KORVANE_BENCH_DIGEST is set: two builds that play a benchmark's match alike print
// the same line, so a change meant only to make the step cheaper can be checked not to change the simulation.
inline void BenchPrintStateDigest(GameMode& mode, const char* name)
{
    if (!std::getenv("KORVANE_BENCH_DIGEST"))
        return;
    uint64_t digest = 1469598103934665603ull;
    const auto add = [&digest](const void* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i)
            digest = (digest ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
    };
    for (GameObject* object : mode.GetObjects())
    {
        const Matrix& at = object->GetTransform();
        add(at.m, sizeof(at.m));
        const float life = object->GetLife();
        add(&life, sizeof(life));
        const int state = object->GetState();
        add(&state, sizeof(state));
    }
    std::fprintf(stderr, "state digest %s %016llx\n", name, static_cast<unsigned long long>(digest));
}

// Plays a benchmark match one step per iteration: skipped (with the reason) when the match did not set up,
// otherwise the steps are timed and "sim_per_wall" reports the simulated seconds per wall second.
template <typename Match> void BenchRunMatchSteps(benchmark::State& state, Match& match, float step)
{
    if (!match.ok)
    {
        state.SkipWithError("no generated data (set KORVANE_BUILD_DIR)");
        return;
    }
    long steps = 0;
    double wall = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        match.Step();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++steps;
    }
    state.counters["sim_per_wall"] = steps * step / std::max(wall, 1e-9);
}

// A headless match on `terrain` (made by the caller once the mode is current; none fails): the seeded global
// generator, a new current game mode, the parts, the definition prototypes and the match world. Null without
// a terrain (the mode stays current for the caller to clear).
template <typename MakeTerrain> GameMode* BenchOpenMatch(uint32_t seed, MakeTerrain&& makeTerrain, float step)
{
    SeedGlobalRandom(seed);
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    GeoTerrain* terrain = makeTerrain();
    if (!terrain)
        return nullptr;
    BenchLoadParts(false);
    BuildDefinitionPrototypes();
    BenchStartMatchWorld(*mode, terrain, step);
    return mode;
}
