/*
 * Sorts a model's meshes, by suffixes in their names, into a table of detail level against intact
 * or damaged look, then draws the cell that lod and damageLevel select. A loading constructor
 * fills the table first, because the texture lookup needs mainMesh and UpdateMatrix comes after
 * localMatrix is set. The base node draws itself until it has an indexer entry; from then on its
 * Render returns early and changes of look and visibility are passed to that entry. The muzzle
 * flash leaves the table empty and draws a mesh of another model, while the swaying node fills one
 * cell and turns it over time.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"

#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "SDK/Graphics/MeshIndexer.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelMaterial.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace asm_mesh
{
bool ContainsAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

std::string Lowered(const char* name)
{
    std::string text = name ? name : "";
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Each entry's suffixes; an empty suffix matches every name.
const char* const kLodSuffixes[kAsmLodCount][2] = {{"", "_lod0"}, {"_lod001", "_lod1"}, {"_lod002", "_lod2"}};
const char* const kLookSuffixes[kAsmLookCount][2] = {{"", nullptr}, {"_dmg", nullptr}};

// An empty suffix matches even a null name, so level 0 and look 0 accept everything:
// "hull_lod001_dmg" passes for both. A match there proves nothing until the coarser levels and the
// damaged look have been ruled out. Null slots are padding.
bool MatchesEntry(const char* name, const char* const (&suffixes)[2])
{
    for (const char* suffix : suffixes)
        if (suffix && (!suffix[0] || (name && std::strstr(name, suffix))))
            return true;
    return false;
}
} // namespace asm_mesh

bool MatchesLodSuffix(const char* name, int lod)
{
    return lod >= 0 && lod < kAsmLodCount && asm_mesh::MatchesEntry(name, asm_mesh::kLodSuffixes[lod]);
}

bool MatchesDamageSuffix(const char* name, int look)
{
    return look >= 0 && look < kAsmLookCount && asm_mesh::MatchesEntry(name, asm_mesh::kLookSuffixes[look]);
}

AsmMesh::AsmMesh(AsmNode* parent) : AsmNode(parent)
{
    Reset();
    UpdateMatrix();
}

// Reset has to come before fillMissing is stored, since it sets that flag back to true.
AsmMesh::AsmMesh(Model* model, const char* meshName, AsmTexBuilder* texBuilder, AsmNode* parent, bool fill)
    : AsmNode(parent)
{
    Reset();
    fillMissing = fill;
    SetName(meshName);
    LoadMeshes(model, meshName);
    RegisterTexture(model, texBuilder);
    UpdateMatrix();
}

void AsmMesh::RegisterTexture(Model* model, AsmTexBuilder* texBuilder)
{
    if (!mainMesh || !texBuilder)
        return;
    const ModelMaterial* material = mainMesh->GetMaterial();
    if (material && material->texturePath && material->texturePath[0])
    {
        texBuilder->AddMesh(this, material->texturePath);
        return;
    }
    // No texture named: the model's own name stands for it ("hull.POD" -> "hull_D.tga").
    if (!model || !model->fileName)
        return;
    std::string name(model->fileName);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    name += "_D.tga";
    texBuilder->AddMesh(this, name.c_str());
}

void AsmMesh::RegisterWithIndexer(MeshIndexer* meshIndexer)
{
    if (!meshIndexer || indexer)
        return;
    const int32_t entry = meshIndexer->AddMesh(indexerGroup);
    // On a refusal indexer stays null, so the node goes on drawing itself and may try again later.
    if (entry < 0)
        return;
    indexer = meshIndexer;
    indexerEntry = entry;
    for (int level = 0; level < kAsmLodCount; ++level)
        for (int look = 0; look < kAsmLookCount; ++look)
            if (variants[level][look])
                meshIndexer->SetMesh(entry, level, look, variants[level][look]);
    meshIndexer->SetVisible(entry, visible && shown ? 1 : 0);
    meshIndexer->SetVariant(entry, static_cast<uint8_t>(damageLevel));
}

void AsmMesh::SetDamageLevel(int look)
{
    // Compared before the base call, while damageLevel still holds the old look.
    const bool changed = damageLevel != look;
    AsmNode::SetDamageLevel(look);
    if (changed && indexer && indexerEntry >= 0)
        indexer->SetVariant(indexerEntry, static_cast<uint8_t>(look));
}

void AsmMesh::Reset()
{
    for (auto& level : variants)
        level[0] = level[1] = nullptr;
    collisionMesh = nullptr;
    mainMesh = nullptr;
    texD = texN = nullptr;
    damageLevel = 0;
    lod = 0;
    hasDamageVariant = false;
    lodBias = 0;
    shown = visible = fillMissing = true;
}

// With localOnly the indexer entry keeps its former state. The entry is told only when the value
// changes, so repeating the same value sends nothing.
void AsmMesh::SetVisible(bool on, bool localOnly)
{
    const bool changed = visible != on;
    visible = on;
    if (!localOnly && changed && indexer && indexerEntry >= 0)
        indexer->SetVisible(indexerEntry, visible && shown ? 1 : 0);
}

void AsmMesh::SetShown(bool on)
{
    const bool changed = shown != on;
    shown = on;
    if (changed && indexer && indexerEntry >= 0)
        indexer->SetVisible(indexerEntry, visible && shown ? 1 : 0);
}

// Expects a table fresh from Reset: cells, mainMesh and collisionMesh left from an earlier load
// are not cleared here, and a mainMesh already set is kept.
void AsmMesh::LoadMeshes(Model* model, const char* meshName)
{
    if (excludePatterns.Length() == 0)
    {
        excludePatterns.Add(String("_mov"));
        excludePatterns.Add(String("collision"));
    }
    if (!model || !meshName)
        return;
    Array<Mesh*> found = model->FindMeshes(meshName);
    // Helpers of this very node (name, name_mov, name_collision) are dropped; longer names such as
    // "gun2_mov" under node "gun" belong to other nodes' helpers only by accident and stay.
    const size_t prefix = std::strlen(meshName);
    // Walks backwards so that RemoveAt does not shift entries still to be visited.
    for (int i = found.Length() - 1; i >= 0; --i)
    {
        const char* full = found[i]->name;
        if (std::strncmp(full, meshName, prefix) != 0 || (full[prefix] != '\0' && full[prefix] != '_'))
            continue;
        const std::string lowered = asm_mesh::Lowered(full);
        for (const String& pattern : excludePatterns)
            if (lowered.find(pattern.c_str()) != std::string::npos)
            {
                found.RemoveAt(i);
                break;
            }
    }
    for (int level = 0; level < kAsmLodCount; ++level)
        for (int look = 0; look < kAsmLookCount; ++look)
            for (Mesh* mesh : found)
            {
                const std::string lowered = asm_mesh::Lowered(mesh->name);
                const char* text = lowered.c_str();
                if (lowered.empty() || !MatchesDamageSuffix(text, look) || !MatchesLodSuffix(text, level))
                    continue;
                // Level 0 matches every name, so "gun_lod1" would land in both rows without this
                // test. The look test below does the same for "_dmg" names in the intact column.
                if (level == 0 && (MatchesLodSuffix(text, 1) || MatchesLodSuffix(text, 2)))
                    continue;
                if (look == 0 && MatchesDamageSuffix(text, 1))
                    continue;
                if (look == 1)
                    hasDamageVariant = true;
                // When several meshes fit one cell, the last one found wins.
                variants[level][look] = mesh;
            }
    bool firstIntact = false;
    // Searches finest level first and intact before damaged: i = 3 is level 1, damaged. An even i
    // means the main mesh is an intact one.
    for (int i = 0; i < kAsmLodCount * kAsmLookCount && !mainMesh; ++i)
        if ((mainMesh = variants[i / 2][i % 2]) != nullptr)
            firstIntact = i % 2 == 0;
    if (mainMesh)
        localMatrix = mainMesh->transform;
    // Fills gaps so that any level and look has something to draw. With only "hull" and "hull_dmg"
    // in the model, levels 1 and 2 get "hull" in both looks, because an empty damaged cell copies
    // the intact cell of its own level. A damaged main mesh is not spread, as it would then stand
    // in for the intact look.
    if (fillMissing && mainMesh && firstIntact)
        for (auto& level : variants)
        {
            if (!level[0])
                level[0] = mainMesh;
            if (!level[1])
                level[1] = level[0];
        }
    for (Mesh* mesh : model->FindMeshes("*collision*"))
        if (std::strstr(mesh->name, meshName))
        {
            collisionMesh = mesh;
            break;
        }
    if (!collisionMesh && (std::strcmp(meshName, "base") == 0 || std::strcmp(meshName, "base_c") == 0))
        collisionMesh = model->FindMesh("collision");
    // Runs after the filling step, so without a real level 2 mesh this can be the main mesh. It
    // stays null if that cell is empty too.
    if (!collisionMesh)
        collisionMesh = variants[2][0];
}

Mesh* AsmMesh::GetCurrentMesh() const
{
    if (lod < 0 || lod >= kAsmLodCount || damageLevel < 0 || damageLevel >= kAsmLookCount)
        return nullptr;
    return variants[lod][damageLevel];
}

// Rewrites the table in place, so calls add up: a bias of 1 gives rows 1, 2, 2 and a second one
// gives 2, 2, 2. Going upwards lets a positive bias read rows not yet overwritten.
// RegisterWithIndexer copies the table's pointers out, so set the bias before it.
void AsmMesh::SetLodBias(int bias)
{
    lodBias = static_cast<uint8_t>(bias);
    for (int level = 0; level < kAsmLodCount; ++level)
    {
        int from = level + bias;
        from = from < 0 ? 0 : (from > kAsmLodCount - 1 ? kAsmLodCount - 1 : from);
        variants[level][0] = variants[from][0];
        variants[level][1] = variants[from][1];
    }
}

bool AsmMesh::ContainsModelMesh(const Mesh* mesh) const
{
    // The null test matters because empty cells are null and would otherwise match a null mesh.
    for (const auto& level : variants)
        if (mesh && (level[0] == mesh || level[1] == mesh))
            return true;
    return false;
}

bool AsmMesh::IsEmpty() const
{
    for (const auto& level : variants)
        if (level[0] || level[1])
            return false;
    return true;
}

// Takes effect at the next LoadMeshes, which puts the default patterns back if the list is empty.
// Patterns are searched in lower-cased names, so they must be lower case themselves.
void AsmMesh::SetExcludePatterns(const Array<String>& list)
{
    excludePatterns = list;
}

void AsmMesh::FilterBaseMeshes(Array<Mesh*>& meshes)
{
    for (int i = meshes.Length() - 1; i >= 0; --i)
    {
        const char* name = meshes[i] ? meshes[i]->name : nullptr;
        std::string lowered = asm_mesh::Lowered(name);
        bool helper = asm_mesh::ContainsAny(lowered, {"_mov", "collision"});
        // Level and look suffixes are matched anywhere in the name, as the mesh tables match them.
        bool coarse = !name || !name[0] ||
                      asm_mesh::ContainsAny(lowered, {"_lod001", "_lod1", "_lod002", "_lod2", "_dmg"});
        if (helper || coarse)
            meshes.RemoveAt(i);
    }
}

void AsmMesh::Render(int pass, const Matrix& world)
{
    if ((indexer && indexerEntry >= 0) || (pass != 1 && pass != 7) || !shown || !visible)
        return;
    const Mesh* mesh = GetCurrentMesh();
    if (!mesh)
        return;
    const Matrix m = Matrix::Multiply(world, nodeMatrix);
    if (pass == 7)
        mesh->RenderFlat(m);
    else
        mesh->DrawWithProgram(m);
}

bool AsmMesh::GetBounds(Vector3& centre, Vector3& halfExtents) const
{
    if (!mainMesh)
        return false;
    const Vector3& a = mainMesh->boundsMin;
    const Vector3& b = mainMesh->boundsMax;
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    // The bits of i pick min or max per axis: i = 5 is (b.x, a.y, b.z). All eight corners are
    // needed because a rotation can make any of them the extreme; a cube of half size 1 turned 45
    // degrees about x gets half extents 1, 1.414, 1.414.
    for (int i = 0; i < 8; ++i)
    {
        const Vector3 p = nodeMatrix.TransformPoint(Vector3(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z));
        lo = Vector3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
        hi = Vector3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
    centre = (hi + lo) * 0.5f;
    halfExtents = (hi - lo) * 0.5f;
    return true;
}

// Only the place comes from the gun's model. The variant table stays empty, so IsEmpty is true for
// this node although it can draw.
AsmMeshGunfire::AsmMeshGunfire(Model* model, const char* meshName, AsmNode* parent) : AsmMesh(parent)
{
    SetName(meshName);
    if (model && meshName)
    {
        const size_t n = std::strlen(meshName);
        for (uint32_t i = 0; i < model->meshCount; ++i)
        {
            const Mesh& mesh = model->meshes[i];
            if (mesh.name && std::strncmp(mesh.name, meshName, n) == 0)
            {
                localMatrix = mesh.transform;
                break;
            }
        }
    }
    if (Model* flash = LoadModel(kFlashModel))
        flashMesh = flash->FindMesh("fire1");
    // The flash shows only for the frames after a shot.
    shown = false;
    UpdateMatrix();
}

void AsmMeshGunfire::Render(int pass, const Matrix& world)
{
    if (pass != 0 || !shown || !flashMesh)
        return;
    flashMesh->DrawWithProgram(Matrix::Multiply(world, nodeMatrix));
}

AsmMeshDummy::AsmMeshDummy(Model* model, const char* meshName, AsmNode* parent) : AsmMesh(parent)
{
    SetName(meshName);
    LoadMeshes(model, meshName);
    UpdateMatrix();
}

AsmMeshMov::AsmMeshMov(Model* model, const char* meshName, AsmTexBuilder* texBuilder, AsmNode* parent)
    : AsmMesh(parent)
{
    SetName(meshName);
    Mesh* mesh = model && meshName ? model->FindMesh(meshName) : nullptr;
    if (mesh)
    {
        const std::string lowered = asm_mesh::Lowered(mesh->name);
        const char* text = lowered.c_str();
        // Coarsest level first, since level 0 would match any name. Just one cell is filled, so a
        // "_dmg" mesh draws and sways only while damageLevel is 1.
        const int level = MatchesLodSuffix(text, 2) ? 2 : (MatchesLodSuffix(text, 1) ? 1 : 0);
        const int look = MatchesDamageSuffix(text, 1) ? 1 : 0;
        variants[level][look] = mesh;
        mainMesh = mesh;
        localMatrix = mesh->transform;
        RegisterTexture(model, texBuilder);
    }
    else
    {
        // Once per run: a model that names a swaying companion without its mesh is a data fault.
        static bool s_reportedOnce = false;
        if (!s_reportedOnce)
        {
            s_reportedOnce = true;
            ReportAssert("ERROR", "no mov mesh", __FILE__, __LINE__, &s_reportedOnce);
        }
    }
    // The sum gives each name its own rhythm in UpdateAt; nodes with equal names sway in step.
    for (const char* c = name; c && *c; ++c)
        nameSum += static_cast<signed char>(*c);
    UpdateMatrix();
}

void AsmMeshMov::Update()
{
    UpdateAt(GetTimeSeconds());
}

// The pose depends on the given time and not on the previous frame, so skipped updates do no harm.
// A hidden node keeps its last pose.
void AsmMeshMov::UpdateAt(float seconds)
{
    if (!shown || !GetCurrentMesh() || !std::isfinite(seconds))
        return;
    const float p = static_cast<float>(nameSum % 1000) / 1000.0f;
    const float w = std::sin((p + 5.0f) * seconds - 1.0f) * std::sin((10.0f * p + 10.0f) * seconds - 3.0f);
    // w runs from -1 to 1. With nameSum 500, p is 0.5 and the range is scaled by 0.9: at full
    // amplitude the default angles give -10 to 8 degrees, at amplitude 0.5 -10 to -1. At amplitude
    // 0 the node rests at minAngle.
    const float degrees = minAngle + (maxAngle - minAngle) * (0.2f * p + 0.8f) * amplitude * (w + 1.0f) * 0.5f;
    const float a = degrees * 0.017453292f;
    const float c = std::cos(a), s = std::sin(a);
    // Rows 1 and 2 of the identity turned about x; m[4c + r] is row r, column c.
    extraMatrix = Matrix();
    extraMatrix.m[1 + 4 * 1] = c;
    extraMatrix.m[1 + 4 * 2] = s;
    extraMatrix.m[2 + 4 * 1] = -s;
    extraMatrix.m[2 + 4 * 2] = c;
    UpdateMatrix();
}

void AsmMeshMov::SetSpeed(float speed)
{
    if (!std::isfinite(speed))
        return;
    const float a = std::fabs(speed) / 10.0f;
    amplitude = a > 1.0f ? 1.0f : a;
}

AsmMeshTrack::AsmMeshTrack(Model* model, const char* meshName) : AsmMesh(nullptr)
{
    SetName(meshName);
    LoadMeshes(model, meshName);
    // Must be set before RegisterWithIndexer, which passes the group on when it creates the entry.
    indexerGroup = 1;
    UpdateMatrix();
}

float AsmMeshTrack::WrapScroll(float value, float delta)
{
    if (!std::isfinite(value) || !std::isfinite(delta))
        return value;
    // fmod keeps the sign of its input, so scroll 0.2 with delta -0.5 gives -0.3, which the next
    // step lifts to 0.7.
    float wrapped = std::fmod(value + delta, 1.0f);
    if (wrapped < 0.0f)
        wrapped += 1.0f;
    // A tiny negative remainder can round up to exactly 1.
    return wrapped >= 1.0f ? 0.0f : wrapped;
}
