// The environment's instanced views. Without a device: which cells and objects a view writes, when it keeps
// its records and when it writes them again, and the records themselves. Under Xvfb: the sample props
// placed by a props layer and drawn by the manager (instanced, from the shared buffers) cover the pixels
// their one-by-one draws from the source models cover, and the shadow pass's merged draws cover them too
// (pictures in build/test-images); the hangar's traffic draws with no props at all.
#include "EnvPropsGpuKit.h"

#include "support/ContinueQuietly.h"
#include "support/FrameScene.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/TrafficPathDef.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjectCell.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstanceRenderer.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/math/Frustum.h"
#include "SDK/Sound/SoundManager.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace
{
// A one-part model: a unit-high box of the given half size standing on its origin, in slot 0.
EnvModelGeneric* BoxModel(float half)
{
    auto* model = new EnvModelGeneric();
    auto* part = new EnvModelPart();
    auto* vertices = new VertexPosNormalTexPacked[8];
    for (int i = 0; i < 8; ++i)
    {
        vertices[i].x = i & 1 ? half : -half;
        vertices[i].y = i & 2 ? 2.0f * half : 0.0f;
        vertices[i].z = i & 4 ? half : -half;
    }
    static const uint16_t kFaces[6] = {0, 1, 2, 1, 3, 2};
    auto* indices = static_cast<uint16_t*>(std::malloc(sizeof(kFaces)));
    for (int i = 0; i < 6; ++i)
        indices[i] = kFaces[i];
    part->subMeshes.packed[0].Adopt(vertices, 8, indices, 6);
    model->AddPart(part);
    model->radius = half;
    model->boundsCentre = Vector3(0, half, 0);
    model->boundsHalf = Vector3(half, half, half);
    model->farLodDistance = 1000.0f;
    model->middleLodDistance = 100.0f;
    model->totalArea = half * half;
    return model;
}

// A camera at (0, 20, 60) looking at the origin, 60 degrees wide, 1000 deep.
Frustum View(const Vector3& eye = Vector3(0, 20, 60), const Vector3& at = Vector3(0, 0, 0))
{
    Frustum f;
    f.Update(Matrix::MakePerspective(1.05f, 1.0f, 1.0f, 1000.0f), Matrix::MakeLookAt(eye, at, Vector3(0, 1, 0)));
    return f;
}

class EnvViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(&ContinueQuietly);
        SoundManager::DestroyInstance();
    }
    void TearDown() override
    {
        env.reset();
        SoundManager::DestroyInstance();
        SetAssertAnswerOverride(nullptr);
    }
    EnvModelGeneric* Model(float half)
    {
        EnvModelGeneric* model = BoxModel(half);
        env->models.Add(model);
        return model;
    }
    EnvObject* Place(EnvModelGeneric* model, const Vector3& at, float yaw = 0.0f)
    {
        auto* object = new EnvObject();
        object->SetModel(model);
        Matrix placement = Matrix::MakeRotationY(yaw);
        placement.SetTranslation(at);
        object->SetPlacement(placement);
        object->SetDestroyKind(EnvObjectBreak);
        env->AddObject(object);
        return object;
    }
    // Build, then one update with the camera at `eye` (levels of detail), then the main view.
    void BuildAndView(const Vector3& eye = Vector3(0, 20, 60))
    {
        env->SetGrid(-512.0f, -512.0f, 64.0f, 16);
        env->Build();
        env->Update(0.016f, 0.0f, eye);
    }
    std::unique_ptr<EnvObjects> env = std::make_unique<EnvObjects>();
};
} // namespace

