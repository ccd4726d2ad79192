// The sample data's balance: 20 seeded headless last-man-standing matches of ten tanks on sample_skirmish,
// started through the game screen as offline and played to their end (or 15 simulated minutes) at 24 steps
// a second, every tank (the player's too) driven by the computer tanks' navigator and controller. A listener
// on the match counts what happens: shots, hits (a shot's damage on a tank, direct or by its blast), the
// criticals with extra damage, the blast hits, blast hits of AP and APCR shells (there should be none), the
// largest share of a tank's full life one shot took (any tanks and tanks of one class), the hits a killed
// tank took, kills by the killer's class and when the player's tank went. One CSV row per match goes to
// test_screens/balance.csv under KORVANE_BUILD_DIR (default: the current folder); the summary line gives the
// median match length, the criticals' share of hits, the AP/APCR blast hits, the largest shot and the mean
// hits a killed tank took, with the goals beside them.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMode/DamageRecord.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr float kBalanceStep = 1.0f / 24.0f;
constexpr int kBalanceMatches = 20;
constexpr int kBalanceMaxSeconds = 15 * 60;
constexpr int kBalanceClasses = 8; // tank classes 1..7; 0 without a class card
const char* const kClassNames[kBalanceClasses] = {"none", "scout", "light", "medium", "heavy", "td_light",
                                                  "td_medium", "td_heavy"};

int BalanceIgnoreReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

int ClassOf(GameObject* object)
{
    TankObject* tank = object ? object->AsTank() : nullptr;
    return tank && tank->tankClass >= 0 && tank->tankClass < kBalanceClasses ? tank->tankClass : 0;
}

struct MatchFigures
{
    int shots = 0;
    int hits = 0;         // a shot's damage on one tank, direct or by its blast
    int directHits = 0;   // a shell or rocket that struck a tank and pierced
    int splashHits = 0;   // a tank reached by a shot's blast
    int criticals = 0;    // criticals that added damage
    int fires = 0;        // fires started
    int apSplashHits = 0; // blast hits of AP and APCR shells
    float maxShare = 0.0f;          // the largest share of a tank's full life one shot took
    float maxSameClassShare = 0.0f; // the same, shooter and target of one class
    int kills[kBalanceClasses] = {};
    int killedTanks = 0;
    int hitsOnKilled = 0; // the hits the killed tanks took, all told
    float playerDeath = -1.0f;
    int hitsByKind[PROJECTILE_KIND_COUNT + 1] = {}; // by ammunition kind index; the last without ammunition
    int maxShareKind = -1;
    float playerLife = 0.0f;     // the player's tank's full life
    float meanEnemyLife = 0.0f;  // the computer tanks' mean full life
};

// Counts what the match tells its listener. A shot's damage arrives as OnDamage calls (the struck tank's
// first, then every tank its blast reaches) and ends with OnSplashDamage, which names the shot.
class BalanceListener : public IGameListener
{
public:
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
    void OnNewMissile(GameObject* shooter, Weapon*, const Vector3&, const Vector3&, uint8_t) override
    {
        if (shooter && shooter->AsTank())
            ++figures.shots;
    }
    void OnDamage(GameObject* object, const DamageRecord& record) override
    {
        if (object && object->AsTank() && record.amount > 0.0f)
            pending.push_back({object, record.attacker, record.amount});
    }
    void OnWeaponFired(GameObject*, int kind, float value, float, const Vector3&) override
    {
        if (kind == 6 && value > 0.0f)
            ++figures.criticals;
        if (kind == 4)
            ++figures.fires;
    }
    void OnSplashDamage(const ImpactRecord& impact) override
    {
        Weapon* weapon = impact.weapon;
        GameObject* shooter = weapon ? weapon->GetOwner() : nullptr;
        CollisionBody* body = impact.GetHitBody();
        GameObject* struck = body ? body->AsGameObject() : nullptr;
        const bool direct = weapon && weapon->hitResult.damage > 0.0f;
        auto* ammo = weapon ? static_cast<ProjectileParams*>(weapon->GetSelectedAmmo()) : nullptr;
        const int kind = ammo && ammo->kindIndex >= 0 && ammo->kindIndex < PROJECTILE_KIND_COUNT
                             ? ammo->kindIndex
                             : PROJECTILE_KIND_COUNT;
        const bool apShell = ammo && (ammo->kindIndex == PROJECTILE_INDEX_AP || ammo->kindIndex == PROJECTILE_INDEX_APCR);
        std::map<GameObject*, float> byTarget;
        bool directCounted = false;
        for (const Pending& p : pending)
        {
            if (p.attacker != shooter)
                continue;
            byTarget[p.object] += p.amount;
            if (direct && !directCounted && p.object == struck)
            {
                directCounted = true;
                ++figures.directHits;
            }
            else
            {
                ++figures.splashHits;
                if (apShell)
                    ++figures.apSplashHits;
            }
        }
        pending.clear();
        for (const auto& [target, amount] : byTarget)
        {
            ++figures.hits;
            ++figures.hitsByKind[kind];
            ++hitsTaken[target];
            const float life = target->GetMaxLife();
            if (!(life > 0.0f))
                continue;
            const float share = amount / life;
            if (share > figures.maxShare)
            {
                figures.maxShare = share;
                figures.maxShareKind = kind;
            }
            if (ClassOf(target) == ClassOf(shooter))
                figures.maxSameClassShare = std::max(figures.maxSameClassShare, share);
        }
    }

