// Sample models for game-object models: a vehicle-like POD whose mesh names exercise every naming rule
// (detail and damage variants of the root, kinds from prefixes and texture names, skipped names, wheels
// under the body) with its textures and normal maps, a POD with a "base" root, a door with node animation,
// and a small skinned animal with a biped's limb names and stand, walk and run clips.
#include "Datagen.h"

#include "stb_image_write.h"

#include <cmath>
#include <string>
#include <vector>

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "platforms/linux/PodScene.h"

namespace
{
struct GomGenNode
{
    ShapeMesh shape;
    int parent = -1;
    Vector3 position;
};

GomGenNode GomGenBox(const char* name, float size, Vector3 at, const char* texture = "", int parent = -1)
{
    GomGenNode n;
    n.shape = MakeBoxShape(name, size, size, size);
    n.shape.texture = texture;
    n.parent = parent;
    n.position = at;
    return n;
}

// Mesh nodes in order (each with its own material when it names a texture), placed by position.
PodScene GomGenScene(const std::vector<GomGenNode>& nodes)
{
    PodScene scene;
    scene.numMeshNode = static_cast<uint32_t>(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const GomGenNode& n = nodes[i];
        scene.meshes.push_back(MakePodMeshFromShape(n.shape));
        PodNode node;
        node.idx = static_cast<int32_t>(i);
        node.name = n.shape.name;
        node.idxParent = n.parent;
        node.position = {n.position.x, n.position.y, n.position.z};
        if (!n.shape.texture.empty())
        {
            node.idxMaterial = static_cast<int32_t>(scene.materials.size());
            PodMaterial material;
            material.name = n.shape.name;
            material.idxTexDiffuse = static_cast<int32_t>(scene.textures.size());
            scene.materials.push_back(material);
            scene.textures.push_back(n.shape.texture);
        }
        scene.nodes.push_back(std::move(node));
    }
    return scene;
}

bool GomGenSavePod(const DatagenContext& ctx, const std::string& rel, const PodScene& scene)
{
    std::vector<uint8_t> bytes;
    WritePodScene(scene, bytes);
    return DatagenWriteFile(ctx.dataDir + "models/" + rel, bytes.data(), bytes.size());
}

// A flat-coloured 8x8 image as PNG or TGA (by the name's extension).
bool GomGenImage(const std::string& path, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = a;
    if (!DatagenWriteFile(path, "", 0)) // makes the folder
        return false;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0)
        return stbi_write_tga(path.c_str(), 8, 8, 4, rgba.data()) != 0;
    return stbi_write_png(path.c_str(), 8, 8, 4, rgba.data(), 8 * 4) != 0;
}

