// A game-object model's render passes as GL calls: which parts each pass draws, with which program (the
// material variant), how often, and what texture unit 0 holds. The sample parts model, loaded from the
// generated data, draws into an off-screen target of a started device.
#include "tests/Graphics/GLRecorder.h"
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/math/Frustum.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Builds the string a switch to this program leaves in a recording, so tests compare it directly
// with what ProgramsOfDraws returns. A null program counts as name 0.
std::string Use(const GpuProgram* program)
{
    return glrec::Format("UseProgram", program ? program->GetName() : 0u);
}

// rfind with position 0 tests only the start of the string, and the bracket in the prefix keeps
// out longer call names that begin the same way.
bool IsDraw(const std::string& call) { return call.rfind("DrawElements(", 0) == 0; }

// The program in use at each draw, in draw order ("" when none was made current since the recording began).
std::vector<std::string> ProgramsOfDraws(const std::vector<std::string>& calls)
{
    std::vector<std::string> out;
    std::string current;
    for (const std::string& call : calls)
    {
        // A switch only changes the state; a draw adds an entry. So the calls use A, draw, draw,
        // use B, draw give A, A, B.
        if (call.rfind("UseProgram(", 0) == 0)
            current = call;
        else if (IsDraw(call))
            out.push_back(current);
    }
    return out;
}
} // namespace

// The top tier: its cascaded shadows give the flat passes their program.
class ModelRenderTest : public GpuDeviceTest
{
  protected:
    void SetUp() override
    {
        ResetModels();
        SetModelLoadScale(1.0f);
        GpuDeviceTest::SetUp();
        // A skip in the base SetUp does not leave this function, hence the check. TearDown still
        // runs after a skip, so DeleteParts must also work on a g that never loaded a model.
        if (IsSkipped())
            return;
        InitAtTier(-2);
        device->BeginRenderPass(mainBuffer);
        Model* parts = LoadModel("data/models/objects/sample_parts.POD", true);
        // ASSERT returns from SetUp, and GoogleTest then leaves out the test body, so no test runs
        // with an empty g.
        ASSERT_NE(parts, nullptr);
        g.Load(parts);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the parts, then the models they were made from,
        // then the device.
        g.DeleteParts();
        ResetModels();
        GpuDeviceTest::TearDown();
    }
    // Visible parts with a mesh of the kind.
    int CountKind(int kind, bool metalOnly = false)
    {
        int n = 0;
        // The whole && chain is the condition of the ?:, so a part adds 1 or 0. With metalOnly
        // false, the metal flag plays no role.
        for (ModelPart* p : g.parts)
            n += p->visible && p->currentMesh && p->kind == kind && (!metalOnly || p->metal) ? 1 : 0;
        return n;
    }
    // Dereferences without a check, so it may be called only once InitAtTier has given the device
    // a renderer with a current set.
    ProgramSet& Set() { return *device->renderer->currentSet; }
    GameObjectModel g;
};

