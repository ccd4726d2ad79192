#include "ShapeSceneGen.h"

#include "Datagen.h"

#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"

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

bool DatagenSaveConfig(const DatagenContext& ctx, const std::string& relativePath, Serializable* record)
{
    DataBufferExpandable buffer(4096);
    SerializatorTXT serializer(0);
    return serializer.Write(record, &buffer) &&
           DatagenWriteFile(ctx.dataDir + relativePath, buffer.GetData(), static_cast<size_t>(buffer.GetPos()));
}