bool GomGenParts(const DatagenContext& ctx)
{
    const std::string objects = ctx.dataDir + "models/objects/";
    bool ok = GomGenImage(objects + "tank_D.png", 90, 110, 60, 255) &&
              GomGenImage(objects + "tank_N.png", 128, 128, 255, 255) &&
              GomGenImage(objects + "glass_ah.png", 150, 200, 255, 128) &&
              GomGenImage(objects + "plain.png", 200, 200, 200, 255) &&
              GomGenImage(objects + "plain_N.tga", 128, 128, 255, 255) &&
              GomGenImage(objects + "lamp_em.png", 255, 240, 160, 255);
    // Node 0 is the body; the wheels hang under it.
    const std::vector<GomGenNode> parts = {
        GomGenBox("body", 2.0f, {0, 0.5f, 0}, "tank_D.png"),
        GomGenBox("bodyl", 2.0f, {0, 0.5f, 0}, "tank_D.png"),
        GomGenBox("bodyd", 2.0f, {0, 0.5f, 0}),
        GomGenBox("bodyld", 2.0f, {0, 0.5f, 0}),
        GomGenBox("oh_hull", 1.5f, {0, 1.2f, 0}, "tank_D.png"),
        GomGenBox("ol_hull", 1.5f, {0, 1.2f, 0}, "tank_D.png"),
        GomGenBox("ah_glass", 0.5f, {0, 1.8f, 0.5f}, "glass_ah.png"),
        GomGenBox("dmg_wreck", 1.5f, {0, 1.2f, 0}),
        GomGenBox("oh_em_light", 0.2f, {0, 1.5f, -1.0f}),
        GomGenBox("oh_hull_metal", 0.4f, {0, 2.0f, 0}),
        GomGenBox("colz_hull", 2.0f, {0, 0.5f, 0}),
        GomGenBox("smoke_1", 0.1f, {0, 2.5f, 0}),
        GomGenBox("wheel_l", 0.6f, {-1.1f, -0.3f, 0}, "", 0),
        GomGenBox("wheel_r", 0.6f, {1.1f, -0.3f, 0}, "", 0),
        GomGenBox("turret", 0.8f, {0, 2.2f, 0}, "plain.png"),
        // The texture's name wins over the prefix: an alpha window, an emissive lamp.
        GomGenBox("oh_window", 0.3f, {0.5f, 1.8f, 0.5f}, "glass_ah.png"),
        GomGenBox("oh_lamp", 0.2f, {0.5f, 1.5f, -1.0f}, "lamp_em.png"),
    };
    ok = ok && GomGenSavePod(ctx, "objects/sample_parts.POD", GomGenScene(parts));
    ok = ok && GomGenSavePod(ctx, "objects/sample_base.POD",
                             GomGenScene({GomGenBox("base", 1.0f, {0, 0.5f, 0}), GomGenBox("oh_roof", 1.2f, {0, 1.2f, 0})}));

    // A door sliding one unit along x over one second (30 frames at 30 per second) beside its frame.
    PodScene door = GomGenScene({GomGenBox("base", 0.2f, {0, 1, 0}), GomGenBox("door", 1.0f, {0, 1, 0}, "", 0)});
    door.numFrame = 31;
    door.fps = 30;
    PodNode& leaf = door.nodes[1];
    leaf.animFlags = POD_ANIM_POSITION;
    leaf.position.clear();
    for (uint32_t f = 0; f < door.numFrame; ++f)
        leaf.position.insert(leaf.position.end(), {float(f) / 30.0f, 0.0f, 0.0f});
    ok = ok && GomGenSavePod(ctx, "objects/sample_door.POD", door);
    return ok;
}

// The animal: a hip limb "Bip001" at height 1 with the spine, the right hand on the spine and two legs.
struct GomGenLimb
{
    const char* name;
    int parent;
    Matrix bindLocal;
};

Matrix GomGenAt(float x, float y, float z)
{
    return MakeTranslationMatrix(Vector3{x, y, z});
}