TEST_F(EnvViews, AStillViewKeepsItsRecordsAndARemovalWritesThemAgain)
{
    EnvModelGeneric* box = Model(1.0f);
    EnvObject* a = Place(box, Vector3(-5, 0, 0));
    Place(box, Vector3(5, 0, 0));
    BuildAndView();
    EnvInstanceRenderer& view = *env->instanceRenderer;
    const Frustum f = View();
    env->UpdateView(f);
    EXPECT_EQ(view.GetRebuildCount(), 1);
    EXPECT_EQ(view.GetWrittenCount(), 2);

    struct Step
    {
        const char* what;
        void (*change)(EnvObjects&, EnvObject*);
        bool rebuilds;
        int written;
    } steps[] = {
        {"the same view again", [](EnvObjects&, EnvObject*) {}, false, 2},
        {"a view a hair's breadth away", nullptr, false, 2},
        {"one prop broken (still listed, no longer drawn)", [](EnvObjects& m, EnvObject* o) { m.BreakObject(o); },
         true, 1},
        {"the break's record finished: the prop left", [](EnvObjects& m, EnvObject*) {
             m.Update(0.016f, 0.0f, Vector3(0, 20, 60));
         },
         true, 1},
        {"nothing moved since", [](EnvObjects&, EnvObject*) {}, false, 1},
    };
    for (const Step& s : steps)
    {
        const int before = view.GetRebuildCount();
        if (s.change)
        {
            s.change(*env, a);
            env->UpdateView(f);
        }
        else
            env->UpdateView(View(Vector3(0.001f, 20, 60)));
        EXPECT_EQ(view.GetRebuildCount() - before, s.rebuilds ? 1 : 0) << s.what;
        EXPECT_EQ(view.GetWrittenCount(), s.written) << s.what;
    }
    // A view that turned away writes again and finds nothing.
    env->UpdateView(View(Vector3(0, 20, 60), Vector3(0, 20, 120)));
    EXPECT_EQ(view.GetWrittenCount(), 0);
    EXPECT_TRUE(view.GetNearBatches().IsEmpty());
}

TEST_F(EnvViews, ACellHalfInsideTheViewWritesOnlyItsVisibleObject)
{
    EnvModelGeneric* box = Model(1.0f);
    // Both on one patch; the second far to the side, outside the 60-degree view.
    Place(box, Vector3(5, 0, 0));
    EnvObject* aside = Place(box, Vector3(60, 0, 0));
    BuildAndView();
    ASSERT_EQ(env->cells.Length(), 1);
    env->UpdateView(View());
    EXPECT_EQ(env->cells[0]->visibility, FRUSTUM_INTERSECTS);
    const EnvInstanceRenderer& view = *env->instanceRenderer;
    EXPECT_EQ(view.GetInstanceCount(), 2); // the cell's objects
    ASSERT_EQ(view.GetWrittenCount(), 1);  // the visible one
    EXPECT_FLOAT_EQ(view.GetRecords()[0].position.x, 5.0f);
    (void)aside;
}

TEST_F(EnvViews, EachModelGetsOneBatchPerDistanceBandInModelOrder)
{
    EnvModelGeneric* small = Model(1.0f);
    EnvModelGeneric* large = Model(3.0f);
    // Near (within 100 of the camera) on three patches, and the large model also far away on the axis.
    for (float x : {-20.0f, 0.0f, 20.0f})
        Place(small, Vector3(x, 0, 0)), Place(large, Vector3(x, 0, 10));
    Place(large, Vector3(0, 0, -400));
    BuildAndView();
    env->UpdateView(View());
    const EnvInstanceRenderer& view = *env->instanceRenderer;
    ASSERT_EQ(view.GetNearBatches().Length(), 2);
    // Largest surface first: the large model's batch comes first, and its records precede the small one's.
    EXPECT_EQ(view.GetNearBatches()[0].model, large);
    EXPECT_EQ(view.GetNearBatches()[1].model, small);
    EXPECT_EQ(view.GetNearBatches()[1].instanceOffset,
              uint32_t(view.GetNearBatches()[0].instanceCount) * sizeof(InstancePosRot));
    ASSERT_EQ(view.GetFarBatches().Length(), 1);
    EXPECT_EQ(view.GetFarBatches()[0].model, large);
    EXPECT_EQ(view.GetFarBatches()[0].instanceCount, 1);
    int near = 0;
    for (const InstanceBatch& b : view.GetNearBatches())
        near += b.instanceCount;
    EXPECT_EQ(near + 1, view.GetWrittenCount());
}