    struct Pending
    {
        GameObject* object;
        GameObject* attacker;
        float amount;
    };
    std::vector<Pending> pending;
    std::map<GameObject*, int> hitsTaken;
    MatchFigures figures;
};

// The CSV's kind columns follow the kind table's order; the counts are kept by kind index.
int KindColumn(int column)
{
    return column < PROJECTILE_KIND_COUNT ? kProjectileKinds[column].index : PROJECTILE_KIND_COUNT;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void LoadSampleData(const std::string& root)
{
    SetDataRoot(root.c_str());
    FileSystem::Reset();
    SetAssertAnswerOverride(&BalanceIgnoreReport);
    RegisterGamePrototypes();
    if (GetStateAnimationsMgr().GetCount() == 0)
        LoadStateAnimationConfigs();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    MissionList::GetInstance().Clear();
    MissionList::GetInstance().LoadAll();
    if (!ScriptAction::FindPrototype("message"))
        RegisterGameScriptActions();
}

void BM_BalanceLastManStanding10(benchmark::State& state)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    const std::string root = std::string(build ? build : ".") + "/";
    LoadSampleData(root);
    std::error_code ec;
    std::filesystem::create_directories(root + "test_screens", ec);
    std::ofstream csv(root + "test_screens/balance.csv", std::ios::trunc);
    csv << "seed,seconds,over,shots,hits,direct_hits,splash_hits,criticals,critical_pct,fires,ap_apcr_splash_hits,"
           "max_hit_share,max_hit_kind,max_same_class_share,killed,mean_hits_to_kill,player_death_s,player_hits_taken,"
           "player_life,mean_enemy_life";
    for (const ProjectileKind& kind : kProjectileKinds)
        csv << ",hits_" << kind.name;
    csv << ",hits_other";
    for (int c = 0; c < kBalanceClasses; ++c)
        csv << ",kills_" << kClassNames[c];
    csv << '\n';

    std::vector<double> lengths;
    double hits = 0, directHits = 0, criticals = 0, apSplash = 0, maxShare = 0, maxSameClass = 0;
    double killed = 0, hitsOnKilled = 0, playersAlive90 = 0, matches = 0;
    double wall = 0.0, simulated = 0.0;
    for (auto _ : state)
    {
        for (int seed = 1; seed <= kBalanceMatches; ++seed)
        {
            g_PresetMatchSeed = 7900u + static_cast<uint32_t>(seed);
            SeedGlobalRandom(static_cast<uint32_t>(seed));
            MapInfoCfg* map = MissionList::GetInstance().SetupStatic(CUSTOM_KIND_LMS, "sample_skirmish", -1);
            GameScreen* screen = GameScreen::GetInstance();
            if (map)
            {
                screen->mapIndex = map->index;
                screen->StartGame(CUSTOM_KIND_LMS, false, nullptr);
            }
            GameMode* mode = GetCurrentGameMode();
            for (int i = 0; mode && i < 40 && screen->LoadStep() < 1.0f; ++i)
            {
            }
            TankObject* player = mode && mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
            if (!mode || !screen->IsReady() || !player)
            {
                state.SkipWithError("the sample skirmish did not load (set KORVANE_BUILD_DIR to a built tree)");
                return;
            }
            player->SetupAI();
            BalanceListener listener;
            mode->SetGameListener(&listener);
            std::vector<TankObject*> alive;
            for (GameObject* object : mode->GetObjects())
                if (object && object->AsTank() && object->IsEnabledAndAlive())
                    alive.push_back(object->AsTank());
            float enemyLife = 0.0f;
            for (TankObject* tank : alive)
                enemyLife += tank == player ? 0.0f : tank->GetMaxLife();
            listener.figures.playerLife = player->GetMaxLife();
            listener.figures.meanEnemyLife = alive.size() > 1 ? enemyLife / float(alive.size() - 1) : 0.0f;
            const auto start = std::chrono::steady_clock::now();
            int steps = 0;
            for (; steps < kBalanceMaxSeconds * 24 && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
            {
                FrameTime = kBalanceStep;
                mode->Update();
                if (GameCamera* camera = mode->GetCamera())
                    camera->UpdateMatrices();
                mode->StepPhysics(0);
                for (size_t i = 0; i < alive.size();)
                {
                    TankObject* tank = alive[i];
                    if (tank->IsEnabledAndAlive())
                    {
                        ++i;
                        continue;
                    }
                    MatchFigures& f = listener.figures;
                    ++f.kills[ClassOf(tank->GetAttacker())];
                    ++f.killedTanks;
                    f.hitsOnKilled += listener.hitsTaken[tank];
                    if (tank == player)
                        f.playerDeath = float(steps + 1) * kBalanceStep;
                    alive.erase(alive.begin() + long(i));
                }
            }
            const bool over = mode->GetMatchState() == MATCH_STATE_OVER;
            FrameTime = kBalanceStep;
            mode->Update();
            mode->SetGameListener(nullptr);
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const float seconds = float(steps) * kBalanceStep;
            simulated += seconds;
            const MatchFigures& f = listener.figures;
            const double critPct = f.directHits > 0 ? 100.0 * f.criticals / f.directHits : 0.0;
            const double meanToKill = f.killedTanks > 0 ? double(f.hitsOnKilled) / f.killedTanks : 0.0;
            csv << seed << ',' << seconds << ',' << (over ? 1 : 0) << ',' << f.shots << ',' << f.hits << ','
                << f.directHits << ',' << f.splashHits << ',' << f.criticals << ',' << critPct << ',' << f.fires << ','
                << f.apSplashHits << ',' << f.maxShare << ','
                << (f.maxShareKind >= 0 && f.maxShareKind < PROJECTILE_KIND_COUNT ? kProjectileKinds[f.maxShareKind].name
                                                                                  : "other")
                << ',' << f.maxSameClassShare << ',' << f.killedTanks << ','
                << meanToKill << ',' << f.playerDeath << ',' << listener.hitsTaken[player] << ',' << f.playerLife << ','
                << f.meanEnemyLife;
            for (int k = 0; k <= PROJECTILE_KIND_COUNT; ++k)
                csv << ',' << f.hitsByKind[KindColumn(k)];
            for (int c = 0; c < kBalanceClasses; ++c)
                csv << ',' << f.kills[c];
            csv << '\n';
            csv.flush();
            lengths.push_back(seconds);
            hits += f.hits;
            directHits += f.directHits;
            criticals += f.criticals;
            apSplash += f.apSplashHits;
            maxShare = std::max(maxShare, double(f.maxShare));
            maxSameClass = std::max(maxSameClass, double(f.maxSameClassShare));
            killed += f.killedTanks;
            hitsOnKilled += f.hitsOnKilled;
            playersAlive90 += f.playerDeath < 0.0f || f.playerDeath > 90.0f ? 1.0 : 0.0;
            matches += 1.0;
            AutoAimer::GetInstance()->Reset();
            screen->EndMatch();
            ClearOverlayFrames();
        }
    }
    const double medianMinutes = Median(lengths) / 60.0;
    const double critShare = directHits > 0 ? 100.0 * criticals / directHits : 0.0;
    const double meanToKill = killed > 0 ? hitsOnKilled / killed : 0.0;
    std::printf("balance: %d matches, median length %.2f min (goal 3-8), criticals %.1f %% of piercing hits "
                "(goal 5-20), AP/APCR blast hits %.0f (goal 0), largest shot %.0f %% of a tank's life, %.0f %% "
                "within one class (goal <= 40), mean hits a killed tank took %.2f (goal >= 5), players alive at "
                "90 s %.0f of %.0f, %.0f hits\n",
                int(lengths.size()), medianMinutes, critShare, apSplash, 100.0 * maxShare, 100.0 * maxSameClass,
                meanToKill, playersAlive90, matches, hits);
    state.counters["median_min"] = medianMinutes;
    state.counters["critical_pct"] = critShare;
    state.counters["ap_splash_hits"] = apSplash;
    state.counters["max_same_class_pct"] = 100.0 * maxSameClass;
    state.counters["hits_to_kill"] = meanToKill;
    state.counters["sim_per_wall"] = wall > 0.0 ? simulated / wall : 0.0;
    g_PresetMatchSeed = 0;
    MissionList::GetInstance().Clear();
    CardDataMgr::GetInstance().Clear();
    ComponentMgr::GetInstance().Clear();
    StrMgr::Reset();
    SetAssertAnswerOverride(nullptr);
    FileSystem::Reset();
}
BENCHMARK(BM_BalanceLastManStanding10)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
