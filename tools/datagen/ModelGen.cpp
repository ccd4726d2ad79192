// Placeholder models: the built-in shapes as .glm files (through the engine's own writer), the arrows,
// the aeroplane's collision shapes, bullet and placeholder as POD scenes (through our POD writer), a skinned column with a bending clip and
// an extra clip file, and the model list.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include <cstring>
#include <string>
#include <vector>

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Model/PodScene.h"

namespace
{
bool ModelGenSaveGlm(const DatagenContext& ctx, const std::string& rel, const std::vector<ShapeMesh>& shapes)
{
    Model* model = CreateModelFromShapes(shapes);
    Array<uint8_t> bytes;
    const bool ok = model->SerializeGlm(bytes) &&
                    DatagenWriteFile(ctx.dataDir + "models/" + rel, bytes.begin(), size_t(bytes.Length()));
    delete model;
    return ok;
}

// A POD scene of mesh nodes (one per shape, interleaved position/normal/uv) followed by plain nodes.
PodScene ModelGenPodScene(const std::vector<ShapeMesh>& shapes, const std::vector<std::string>& extraNodes)
{
    PodScene scene;
    for (const ShapeMesh& s : shapes)
        AddPodMeshNode(scene, s);
    for (const std::string& name : extraNodes)
    {
        PodNode node;
        node.name = name;
        node.idxParent = shapes.empty() ? -1 : 0;
        node.position = {0.0f, 0.5f, 0.0f};
        scene.nodes.push_back(std::move(node));
    }
    return scene;
}

bool ModelGenSavePod(const DatagenContext& ctx, const std::string& rel, const PodScene& scene)
{
    return DatagenSavePod(ctx, "models/" + rel, scene);
}

bool GenerateModels(const DatagenContext& ctx)
{
    std::vector<std::string> list;
    auto glm = [&](const std::string& rel, const std::vector<ShapeMesh>& shapes) {
        list.push_back(rel);
        return ModelGenSaveGlm(ctx, rel, shapes);
    };
    auto pod = [&](const std::string& rel, const PodScene& scene) {
        list.push_back(rel);
        return ModelGenSavePod(ctx, rel, scene);
    };
    bool ok = true;
    // The editor's axes marker: one thin box along each axis and a small body at the origin.
    ok &= glm("others/dummy.glm", {DatagenShapeAt(MakeBoxShape("axis_x", 1.0f, 0.05f, 0.05f), 0.5f, 0, 0),
                                   DatagenShapeAt(MakeBoxShape("axis_y", 0.05f, 1.0f, 0.05f), 0, 0.5f, 0),
                                   DatagenShapeAt(MakeBoxShape("axis_z", 0.05f, 0.05f, 1.0f), 0, 0, 0.5f),
                                   MakeBoxShape("body", 0.2f, 0.2f, 0.2f)});
    ok &= glm("others/sphere.glm", {MakeSphereShape("sphere", 1.0f, 8, 12)});
    // The helicopter, nose toward -Z: the body, two coaxial rotors above it (two crossed blades each) and the
    // collision hull the physics body takes.
    ok &= glm("helicopters/ka50_hi.glm", {DatagenShapeAt(MakeBoxShape("body", 1.6f, 1.8f, 7.0f), 0, 0.9f, 0),
                                          DatagenShapeAt(MakeBoxShape("rotor1", 11.0f, 0.08f, 0.35f), 0, 2.9f, 0),
                                          DatagenShapeAt(MakeBoxShape("rotor2", 11.0f, 0.08f, 0.35f), 0, 2.4f, 0),
                                          DatagenShapeAt(MakeBoxShape("body_collision", 1.6f, 1.8f, 7.0f), 0, 0.9f, 0)});
    ok &= glm("others/box.glm", {MakeBoxShape("box", 1.0f, 1.0f, 1.0f)});
    ok &= glm("others/cyl.glm", {MakeCylinderShape("cyl", 0.5f, 0.5f, 1.0f, 12)});
    ok &= glm("others/cone.glm", {MakeCylinderShape("cone", 0.5f, 0.0f, 1.0f, 12)});
    ok &= glm("fx/fx_insect.glm", {MakeBoxShape("body", 0.02f, 0.01f, 0.04f),
                                   DatagenShapeAt(MakeBoxShape("wing", 0.06f, 0.002f, 0.02f), 0, 0.01f, 0)});
    ok &= glm("fx/fx_fish.glm", {MakeSphereShape("body", 0.1f, 4, 6),
                                 DatagenShapeAt(MakeBoxShape("tail", 0.01f, 0.08f, 0.08f), 0, 0, -0.12f)});
    ok &= glm("fx/fx_leaf.glm", {MakeFlatArrowShape("leaf", 0.1f, 0.06f)});
    ok &= glm("fx/fx_bird.glm", {MakeSphereShape("body", 0.1f, 4, 6),
                                 DatagenShapeAt(MakeBoxShape("wing", 0.4f, 0.01f, 0.1f), 0, 0.05f, 0)});
    // The race's direction arrow, in a yellow texture of its own.
    {
        const uint8_t yellow[3] = {250, 210, 40};
        std::vector<ShapeMesh> arrow = {MakeFlatArrowShape("arrow", 2.0f, 1.0f)};
        ok &= DatagenTextureShapes(ctx, "models/others/flat_arrow.POD", arrow, yellow);
        ok &= pod("others/flat_arrow.POD", ModelGenPodScene(arrow, {}));
    }
    {
        // The script's waypoint marker in orange.
        const uint8_t orange[3] = {240, 130, 30};
        std::vector<ShapeMesh> marker = {MakeFlatArrowShape("arrow", 1.0f, 0.6f),
                                         DatagenShapeAt(MakeCylinderShape("pole", 0.05f, 0.05f, 1.0f, 8), 0, 0, 0)};
        ok &= DatagenTextureShapes(ctx, "models/others/waypoint_arrow.POD", marker, orange);
        ok &= pod("others/waypoint_arrow.POD", ModelGenPodScene(marker, {"h_top"}));
    }
    // The aeroplane's collision shapes, named as the collision code looks them up (hidden when drawn), and
    // "body_collision", one box around them all at the origin (its hull is built from the vertices as they
    // stand): the hull every airplane's physics body shares.
    ok &= pod("airplanes/plane_col.POD",
              ModelGenPodScene({MakeBoxShape("col_body", 0.8f, 0.8f, 6.0f),
                                MakeBoxShape("body_collision", 8.8f, 3.4f, 6.4f),
                                DatagenShapeAt(MakeBoxShape("col_wingl", 4.0f, 0.2f, 1.5f), -2.4f, 0, 0.5f),
                                DatagenShapeAt(MakeBoxShape("col_wingr", 4.0f, 0.2f, 1.5f), 2.4f, 0, 0.5f),
                                DatagenShapeAt(MakeBoxShape("col_tail", 0.2f, 1.5f, 1.0f), 0, 0.9f, -2.6f)},
                               {}));
    ShapeMesh placeholder = MakeBoxShape("placeholder", 1.0f, 1.0f, 1.0f);
    // The shared mid-grey texture (models/textures/) stands in for a texture of its own.
    placeholder.texture = "gray_large.tga";
    ok &= pod("others/placeholder.POD", ModelGenPodScene({placeholder, MakeBoxShape("col_body", 1, 1, 1)}, {}));
    {
        const uint8_t brass[3] = {200, 160, 60};
        std::vector<ShapeMesh> bullet = {MakeCylinderShape("bullet", 0.02f, 0.0f, 0.1f, 6)};
        ok &= DatagenTextureShapes(ctx, "models/weapons/bullet.POD", bullet, brass);
        ok &= pod("weapons/bullet.POD", ModelGenPodScene(bullet, {"smoke_trail"}));
    }

    // The skinned sample and an extra clip for it (the same bend, played backwards).
    Model* column = CreateSkinnedColumnModel();
    Array<uint8_t> bytes;
    ok &= column->SerializeGlm(bytes) &&
          DatagenWriteFile(ctx.dataDir + "models/anims/sample_column.glm", bytes.begin(), size_t(bytes.Length()));
    list.push_back("anims/sample_column.glm");
    {
        // Animation file: magic, clip count, then the clip records as in a model file.
        std::vector<uint8_t> gla;
        auto put = [&](const void* d, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(d);
            gla.insert(gla.end(), b, b + n);
        };
        const uint32_t head[2] = {0x036D6C67u, 1};
        put(head, 8);
        const AnimClip* bend = column->clips[0];
        const float times[2] = {0.0f, bend->length};
        put(&times[0], 4);
        put(&times[1], 4);
        const uint32_t ab[3] = {0, 0, uint32_t(bend->trackCount)};
        put(ab, 12);
        for (int t = 0; t < bend->trackCount; ++t)
        {
            const AnimTrack* tr = bend->tracks[t];
            const uint32_t th[2] = {uint32_t(tr->limbId), uint32_t(tr->keyCount)};
            put(th, 8);
            for (int k = 0; k < tr->keyCount; ++k)
            {
                AnimKey key = tr->keys[tr->keyCount - 1 - k];
                key.time = tr->keys[k].time;
                put(&key, sizeof(key));
            }
        }
        put("unbend", 7);
        ok &= DatagenWriteFile(ctx.dataDir + "models/anims/sample_column_unbend.gla", gla.data(), gla.size());
    }
    delete column;

    std::string text;
    for (const std::string& rel : list)
        text += rel + "\n";
    ok &= DatagenWriteText(ctx.dataDir + "models/models_list.lst", text);
    return ok;
}
} // namespace

