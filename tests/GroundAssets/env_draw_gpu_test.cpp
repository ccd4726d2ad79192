// The sample props drawn with instancing under Xvfb and read back (pictures in build/test-images): all of
// them packed into one vertex and one index buffer, each kind drawn as 100 copies by part kind at quality
// tiers 1 and -2; every copy shows inside its projected bounds and nothing shows outside them.
#include "EnvPropsGpuKit.h"

#include "support/FrameScene.h"

#include "SDK/Graphics/Model/Model.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstancing.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{
// Draws real props through the instanced path and judges the pixels that come back. The test loads
// each kind into objects, Pack copies all their sub-meshes into two shared buffers and notes each
// range in its part, and a third buffer holds the instance records, kind after kind. Each kind is
// then drawn alone on a cleared target, and the pixels are compared with rectangles projected on
// the CPU from the same records and matrices. Packing has to come before drawing, since the draws
// read the ranges it fills.
constexpr int kDrawWidth = 384, kDrawHeight = 288, kCopies = 100;
const char* const kProps[] = {"house_01.POD",     "billboard_01.POD", "palm_01.POD", "ice_sheet_01.POD",
                              "fishing_boat.POD", "fence_01.POD",     "rock_01.POD"};
constexpr int kKinds = int(std::size(kProps));

// Both ends are inclusive, so a rectangle with x0 equal to x1 still holds one column.
struct Rect
{
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The parameter is the quality tier, which SetUp passes on when it starts the device.
class EnvDrawGpuTest : public EnvPropsGpuTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override { StartDevice(kDrawWidth, kDrawHeight, GetParam()); }
    void TearDown() override
    {
        // The buffers belong to the device that SetUp started, so they go before the base class
        // takes its turn. A test that stopped early leaves null pointers, which delete ignores.
        delete vertexBuffer;
        delete indexBuffer;
        delete instanceBuffer;
        EnvPropsGpuTest::TearDown();
    }

    // Every part's slots 0 to 5 into one vertex and one index buffer: slots 0 to 4 (layout 16) first, then
    // slot 5 (layout 2), each region with its own cursors.
    bool Pack()
    {
        EnvSubMeshSet total;
        for (EnvModelGeneric* m : objects->models)
            for (EnvModelPart* p : m->allParts)
                total.AccumulateSizes(*p);
        // The index totals already include the padding of odd counts, so the buffers have room for
        // what the append really writes.
        int packedBytes = 0, packedIndices = 0, allIndices = 0;
        for (int k = 0; k < EnvSubMeshSet::kSlots; ++k)
        {
            allIndices += total.IndexCount(k);
            if (k < 5)
                packedBytes += total.VertexCount(k) * 24, packedIndices += total.IndexCount(k);
        }
        std::vector<uint8_t> vb(size_t(total.GetVertexBytes()));
        std::vector<uint16_t> ib(static_cast<size_t>(allIndices));
        // Each cursor ends exactly where its region ends: an append that would run from the first
        // region into slot 5's fails instead of overwriting it.
        EnvSharedCursor main, low;
        main.vertexCursor = vb.data(), main.vertexEnd = vb.data() + packedBytes;
        main.indexCursor = ib.data(), main.indexEnd = ib.data() + packedIndices;
        low.vertexCursor = vb.data() + packedBytes, low.vertexEnd = vb.data() + vb.size();
        low.indexCursor = ib.data() + packedIndices, low.indexEnd = ib.data() + ib.size();
        // The second cursor starts in the middle of both buffers, but draw ranges count from the
        // buffer start, so it begins with byte offsets. With 30 packed indices its index offset is
        // 60.
        low.windowByteOffset = uint32_t(packedBytes), low.indexByteOffset = uint32_t(packedIndices * 2);
        for (EnvModelGeneric* m : objects->models)
            for (EnvModelPart* p : m->allParts)
            {
                // A slot without a vertex array is passed over, as it was when the sizes were
                // summed.
                for (int k = 0; k < 5; ++k)
                    if (p->subMeshes.packed[k].vertices && !p->subMeshes.packed[k].AppendToSharedBuffers(p->ranges[k], main))
                        return false;
                if (p->subMeshes.slot5.vertices && !p->subMeshes.slot5.AppendToSharedBuffers(p->ranges[5], low))
                    return false;
            }
        vertexBuffer = CreateBufferObject(BUFFER_TARGET_VERTEX, "EnvTest", vb.data(), uint32_t(vb.size()), false);
        indexBuffer = CreateBufferObject(BUFFER_TARGET_INDEX, "EnvTest", ib.data(), uint32_t(ib.size() * 2), false);
        return vertexBuffer && indexBuffer;
    }

