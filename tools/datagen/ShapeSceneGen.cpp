/*
 * Turns shapes made in code into POD model files and writes configuration records as text. For a
 * model, shapes are placed, given a texture where they have none, gathered into a scene and then
 * saved; texturing edits the shape list, so it belongs before the scene is made from it. Records
 * are serialized into a memory buffer first and reach the disk only if that succeeds. The drill
 * entries build on the record writer and finish by rewriting the missions list.
 */
#include "ShapeSceneGen.h"

#include "Datagen.h"

#include "Game/Configs/MapInfoCfg.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Misc.h"

#include <filesystem>
#include <fstream>
#include <iterator>

// Works on its own copy, so one shape can be placed many times. The translation replaces the
// transform instead of multiplying it: a rotation or scale set earlier is lost.
ShapeMesh DatagenShapeAt(ShapeMesh s, float x, float y, float z)
{
    s.transform = MakeTranslationMatrix(Vector3{x, y, z});
    return s;
}

PodScene DatagenShapeScene(const std::vector<ShapeMesh>& shapes,
                           const std::vector<std::pair<std::string, Vector3>>& markers, bool withTangents)
{
    PodScene scene;
    for (const ShapeMesh& s : shapes)
        AddPodMeshNode(scene, s, withTangents);
    // Markers follow the meshes because a POD file keeps its mesh nodes at the front of the node
    // list.
    for (const auto& [name, at] : markers)
    {
        PodNode node;
        node.name = name;
        node.position = {at.x, at.y, at.z};
        scene.nodes.push_back(std::move(node));
    }
    return scene;
}

bool DatagenSavePod(const DatagenContext& ctx, const std::string& relativePath, const PodScene& scene)
{
    std::vector<uint8_t> bytes;
    WritePodScene(scene, bytes);
    return DatagenWriteFile(ctx.dataDir + relativePath, bytes.data(), bytes.size());
}

bool DatagenTextureShapes(const DatagenContext& ctx, const std::string& relativePath, std::vector<ShapeMesh>& shapes,
                          const uint8_t colour[3], const char* texture)
{
    std::string name = texture ? texture : "";
    bool ok = true;
    // An empty texture name counts as none given, just like null.
    if (name.empty())
    {
        // For "models/ground/bunker.POD" the base is "models/ground/bunker" and the name
        // "bunker_D.tga". The path needs its extension, as the cut is made at the last dot.
        const std::string base = relativePath.substr(0, relativePath.rfind('.'));
        ok = DatagenWritePartTextures(ctx.dataDir + base, colour);
        name = base.substr(base.rfind('/') + 1) + "_D.tga";
    }
    // Shapes that already name a texture keep it, so parts with different textures can share one
    // list.
    for (ShapeMesh& shape : shapes)
        if (shape.texture.empty())
            shape.texture = name;
    return ok;
}

bool DatagenSaveConfig(const DatagenContext& ctx, const std::string& relativePath, Serializable* record)
{
    DataBufferExpandable buffer(4096);
    SerializatorTXT serializer(0);
    return serializer.Write(record, &buffer) &&
           DatagenWriteFile(ctx.dataDir + relativePath, buffer.GetData(), static_cast<size_t>(buffer.GetPos()));
}

// Takes a full path, not one relative to the data folder. A folder that cannot be created raises a
// filesystem exception instead of returning false.
bool DatagenWriteRecord(Serializable* record, const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    DataBufferExpandable text(4096);
    SerializatorTXT serializer(0);
    return serializer.Write(record, &text) && DatagenWriteFile(path, text.GetData(), size_t(text.GetPos()));
}

bool DatagenAddDrillEntries(const DatagenContext& ctx, const char* edt, const DatagenDrillEntry* rows, size_t count)
{
    const std::string folder = ctx.dataDir + "configs/missions/";
    std::string list;
    {
        // The inner scope closes the file before it is rewritten below. Binary mode keeps the CRLF
        // line ends as they are, and a list that cannot be opened counts as empty. An existing
        // list must end with a line break, or the first new name joins its last line.
        std::ifstream in(folder + "missions.lst", std::ios::binary);
        list.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool ok = true;
    for (size_t i = 0; i < count; ++i)
    {
        const DatagenDrillEntry& row = rows[i];
        MapInfoCfg mission;
        mission.SetDefaults();
        mission.type = StrDup("SCRIPT");
        mission.scriptType = row.scriptType;
        mission.campaignId = 0;
        mission.locked = false;
        mission.spawnIndex = 0;
        mission.difficulty = 1.0f;
        mission.region = 5;
        mission.edt = StrDup(edt);
        mission.strTitle = StrDup("sample_drill_title");
        mission.strBriefing = StrDup("sample_drill_briefing");
        mission.missionParams = row.params ? StrDup(row.params) : nullptr;
        // After one failure no further record is written, and the final return then leaves
        // missions.lst untouched, so the list never gains a name whose record failed.
        ok = ok && DatagenWriteRecord(&mission, folder + row.name + ".cfg");
        // Names are not compared with those already listed: a second call with the same rows lists
        // them twice.
        list += std::string(row.name) + "\r\n";
    }
    return ok && DatagenWriteText(folder + "missions.lst", list);
}