DATAGEN_STEP(models, 40, GenerateModels);

// State-animation configurations: "human_0" for the walking humans over the sample human's clips, "moose"
// for the animals over the skinned sample column and its extra clip, and "deer" over the sample deer's five
// clips.
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Misc.h"

namespace
{
PAnimStatePack* ModelGenPack(const char* state, std::initializer_list<const char*> clips)
{
    PAnimStatePack* pack = new PAnimStatePack();
    pack->state = StrDup(state);
    for (const char* clip : clips)
    {
        PanimStateEntry* e = new PanimStateEntry();
        delete[] e->m_animation;
        e->m_animation = StrDup(clip);
        pack->animations.Push(e);
    }
    return pack;
}

bool ModelGenWriteCfg(const DatagenContext& ctx, StateAnimationCfg& cfg)
{
    DataBufferExpandable buffer(4096);
    SerializatorTXT serializer(0);
    if (!serializer.Write(&cfg, &buffer))
        return false;
    return DatagenWriteFile(ctx.dataDir + "configs/animations/" + cfg.name + ".cfg", buffer.GetData(),
                            static_cast<size_t>(buffer.GetPos()));
}

bool GenerateStateAnimations(const DatagenContext& ctx)
{
    RegisterStateAnimationClasses();
    // The human over its own clips, one entry per state: the walks and runs with their pace, dying and the
    // attacks played once.
    StateAnimationCfg human;
    human.name = StrDup("human_0");
    human.id = 1;
    human.m_model = StrDup("sample_human.glm");
    human.m_folderPath = StrDup("data/models/anims");
    const struct
    {
        const char* state;
        const char* clip;
        float speed; // world units per second
        bool repeatable;
    } humanStates[16] = {{"IDLE", "idle", 0.0f, true},          {"IDLE_FIGHT", "idle", 0.0f, true},
                         {"WALKING", "walk", 1.2f, true},       {"RUNNING", "walk_fast", 2.0f, true},
                         {"DIE", "die", 0.0f, false},           {"SWIM", "walk", 1.0f, true},
                         {"JUMP", "run", 4.0f, true},           {"CLIMB", "idle", 0.0f, true},
                         {"WALK_L", "strafe_l", 1.0f, true},    {"WALK_R", "strafe_r", 1.0f, true},
                         {"RUN_L", "strafe_l", 2.0f, true},     {"RUN_R", "strafe_r", 2.0f, true},
                         {"WALK_BACK", "back", 1.0f, true},     {"VEH_GLIDER", "idle", 0.0f, true},
                         {"ATTACK_PIERCE", "die", 0.0f, false}, {"ATTACK_SWING", "die", 0.0f, false}};
    for (const auto& st : humanStates)
    {
        PAnimStatePack* pack = ModelGenPack(st.state, {st.clip});
        pack->animations.items[0]->m_speed = st.speed;
        pack->animations.items[0]->m_repeatable = st.repeatable;
        human.statePacks.Push(pack);
    }
    StateAnimationCfg moose;
    moose.name = StrDup("moose");
    moose.id = 2;
    moose.m_model = StrDup("sample_column.glm");
    moose.m_folderPath = StrDup("data/models/anims");
    moose.statePacks.Push(ModelGenPack("IDLE", {"glm"}));
    moose.statePacks.Push(ModelGenPack("WALKING", {"sample_column_unbend.gla"}));
    moose.statePacks.Push(ModelGenPack("RUNNING", {"sample_column_unbend.gla", "glm"}));
    moose.statePacks.Push(ModelGenPack("REACT", {"glm"}));
    moose.statePacks.Push(ModelGenPack("SWIM", {"sample_column_unbend.gla"}));
    // The deer over its own clips: each state one entry with its pace; the short action plays once.
    StateAnimationCfg deer;
    deer.name = StrDup("deer");
    deer.id = 3;
    deer.m_model = StrDup("sample_deer.glm");
    deer.m_folderPath = StrDup("data/models/anims");
    const struct
    {
        const char* state;
        const char* clip;
        float speed; // world units per second
        bool repeatable;
    } deerStates[5] = {{"IDLE", "stand", 0.0f, true},
                       {"WALKING", "walk", 1.5f, true},
                       {"RUNNING", "run", 6.0f, true},
                       {"REACT", "action", 0.0f, false},
                       {"SWIM", "swim", 1.0f, true}};
    for (const auto& st : deerStates)
    {
        PAnimStatePack* pack = ModelGenPack(st.state, {st.clip});
        pack->animations.items[0]->m_speed = st.speed;
        pack->animations.items[0]->m_repeatable = st.repeatable;
        deer.statePacks.Push(pack);
    }
    return ModelGenWriteCfg(ctx, human) && ModelGenWriteCfg(ctx, moose) && ModelGenWriteCfg(ctx, deer) &&
           DatagenWriteText(ctx.dataDir + "configs/animations/animations.lst", "human_0\nmoose\ndeer\n");
}
} // namespace

DATAGEN_STEP(state_animations, 41, GenerateStateAnimations);
