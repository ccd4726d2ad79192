// Every sample model part drawn alone through the device, the way game objects draw their parts: the model's
// parts as GameObjectModel makes them (intact and damaged, high and low detail), each in a small off-screen
// target of its own, after a texture of another part has been bound. A part that draws with whatever texture
// was bound before it (no texture of its own, or a look that keeps another mesh's texture) shows that texture's
// colours instead of its own. The sample textures come in a colour of their own per model, so the colours
// tell whose texture a part drew with.
#include "tests/Graphics/GpuTestDevice.h"
#include "tests/Model/SampleModelFiles.h"

#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The colours of a texture as hue without brightness (r and g over r + g + b, on a grid of 1/kChromaGrid):
// the device's lighting only scales a texel, alpha blending over black too.
constexpr int kChromaGrid = 128;
constexpr int kChromaSlack = 4;      // grid steps: filtering between texels and rounding of dim pixels
constexpr int kDimSum = 45;          // r + g + b below which a pixel or texel carries no usable hue
constexpr int kBrightSum = 2 * kDimSum;
constexpr float kOwnShare = 0.97f;   // of a part's lit pixels in its own texture's colours
constexpr int kFewestPixels = 8;     // a part with a bright texture shows at least this many lit pixels

using Chroma = std::pair<int, int>;

Chroma ChromaOf(int r, int g, int b)
{
    const float sum = float(r + g + b);
    return {int(std::lround(float(r) / sum * kChromaGrid)), int(std::lround(float(g) / sum * kChromaGrid))};
}

struct TextureColours
{
    std::set<Chroma> chromas;
    bool bright = false; // some texel stays lit at the darkest shading
};

bool NearAny(const std::set<Chroma>& set, Chroma c, int slack)
{
    for (auto it = set.lower_bound({c.first - slack, -1 << 20}); it != set.end() && it->first <= c.first + slack; ++it)
        if (std::abs(it->second - c.second) <= slack)
            return true;
    return false;
}

// Grid steps between the nearest colours of two sets.
int ChromaDistance(const std::set<Chroma>& a, const std::set<Chroma>& b)
{
    int best = 1 << 20;
    for (const Chroma& x : a)
        for (const Chroma& y : b)
            best = std::min(best, std::max(std::abs(x.first - y.first), std::abs(x.second - y.second)));
    return best;
}

// Every mip level of the texture as GL holds it (compressed ones come back decoded). The unit's binding is
// put back, so the device's record of what is bound stays true.
TextureColours ReadTextureColours(Texture2D* texture)
{
    TextureColours out;
    texture->EnsureLoaded();
    if (texture->GetGLTarget() != GL_TEXTURE_2D || !texture->GetHandle())
        return out;
    GLint before = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &before);
    glBindTexture(GL_TEXTURE_2D, texture->GetHandle());
    for (int level = 0; level < 16; ++level)
    {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        if (w <= 0 || h <= 0)
            break;
        std::vector<uint8_t> texels(size_t(w) * size_t(h) * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        for (size_t i = 0; i < texels.size(); i += 4)
        {
            // A grey picture stored as grey and alpha reads back as (grey, alpha, 0, 1): the reading skips the
            // swizzle through which every draw sees (grey, grey, grey, alpha).
            if (texture->greyAlpha)
            {
                const uint8_t grey = texels[i], alpha = texels[i + 1];
                texels[i + 1] = texels[i + 2] = grey;
                texels[i + 3] = alpha;
            }
            const int sum = texels[i] + texels[i + 1] + texels[i + 2];
            if (texels[i + 3] < 8 || sum < kDimSum)
                continue;
            out.bright = out.bright || sum >= kBrightSum;
            out.chromas.insert(ChromaOf(texels[i], texels[i + 1], texels[i + 2]));
        }
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(before));
    return out;
}

std::string Stem(const std::string& file)
{
    std::string name = file.substr(file.find_last_of("/\\") + 1);
    return name.substr(0, name.rfind('.'));
}

// The looks a game object's model takes: detail level and damage.
struct Look
{
    bool high;
    bool damaged;
    const char* name;
};
constexpr Look kLooks[] = {
    {true, false, "high"}, {false, false, "low"}, {true, true, "high damaged"}, {false, true, "low damaged"}};

class SampleModelSweep : public GpuDrawTest
{
  protected:
    void SetUp() override
    {
        ResetModels();
        SetModelLoadScale(1.0f);
        GpuDrawTest::SetUp();
        if (IsSkipped())
            return;
        // Black clear: blending over it keeps a texel's hue.
        static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        target->SetClearColor(kBlack, 0);
    }
    void TearDown() override
    {
        ResetModels();
        GpuDrawTest::TearDown();
    }

    const TextureColours& ColoursOf(Texture2D* texture)
    {
        auto it = colours.find(texture);
        if (it == colours.end())
            it = colours.emplace(texture, ReadTextureColours(texture)).first;
        return it->second;
    }

    // Of the textures read so far, the one whose colours lie farthest from these.
    Texture2D* FarthestFrom(const TextureColours& own)
    {
        Texture2D* best = nullptr;
        int bestDistance = -1;
        for (const auto& [texture, c] : colours)
        {
            if (c.chromas.empty())
                continue;
            const int d = ChromaDistance(own.chromas, c.chromas);
            if (d > bestDistance)
                best = texture, bestDistance = d;
        }
        return best;
    }

