// Feeds arbitrary bytes as the text form of a part configuration tree (PartCfg) and builds the assembled
// tank's part tree from it over a fixed set of components, one of every part kind, whose models are made in
// memory. The tree is then stepped, sent events, scrolled, shot, damaged and hidden, and freed.
#include "FuzzSupport.h"

#include "Game/Configs/ComponentCfg.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/CreateTankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartTracks.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <vector>

namespace
{
// One mesh of the in-memory model. The parent is an index into the same node list, with -1 for a
// root, so inserting a row shifts every parent number that points past it.
struct FuzzNode
{
    const char* name;
    int parent;
    float x, y, z;
};

void FuzzModel(const char* file, const std::vector<FuzzNode>& nodes)
{
    Model* model = new Model();
    model->AddRef(); // kept for the whole run
    // The whole mesh array is sized before the loop because parent and child links are raw
    // pointers into it; growing it later would leave them dangling.
    model->AllocateMeshes(static_cast<uint32_t>(nodes.size()));
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        Mesh& mesh = model->meshes[i];
        mesh.name = ModelCopyText(nodes[i].name);
        mesh.nameSum = ModelNameSum(mesh.name);
        mesh.transform.SetTranslation(Vector3(nodes[i].x, nodes[i].y, nodes[i].z));
        // Both transforms get the same translation, with nothing added from the parent: a node's
        // coordinates are used as given at either level.
        mesh.localTransform = mesh.transform;
        mesh.boundsMin = Vector3(-0.5f, -0.5f, -0.5f);
        mesh.boundsMax = Vector3(0.5f, 0.5f, 0.5f);
        if (nodes[i].parent >= 0)
        {
            mesh.parent = &model->meshes[nodes[i].parent];
            mesh.parent->children.Add(&mesh);
        }
    }
    model->boundsMin = Vector3(-2, -1, -3);
    model->boundsMax = Vector3(2, 1, 3);
    model->SetFileName(file);
}

// The new component is handed to the manager singleton and not freed here, so it stays available
// to later inputs.
void FuzzComponent(const char* name, int type, const char* file)
{
    ComponentCfg* c = new ComponentCfg();
    c->SetName(name);
    c->type = type;
    c->model = ModelCopyText(file);
    ComponentMgr::GetInstance().Add(c);
}

void FuzzSetUp()
{
    // The fuzzer calls the entry point many times in one process; without this flag each input
    // would add the same components again.
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    // Parents count from 0 in reading order: "shock" has parent 4, "pivot", which has parent 0,
    // "base_c"; "rocket_00" hangs from "shock" at 5.
    FuzzModel("fuzz/all.POD", {{"base_c", -1, 0, 0, 0},     {"base", -1, 0, 0, 0},      {"base_c_dmg", -1, 0, 0, 0},
                               {"skirt", -1, 0, 0, 0},      {"pivot", 0, 0, 1, 0},      {"shock", 4, 0, 1, 0},
                               {"barrel", 1, 0, 0, -1},     {"ph_flame0", 6, 0, 0, -2}, {"ph_flame", 6, 0, 0, -2},
                               {"track_left", -1, -1, 0, 0}, {"wheel_0", 9, -1, 0, -1}, {"wheel_logic", 9, -1, 0, 1},
                               {"track_right", -1, 1, 0, 0}, {"wheel_1", 12, 1, 0, -1}, {"slot_tracks", -1, 0, 0, 0},
                               {"rocket_00", 5, 0, 1, 0},   {"mine", 1, 0, 0, 1},       {"wire1", 1, 0, 1, 0},
                               {"base_mov", 1, 0, 1, 0},    {"ph_effect1", 0, 0, 1, 0}, {"a", -1, 1, 1, 1}});
    // All the components share the one model above, so its node list has to serve every kind here.
    // The last entry carries type -1 instead of a named kind.
    const struct
    {
        const char* name;
        int type;
    } components[] = {{"b", BODY_TANK},     {"t", TURRET_ROCKET}, {"g", PRIWPN_TRIPLE}, {"k", TRACK_SKIRT},
                      {"w", TRACK_WHEELS},  {"r", PRIWPN_ROCKET}, {"m", SECWPN_MORTAR}, {"n", SECWPN_MINES_L},
                      {"a", ACC_ANTENNA},   {"e", ACC_ENGINE},    {"v", ACC_VISOR},     {"l", ACC_LOADER},
                      {"d", DECO_XLARGE},   {"x", -1}};
    for (const auto& c : components)
        FuzzComponent(c.name, c.type, "fuzz/all.POD");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    FuzzSetUp();
    if (size > 65536)
        return 0;
    PartCfg cfg;
    DataBuffer buffer(static_cast<const void*>(data), static_cast<int>(size));
    SerializatorTXT reader(0);
    reader.Read(&cfg, &buffer);
    AsmTexBuilder builder;
    TankAsmPart* root = CreateTankAsmPart(&cfg, nullptr, &builder);
    if (!root)
        return 0;
    FrameTime = 1.0f / 30.0f;
    // The first byte does double duty: it is part of the configuration text and also the number, 0
    // to 255, that varies the calls below. Byte 65 gives event value -35, muzzle index 62, damage
    // index 63 and detail level 1.
    const int extra = size > 0 ? data[0] : 0;
    for (int i = 0; i < 3; ++i)
    {
        root->SendEvent(9, static_cast<float>(extra) - 100.0f);
        root->UpdateRecursive();
    }
    // Parts are gathered before the calls that change them. The array only borrows pointers into
    // the tree and must not be used once the root is deleted.
    Array<TankAsmPart*> parts;
    for (int category = 0; category < 8; ++category)
        root->CollectChildrenOfKind(category, parts);
    for (TankAsmPart* part : parts)
    {
        part->OnShot(1.0f, extra);
        part->StartReload(2.0f);
        // The index runs from -3 to 252, so negative and very large values both reach the lookup.
        part->GetMuzzleTransform(extra - 3);
        if (TankAsmPartTracks* tracks = part->AsTracks())
        {
            tracks->ScrollTracks(static_cast<float>(extra), -0.5f);
            tracks->GetWheelContactPoint(extra & 1);
            Array<AsmMesh*> wheels;
            // This event carries the address of a mesh array as its payload, so the pointer type
            // must match what the handler expects.
            tracks->HandleEvent(17, &wheels);
        }
        part->SetMeshDamageByIndex(1, extra - 2);
    }
    root->SetDamageLevel(1, true);
    root->SetLod(extra % 4);
    // The last update and the bounds query run on a hidden tree.
    root->SetVisible(false, true, true);
    root->UpdateRecursive();
    TankAsmPart::Bounds bounds;
    root->GetBounds(bounds, true);
    // The root goes while the builder and the configuration it was created from are still in
    // scope.
    delete root;
    return 0;
}
