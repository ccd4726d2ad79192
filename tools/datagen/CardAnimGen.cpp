// The 3D playing card: its animation script "data/anims/cardflip_01.anm" and its model
// "data/models/cards/card_01.POD". The card lies in the x-z plane, 9 units wide and 12 long, its face up (+y).
// Every mesh but the shadow follows one pose a frame (150 frames at 30 a second):
//   0-10 face down at rest, 10-100 lifted, spun and laid face up (the reveal, long enough for the tiles'
//   reveal sound at frame 45 and flip sound at frame 90), 100-110 face up at rest, 110-120 turning face down,
//   120-150 turning face up.
// Meshes: the face plane "plane_oh" (drawn with the card's picture), its stand-in "plane_metal_oh", the shadow
// "shadow_ah", three light sheens and one body per quality ("q_common_oh" ... "q_legendary_oh").
#include "Datagen.h"
#include "ShapeSceneGen.h"
#include "stb_image_write.h"

#include <cmath>
#include <string>
#include <vector>

#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Model/PodScene.h"
#include "SDK/math/Matrix.h"

namespace
{
constexpr int kCardFrames = 150;
constexpr float kCardWidth = 9.0f, kCardLength = 12.0f;

bool CardGenImage(const std::string& path, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = a;
    if (!DatagenWriteFile(path, "", 0))
        return false;
    if (stbi_write_png(path.c_str(), 8, 8, 4, rgba.data(), 8 * 4) == 0)
        return false;
    // Its flat normal map beside it ("x.png" -> "x_N.tga"), where the card model's parts look for one.
    std::vector<uint8_t> flat(8 * 8 * 4);
    for (size_t i = 0; i < flat.size(); i += 4)
        flat[i] = 128, flat[i + 1] = 128, flat[i + 2] = 255, flat[i + 3] = 255;
    const std::string normal = path.substr(0, path.size() - 4) + "_N.tga";
    return stbi_write_tga(normal.c_str(), 8, 8, 4, flat.data()) != 0;
}

// The card's turn about its long axis (0 face up, pi face down), its lift and its spin at a frame.
void CardPose(int f, float& turn, float& lift, float& spin)
{
    const float pi = float(M_PI);
    spin = 0.0f;
    lift = 0.0f;
    auto ease = [](float t) { return 0.5f - 0.5f * std::cos(float(M_PI) * t); };
    if (f < 10)
        turn = pi;
    else if (f < 100)
    {
        const float t = float(f - 10) / 89.0f;
        turn = pi * (1.0f - ease(t));
        lift = 8.0f * std::sin(pi * t);
        spin = 2.0f * pi * ease(t);
    }
    else if (f < 110)
        turn = 0.0f;
    else if (f < 120)
    {
        const float t = float(f - 110) / 9.0f;
        turn = pi * ease(t);
        lift = 4.0f * std::sin(pi * t);
    }
    else
    {
        const float t = float(f - 120) / 29.0f;
        turn = pi * (1.0f - ease(t));
        lift = 4.0f * std::sin(pi * t);
    }
}

void CardGenAnimate(PodNode& node, float height)
{
    node.animFlags = POD_ANIM_MATRIX;
    node.matrix.clear();
    node.matrixIdx.clear();
    for (int f = 0; f < kCardFrames; ++f)
    {
        float turn, lift, spin;
        CardPose(f, turn, lift, spin);
        Matrix m = MakeTranslationMatrix(Vector3(0.0f, lift, 0.0f));
        m.RotateY(spin);
        m.RotateZ(turn);
        m.Translate(0.0f, height, 0.0f);
        node.matrix.insert(node.matrix.end(), m.m, m.m + 16);
    }
}

bool GenerateCardModel(const DatagenContext& ctx)
{
    const std::string folder = ctx.dataDir + "models/cards/";
    struct Quality
    {
        const char* mesh;
        const char* texture;
        uint8_t r, g, b;
    };
    static const Quality kQualities[5] = {{"q_common_oh", "card_common.png", 170, 170, 170},
                                          {"q_uncommon_oh", "card_uncommon.png", 60, 170, 70},
                                          {"q_rare_oh", "card_rare.png", 50, 110, 220},
                                          {"q_epic_oh", "card_epic.png", 150, 60, 200},
                                          {"q_legendary_oh", "card_legendary.png", 240, 150, 30}};
    bool ok = true;
    for (const Quality& q : kQualities)
        ok = ok && CardGenImage(folder + q.texture, q.r, q.g, q.b, 255);
    ok = ok && CardGenImage(folder + "card_face.png", 235, 235, 225, 255) &&
         CardGenImage(folder + "card_metal.png", 160, 165, 175, 255) &&
         CardGenImage(folder + "card_shadow_ah.png", 0, 0, 0, 150) &&
         CardGenImage(folder + "card_light_ah.png", 255, 255, 255, 40);
    if (!ok)
        return false;

    struct Piece
    {
        ShapeMesh shape;
        float height;
        bool animated;
    };
    std::vector<Piece> pieces;
    auto add = [&](const char* name, const char* texture, float sx, float sy, float sz, float height, bool animated)
    {
        ShapeMesh s = MakeBoxShape(name, sx, sy, sz);
        s.texture = texture;
        pieces.push_back({s, height, animated});
    };
    // The face sits just above the body so the picture is never hidden by it.
    add("plane_oh", "card_face.png", kCardWidth * 0.86f, 0.02f, kCardLength * 0.88f, 0.16f, true);
    add("plane_metal_oh", "card_metal.png", kCardWidth * 0.86f, 0.02f, kCardLength * 0.88f, 0.16f, true);
    add("shadow_ah", "card_shadow_ah.png", kCardWidth * 1.1f, 0.02f, kCardLength * 1.1f, -0.3f, false);
    add("light_01_ah", "card_light_ah.png", kCardWidth * 0.2f, 0.02f, kCardLength * 0.9f, 0.2f, true);
    add("light_02_ah", "card_light_ah.png", kCardWidth * 0.1f, 0.02f, kCardLength * 0.9f, 0.2f, true);
    add("light_plane_ah", "card_light_ah.png", kCardWidth * 0.9f, 0.02f, kCardLength * 0.9f, 0.22f, true);
    for (const Quality& q : kQualities)
        add(q.mesh, q.texture, kCardWidth, 0.24f, kCardLength, 0.0f, true);

    PodScene scene;
    for (const Piece& p : pieces)
    {
        ShapeMesh s = p.shape;
        s.transform = MakeTranslationMatrix(Vector3(0.0f, p.height, 0.0f));
        AddPodMeshNode(scene, s);
        if (p.animated)
            CardGenAnimate(scene.nodes.back(), p.height);
    }
    scene.numFrame = kCardFrames;
    scene.fps = 30;
    return DatagenSavePod(ctx, "models/cards/card_01.POD", scene);
}

// The clips' frame ranges match the model's poses above; the reveal ends with a sparkle.
const char* const kCardScript = "LoadPOD card_01.POD\n"
                                "SetAnim IDLE_DOWN 0 10\n"
                                "SetAnim REVEAL_UP 10 100\n"
                                "SetAnim IDLE_UP 100 110\n"
                                "SetAnim FLIP_DOWN 110 120\n"
                                "SetAnim FLIP_UP 120 150\n"
                                "@95 PlayPSC card_sparkle\n"
                                "PlaySND data/sounds/cards/flip2.wav 125\n";

bool GenerateCardAnim(const DatagenContext& ctx)
{
    return GenerateCardModel(ctx) && DatagenWriteText(ctx.dataDir + "anims/cardflip_01.anm", kCardScript);
}
} // namespace

DATAGEN_STEP(card_anim, 40, GenerateCardAnim);