    // The target's pixels with r + g + b at least kDimSum, as hues.
    std::vector<Chroma> LitPixels()
    {
        const std::vector<uint8_t> px = Read();
        std::vector<Chroma> out;
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i] + px[i + 1] + px[i + 2] >= kDimSum)
                out.push_back(ChromaOf(px[i], px[i + 1], px[i + 2]));
        return out;
    }

    std::map<Texture2D*, TextureColours> colours;
};

// Scale and translation that bring the part, turned so that none of its faces is seen edge on, into the
// middle of the target.
Matrix FramePart(const ModelPart& part)
{
    const Matrix turn = Matrix::Multiply(Matrix::MakeRotationX(0.5f), Matrix::MakeRotationY(0.6f));
    const Matrix placed = Matrix::Multiply(turn, part.world);
    const Mesh& mesh = *part.currentMesh;
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (int i = 0; i < 8; ++i)
    {
        const Vector3 corner((i & 1) ? mesh.boundsMax.x : mesh.boundsMin.x, (i & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                             (i & 4) ? mesh.boundsMax.z : mesh.boundsMin.z);
        const Vector3 p = placed.TransformPoint(corner);
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const auto scale = [](float a, float b) { return 1.7f / std::max(b - a, 1e-4f); };
    const Vector3 s(scale(lo.x, hi.x), scale(lo.y, hi.y), scale(lo.z, hi.z));
    const Vector3 t(-(lo.x + hi.x) * 0.5f * s.x, -(lo.y + hi.y) * 0.5f * s.y, -(lo.z + hi.z) * 0.5f * s.z);
    return Matrix::Multiply(Matrix::MakeScaleTranslation(s, t), turn);
}
} // namespace

TEST_F(SampleModelSweep, EveryPartDrawnAloneShowsItsOwnTexturesColours)
{
    const std::vector<SampleModelFile> files = ReadSampleModelFiles(dataRoot + "data/models");
    ASSERT_GE(files.size(), 40u);
    std::vector<std::string> faults;
    int drawn = 0;
    struct Loaded
    {
        const SampleModelFile* file;
        Model* model;
    };
    std::vector<Loaded> models;
    for (const SampleModelFile& file : files)
    {
        Model* model = LoadModel(("data/models/" + file.relative).c_str(), true, FilterTrilinear, WrapRepeat);
        if (!model)
        {
            faults.push_back(file.relative + ": not loaded");
            continue;
        }
        // Every texture's colours first, so each part can be preceded by the one least like its own.
        for (uint32_t i = 0; i < model->meshCount; ++i)
            if (Texture2D* texture = model->meshes[i].GetTexture())
                ColoursOf(texture);
        models.push_back({&file, model});
    }
    for (const Loaded& loaded : models)
    {
        const std::string& model = loaded.file->relative;
        GameObjectModel object;
        object.lit = false; // the texture alone: the device's plain lit program only scales it
        object.Load(loaded.model);
        std::vector<bool> shown;
        for (ModelPart* part : object.parts)
            shown.push_back(part->visible);
        for (const Look& look : kLooks)
        {
            for (int i = 0; i < object.parts.Length(); ++i)
                object.parts[i]->visible = shown[size_t(i)];
            object.SetHighDetail(look.high);
            object.SetPartsDamaged(look.damaged);
            std::vector<ModelPart*> drawnParts;
            for (int i = 0; i < object.parts.Length(); ++i)
            {
                ModelPart* part = object.parts[i];
                if (shown[size_t(i)] && part->currentMesh && part->currentMesh->indexCount > 0 &&
                    part->currentMesh->name && !IsUndrawnSampleMesh(part->currentMesh->name))
                    drawnParts.push_back(part);
            }
            for (ModelPart* part : drawnParts)
            {
                const std::string where = model + " " + part->currentMesh->name + " (" + look.name + ")";
                const auto named = loaded.file->textures.find(part->currentMesh->name);
                if (named == loaded.file->textures.end())
                {
                    faults.push_back(where + ": names no texture");
                    continue;
                }
                Texture2D* own = part->currentMesh->GetTexture();
                if (!own || !own->GetFileName() || Stem(own->GetFileName()) != Stem(named->second))
                {
                    faults.push_back(where + ": its texture " + named->second + " was not loaded for it");
                    continue;
                }
                const TextureColours& ownColours = ColoursOf(own);
                Texture2D* other = FarthestFrom(ownColours);
                for (ModelPart* p : object.parts)
                    p->visible = p == part;
                Clear();
                device->BindTexture(other, 0);
                object.Render(FramePart(*part), part->kind);
                for (ModelPart* p : drawnParts)
                    p->visible = true;
                ++drawn;
                const std::vector<Chroma> lit = LitPixels();
                size_t ownPixels = 0;
                for (const Chroma& c : lit)
                    ownPixels += NearAny(ownColours.chromas, c, kChromaSlack);
                const bool tooFew = ownColours.bright && int(lit.size()) < kFewestPixels;
                if (tooFew || float(ownPixels) < kOwnShare * float(lit.size()))
                    faults.push_back(where + ": " + std::to_string(ownPixels) + " of " + std::to_string(lit.size()) +
                                     " lit pixels in the colours of " + named->second + " (bound before it: " +
                                     (other && other->GetFileName() ? other->GetFileName() : "none") + ")");
            }
        }
    }
    EXPECT_GE(drawn, 100);
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    EXPECT_TRUE(faults.empty()) << text;
    std::printf("sample model sweep: %d parts drawn from %zu models, %zu textures\n", drawn, models.size(),
                colours.size());
}