TEST_F(EnvViews, ARecordPlacesTheModelWhereItsPropsTransformDoes)
{
    EnvModelGeneric* box = Model(1.0f);
    EnvObject* prop = Place(box, Vector3(3, 1, -2), 0.7f);
    prop->SetHeightOffset(0.5f);
    BuildAndView();
    env->UpdateView(View());
    ASSERT_EQ(env->instanceRenderer->GetWrittenCount(), 1);
    const InstancePosRot& r = env->instanceRenderer->GetRecords()[0];
    const float bias = env->cells[0]->heightBias;
    for (const Vector3& p : {Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(-1, 1, 1)})
    {
        const Vector3 expected = prop->GetTransform().TransformPoint(p) + Vector3(0, 0.5f + bias, 0);
        const Vector3 got(r.rows[0].x * p.x + r.rows[0].y * p.y + r.rows[0].z * p.z + r.position.x,
                          r.rows[1].x * p.x + r.rows[1].y * p.y + r.rows[1].z * p.z + r.position.y,
                          r.rows[2].x * p.x + r.rows[2].y * p.y + r.rows[2].z * p.z + r.position.z);
        EXPECT_NEAR(got.x, expected.x, 1e-5f);
        EXPECT_NEAR(got.y, expected.y, 1e-5f);
        EXPECT_NEAR(got.z, expected.z, 1e-5f);
    }
}

TEST_F(EnvViews, TheFiltersChooseTheirCells)
{
    EnvModelGeneric* caster = Model(1.0f);
    EnvModelGeneric* flat = Model(2.0f);
    flat->castsShadow = 0;
    Place(caster, Vector3(0, 0.5f, 0));    // near, wholly above height 0
    Place(flat, Vector3(10, -1, 0));       // reaches below the sea
    Place(caster, Vector3(0, 0.5f, -250)); // far
    BuildAndView();
    struct Case
    {
        const char* what;
        EnvCellFilter filter;
        int nearObjects, farObjects;
    } cases[] = {
        {"main view", EnvFilterMainView, 2, 1},
        // Near only within a quarter of the middle distance (25): the cell at the origin, 60 away, is far.
        {"shadow (no flat model)", EnvFilterShadow, 0, 2},
        // Only the cell reaching below 0.
        {"water A", EnvFilterWaterA, 1, 0},
        {"water B (too far for its quarter distance)", EnvFilterWaterB, 0, 0},
    };
    for (const Case& c : cases)
    {
        EnvInstanceRenderer view(env.get());
        view.Update(View(), c.filter);
        int near = 0, far = 0;
        for (const InstanceBatch& b : view.GetNearBatches())
        {
            near += b.instanceCount;
            EXPECT_TRUE(c.filter != EnvFilterShadow || b.model->castsShadow) << c.what;
        }
        for (const InstanceBatch& b : view.GetFarBatches())
        {
            far += b.instanceCount;
            EXPECT_TRUE(c.filter != EnvFilterShadow || b.model->castsShadow) << c.what;
        }
        EXPECT_EQ(near, c.nearObjects) << c.what;
        EXPECT_EQ(far, c.farObjects) << c.what;
    }
}

TEST_F(EnvViews, AViewKeepsNothingOfADeletedManager)
{
    EnvModelGeneric* box = Model(1.0f);
    Place(box, Vector3(0, 0, 0));
    BuildAndView();
    EnvInstanceRenderer view(env.get());
    view.Update(View(), EnvFilterMainView);
    ASSERT_EQ(view.GetNearBatches().Length(), 1);
    // A new manager with as many objects, possibly where the old one lived: the view writes again.
    env = std::make_unique<EnvObjects>();
    Place(Model(1.0f), Vector3(0, 0, 0));
    BuildAndView();
    view.manager = env.get();
    EXPECT_TRUE(view.Update(View(), EnvFilterMainView));
    ASSERT_EQ(view.GetNearBatches().Length(), 1);
    EXPECT_EQ(view.GetNearBatches()[0].model, env->models[0]);
}