// Expected counts come from the parts themselves, so the table holds for a changed sample as long
// as it keeps a metal, an alpha and an emissive part.
TEST_F(ModelRenderTest, EachPassDrawsItsKindWithItsVariant)
{
    ModelPart* metal = nullptr;
    for (ModelPart* p : g.parts)
        if (p->metal && p->kind == PART_KIND_OPAQUE)
            metal = p;
    ASSERT_NE(metal, nullptr) << "the sample has a metal opaque part";
    const int opaque = CountKind(PART_KIND_OPAQUE), alpha = CountKind(PART_KIND_ALPHA),
              emissive = CountKind(PART_KIND_EMISSIVE), metals = CountKind(PART_KIND_OPAQUE, true);
    // With no alpha or emissive parts their rows would expect zero draws and pass without showing
    // anything.
    ASSERT_GT(alpha, 0);
    ASSERT_GT(emissive, 0);
    const std::string metallic = Use(Set().slots[PS_METALLIC_MATERIAL]);
    const std::string emissiveProgram = Use(Set().slots[PS_EMISSIVE_MATERIAL]);
    const std::string textured = Use(device->programs[1]);

    // The program columns need not add up to draws. With 3 opaque parts, one of them metal, Render
    // 1 expects 3 draws, 1 of them metallic. Alpha parts draw twice: 2 parts give 4 draws, 2 of
    // them textured. Kinds 2 and 7 must draw nothing.
    const struct
    {
        const char* what;
        int kind;
        bool skinned;
        int draws;
        int metallicDraws;
        int emissiveDraws;
        int texturedDraws; // the alpha parts' first draw with the textured built-in program
    } cases[] = {
        {"Render 1", PART_KIND_OPAQUE, false, opaque, metals, 0, 0},
        {"Render 3", PART_KIND_EMISSIVE, false, emissive, 0, emissive, 0},
        {"Render 0", PART_KIND_ALPHA, false, 2 * alpha, 0, 0, alpha},
        {"Render 2", 2, false, 0, 0, 0, 0},
        {"Render 7", 7, false, 0, 0, 0, 0},
        {"RenderSkinned 1", PART_KIND_OPAQUE, true, opaque, 0, 0, 0},
        {"RenderSkinned 2", 2, true, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Without this, a program left current by the previous case might not be set again, and
        // its draws would come back as "" instead of the program's name.
        GpuProgram::ForgetCurrent();
        GLRecorder recorder;
        if (c.skinned)
            g.RenderSkinned(Matrix::Identity, c.kind);
        else
            g.Render(Matrix::Identity, c.kind);
        const std::vector<std::string> programs = ProgramsOfDraws(recorder.Take());
        EXPECT_EQ(int(programs.size()), c.draws) << c.what;
        EXPECT_EQ(int(std::count(programs.begin(), programs.end(), metallic)), c.metallicDraws) << c.what;
        EXPECT_EQ(int(std::count(programs.begin(), programs.end(), emissiveProgram)), c.emissiveDraws) << c.what;
        EXPECT_EQ(int(std::count(programs.begin(), programs.end(), textured)), c.texturedDraws) << c.what;
        // The detail mode is global, so a pass that left it changed would affect whatever draws
        // next.
        EXPECT_EQ(g_MaterialDetailMode, 0) << c.what;
    }
}

TEST_F(ModelRenderTest, APartWithoutATextureDrawsWhiteNotTheTextureBeforeIt)
{
    Texture2D* own = LoadTexture("data/black.tga", FilterLinear, WrapClamp, false);
    Texture2D* primary = LoadTexture("data/nmap.tga", FilterLinear, WrapClamp, false);
    ASSERT_TRUE(own && primary);
    std::vector<ModelPart*> opaque;
    for (ModelPart* p : g.parts)
        if (p->visible && p->currentMesh && p->kind == PART_KIND_OPAQUE)
        {
            p->diffuse = own;
            // Cleared as well, so that a streamed texture cannot stand in for the diffuse one.
            p->streamedTexture = nullptr;
            opaque.push_back(p);
        }
    // One textured part has to draw before the untextured one, or there would be no earlier
    // texture to carry over.
    ASSERT_GE(opaque.size(), 2u);
    // The last opaque part has no texture of its own.
    opaque.back()->diffuse = nullptr;
    g.primaryTexture = nullptr;
    g.Render(Matrix::Identity, PART_KIND_OPAQUE);
    // Unit 0 is read after the pass, so it shows what the last draw left there. This relies on the
    // opaque parts drawing in list order.
    EXPECT_NE(device->GetBoundTexture(0), own) << "it drew with the texture before it";
    EXPECT_EQ(device->GetBoundTexture(0), GetSceneWhiteTexture());
    // The model's primary texture comes before that.
    g.primaryTexture = primary;
    g.Render(Matrix::Identity, PART_KIND_OPAQUE);
    EXPECT_EQ(device->GetBoundTexture(0), primary);
}

TEST_F(ModelRenderTest, UnlitModelsDrawPlainAndNeverSwitchNormalMapping)
{
    g.lit = false;
    for (ModelPart* p : g.parts)
        if (p->currentMesh)
            p->normalMap = Graphics::NullTexture(); // would ask for normal mapping if lit
    const std::string plainLit = Use(device->programs[5]); // "#USE_NORMAL#USE_TEX"
    for (int kind : {PART_KIND_OPAQUE, PART_KIND_EMISSIVE, PART_KIND_ALPHA})
    {
        GpuProgram::ForgetCurrent();
        GLRecorder recorder;
        g.Render(Matrix::Identity, kind);
        for (const std::string& program : ProgramsOfDraws(recorder.Take()))
            EXPECT_TRUE(program == plainLit || program == Use(device->programs[1])) << kind << " " << program;
        EXPECT_EQ(g_MaterialDetailMode, 0);
    }
    // The current program is not forgotten here because only the number of draws is checked, not
    // their programs.
    GLRecorder recorder;
    g.RenderAllParts(Matrix::Identity);
    const std::vector<std::string> programs = ProgramsOfDraws(recorder.Take());
    // Alpha parts (kind 0) count once here, unlike in Render, which draws them twice.
    EXPECT_EQ(int(programs.size()), CountKind(0) + CountKind(1) + CountKind(3));
}

TEST_F(ModelRenderTest, RenderInViewDrawsOnlyInsideTheFrustum)
{
    Frustum frustum;
    frustum.Update(Matrix::MakePerspective(1.0f, 1.0f, 1.0f, 100.0f), Matrix());
    // With a bounds radius of 2, r is 3: a centre at z = -101.5 still reaches inside the far
    // plane, while one at -106 lies wholly beyond it.
    const float r = g.model->boundsRadius * 1.5f;
    const struct
    {
        Vector3 at;
        bool drawn;
    } cases[] = {
        {{0, 0, -20}, true},
        {{0, 0, 20}, false},             // behind the camera
        {{0, 0, -100 - r * 0.5f}, true}, // past the far plane by less than the radius
        {{0, 0, -100 - r * 2.0f}, false},
        {{200, 0, -20}, false},
    };
    for (const auto& c : cases)
    {
        GLRecorder recorder;
        g.RenderInView(frustum, MakeTranslationMatrix(c.at));
        const std::vector<std::string> calls = recorder.Take();
        const bool drew = std::any_of(calls.begin(), calls.end(), IsDraw);
        EXPECT_EQ(drew, c.drawn) << c.at.x << ", " << c.at.z;
    }
}
