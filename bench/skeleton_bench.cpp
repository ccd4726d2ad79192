// Speed of posing a game-object model's skeleton every step: a blend of two clips over a biped-sized limb
// tree, then world matrices and the palette; with and without root motion.
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"

#include <benchmark/benchmark.h>

namespace
{
// A tree of `limbs` limbs (each the child of the one two before it, so two chains) with two clips of
// `keys` keys on every limb.
Model* BenchSkeleton(int limbs, int keys)
{
    Model* model = CreateModelFromShapes({MakeRingColumnShape("body", "", {0.0f, 1.0f}, 0.2f)});
    AddShapeLimb(*model, "Bip001", -1, Matrix::Identity, 0);
    for (int i = 1; i < limbs; ++i)
        AddShapeLimb(*model, "limb", i >= 2 ? i - 2 : 0, MakeTranslationMatrix(Vector3{0, 0.1f, 0}), -1);
    for (int c = 0; c < 2; ++c)
    {
        AnimClip* clip = new AnimClip();
        clip->length = 1.0f;
        clip->index = c;
        for (int i = 0; i < limbs && i < CLIP_MAX_TRACKS; ++i)
            if (AnimTrack* t = AddShapeTrack(*model, *clip, i, keys))
                for (int k = 0; k < keys; ++k)
                {
                    t->keys[k].time = float(k) / float(keys - 1);
                    t->keys[k].position = Vector3{0, 0.1f, -0.01f * float(k)};
                    t->keys[k].rotation = Quaternion::FromAngleZ(0.05f * float(k + c));
                }
        model->clips.Add(clip);
    }
    FinishRigidSkin(*model, MakeRingColumnShape("body", "", {0.0f, 1.0f}, 0.2f), [](float) { return 0; });
    return model;
}

void BM_PoseBlendAndWorld(benchmark::State& state)
{
    Model* model = BenchSkeleton(static_cast<int>(state.range(0)), 30);
    GameObjectModel g;
    g.Load(model);
    g.rootMotionOn = state.range(1) != 0;
    g.FindRootMotionJoint();
    float t1 = 0.0f, t2 = 0.0f;
    for (auto _ : state)
    {
        g.AdvanceAnimationTime(1.0f / 30.0f, 0, t1);
        g.AdvanceAnimationTime(1.0f / 30.0f, 1, t2);
        g.PoseBlend(t1, 0, 1, t2, 0.3f);
        g.UpdateSkeletonWorld();
        benchmark::DoNotOptimize(g.palette[0]);
    }
    g.DeleteParts();
    delete model;
}
BENCHMARK(BM_PoseBlendAndWorld)->Args({24, 0})->Args({24, 1})->Args({60, 1});
} // namespace