TEST_F(EnvViews, RemovingAModelLeavesNoViewNamingIt)
{
    EnvModelGeneric* gone = Model(2.0f);
    EnvModelGeneric* kept = Model(1.0f);
    Place(gone, Vector3(0, 0, 0));
    Place(kept, Vector3(5, 0, 0));
    BuildAndView();
    env->UpdateView(View());
    EnvInstanceRenderer other(env.get());
    other.Update(View(), EnvFilterMainView);
    ASSERT_EQ(other.GetNearBatches().Length(), 2);
    env->RemoveModel(gone);
    // The main view forgets its batches at once (a draw before the next update draws nothing).
    EXPECT_TRUE(env->instanceRenderer->GetNearBatches().IsEmpty());
    // Another view writes again at its next update, even from the same place.
    EXPECT_TRUE(other.Update(View(), EnvFilterMainView));
    ASSERT_EQ(other.GetNearBatches().Length(), 1);
    EXPECT_EQ(other.GetNearBatches()[0].model, kept);
}

// A prop destroyed between the frame's update and its draw deletes its cell when it was the cell's last: the main
// view's culled lists named the cell, and the draw of models without parts walked them (a use after free in the
// running game's wall destruction).
TEST_F(EnvViews, RemovingTheLastPropOfACellLeavesNoViewNamingTheCell)
{
    EnvModelGeneric* box = Model(1.0f);
    Place(box, Vector3(-5, 0, 0));
    EnvObject* alone = Place(box, Vector3(5, 0, 0)); // the next terrain patch: a cell of its own
    BuildAndView();
    env->UpdateView(View());
    EnvInstanceRenderer other(env.get());
    other.Update(View(), EnvFilterMainView);
    const EnvObjectCell* cell = alone->GetCell();
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->objects.Length(), 1);
    ASSERT_TRUE(env->instanceRenderer->NamesCell(cell));
    env->RemoveObject(alone);
    ASSERT_EQ(env->cells.Length(), 1) << "the cell went with its last prop";
    EXPECT_FALSE(env->instanceRenderer->NamesCell(cell)) << "compared by address only: the cell is deleted";
    // Another view writes again at its next update, even from the same place.
    EXPECT_TRUE(other.Update(View(), EnvFilterMainView));
    EXPECT_FALSE(other.NamesCell(cell));
    EXPECT_EQ(other.GetWrittenCount(), 1);
}

namespace
{
constexpr int kViewsWidth = 320, kViewsHeight = 240;
const char* const kPlacedProps[] = {"house_01.POD", "billboard_01.POD", "palm_01.POD", "fishing_boat.POD",
                              "fence_01.POD", "rock_01.POD"};

class EnvViewsGpu : public EnvPropsGpuTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override { StartDevice(kViewsWidth, kViewsHeight, GetParam()); }
    void TearDown() override
    {
        objects.reset();
        layer.reset();
        EnvPropsGpuTest::TearDown();
    }

    // One sample house at the origin, unbreakable, built into `objects`.
    void BuildOneSampleHouse()
    {
        layer = std::make_unique<EnvPropsLayer>();
        auto* kind = new EnvLODModelProperties();
        kind->fileName = "data/models/town/models/props/house_01.POD";
        layer->kinds.Add(kind);
        auto* def = new EnvObjectDef();
        def->kind = kind;
        def->transform = Matrix::Identity;
        def->destroyKind = EnvObjectDestroyDisable;
        layer->instances.Add(def);
        objects = std::make_unique<EnvObjects>();
        ASSERT_EQ(objects->BuildFromProps(layer.get()), 1);
        objects->Build();
    }

    // The coverage of one frame: true where something was drawn.
    std::vector<bool> Frame(const char* name, const std::function<void()>& draw)
    {
        device->SetViewMatrix(viewMatrix);
        device->SetProjectionMatrix(projection);
        target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        target->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(target.get());
        device->rasterizerState = RasterNoCull;
        device->depthState = DepthDefault;
        draw();
        glFinish();
        std::vector<uint8_t> px(size_t(kViewsWidth) * kViewsHeight * 4);
        glReadPixels(0, 0, kViewsWidth, kViewsHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        const std::string folder = dataRoot + "test-images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        SaveImagePng(px, kViewsWidth, kViewsHeight,
                     folder + "/env_views_t" + std::to_string(GetParam()) + "_" + name + ".png");
        std::vector<bool> covered(size_t(kViewsWidth) * kViewsHeight);
        for (size_t i = 0; i < covered.size(); ++i)
            covered[i] = !Background(&px[i * 4]);
        return covered;
    }