    BufferObject* vertexBuffer = nullptr;
    BufferObject* indexBuffer = nullptr;
    BufferObject* instanceBuffer = nullptr;
};
} // namespace

TEST_P(EnvDrawGpuTest, EveryCopyShowsInsideItsProjectedBoundsAndNothingOutside)
{
    const int texturesBefore = Texture2D::ManagedCount();
    objects = std::make_unique<EnvObjects>();
    EnvPropsLayer layer;
    std::vector<EnvModelGeneric*> models;
    for (const char* name : kProps)
    {
        auto* kind = new EnvLODModelProperties();
        kind->fileName = std::string("data/models/town/models/props/") + name;
        layer.kinds.Add(kind);
        EnvModelGeneric* model = objects->LoadLodModel(kind);
        ASSERT_NE(model, nullptr) << name;
        models.push_back(model);
    }
    // Hands the textures loaded during assembly to objects, so the reset at the end releases them
    // and the managed count can return to its first value.
    EnvTakeLoadedTextures(objects->textures);
    EXPECT_GT(objects->textures.Length(), 5);
    EXPECT_EQ(Texture2D::ManagedCount(), texturesBefore + objects->textures.Length());
    ASSERT_TRUE(Pack());

    // 100 copies of each kind on a 10 x 10 grid 14 units apart, each facing its own way within a radian of
    // the camera (a fence or a billboard seen edge-on is thinner than a pixel).
    std::vector<InstancePosRot> records(size_t(kKinds) * kCopies);
    for (int k = 0; k < kKinds; ++k)
        for (int i = 0; i < kCopies; ++i)
        {
            // The remainder runs from 0 to 20, so yaw goes from -1.0 to 1.0 in steps of 0.1: for k
            // 0 and i 1, 37 % 21 = 16 gives 0.6.
            const float yaw = -1.0f + float((i * 37 + k * 11) % 21) * 0.1f;
            MakeHeadingInstance(Vector3(std::sin(yaw), 0.0f, -std::cos(yaw)),
                                Vector3(float(i % 10) * 14.0f - 63.0f, 0.0f, float(i / 10) * 14.0f - 63.0f),
                                records[size_t(k) * kCopies + size_t(i)]);
        }
    instanceBuffer = CreateBufferObject(BUFFER_TARGET_VERTEX, "EnvTestInstances", records.data(),
                                        uint32_t(records.size() * sizeof(InstancePosRot)), false);
    ASSERT_NE(instanceBuffer, nullptr);

    const Matrix view = Matrix::MakeLookAt(Vector3(0, 150, 190), Vector3(0, 0, 0), Vector3(0, 1, 0));
    const Matrix projection = Matrix::MakePerspective(0.8f, float(kDrawWidth) / float(kDrawHeight), 1.0f, 1000.0f);
    const Matrix pv = Matrix::Multiply(projection, view);
    for (int k = 0; k < kKinds; ++k)
    {
        SCOPED_TRACE(kProps[k]);
        EnvModelGeneric* model = models[size_t(k)];
        device->SetViewMatrix(view);
        device->SetProjectionMatrix(projection);
        target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        target->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(target.get());
        device->rasterizerState = RasterNoCull;
        device->depthState = DepthDefault;
        device->SetCurrentBuffer(vertexBuffer);
        device->SetCurrentBuffer(indexBuffer);
        device->SetSecondStreamBuffer(instanceBuffer);
        // The third argument is in bytes and selects the kind's first record in the instance
        // buffer.
        ASSERT_GT(DrawSlots(*model, {0, 4}, uintptr_t(k) * kCopies * sizeof(InstancePosRot), kCopies), 0);
        glFinish();
        std::vector<uint8_t> px(size_t(kDrawWidth) * kDrawHeight * 4);
        // OpenGL returns the bottom row first, so y grows upward here just as it does in the
        // projected coordinates, and neither side needs a flip.
        glReadPixels(0, 0, kDrawWidth, kDrawHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        const std::string folder = dataRoot + "test-images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        EXPECT_TRUE(SaveImagePng(px, kDrawWidth, kDrawHeight,
                                 folder + "/env_instanced_t" + std::to_string(GetParam()) + "_" + std::to_string(k) + ".png"));

        // Each copy's bounds: a cube around its bounding sphere, projected, one pixel of slack.
        const float r = model->boundsHalf.Length();
        std::vector<Rect> rects;
        for (int i = 0; i < kCopies; ++i)
        {
            const InstancePosRot& rec = records[size_t(k) * kCopies + size_t(i)];
            const Vector3& c0 = model->boundsCentre;
            // Applies the record on the CPU: each row's dot product with the model's centre, plus
            // the position.
            const Vector3 centre(rec.rows[0].x * c0.x + rec.rows[0].y * c0.y + rec.rows[0].z * c0.z + rec.position.x,
                                 rec.rows[1].x * c0.x + rec.rows[1].y * c0.y + rec.rows[1].z * c0.z + rec.position.y,
                                 rec.rows[2].x * c0.x + rec.rows[2].y * c0.y + rec.rows[2].z * c0.z + rec.position.z);
            // Starts inside out and holds no pixel until the corners widen it.
            Rect rect{kDrawWidth, kDrawHeight, -1, -1};
            for (int corner = 0; corner < 8; ++corner)
            {
                // Each bit of corner picks the sign on one axis: corner 5, binary 101, is +x, -y,
                // +z.
                const Vector3 p = centre + Vector3(corner & 1 ? r : -r, corner & 2 ? r : -r, corner & 4 ? r : -r);
                const Vector3 s = pv.TransformProjected(p);
                // Maps -1 to 1 onto the picture, so 0 falls on pixel 192 across and 144 up.
                const int x = int(std::floor((s.x + 1.0f) * 0.5f * kDrawWidth)), y = int(std::floor((s.y + 1.0f) * 0.5f * kDrawHeight));
                rect.x0 = std::min(rect.x0, x - 1), rect.y0 = std::min(rect.y0, y - 1);
                rect.x1 = std::max(rect.x1, x + 1), rect.y1 = std::max(rect.y1, y + 1);
            }
            rects.push_back(rect);
        }
        std::vector<int> shown(kCopies, 0);
        int outside = 0;
        for (int y = 0; y < kDrawHeight; ++y)
            for (int x = 0; x < kDrawWidth; ++x)
            {
                if (Background(&px[(size_t(y) * kDrawWidth + size_t(x)) * 4]))
                    continue;
                bool inside = false;
                // Rectangles of neighbouring copies overlap, so a pixel counts for each one that
                // holds it, and the loop does not stop at the first hit.
                for (int i = 0; i < kCopies; ++i)
                    if (rects[size_t(i)].Holds(x, y))
                        inside = true, ++shown[size_t(i)];
                outside += !inside;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), 0) << "copies not drawn";
    }
    // The textures the assembly loaded go with the environment: the table is as it was.
    objects.reset();
    EXPECT_EQ(Texture2D::ManagedCount(), texturesBefore);
}

// The tier is also part of the picture's file name, so the two runs do not overwrite each other's
// output.
INSTANTIATE_TEST_SUITE_P(Tiers, EnvDrawGpuTest, ::testing::Values(1, -2));