Model* GomGenAnimal()
{
    // A column of rings: legs from y 0 to 0.9 on the left leg, the trunk from 1.1 to 2 on the spine.
    ShapeMesh mesh;
    mesh.name = "animal";
    mesh.texture = "animal.tga";
    const float ys[4] = {0.0f, 0.9f, 1.1f, 2.0f};
    const float xz[4][2] = {{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            mesh.AddVertex(xz[k][0], ys[r], xz[k][1], xz[k][0] * 2.5f, 0, xz[k][1] * 2.5f, k * 0.25f, ys[r] * 0.5f);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
        {
            const uint16_t a = uint16_t(r * 4 + k), b = uint16_t(r * 4 + (k + 1) % 4);
            const uint16_t tri[6] = {a, uint16_t(a + 4), b, b, uint16_t(a + 4), uint16_t(b + 4)};
            mesh.indices.insert(mesh.indices.end(), tri, tri + 6);
        }
    Model* model = CreateModelFromShapes({mesh});

    // The hand's rest turns a quarter about z, so its own up axis is the model's -x.
    Matrix hand = Matrix::MakeRotationZ(float(M_PI) * 0.5f);
    hand.SetTranslation(Vector3{0.3f, 0.5f, 0.0f});
    const GomGenLimb limbs[5] = {{"Bip001", -1, GomGenAt(0, 1, 0)},
                                 {"Bip001 Spine2", 0, GomGenAt(0, 0.1f, 0)},
                                 {"Bip001 R Hand", 1, hand},
                                 {"Bip001 L Leg", 0, GomGenAt(-0.15f, -0.1f, 0)},
                                 {"Bip001 R Leg", 0, GomGenAt(0.15f, -0.1f, 0)}};
    for (int i = 0; i < 5; ++i)
    {
        Limb* l = new Limb();
        l->name = ModelCopyText(limbs[i].name);
        l->id = i;
        l->index = i;
        l->boneIndex = i;
        l->meshIndex = i == 0 ? 0 : -1;
        l->parentIndex = limbs[i].parent;
        l->bindLocal = limbs[i].bindLocal;
        l->local = l->bindLocal;
        l->world = limbs[i].parent >= 0 ? Matrix::Multiply(model->limbs[limbs[i].parent]->world, l->bindLocal)
                                        : l->bindLocal;
        Matrix::GetInverse(l->world, l->inverseBind);
        model->limbs.Add(l);
        if (limbs[i].parent < 0)
            model->rootLimbs.Add(l);
        else
        {
            Limb* p = model->limbs[limbs[i].parent];
            p->children[p->childCount++] = l;
            l->parent = p;
        }
    }

    // Clips: stand (still), walk (the hip moves 1 unit along -z per 1 s loop, the spine sways) and run
    // (1 unit per 0.5 s loop). The hand has no track in any clip.
    struct ClipSpec
    {
        const char* name;
        float length;
        float travel;
    };
    const ClipSpec clips[3] = {{"stand", 1.0f, 0.0f}, {"walk", 1.0f, 1.0f}, {"run", 0.5f, 1.0f}};
    for (int c = 0; c < 3; ++c)
    {
        AnimClip* clip = new AnimClip();
        clip->SetName(clips[c].name);
        clip->length = clips[c].length;
        clip->index = c;
        for (int li : {0, 1, 3, 4})
        {
            AnimTrack* t = new AnimTrack();
            t->limb = model->limbs[li];
            t->limbId = li;
            t->keyCount = 3;
            t->keys = new AnimKey[3];
            for (int k = 0; k < 3; ++k)
            {
                AnimKey& key = t->keys[k];
                const float f = float(k) * 0.5f;
                key.time = f * clips[c].length;
                key.position = limbs[li].bindLocal.GetTranslation();
                if (li == 0)
                    key.position.z -= clips[c].travel * f;
                key.scale = Vector3{1, 1, 1};
                const float sway = (li == 1 && c > 0 && k == 1) ? 0.2f : 0.0f;
                key.rotation = Quaternion::FromAngleZ(sway);
            }
            clip->tracks[clip->trackCount++] = t;
        }
        model->clips.Add(clip);
    }

    Skin* skin = new Skin();
    Mesh& m = model->meshes[0];
    skin->mesh = &m;
    skin->meshIndex = 0;
    skin->vertexCount = static_cast<int32_t>(m.vertexCount);
    skin->influenceCounts = new int32_t[m.vertexCount];
    skin->influences = new SkinInfluence*[m.vertexCount];
    for (uint32_t v = 0; v < m.vertexCount; ++v)
    {
        const int limb = mesh.vertices[v * 8 + 1] > 1.0f ? 1 : 3;
        skin->influenceCounts[v] = 1;
        skin->influences[v] = new SkinInfluence[1];
        skin->influences[v][0].limb = model->limbs[limb];
        skin->influences[v][0].limbId = limb;
        skin->influences[v][0].weight = 1.0f;
    }
    m.skinned = 1;
    model->skins.Add(skin);
    model->skinCount = 1;
    model->vertexBytes += SKIN_STREAM_STRIDE * m.vertexCount;
    model->bonePalette = new Matrix3x4[5]();
    model->BuildSkinStreams();
    model->LinkClipTracks();
    model->BuildMeshTreeFromLimbs();
    return model;
}

bool GomGenAnimalFile(const DatagenContext& ctx)
{
    Model* animal = GomGenAnimal();
    Array<uint8_t> bytes;
    const bool ok = animal->SerializeGlm(bytes) && DatagenWriteFile(ctx.dataDir + "models/anims/sample_animal.glm",
                                                                    bytes.begin(), size_t(bytes.Length()));
    delete animal;
    return ok;
}

bool GenerateGameObjectModels(const DatagenContext& ctx)
{
    return GomGenParts(ctx) && GomGenAnimalFile(ctx);
}
} // namespace

DATAGEN_STEP(game_object_models, 42, GenerateGameObjectModels);