    std::unique_ptr<EnvPropsLayer> layer;
    Matrix viewMatrix, projection;
};

// Pixels covered by `a` and not by `b`, over the pixels `a` covers.
double Missing(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int inA = 0, missing = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        inA += a[i];
        missing += a[i] && !b[i];
    }
    return inA ? double(missing) / double(inA) : 1.0;
}

// Pixels covered by one frame and not the other, over the pixels covered by either.
double Mismatch(const std::vector<bool>& a, const std::vector<bool>& b, int& either)
{
    int differ = 0;
    either = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        either += a[i] || b[i];
        differ += a[i] != b[i];
    }
    return either ? double(differ) / double(either) : 1.0;
}
} // namespace

TEST_P(EnvViewsGpu, InstancedPropsCoverWhatTheirSourceModelsCover)
{
    // Three copies of each sample prop on a row per kind, each turned its own way.
    layer = std::make_unique<EnvPropsLayer>();
    int row = 0;
    for (const char* name : kPlacedProps)
    {
        auto* kind = new EnvLODModelProperties();
        kind->fileName = std::string("data/models/town/models/props/") + name;
        layer->kinds.Add(kind);
        for (int i = 0; i < 3; ++i)
        {
            auto* def = new EnvObjectDef();
            def->kind = kind;
            Matrix placement = Matrix::MakeRotationY(0.6f * float(i + row) - 0.8f);
            placement.SetTranslation(Vector3(float(i) * 18.0f - 18.0f, 0.0f, float(row) * 16.0f - 40.0f));
            def->transform = placement;
            def->destroyKind = EnvObjectDestroyDisable;
            layer->instances.Add(def);
        }
        ++row;
    }
    objects = std::make_unique<EnvObjects>();
    ASSERT_EQ(objects->BuildFromProps(layer.get()), 3 * int(std::size(kPlacedProps)));
    objects->SetGrid(-256.0f, -256.0f, 32.0f, 16);
    objects->Build();
    ASSERT_EQ(objects->sharedBuffers.Length(), 2) << "one vertex and one index buffer";
    for (EnvModelGeneric* model : objects->models)
        EXPECT_EQ(model->vertexBuffer, objects->vertexBuffer) << model->fileName;

    const Vector3 eye(0, 45, 75);
    viewMatrix = Matrix::MakeLookAt(eye, Vector3(0, 0, -5), Vector3(0, 1, 0));
    projection = Matrix::MakePerspective(0.9f, float(kViewsWidth) / float(kViewsHeight), 1.0f, 1000.0f);
    Frustum frustum;
    frustum.Update(projection, viewMatrix);
    objects->Update(0.0f, 0.0f, eye);
    objects->UpdateView(frustum);
    EnvInstanceRenderer& view = *objects->instanceRenderer;
    ASSERT_EQ(view.GetWrittenCount(), 3 * int(std::size(kPlacedProps)));

    const std::vector<bool> sources = Frame("sources", [&] { objects->RenderFromSources(); });
    const std::vector<bool> instanced = Frame("instanced", [&] { objects->Render(); });
    EXPECT_GT(view.drawCalls, 0);
    int either = 0;
    const double mainMismatch = Mismatch(sources, instanced, either);
    ASSERT_GT(either, kViewsWidth * kViewsHeight / 50) << "the props fill a fair part of the frame";
    // Same geometry, other programs: what the instanced draw covers the sources cover but for edge pixels.
    // The source models also hold their low-detail meshes, which their one-by-one draw lays over the
    // detailed ones, so they cover somewhat more.
    EXPECT_LT(Missing(instanced, sources), 0.03) << "of " << either << " covered pixels";
    EXPECT_LT(Missing(sources, instanced), 0.12) << "of " << either << " covered pixels";
    EXPECT_LT(mainMismatch, 0.15);

    // The shadow view of the same frustum, with every cell near for it too (a quarter of the middle
    // distance reaches them), draws the same slots but the lamps, adjacent ranges merged: the props' pixels.
    for (EnvModelGeneric* model : objects->models)
        model->middleLodDistance = 1000.0f;
    objects->Update(0.0f, 0.0f, eye);
    EnvInstanceRenderer shadow(objects.get());
    shadow.Update(frustum, EnvFilterShadow);
    EXPECT_EQ(shadow.GetFarBatches().Length(), 0);
    const std::vector<bool> depth = Frame("shadow", [&] {
        shadow.DrawShadow();
        shadow.DrawShadowSecondary();
    });
    EXPECT_GT(shadow.drawCalls, 0);
    int unmerged = 0;
    for (const InstanceBatch& b : shadow.GetNearBatches())
        unmerged += b.model->slotParts[0].count + b.model->slotParts[2].count + b.model->slot4NoLamp.count;
    EXPECT_LE(shadow.drawCalls, unmerged);
    EXPECT_LT(Missing(depth, sources), 0.03);
    EXPECT_LT(Missing(sources, depth), 0.12);

    // Unchanged view, unchanged props: the next frame draws the kept records the same.
    const int rebuilds = view.GetRebuildCount();
    objects->UpdateView(frustum);
    EXPECT_EQ(view.GetRebuildCount(), rebuilds);
    const std::vector<bool> again = Frame("instanced_again", [&] { objects->Render(); });
    EXPECT_EQ(Mismatch(instanced, again, either), 0.0);

    // The deferred frame draws the alpha-tested slots apart, later: the two halves cover what the whole does,
    // and the opaque half alone leaves them out.
    int secondary = 0;
    for (EnvModelGeneric* model : objects->models)
        secondary += model->slot4NoLamp.count;
    ASSERT_GT(secondary, 0) << "some sample prop has alpha-tested parts";
    const std::vector<bool> whole = Frame("whole", [&] { objects->Render(); });
    const std::vector<bool> split = Frame("split", [&] {
        objects->RenderOpaque();
        objects->RenderSecondary();
    });
    EXPECT_EQ(Mismatch(whole, split, either), 0.0);
    const std::vector<bool> opaque = Frame("opaque", [&] { objects->RenderOpaque(); });
    EXPECT_GT(Mismatch(whole, opaque, either), 0.0) << "the alpha-tested parts show";
}

