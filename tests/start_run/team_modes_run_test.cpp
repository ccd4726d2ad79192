// The running game under Xvfb started on sample_skirmish in each team mode (KORVANE_START_MODE 4, 5, 6, 7
// and 10): fourteen tanks, seven a side, in the two team paints, the match running at once; the kill labels
// show in every team mode and the domination bar in the hill and base modes. In the base match a base
// changes hands and the bar counts it, and "base_north", taken by the player's enemies, is watched from
// above: its ring shows the owner's colour and its pole flag climbs from 40 % of the pole to the top. In the
// hill match a mine goes off under an enemy of its team and hurts it, a house falls to a ruin on camera and
// the breakable house shatters into flying debris. In the flag match the flags take no hit damage, and the player's
// tank, put beside the enemy flag, takes it by touch and carries it: watched from beside the tank once the match's
// fade-in is over, the cloth's colour shows where the flag rides, and not once the flag is taken away. A frame of each is saved under
// build/test_screens, and the watched moments beside it.
#include "Game/GameHUD/HudDominationBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameHUD/HudLabel.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameModes/GameModeKOH.h"
#include "Game/GameObjects/BuildingObject.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameObjects/FlagModel.h"
#include "Game/GameObjects/MineObjects.h"
#include "Game/GameObjects/PhysicsGibsModel.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameObjects/AnimatedBuilding.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/EnvWeapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/Vector4.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kTeamRunWidth = 640;
constexpr int kTeamRunHeight = 360;
constexpr int kTeamRunMaxPasses = 3000;
constexpr int kTeamRunActFrame = 30;     // frames of play before the base or flag is taken
constexpr int kTeamRunCaptureFrame = 60; // the saved frame
constexpr int kTeamRunRuinFrame = 45;    // the house watched in the hill match falls
constexpr int kTeamRunRuinShotFrame = 75;
constexpr int kTeamRunGibsFrame = 90; // the breakable house is watched, then shatters
constexpr int kTeamRunShatterFrame = 100;
constexpr int kTeamRunGibsShotFrame = 110;
constexpr float kTeamRunGibsShotDistance = 4.0f; // metres every loose piece has flown when the shot is taken
constexpr int kTeamRunGibsShotWait = 120;        // frames after which it is taken anyway
constexpr int kTeamRunFlagWatchFrame = 40;       // the carried flag is watched from beside its carrier
constexpr int kTeamRunFlagAwayFrame = 62;        // then taken away, and the same place watched without it
// The sample small flag's cloth (3 m model): about 1.2 m wide, centred 0.6 m beside the staff and 2.55 m up.
const Vector3 kTeamRunClothCentre(0.6f, 2.55f, 0.0f);

// A frame read back at a watched moment, with the view it was drawn with.
struct TeamShot
{
    std::string name;
    bool wanted = false;
    bool taken = false;
    float fade = -1.0f; // the black fade-in's level over the frame read (0 none, 1 black)
    Matrix projView;
    std::vector<uint8_t> rgba;
};

struct TeamRun
{
    int passes = 0;
    int frames = 0;
    int kind = -1;
    int tanks[2] = {0, 0};
    int otherTeams = 0;
    bool running = false;
    bool labels = false;
    bool bar = false;
    int barMode = -1;
    int hills = 0;
    int bases = 0;
    bool baseChangedHands = false;
    int barCountAfter = -1;
    bool barDrawn = false;    // attached, and it and every group above it shown
    bool scoresDrawn = false; // both team scores shown, with their numbers
    bool flagCarried = false;
    bool flagAliveAtPickUp = false;
    float flagToCarrier = -1.0f;
    std::string flagTrace; // frame by frame after the pick-up, printed when the flag is not at its carrier
    bool captured = false;
    std::vector<uint8_t> rgba;
    // The carried flag watched beside its carrier, and the same view once it was taken away.
    FlagObject* carried = nullptr; // while the match runs
    Color clothColour;
    Vector3 clothAt;   // the cloth's centre in the world when the carried shot was taken
    Matrix clothFrame; // and the flag's placement then
    Vector3 flagEye;   // the watching camera, kept beside the carrier
    bool flagEyeSet = false;
    int flagEyeFrame = 0;
    bool flagAway = false;
    int flagAwayFrame = 0;
    TeamShot flagShot, noFlagShot;
    // The flag match: no flag takes hit damage.
    bool flagsTakeNoHits = false;
    // The base match's watched base.
    GameBaseObject* north = nullptr; // while the match runs
    Vector3 northFoot;
    std::vector<Vector3> ringPoints, outsidePoints; // on the ground, on the ring's near half and 6 outside it
    int northOwner = -1;
    Color northRing;
    bool northWatched = false;
    TeamShot pole40, pole100;
    // The hill match: a mine under an enemy, a house to a ruin.
    bool mineTried = false;
    bool mineSpent = false;
    float mineVictimLife = -1.0f;
    float mineVictimMax = -1.0f;
    TankObject* mineVictim = nullptr;
    MineObject* mine = nullptr;
    BuildingObject* house = nullptr; // while the match runs
    bool houseStands = false;
    Vector3 houseAt;
    bool houseRuined = false;
    TeamShot standing, ruin;
    AnimatedBuilding* breakable = nullptr; // while the match runs
    bool broken = false;
    std::vector<Vector3> debrisRest, debrisFlying; // the loose pieces before the break and in the shot
    TeamShot whole, gibs;
};
TeamRun g_teamRun;

