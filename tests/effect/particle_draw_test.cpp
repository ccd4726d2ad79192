// The particle batch on the GPU under Xvfb: one particle per blend kind and per orientation at known
// points, a generated explosion at 0.1, 0.5 and 1 s, and the heat-haze pass over a striped screen copy, each
// read back (and saved under build/test_screens for a look by eye).
#include "sprite/SpriteTestKit.h"

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <string>

#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/math/Random.h"

namespace
{
// World units to clip space: x and y scaled by 0.1, so (-10..10) spans the window; the view is the identity.
constexpr float kWorldScale = 0.1f;

class ParticleDrawTest : public Lib2DTest
{
  protected:
    ParticleDrawTest()
    {
        width = 256;
        height = 256;
    }

    void SetUp() override
    {
        Lib2DTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it is checked again
        // here before the device is used. TearDown still runs after a skip, with tables empty.
        if (IsSkipped())
            return;
        tables = std::make_unique<ScopedSpriteTables>(width, height);
        ResetEffects();
        // A fixed seed makes the random emission repeat from run to run, which the pixel counts of
        // the explosion rely on.
        SeedGlobalRandom(11);
        FrameTime = 0.1f;
        renderer = ParticleRenderer::GetInstance();
        ASSERT_NE(device->renderer->particleProgram, nullptr);
        ASSERT_NE(device->renderer->hazeProgram, nullptr);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the effects go before the renderer, and the sprite tables before
        // the base fixture.
        ResetEffects();
        ParticleRenderer::Destroy();
        tables.reset();
        Lib2DTest::TearDown();
    }
    // Systems hold a config and draw their particles from the pool, so they are deleted first,
    // while both still exist. It runs on both sides of a test so that no state passes between
    // tests.
    static void ResetEffects()
    {
        DeleteAllEffects();
        PCfgMgr::Reset();
        DestroyParticlePool();
        g_frameParticleCount = 0;
    }

