#pragma once
// An airplane flying for a test: a plane record of known numbers (acceleration 10, braking 20, top speed 60,
// heading slerp 6, turn rates 1.5 rad/s), its actor of the given kind, level at `at` heading -z at 40.
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/GameAI/AirplaneAI.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameObjects/GameActor.h"

struct Flyer
{
    explicit Flyer(int kind, const Vector3& at = Vector3(0.0f, 80.0f, 0.0f))
    {
        config.pAcc = 10.0f;
        config.pBreak = 20.0f;
        config.pSpd = 60.0f;
        config.pDirSlerp = 6.0f;
        config.pitchRate = config.yawRate = config.rollRate = 1.5f;
        plane.Init();
        plane.SetPlaneConfig(&config);
        actor.SetKind(kind);
        actor.SetObject(&plane);
        plane.OnActorKindChanged(kind, -1);
        plane.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, at));
        plane.SyncAnglesFromOrientation();
        plane.flightDirection = plane.GetDirection();
        plane.SetSpeed(40.0f);
    }
    ~Flyer()
    {
        plane.ClearWeapons();
        actor.SetObject(nullptr);
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            plane.Update();
    }
    PlaneCfg config;
    AirplaneObject plane;
    GameActor actor;
};

// How far round a looped path an airplane has flown, by its nearest points on the path step by step, and how
// far off the path it is.
struct PathProgress
{
    PathProgress(const MapPathDef& path, const Vector3& at)
        : path(path), last(AirplaneAI::NearestPathDistance(path, at))
    {
    }
    // The airplane's place after a step; its distance off the path counts toward the worst when countOff.
    void Step(const Vector3& at, bool countOff)
    {
        along = AirplaneAI::NearestPathDistance(path, at);
        float step = along - last;
        if (step < -0.5f * path.GetPathLength())
            step += path.GetPathLength(); // round the loop
        travelled += step;
        last = along;
        off = Vector3::Distance(at, path.GetPointAtDistance(along));
        if (countOff && off > worstOff)
            worstOff = off;
    }
    const MapPathDef& path;
    float last;
    float along = 0.0f, off = 0.0f, travelled = 0.0f, worstOff = 0.0f;
};