void TakeShot(TeamShot& shot, bool now)
{
    Scene* scene = GetScene();
    if (!shot.wanted || shot.taken || !now || !scene || !scene->camera)
        return;
    shot.taken = true;
    shot.fade = scene->fadeTimer > 0.0f && scene->fadeDuration > 0.0f
                    ? std::min(1.0f, scene->fadeTimer / scene->fadeDuration)
                    : 0.0f;
    shot.projView = Matrix::Multiply(scene->projection, scene->camera->view);
    shot.rgba.resize(size_t(kTeamRunWidth) * kTeamRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kTeamRunWidth, kTeamRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, shot.rgba.data());
}

bool ShotsDone()
{
    for (TeamShot* shot : {&g_teamRun.pole40, &g_teamRun.pole100, &g_teamRun.standing, &g_teamRun.ruin,
                           &g_teamRun.whole, &g_teamRun.gibs, &g_teamRun.flagShot, &g_teamRun.noFlagShot})
        if (shot->wanted && !shot->taken)
            return false;
    return true;
}

// A free camera at `eye` looking at `at` for the rest of the run.
void WatchFrom(GameMode* mode, const Vector3& eye, const Vector3& at)
{
    GameCamera* camera = mode->GetCamera();
    if (!camera || camera->mode != CAMERA_MODE_FREE)
    {
        mode->SetCamera(new GameCamera());
        camera = mode->GetCamera();
        if (!camera)
            return;
        mode->PlaceCameraAtStart();
    }
    camera->position = eye;
    const Vector3 d = at - eye;
    camera->freeYaw = std::atan2(-d.x, -d.z);
    camera->freePitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
}

GameObject* ObjectNamed(GameMode* mode, const char* name)
{
    for (GameObject* object : mode->GetObjects())
        if (object->GetDefinition() && object->GetDefinition()->GetName() &&
            std::string(object->GetDefinition()->GetName()) == name)
            return object;
    return nullptr;
}

void TeamRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_teamRun.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
    // The run's frames count from the end of the match's fade-in from black: the standing house was read
    // under it (darker as a whole, and so "changed" against the unfaded ruin wherever it was drawn or not).
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && !GameRunSceneFading(GetScene()))
    {
        const int frame = g_teamRun.frames++;
        if (frame == 0)
        {
            g_teamRun.kind = mode->GetMatchKind();
            // The computer tanks' mortars fire from the first step: a flag their splash could destroy would
            // be carried while dying and then leave play.
            if (auto* flags = dynamic_cast<GameModeCTF*>(mode))
                g_teamRun.flagsTakeNoHits = flags->GetFlagObject(0) && flags->GetFlagObject(1) &&
                                            !flags->GetFlagObject(0)->TakesHitDamage() &&
                                            !flags->GetFlagObject(1)->TakesHitDamage();
            for (GameObject* object : mode->GetObjects())
                if (object->AsTank())
                {
                    if (object->GetTeamId() <= 1)
                        ++g_teamRun.tanks[object->GetTeamId()];
                    else
                        ++g_teamRun.otherTeams;
                }
            g_teamRun.running = mode->GetMatchState() == MATCH_STATE_RUNNING;
            if (auto* hill = dynamic_cast<GameModeKOH*>(mode))
                g_teamRun.hills = hill->GetHill() ? 1 : 0;
            if (auto* bases = dynamic_cast<GameModeCTB*>(mode))
                g_teamRun.bases = bases->GetBases().Length();
        }
        TankHUD* hud = mode->GetTankHud();
        if (frame == kTeamRunActFrame)
        {
            GameObject* player = mode->GetPlayerObject();
            if (auto* bases = dynamic_cast<GameModeCTB*>(mode); bases && bases->GetBases().Length() > 0)
            {
                // Seven tanks of team 0 stand in the first base long enough to fill it.
                GameBaseObject* base = bases->GetBases()[0];
                base->ApplyPresence(7, 0, base->GetMaxInfluence());
                g_teamRun.baseChangedHands = base->GetBaseTeam() == 0;
            }
            if (auto* flags = dynamic_cast<GameModeCTF*>(mode); flags && player)
                if (FlagObject* enemy = flags->GetFlagObject(player->GetTeamId() == 0 ? 1 : 0))
                {
                    g_teamRun.flagAliveAtPickUp = enemy->IsEnabledAndAlive();
                    // The player's tank is put beside the enemy flag: the flag's own touch check hands it over.
                    if (TankObject* tank = player->AsTank())
                        tank->SetPosition(enemy->GetPosition() + Vector3(3.0f, 0.0f, 0.0f));
                    if (const FlagDef* def = flags->GetFlagDef(enemy->GetTeamId()))
                    {
                        const FlagDef::FlagColour colour = FlagDef::ColourFor(def->team, def->side);
                        g_teamRun.clothColour = colour == FlagDef::FLAG_BLUE  ? Color(40, 70, 200, 255)
                                                : colour == FlagDef::FLAG_RED ? Color(200, 40, 40, 255)
                                                                              : Color(200, 200, 200, 255);
                        g_teamRun.carried = enemy;
                        g_teamRun.flagShot.name = "team_mode_flag_carried.png";
                        g_teamRun.noFlagShot.name = "team_mode_flag_away.png";
                        g_teamRun.flagShot.wanted = g_teamRun.noFlagShot.wanted = true;
                    }
                }
            // "base_north" to the player's enemies, in full: its flag climbs from the bottom of its run.
            if (auto* bases = dynamic_cast<GameModeCTB*>(mode); bases && player)
                for (GameBaseObject* base : bases->GetBases())
                    if (base->GetBaseDef() && base->GetBaseDef()->GetName() &&
                        std::string(base->GetBaseDef()->GetName()) == "base_north")
                    {
                        const int enemies = player->GetTeamId() == 0 ? 1 : 0;
                        base->ApplyPresence(enemies == 0 ? 7 : 0, enemies == 1 ? 7 : 0, base->GetMaxInfluence());
                        g_teamRun.north = base;
                        g_teamRun.northFoot = base->GetPosition();
                        const Vector3 centre = base->GetRing().centre;
                        const float radius = base->GetRing().radius;
                        // The half nearer the camera (south): the pole flag stands before the far half.
                        for (int i = 0; i < 256; ++i)
                        {
                            const float a = -3.1415927f * float(i + 1) / 257.0f;
                            for (const float r : {radius, radius + 6.0f})
                            {
                                Vector3 p(centre.x + std::cos(a) * r, 0.0f, centre.z + std::sin(a) * r);
                                p.y = mode->GetTerrainHeight(p) + 0.1f;
                                (r == radius ? g_teamRun.ringPoints : g_teamRun.outsidePoints).push_back(p);
                            }
                        }
                        g_teamRun.northOwner = base->GetBaseTeam();
                        GameTeam* record = mode->GetTeamList() ? mode->GetTeamList()->GetTeam(enemies) : nullptr;
                        g_teamRun.northRing = record ? record->GetColor() : Color(255, 255, 255, 255);
                        g_teamRun.pole40.name = "team_mode_pole_40.png";
                        g_teamRun.pole100.name = "team_mode_pole_100.png";
                        g_teamRun.pole40.wanted = g_teamRun.pole100.wanted = true;
                    }
            // A team-0 tank (an enemy of the mines' team) without its spawn protection onto a mine.
            if (dynamic_cast<GameModeKOH*>(mode))
            {
                for (GameObject* object : mode->GetObjects())
                    if (auto* found = dynamic_cast<MineObject*>(object); found && !g_teamRun.mine)
                        g_teamRun.mine = found;
                for (GameObject* object : mode->GetObjects())
                    if (TankObject* tank = object->AsTank(); tank && g_teamRun.mine && !g_teamRun.mineVictim &&
                                                             g_teamRun.mine->IsEnemy(tank) && tank->IsEnabledAndAlive())
                        g_teamRun.mineVictim = tank;
                if (g_teamRun.mine && g_teamRun.mineVictim)
                {
                    g_teamRun.mineTried = true;
                    g_teamRun.mineVictim->ClearInvulnerableTimer();
                    g_teamRun.mineVictimMax = g_teamRun.mineVictim->GetMaxLife();
                    g_teamRun.mineVictim->SetLife(g_teamRun.mineVictimMax);
                    g_teamRun.mineVictim->SetPosition(g_teamRun.mine->GetPosition());
                }
                g_teamRun.house = dynamic_cast<BuildingObject*>(ObjectNamed(mode, "house_ruin_001"));
                if (g_teamRun.house)
                {
                    g_teamRun.houseStands = true;
                    g_teamRun.houseAt = g_teamRun.house->GetPosition();
                    g_teamRun.standing.name = "team_mode_house.png";
                    g_teamRun.ruin.name = "team_mode_ruin.png";
                    g_teamRun.standing.wanted = g_teamRun.ruin.wanted = true;
                }
                g_teamRun.breakable = dynamic_cast<AnimatedBuilding*>(ObjectNamed(mode, "house_gibs_001"));
                if (g_teamRun.breakable)
                {
                    g_teamRun.whole.name = "team_mode_breakable.png";
                    g_teamRun.gibs.name = "team_mode_gibs.png";
                    g_teamRun.whole.wanted = g_teamRun.gibs.wanted = true;
                }
            }
        }
        // The carried flag from beside its carrier, across the cloth (the cloth is a sheet in the carrier's
        // x-y plane), on the flag's side of the hull so that the hull hides nothing; the same eye stays once
        // the flag was taken away.
        // By the enemy's flag base the player's tank stands among its enemies: it is kept at full life while the
        // flag is watched, so that their shells do not end the watch.
        if (g_teamRun.carried && !g_teamRun.flagAway)
            if (GameObject* player = mode->GetPlayerObject(); player && player->IsEnabledAndAlive())
                player->SetLife(player->GetMaxLife());
        if (g_teamRun.carried && frame >= kTeamRunFlagWatchFrame)
        {
            GameObject* player = mode->GetPlayerObject();
            if (player && !g_teamRun.flagEyeSet && g_teamRun.carried->GetCarrier() == player)
            {
                const Matrix& m = player->GetTransform();
                Vector3 across(m.m[8], m.m[9], m.m[10]);
                across = across.LengthSquared() > 0.0f ? across.Normalized() : Vector3(0.0f, 0.0f, 1.0f);
                const Vector3 cloth = g_teamRun.carried->GetTransform().TransformPoint(kTeamRunClothCentre);
                const Vector3 out = cloth - player->GetPosition();
                const float side = out.x * across.x + out.y * across.y + out.z * across.z >= 0.0f ? 1.0f : -1.0f;
                g_teamRun.flagEye = cloth + across * (9.0f * side) + Vector3(0.0f, 1.5f, 0.0f);
                g_teamRun.flagEyeSet = true;
                g_teamRun.flagEyeFrame = frame;
            }
            if (g_teamRun.flagEyeSet)
            {
                const Vector3 look = g_teamRun.carried->GetTransform().TransformPoint(kTeamRunClothCentre);
                WatchFrom(mode, g_teamRun.flagEye, g_teamRun.flagShot.taken ? g_teamRun.clothAt : look);
            }
            // Once the carried frame is saved, the flag leaves its carrier for a place behind the watching eye
            // (dropped by the tank, the tank would take it again).
            if (frame >= kTeamRunFlagAwayFrame && g_teamRun.flagShot.taken && !g_teamRun.flagAway)
                if (auto* flags = dynamic_cast<GameModeCTF*>(mode))
                {
                    flags->DropFlag(g_teamRun.carried);
                    Vector3 back = g_teamRun.flagEye - g_teamRun.clothAt;
                    back.y = 0.0f;
                    back = back.LengthSquared() > 0.0f ? back.Normalized() : Vector3(1.0f, 0.0f, 0.0f);
                    g_teamRun.carried->SetPosition(g_teamRun.flagEye + back * 30.0f);
                    g_teamRun.flagAway = g_teamRun.carried->GetCarrier() == nullptr;
                    g_teamRun.flagAwayFrame = frame;
                }
        }
        // The watched base from the south, up high.
        if (g_teamRun.north && frame >= kTeamRunActFrame)
        {
            const Vector3 at = g_teamRun.north->GetPosition();
            WatchFrom(mode, at + Vector3(0.0f, 18.0f, -45.0f), at + Vector3(0.0f, 6.0f, 0.0f));
            g_teamRun.northWatched = true;
        }
        // The breakable house from its south-east side; it shatters toward the camera and up.
        if (g_teamRun.breakable && frame >= kTeamRunGibsFrame)
        {
            const Vector3 at = g_teamRun.breakable->GetPosition();
            WatchFrom(mode, at + Vector3(12.0f, 9.0f, 20.0f), at + Vector3(0.0f, 2.5f, 0.0f));
            auto* model = dynamic_cast<PhysicsGibsModel*>(g_teamRun.breakable->GetGibsModel());
            if (frame == kTeamRunShatterFrame && model)
            {
                for (int i = 0; i < model->parts.Length(); ++i)
                    if (model->GetPartRole(i) == PhysicsGibsModel::ROLE_DEBRIS)
                        g_teamRun.debrisRest.push_back(at + model->parts[i]->rest.GetTranslation());
                g_teamRun.breakable->Shatter(at + Vector3(3.0f, 6.0f, 6.0f));
                g_teamRun.broken = model->IsBroken();
            }
        }
        // The watched house from its south-east side.
        if (g_teamRun.house && frame >= kTeamRunActFrame && frame < kTeamRunGibsFrame)
        {
            const Vector3 at = g_teamRun.house->GetPosition();
            WatchFrom(mode, at + Vector3(9.0f, 8.0f, 15.0f), at + Vector3(0.0f, 3.0f, 0.0f));
            if (frame == kTeamRunRuinFrame)
                g_teamRun.house->ApplyDamage(g_teamRun.house->GetMaxLife() * 2.0f);
            if (frame == kTeamRunRuinShotFrame)
                g_teamRun.houseRuined = g_teamRun.house->GetState() == GAMEOBJECT_DESTROYED &&
                                        g_teamRun.house->GetDestroyedModel() != nullptr;
        }
        if (frame >= kTeamRunActFrame && frame < kTeamRunCaptureFrame)
        {
            GameObject* player = mode->GetPlayerObject();
            if (auto* flags = dynamic_cast<GameModeCTF*>(mode); flags && player)
                if (FlagObject* enemy = flags->GetFlagObject(player->GetTeamId() == 0 ? 1 : 0))
                {
                    const Vector3 d = enemy->GetPosition() - FlagObject::CarriedPoint(player);
                    char line[160];
                    std::snprintf(line, sizeof line, "%d: %.1f m carrier %s alive %d enabled %d active %d cloth %.3f\n",
                                  frame, std::sqrt(d.x * d.x + d.z * d.z),
                                  enemy->GetCarrier() == player ? "player" : (enemy->GetCarrier() ? "other" : "none"),
                                  int(player->IsEnabledAndAlive()), int(enemy->IsEnabled()),
                                  int(mode->GetActiveObjects().Contains(enemy)), enemy->GetClothTime());
                    g_teamRun.flagTrace += line;
                }
        }
        if (frame == kTeamRunCaptureFrame - 1)
        {
            if (g_teamRun.mineTried)
            {
                g_teamRun.mineSpent = g_teamRun.mine->GetState() != GAMEOBJECT_ALIVE;
                g_teamRun.mineVictimLife = g_teamRun.mineVictim->GetLife();
            }
            g_teamRun.labels = hud && hud->teamLabels[0] && hud->teamLabels[1];
            g_teamRun.bar = hud && hud->dominationBar;
            if (g_teamRun.bar)
            {
                g_teamRun.barMode = hud->dominationBar->GetMode();
                g_teamRun.barCountAfter = hud->dominationBar->GetCount(0);
                const auto drawn = [](const HudObject* o) {
                    bool all = o != nullptr;
                    for (; o; o = o->GetParent())
                        all = all && o->shown && o->visible;
                    return all;
                };
                g_teamRun.barDrawn = hud->IsDominationBarAttached() && drawn(hud->dominationBar);
                g_teamRun.scoresDrawn = hud->AreScoresShown() && drawn(hud->blueScore) && drawn(hud->redScore) &&
                                        hud->blueScore->GetText() && hud->blueScore->GetText()[0] &&
                                        hud->redScore->GetText() && hud->redScore->GetText()[0];
            }
            GameObject* player = mode->GetPlayerObject();
            if (auto* flags = dynamic_cast<GameModeCTF*>(mode); flags && player)
                if (FlagObject* enemy = flags->GetFlagObject(player->GetTeamId() == 0 ? 1 : 0))
                {
                    g_teamRun.flagCarried = enemy->GetCarrier() == player;
                    // The flag rides at the carrier's flag point (behind and above the hull's corner).
                    const Vector3 d = enemy->GetPosition() - FlagObject::CarriedPoint(player);
                    g_teamRun.flagToCarrier = std::sqrt(d.x * d.x + d.z * d.z);
                }
        }
    }
    if ((g_teamRun.captured && ShotsDone()) || g_teamRun.passes >= kTeamRunMaxPasses)
        RequestQuit(params);
}