    void ClearWindow(float r, float g, float b)
    {
        device->BeginRenderPass(mainBuffer);
        glClearColor(r, g, b, 1.0f);
        glClearDepth(1.0);
        // glClear leaves the depth buffer alone while depth writes are off, so the mask is
        // switched on first.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void Camera()
    {
        device->SetViewMatrix(Matrix());
        device->SetProjectionMatrix(Matrix::MakeScale(kWorldScale, kWorldScale, kWorldScale));
    }
    // The managed effects' frame: update, sort, build (and upload) the batch, flush the queues.
    void Frame(float dt)
    {
        // UpdateEffects takes no step argument, so the global has to be set before the call. The
        // particle count is zeroed here too, which keeps one frame's count from adding to the
        // last.
        FrameTime = dt;
        g_frameParticleCount = 0;
        UpdateEffects();
        // The build walks the systems in list order, so the sort has to come first for the quads
        // to be written back to front.
        SortEffectsByDistance();
        renderer->BuildFrame();
        FlushEffectQueues();
    }
    // Window pixel of a world point (rows from the bottom, as GL reads them).
    std::array<uint8_t, 4> WorldPixel(const std::vector<uint8_t>& rgba, float x, float y) const
    {
        // For the point (-6, 6): x gives (-0.6 + 1) * 0.5 * 256 = 51.2, so column 51, and y gives
        // 204.8, so row 204. Points must lie from -10 up to but not including 10, since the index
        // is not range checked.
        const int px = int((x * kWorldScale + 1.0f) * 0.5f * width);
        const int py = int((y * kWorldScale + 1.0f) * 0.5f * height);
        const uint8_t* p = &rgba[(size_t(py) * width + px) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    int LitPixels(const std::vector<uint8_t>& rgba) const
    {
        // A pixel counts once if its red, green or blue is above 40 of 255; alpha is ignored, so
        // the cleared background's alpha of 1 does not count.
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            n += (rgba[i] > 40 || rgba[i + 1] > 40 || rgba[i + 2] > 40) ? 1 : 0;
        return n;
    }

    // One group of one particle (size 1, life 1 s, no speed), of a blend kind, orientation and colour.
    static PConfig* OneParticle(const std::string& name, int blend, int type, Color colour, int hazeType = PHAZE_DISABLED)
    {
        // The name is the registry key, so callers give each config of a test its own. The
        // registry keeps the config; tests do not delete it.
        PConfig* c = PCfgMgr::Register(name.c_str());
        PGroup* g = new PGroup();
        g->blend = blend;
        g->type = type;
        g->hazeType = hazeType;
        g->hazeFactor = 1.0f;
        PAnimComponent* size = new PAnimComponent();
        size->type = TPK_SIZE;
        g->animComponents.PushItem(size);
        PAnimComponent* col = new PAnimComponent();
        col->type = TPK_COLOR;
        // Equal minimum and maximum leave no random spread, so the drawn colour can be predicted.
        col->defaultVals.colorMin = col->defaultVals.colorMax = colour;
        g->animComponents.PushItem(col);
        c->groups.PushItem(g);
        // Called last, once the group and its components are in place.
        c->FinishLoad();
        return c;
    }
    PSystem* Spawn(PConfig* c, const Vector3& at, const Vector3& direction)
    {
        PSystem* s = new PSystem(c, direction);
        s->SetPosition(at.x, at.y, at.z);
        // Keeps the expected quad counts from depending on a visibility test.
        s->alwaysVisible = true;
        AddEffect(s);
        return s;
    }

    std::unique_ptr<ScopedSpriteTables> tables;
    // Borrowed from the singleton; TearDown ends it through ParticleRenderer::Destroy.
    ParticleRenderer* renderer = nullptr;
};

TEST_F(ParticleDrawTest, EachBlendKindAndOrientationDrawsAtItsPoint)
{
    // The upper row varies the blend kind with camera-facing quads, the lower row the orientation
    // with one blend kind. Neighbours are 4 units or about 51 pixels apart, so a sample sees one
    // quad only. The horizontal case alone points along z, and must cover its point like the
    // others.
    struct Case
    {
        const char* what;
        int blend, type;
        Vector3 at, direction;
    } cases[] = {
        {"ADDI camera", PBLEND_ADDI, PTYPE_CAM, {-6, 6, 0}, {0, 1, 0}},
        {"ADAL camera", PBLEND_ADAL, PTYPE_CAM, {-2, 6, 0}, {0, 1, 0}},
        {"NORM camera", PBLEND_NORM, PTYPE_CAM, {2, 6, 0}, {0, 1, 0}},
        {"BLND camera", PBLEND_BLND, PTYPE_CAM, {6, 6, 0}, {0, 1, 0}},
        {"vertical", PBLEND_NORM, PTYPE_VER, {-6, -2, 0}, {0, 1, 0}},
        {"horizontal", PBLEND_NORM, PTYPE_HRZ, {-2, -2, 0}, {0, 0, 1}},
        {"along the direction", PBLEND_NORM, PTYPE_HTR, {2, -2, 0}, {0, 1, 0}},
        {"arrow", PBLEND_NORM, PTYPE_ARROW, {6, -2, 0}, {0, 1, 0}},
    };
    int n = 0;
    for (const Case& c : cases)
        Spawn(OneParticle("draw" + std::to_string(n++) + ".psc", c.blend, c.type, Color(255, 96, 32, 255)), c.at,
              c.direction);
    // Spawned systems wait in a queue; this flush lets them take part in the first update.
    FlushEffectQueues();
    Frame(0.1f);
    ASSERT_EQ(renderer->quadCount, int(std::size(cases)));
    ASSERT_TRUE(renderer->uploaded);

    ClearWindow(0, 0, 0);
    Camera();
    // The counter runs on over the renderer's life, so the test compares it with its value just
    // before the draw.
    const int before = renderer->drawCalls;
    renderer->Draw();
    EXPECT_EQ(renderer->drawCalls, before + 1) << "one draw call for every particle";
    const std::vector<uint8_t> rgba = ReadBackAndSave("particles_kinds.png");
    for (const Case& c : cases)
    {
        const std::array<uint8_t, 4> p = WorldPixel(rgba, c.at.x, c.at.y);
        // The bounds are loose because texture and blend kind change the brightness; red 255
        // against blue 32 must still show as more red than blue.
        EXPECT_GT(p[0], 60) << c.what;
        EXPECT_GT(p[0], p[2]) << c.what << ": the particle's own colour";
    }
    // This point lies between the two rows and between the middle columns, at pixel (128, 153).
    EXPECT_EQ(WorldPixel(rgba, 0, 2)[0], 0) << "nothing between the particles";
    EXPECT_EQ(WorldPixel(rgba, -8, -8)[0], 0);
}

TEST_F(ParticleDrawTest, AnEmptyFrameMapsAndDrawsNothing)
{
    Frame(0.1f);
    EXPECT_EQ(renderer->capacity, 0);
    EXPECT_FALSE(renderer->uploaded);
    EXPECT_EQ(renderer->buffer, nullptr) << "the buffer waits for the first frame with particles";
    const int before = renderer->drawCalls;
    renderer->Draw();
    // The noise texture may be null here because with no haze quads the call has to end before
    // drawing.
    renderer->DrawHaze(nullptr, mainBuffer->color0, 0.0f);
    EXPECT_EQ(renderer->drawCalls, before);
}

TEST_F(ParticleDrawTest, AnExplosionSpreadsOverItsFirstSecond)
{
    PConfig* config = PCfgMgr::GetConfig("eplosion.psc");
    ASSERT_NE(config, nullptr) << "generated data/FX/eplosion.psc";
    Spawn(config, Vector3{0, 0, 0}, Vector3{0, 1, 0});
    FlushEffectQueues();
    struct Shot
    {
        float time;
        const char* file;
    } shots[] = {{0.1f, "particles_explosion_0.1s.png"}, {0.5f, "particles_explosion_0.5s.png"},
                 {1.0f, "particles_explosion_1s.png"}};
    float now = 0.0f;
    int lit[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        // The tolerance absorbs the rounding of repeated 0.05 additions, which could otherwise add
        // a frame. The shots fall after 2, 10 and 20 frames of the same system, which is not
        // respawned between them.
        while (now + 1e-4f < shots[i].time)
        {
            Frame(0.05f);
            now += 0.05f;
        }
        ClearWindow(0, 0, 0);
        Camera();
        renderer->Draw();
        lit[i] = LitPixels(ReadBackAndSave(shots[i].file));
    }
    EXPECT_GT(lit[0], 50) << "the explosion shows at 0.1 s";
    EXPECT_GT(lit[1], lit[0]) << "and spreads";
    EXPECT_GT(lit[2], 0) << "still burning at 1 s (it lives 3 s)";
}

TEST_F(ParticleDrawTest, HazeDistortsACopyOfTheScreenAroundHazyParticles)
{
    // The screen copy: vertical stripes of red and green, 16 pixels wide.
    std::unique_ptr<RenderBufferOGL> copy(
        RenderBufferOGL::Create(width, height, ATTACH_TEXTURE, 0, 0, 0, nullptr, 1, nullptr));
    ASSERT_TRUE(copy && copy->color0);
    device->BeginRenderPass(copy.get());
    // glClear respects the scissor box, so each pass of the loop paints one stripe. Even stripes
    // are red: column 128, the window's centre, starts stripe 8.
    glEnable(GL_SCISSOR_TEST);
    for (int x = 0; x < width; x += 16)
    {
        glScissor(x, 0, 16, height);
        const bool red = (x / 16) % 2 == 0;
        glClearColor(red ? 1.0f : 0.0f, red ? 0.0f : 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Left on, the last box would limit the later window clear and the draws to columns 240 to
    // 255.
    glDisable(GL_SCISSOR_TEST);

    // Must be set before Frame, because the haze quads are written while the batch is built.
    renderer->hazeEnabled = true;
    Spawn(OneParticle("hazy.psc", PBLEND_ADDI, PTYPE_CAM, Color(255, 255, 255, 255), PHAZE_FORCED), Vector3{0, 0, 0},
          Vector3{0, 1, 0});
    Spawn(OneParticle("clear.psc", PBLEND_ADDI, PTYPE_CAM, Color(255, 255, 255, 255), PHAZE_DISABLED),
          Vector3{5, 5, 0}, Vector3{0, 1, 0});
    FlushEffectQueues();
    Frame(0.1f);
    ASSERT_EQ(renderer->quadCount, 2);
    ASSERT_EQ(renderer->hazeQuadCount, 1) << "only the hazy particle writes a haze quad";
    // Haze quads start after the room for all announced quads, not after those written. A quad
    // takes 192 bytes, four vertices of 48, so a capacity of 2 puts them at byte 384.
    EXPECT_EQ(renderer->hazeOffset, uint32_t(renderer->capacity) * 192u);

    ClearWindow(0, 0, 0);
    Camera();
    Texture2D* noise = LoadTexture("data/particles/Haze.tga", FilterState::Linear, WrapState::Repeat, false);
    // Draw is not called, so the window holds the haze pass alone; otherwise the white particle at
    // (5, 5) would light the second sample.
    renderer->DrawHaze(noise, copy->color0, 0.25f);
    const std::vector<uint8_t> rgba = ReadBackAndSave("particles_haze.png");
    const std::array<uint8_t, 4> centre = WorldPixel(rgba, 0, 0);
    // Distortion may move the sample into a red or a green stripe, so the two are summed. Blue
    // stays 0 because the copy has none.
    EXPECT_GT(int(centre[0]) + int(centre[1]), 60) << "the striped copy shows through the haze quad";
    EXPECT_EQ(centre[2], 0);
    const std::array<uint8_t, 4> other = WorldPixel(rgba, 5, 5);
    EXPECT_EQ(int(other[0]) + int(other[1]), 0) << "no haze where the particle has none";
    copy.reset();
}
} // namespace
