#pragma once
// Shared set-up of the effect tests: a clean manager, cache and pool, a seeded generator, reports
// answered without a box and remembered, and small builders of configurations in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

inline std::vector<std::string>& EffectReports()
{
    static std::vector<std::string> reports;
    return reports;
}

inline int RememberEffectReport(const char* text, const char*)
{
    EffectReports().push_back(text ? text : "");
    return ASSERT_ANSWER_CONTINUE;
}

class EffectTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        EffectReports().clear();
        SetAssertAnswerOverride(&RememberEffectReport);
        DeleteAllEffects();
        PCfgMgr::Reset();
        DestroyParticlePool();
        SeedGlobalRandom(7);
        savedTier = g_GraphicsInfo.qualityTier;
        g_GraphicsInfo.qualityTier = 0;
        g_frameParticleCount = 0;
        FrameTime = 0.1f;
    }
    void TearDown() override
    {
        DeleteAllEffects();
        PCfgMgr::Reset();
        DestroyParticlePool();
        g_GraphicsInfo.qualityTier = savedTier;
        SetAssertAnswerOverride(nullptr);
    }

    bool Reported(const std::string& text) const
    {
        for (const std::string& r : EffectReports())
            if (r.find(text) != std::string::npos)
                return true;
        return false;
    }

    // A configuration registered under name with n default groups (size 1, white, one particle, life 1 s).
    static PConfig* MakeConfig(const char* name, int n = 1)
    {
        PConfig* c = PCfgMgr::Register(name);
        for (int i = 0; i < n; ++i)
        {
            PGroup* g = new PGroup();
            PAnimComponent* size = new PAnimComponent();
            size->type = TPK_SIZE;
            g->animComponents.PushItem(size);
            c->groups.PushItem(g);
        }
        c->FinishLoad();
        return c;
    }

    static PKeyFrame* Key(float time, float lo, float hi)
    {
        PKeyFrame* k = new PKeyFrame();
        k->time = time;
        k->floatValMin = lo;
        k->floatValMax = hi;
        return k;
    }

    int32_t savedTier = 0;
};