void TeamRunCapture()
{
    // The watched moments, each read back from the pass that drew it (the free camera settled first).
    const int frames = g_teamRun.frames;
    const float raise = g_teamRun.north ? g_teamRun.north->GetRaiseRatio() : 0.0f;
    const bool settled = frames >= kTeamRunActFrame + 3;
    TakeShot(g_teamRun.pole40, settled && raise >= 0.4f && raise < 0.6f);
    TakeShot(g_teamRun.pole100, settled && g_teamRun.pole40.taken && raise >= 0.999f);
    // The house is drawn at its near detail only once a fixed step has measured it from the watching eye (its
    // meshes have no low-detail variant: from afar it draws nothing), and at the paced 60 Hz three frames may
    // hold no such step: the standing house is read once it is at that detail.
    const GameObjectModel* house = g_teamRun.house ? g_teamRun.house->GetObjectModel() : nullptr;
    TakeShot(g_teamRun.standing, settled && house && house->highDetail && frames < kTeamRunRuinFrame);
    TakeShot(g_teamRun.ruin, frames > kTeamRunRuinShotFrame && frames < kTeamRunGibsFrame);
    TakeShot(g_teamRun.whole, frames > kTeamRunGibsFrame + 3 && frames < kTeamRunShatterFrame);
    GameMode* mode = GetCurrentGameMode();
    // The match opens under a black fade-in, stepped on the fixed steps: how many drawn frames it spans follows
    // the frame rate (measured, 43 frames in the first match of a process to 81 in the fourth, over a hundred at
    // the paced 60 Hz), and a frame read under it is darker by its level. The run's frames count from its end;
    // the flag's cloth colour is read only from frames no fade darkens (a camera cut would start one again).
    const bool fading = GameRunSceneFading(GetScene());
    if (g_teamRun.carried && g_teamRun.flagEyeSet && !g_teamRun.flagShot.taken && frames > g_teamRun.flagEyeFrame + 3 &&
        !fading && mode && g_teamRun.carried->GetCarrier() == mode->GetPlayerObject())
    {
        g_teamRun.clothFrame = g_teamRun.carried->GetTransform();
        g_teamRun.clothAt = g_teamRun.clothFrame.TransformPoint(kTeamRunClothCentre);
        TakeShot(g_teamRun.flagShot, true);
    }
    TakeShot(g_teamRun.noFlagShot, g_teamRun.flagAway && frames > g_teamRun.flagAwayFrame + 3 && !fading);
    if (g_teamRun.broken && frames > kTeamRunGibsShotFrame && !g_teamRun.gibs.taken)
        if (auto* model = dynamic_cast<PhysicsGibsModel*>(g_teamRun.breakable->GetGibsModel()))
        {
            g_teamRun.debrisFlying.clear();
            bool allOut = true;
            for (int i = 0; i < model->parts.Length(); ++i)
                if (model->GetPartRole(i) == PhysicsGibsModel::ROLE_DEBRIS)
                {
                    g_teamRun.debrisFlying.push_back(model->parts[i]->world.GetTranslation());
                    const size_t n = g_teamRun.debrisFlying.size() - 1;
                    allOut = allOut && n < g_teamRun.debrisRest.size() &&
                             Vector3::Distance(g_teamRun.debrisRest[n], g_teamRun.debrisFlying[n]) >=
                                 kTeamRunGibsShotDistance;
                }
            // The pieces' flight follows the clock, not the frame count: the shot waits until every piece is
            // well clear of the house (or a while has passed), so a fast or slow frame rate sees the same scene.
            TakeShot(g_teamRun.gibs, allOut || frames > kTeamRunGibsShotFrame + kTeamRunGibsShotWait);
        }
    if (g_teamRun.captured || g_teamRun.frames < kTeamRunCaptureFrame)
        return;
    g_teamRun.captured = true;
    g_teamRun.rgba.resize(size_t(kTeamRunWidth) * kTeamRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kTeamRunWidth, kTeamRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, g_teamRun.rgba.data());
}