INSTANTIATE_TEST_SUITE_P(Tiers, EnvViewsGpu, ::testing::Values(1, -2));

TEST_P(EnvViewsGpu, LampsShineInTheLampColourOfTheMoment)
{
    // The sample house's two lamp bulbs, looked at from a few units in front, drawn by the emissive pass
    // alone over black: once with the lamp table all red, once all green.
    BuildOneSampleHouse();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(objects->models.Length(), 1);
    ASSERT_GT(objects->models[0]->slot4Lamp.count, 0) << "the house's bulbs are lamps";

    const Vector3 eye(0, 3.5f, 9);
    viewMatrix = Matrix::MakeLookAt(eye, Vector3(0, 3.5f, 3), Vector3(0, 1, 0));
    projection = Matrix::MakePerspective(0.9f, float(kViewsWidth) / float(kViewsHeight), 1.0f, 1000.0f);
    Frustum frustum;
    frustum.Update(projection, viewMatrix);
    objects->Update(0.0f, 0.5f, eye);
    objects->UpdateView(frustum);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    target->SetClearColor(black, 0);

    const Vector4 saved[5] = {EnvLightColours[0], EnvLightColours[1], EnvLightColours[2], EnvLightColours[3],
                              EnvLightColours[4]};
    std::vector<uint8_t> frames[2];
    // The green keeps a trace of red: a colour whose first component is below 0.01 counts as dark.
    const Vector4 colours[2] = {Vector4(1, 0, 0, 1), Vector4(0.05f, 1, 0, 1)};
    for (int f = 0; f < 2; ++f)
    {
        for (Vector4& c : EnvLightColours)
            c = colours[f];
        Frame(f == 0 ? "lamps_red" : "lamps_green", [&] { objects->instanceRenderer->DrawEmissive(); });
        frames[f].resize(size_t(kViewsWidth) * kViewsHeight * 4);
        glReadPixels(0, 0, kViewsWidth, kViewsHeight, GL_RGBA, GL_UNSIGNED_BYTE, frames[f].data());
    }
    // A dark lamp (first component below 0.01) is not drawn at all.
    for (Vector4& c : EnvLightColours)
        c = Vector4(0, 0, 0, 0);
    const int callsBefore = objects->instanceRenderer->drawCalls;
    Frame("lamps_dark", [&] { objects->instanceRenderer->DrawEmissive(); });
    EXPECT_EQ(objects->instanceRenderer->drawCalls, callsBefore);
    for (int k = 0; k < 5; ++k)
        EnvLightColours[k] = saved[k];

    int red = 0, green = 0, wrong = 0;
    for (size_t i = 0; i < size_t(kViewsWidth) * kViewsHeight; ++i)
    {
        const uint8_t* r = &frames[0][i * 4];
        const uint8_t* g = &frames[1][i * 4];
        if (r[0] + r[1] + r[2] > 60)
        {
            ++red;
            wrong += !(r[0] > r[1] + 40 && r[0] > r[2] + 40);
        }
        if (g[0] + g[1] + g[2] > 60)
        {
            ++green;
            wrong += !(g[1] > g[0] + 40 && g[1] > g[2] + 40);
        }
    }
    EXPECT_GT(red, 20) << "the bulbs are on screen";
    EXPECT_GT(green, 20);
    EXPECT_EQ(wrong, 0) << "every lit pixel takes the table's colour";
}

TEST_P(EnvViewsGpu, TrafficWithoutPropsDrawsItsVehicles)
{
    // The hangar's case: a manager with traffic and no props. Its vehicle models still go into the shared
    // buffers when it is built, and the main view draws the vehicles on the road loop below the camera.
    auto defs = std::make_unique<MapEditor>();
    auto* path = new TrafficPathDef();
    path->type = TrafficPathDef::TRAFFIC_ROAD;
    path->avgDistance = 12.0f;
    path->maxSpeed = 10.0f;
    path->loop = true;
    for (const Vector3& at : {Vector3(-15, 0, -15), Vector3(15, 0, -15), Vector3(15, 0, 15), Vector3(-15, 0, 15)})
    {
        auto* point = new MapPointDef();
        point->floating = true;
        point->SetPosition(at);
        defs->AddDef(point);
        path->AddPoint(point);
    }
    defs->AddDef(path);
    objects = std::make_unique<EnvObjects>();
    objects->InitTrafficFrom(defs.get());
    ASSERT_EQ(objects->trafficKinds[1].paths.Length(), 1);
    ASSERT_GT(objects->trafficKinds[1].types.Length(), 0) << "the generated ground vehicles";
    objects->Build();
    EXPECT_TRUE(objects->objects.IsEmpty());
    for (const TrafficType* type : objects->trafficKinds[1].types)
    {
        EXPECT_NE(type->model->vertexBuffer, nullptr) << type->model->fileName;
        EXPECT_NE(type->model->indexBuffer, nullptr) << type->model->fileName;
    }

    const Vector3 eye(0, 30, 45);
    viewMatrix = Matrix::MakeLookAt(eye, Vector3(0, 0, 0), Vector3(0, 1, 0));
    projection = Matrix::MakePerspective(0.9f, float(kViewsWidth) / float(kViewsHeight), 1.0f, 1000.0f);
    Frustum frustum;
    frustum.Update(projection, viewMatrix);
    objects->UpdateTraffic(1.0f, frustum);
    objects->UpdateView(frustum);
    ASSERT_GT(objects->GetTrafficVehiclesWritten(), 3);
    const std::vector<bool> covered = Frame("traffic", [&] { objects->Render(); });
    // The generated ground vehicles are cyan (green and blue well above red) however they are lit.
    std::vector<uint8_t> px(size_t(kViewsWidth) * kViewsHeight * 4);
    glReadPixels(0, 0, kViewsWidth, kViewsHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int drawn = 0, cyan = 0;
    for (size_t i = 0; i < covered.size(); ++i)
        if (covered[i])
        {
            ++drawn;
            const uint8_t* q = &px[i * 4];
            cyan += q[1] > q[0] + 20 && q[2] > q[0] + 20;
        }
    EXPECT_GT(drawn, 200) << "the vehicles fill some of the frame";
    EXPECT_GT(cyan, drawn * 9 / 10) << "of " << drawn << " drawn pixels";
    objects.reset(); // its traffic names the paths of `defs`
}

TEST_P(EnvViewsGpu, TurningPartsKeepTheirTexturesColour)
{
    // The sample house seen from straight above, its roof fan a quarter turn round: the fan's top and the
    // roof round it face up and take one texture, so they show one colour. The turned draw's model rows
    // must not tint it (a quarter turn's first row, (0, 0, 1), would leave only blue).
    BuildOneSampleHouse();
    ASSERT_FALSE(HasFatalFailure());
    int turning = 0;
    for (EnvModelPart* part : objects->models[0]->allParts)
        turning += part->subMeshes.IndexCount(2) > 0 && part->rotationSlot % 4 < 3;
    ASSERT_EQ(turning, 1) << "the fan";

    const Vector3 eye(0, 15, 0);
    viewMatrix = Matrix::MakeLookAt(eye, Vector3(0, 0, 0), Vector3(0, 0, -1));
    projection = Matrix::MakePerspective(0.9f, float(kViewsWidth) / float(kViewsHeight), 1.0f, 1000.0f);
    Frustum frustum;
    frustum.Update(projection, viewMatrix);
    objects->Update(0.0f, 0.0f, eye);
    objects->UpdateView(frustum);
    for (int k = 0; k < kEnvRotationRecords; ++k)
        EnvRotationTable[k * 4 + 1] = Matrix::MakeRotationY(1.5707963f);
    Frame("fan_from_above", [&] { objects->instanceRenderer->DrawMain(); });
    std::vector<uint8_t> px(size_t(kViewsWidth) * kViewsHeight * 4);
    glReadPixels(0, 0, kViewsWidth, kViewsHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::vector<float> depth(size_t(kViewsWidth) * kViewsHeight);
    glReadPixels(0, 0, kViewsWidth, kViewsHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());

    // The roof from x -3 to 1.5 and z -2.5 to 1.5 (off the chimney), the fan's bar across its middle.
    const Matrix pv = Matrix::Multiply(projection, viewMatrix);
    const Vector3 a = pv.TransformProjected(Vector3(-3.0f, 5.4f, -2.5f));
    const Vector3 b = pv.TransformProjected(Vector3(1.5f, 5.4f, 1.5f));
    const int x0 = int((std::min(a.x, b.x) + 1.0f) * 0.5f * kViewsWidth) + 1, x1 = int((std::max(a.x, b.x) + 1.0f) * 0.5f * kViewsWidth) - 1;
    const int y0 = int((std::min(a.y, b.y) + 1.0f) * 0.5f * kViewsHeight) + 1, y1 = int((std::max(a.y, b.y) + 1.0f) * 0.5f * kViewsHeight) - 1;
    ASSERT_GT(x1 - x0, 40);
    ASSERT_GT(y1 - y0, 40);
    std::vector<int> sums[3];
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (int c = 0; c < 3; ++c)
                sums[c].push_back(px[(size_t(y) * kViewsWidth + size_t(x)) * 4 + size_t(c)]);
    int median[3];
    for (int c = 0; c < 3; ++c)
    {
        std::nth_element(sums[c].begin(), sums[c].begin() + long(sums[c].size() / 2), sums[c].end());
        median[c] = sums[c][sums[c].size() / 2];
    }
    // The fan stands above the roof: nearer the eye than the roof's depth at the middle of the region's
    // lower left quarter, far from the bar.
    const float roofDepth = depth[size_t(y0 + (y1 - y0) / 4) * kViewsWidth + size_t(x0 + (x1 - x0) / 4)];
    int off = 0, fan = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const uint8_t* q = &px[(size_t(y) * kViewsWidth + size_t(x)) * 4];
            off += std::abs(q[0] - median[0]) + std::abs(q[1] - median[1]) + std::abs(q[2] - median[2]) > 40;
            fan += depth[size_t(y) * kViewsWidth + size_t(x)] < roofDepth - 1e-4f;
        }
    EXPECT_GT(fan, 60) << "the fan's pixels (its bar 2 by 0.3 units, some 9 units below the eye)";
    EXPECT_GT(median[0], median[2]) << "the roof's beige";
    EXPECT_LT(off, 10) << "pixels of the roof and the fan off the roof's colour";
}