// The pixel a world point lands on in a shot (bottom row first), or null outside the frame or behind the eye.
const uint8_t* ShotPixel(const TeamShot& shot, const Vector3& p, int* row = nullptr)
{
    const Vector4 h = shot.projView.TransformVector4(Vector4(p.x, p.y, p.z, 1.0f));
    if (!(h.w > 0.0f))
        return nullptr;
    const int x = int((h.x / h.w + 1.0f) * 0.5f * kTeamRunWidth), y = int((h.y / h.w + 1.0f) * 0.5f * kTeamRunHeight);
    if (x < 0 || y < 0 || x >= kTeamRunWidth || y >= kTeamRunHeight)
        return nullptr;
    if (row)
        *row = y;
    return &shot.rgba[(size_t(y) * kTeamRunWidth + x) * 4];
}

// Whether a pixel leans to a strong colour: its channels the colour has strong stand clearly above the others.
bool LeansTo(const uint8_t* q, Color colour, int margin = 30)
{
    const int c[3] = {colour.r, colour.g, colour.b};
    int high = 255, low = 0;
    for (int i = 0; i < 3; ++i)
        if (c[i] >= 128)
            high = std::min(high, int(q[i]));
        else
            low = std::max(low, int(q[i]));
    return high - low > margin;
}

void SaveShot(const std::filesystem::path& buildDir, const TeamShot& shot)
{
    if (!shot.taken || shot.name.empty())
        return;
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((buildDir / "test_screens" / shot.name).c_str(), kTeamRunWidth, kTeamRunHeight, 4,
                             shot.rgba.data(), kTeamRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}

class TeamModesRun : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(TeamModesRun, StartsOnTheSampleSkirmishWithItsTeamsAndWidgets)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const int kind = GetParam();
    g_teamRun = TeamRun();
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", std::to_string(kind).c_str(), 1);
    const GameRunResult run = RunGameForTest("424260", kTeamRunWidth, kTeamRunHeight, &TeamRunProbe, &TeamRunCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(g_teamRun.kind, kind) << "passes: " << g_teamRun.passes;
    EXPECT_EQ(g_teamRun.tanks[0], 7);
    EXPECT_EQ(g_teamRun.tanks[1], 7);
    EXPECT_EQ(g_teamRun.otherTeams, 0);
    EXPECT_TRUE(g_teamRun.running) << "an offline match starts at once";
    EXPECT_TRUE(g_teamRun.labels || kind == CUSTOM_KIND_KOH || kind == CUSTOM_KIND_CTB);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    for (const TeamShot* shot : {&g_teamRun.pole40, &g_teamRun.pole100, &g_teamRun.standing, &g_teamRun.ruin,
                                 &g_teamRun.whole, &g_teamRun.gibs, &g_teamRun.flagShot, &g_teamRun.noFlagShot})
        SaveShot(run.buildDir, *shot);
    if (kind == CUSTOM_KIND_KOH)
    {
        EXPECT_TRUE(g_teamRun.mineTried) << "a team-1 mine and an enemy tank stand in the hill match";
        EXPECT_TRUE(g_teamRun.mineSpent) << "the mine goes off under the enemy";
        EXPECT_LT(g_teamRun.mineVictimLife, g_teamRun.mineVictimMax) << "and hurts it";
        ASSERT_TRUE(g_teamRun.houseStands) << "the house that falls to a ruin stands in the hill match";
        EXPECT_TRUE(g_teamRun.houseRuined) << "destroyed, it is a ruin for good";
        ASSERT_TRUE(g_teamRun.standing.taken && g_teamRun.ruin.taken) << "the standing house read at its near detail";
        // Where the standing house's upper half was, the ruin frame shows something else (the ruin is low).
        const Vector3 at = g_teamRun.houseAt;
        int changed = 0, seen = 0;
        for (float y = 3.0f; y <= 5.0f; y += 0.5f)
            for (float x = -3.0f; x <= 3.0f; x += 0.5f)
            {
                const uint8_t* a = ShotPixel(g_teamRun.standing, at + Vector3(x, y, 0.0f));
                const uint8_t* b = ShotPixel(g_teamRun.ruin, at + Vector3(x, y, 0.0f));
                if (!a || !b)
                    continue;
                ++seen;
                changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 40 ? 1 : 0;
            }
        EXPECT_GT(seen, 20);
        EXPECT_GT(changed, seen / 2) << "of " << seen << " points of the house's upper half";
        // The breakable house: its four loose pieces fly off (away from their rest places) and are drawn
        // where their bodies carry them, over what the frame before the break showed there.
        ASSERT_TRUE(g_teamRun.broken) << "the breakable house stands in the hill match and shatters";
        ASSERT_TRUE(g_teamRun.whole.taken && g_teamRun.gibs.taken);
        ASSERT_EQ(g_teamRun.debrisRest.size(), 4u);
        ASSERT_EQ(g_teamRun.debrisFlying.size(), 4u);
        int flown = 0, drawn = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            flown += Vector3::Distance(g_teamRun.debrisRest[i], g_teamRun.debrisFlying[i]) > 1.0f ? 1 : 0;
            const uint8_t* before = ShotPixel(g_teamRun.whole, g_teamRun.debrisFlying[i]);
            const uint8_t* after = ShotPixel(g_teamRun.gibs, g_teamRun.debrisFlying[i]);
            if (before && after &&
                std::abs(before[0] - after[0]) + std::abs(before[1] - after[1]) + std::abs(before[2] - after[2]) > 40)
                ++drawn;
        }
        EXPECT_EQ(flown, 4) << "every loose piece left its place";
        EXPECT_GE(drawn, 2) << "the flying pieces show in the frame";
    }
    if (kind == CUSTOM_KIND_KOH)
    {
        EXPECT_EQ(g_teamRun.hills, 1);
        EXPECT_TRUE(g_teamRun.bar);
        EXPECT_EQ(g_teamRun.barMode, HudDominationBar::MODE_HILL);
    }
    if (kind == CUSTOM_KIND_CTB)
    {
        EXPECT_EQ(g_teamRun.bases, 3);
        EXPECT_TRUE(g_teamRun.bar);
        EXPECT_EQ(g_teamRun.barMode, HudDominationBar::MODE_BASES);
        EXPECT_TRUE(g_teamRun.baseChangedHands);
        EXPECT_GE(g_teamRun.barCountAfter, 1) << "the bar counts the base taken";
        EXPECT_TRUE(g_teamRun.barDrawn) << "the bar shows in the base match";
        EXPECT_TRUE(g_teamRun.scoresDrawn) << "both team scores show beside it";
        ASSERT_TRUE(g_teamRun.northWatched) << "\"base_north\" stands in the base match";
        EXPECT_NE(g_teamRun.northOwner, BASE_NEUTRAL_TEAM) << "the player's enemies take it";
        ASSERT_TRUE(g_teamRun.pole40.taken && g_teamRun.pole100.taken) << "passes: " << g_teamRun.passes;
        // The ring in the owner's colour: its outline against the ground just outside it.
        int onRing = 0, ringSeen = 0, outside = 0, outsideSeen = 0;
        for (const Vector3& p : g_teamRun.ringPoints)
            if (const uint8_t* q = ShotPixel(g_teamRun.pole100, p))
                ++ringSeen, onRing += LeansTo(q, g_teamRun.northRing) ? 1 : 0;
        for (const Vector3& p : g_teamRun.outsidePoints)
            if (const uint8_t* q = ShotPixel(g_teamRun.pole100, p))
                ++outsideSeen, outside += LeansTo(q, g_teamRun.northRing) ? 1 : 0;
        EXPECT_GT(ringSeen, 64);
        EXPECT_GT(onRing, ringSeen / 5) << "ring points in the owner's colour, of " << ringSeen;
        EXPECT_LT(outside * 4, std::max(onRing, 1)) << "the ground outside the ring in that colour: " << outside;
        // The pole flag (the enemy's red cloth) climbs: where the full-height frame turned red lies above
        // where the 40 % frame was red.
        const Vector3 foot = g_teamRun.northFoot;
        double gainedRows = 0.0, lostRows = 0.0;
        int gained = 0, lost = 0;
        const Color cloth(200, 40, 40, 255);
        // The cloth hangs beside the pole's top, some 3 m wide (the points reach the model at twice its size).
        for (float y = 0.5f; y <= 18.0f; y += 0.125f)
            for (float x = -1.0f; x <= 8.0f; x += 0.125f)
            {
                int row = 0;
                const uint8_t* full = ShotPixel(g_teamRun.pole100, foot + Vector3(x, y, 0.0f), &row);
                const uint8_t* low = ShotPixel(g_teamRun.pole40, foot + Vector3(x, y, 0.0f));
                if (!full || !low)
                    continue;
                const bool redFull = LeansTo(full, cloth), redLow = LeansTo(low, cloth);
                if (redFull && !redLow)
                    ++gained, gainedRows += row;
                if (redLow && !redFull)
                    ++lost, lostRows += row;
            }
        ASSERT_GT(gained, 20) << "the flag at the top of the pole";
        ASSERT_GT(lost, 20) << "the flag at 40 % of the pole";
        EXPECT_GT(gainedRows / gained, lostRows / lost + 10.0) << "the full-height flag is drawn higher";
    }
    if (kind == CUSTOM_KIND_CTF)
    {
        EXPECT_TRUE(g_teamRun.flagsTakeNoHits) << "the computer tanks' splash cannot send a flag home";
        EXPECT_TRUE(g_teamRun.flagAliveAtPickUp) << "the enemy flag stands in play when the player touches it";
        EXPECT_TRUE(g_teamRun.flagCarried);
        EXPECT_LT(g_teamRun.flagToCarrier, 1.0f) << "the flag rides at its carrier's flag point\n"
                                                 << g_teamRun.flagTrace;
        // The carried flag is drawn: around where its cloth rides, its team's colour shows, and the same
        // place seen from the same eye once the flag was taken away does not.
        ASSERT_TRUE(g_teamRun.flagShot.taken && g_teamRun.noFlagShot.taken) << "passes: " << g_teamRun.passes;
        int carriedCloth = 0, awayCloth = 0, seen = 0;
        for (float y = -0.25f; y <= 0.25f; y += 0.05f)
            for (float x = -0.4f; x <= 0.4f; x += 0.05f)
            {
                const Vector3 p = g_teamRun.clothFrame.TransformPoint(kTeamRunClothCentre + Vector3(x, y, 0.0f));
                const uint8_t* a = ShotPixel(g_teamRun.flagShot, p);
                const uint8_t* b = ShotPixel(g_teamRun.noFlagShot, p);
                if (!a || !b)
                    continue;
                ++seen;
                carriedCloth += LeansTo(a, g_teamRun.clothColour) ? 1 : 0;
                awayCloth += LeansTo(b, g_teamRun.clothColour) ? 1 : 0;
            }
        EXPECT_GT(seen, 100);
        RecordProperty("carried_cloth", std::to_string(carriedCloth) + " of " + std::to_string(seen));
        EXPECT_EQ(g_teamRun.flagShot.fade, 0.0f) << "the carried flag is read once the match's fade-in is over";
        EXPECT_EQ(g_teamRun.noFlagShot.fade, 0.0f);
        EXPECT_GT(carriedCloth, seen / 3) << "the cloth's colour where the carried flag rides, of " << seen;
        EXPECT_LT(awayCloth * 4, std::max(carriedCloth, 1)) << "the same place without the flag: " << awayCloth;
    }
    ASSERT_TRUE(g_teamRun.captured);
    const std::string file = "team_mode_" + std::to_string(kind) + ".png";
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / file).c_str(), kTeamRunWidth, kTeamRunHeight, 4,
                             g_teamRun.rgba.data(), kTeamRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TeamModesRun, ::testing::Values(4, 5, 6, 7, 10));
