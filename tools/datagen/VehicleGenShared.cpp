/*
 * Places ShapeMesh shapes, gathers them into a PodScene and stores scenes or config records under
 * the context's data folder. DatagenShapeAt sets a shape's transform, and DatagenShapeScene turns
 * shapes and named markers into nodes. DatagenSavePod and DatagenSaveConfig both serialize into
 * memory first and write the file from there.
 */
#include "VehicleGenShared.h"

#include "Datagen.h"

#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"

ShapeMesh DatagenShapeAt(ShapeMesh s, float x, float y, float z)
{
    s.transform = MakeTranslationMatrix(Vector3{x, y, z});
    return s;
}

PodScene DatagenShapeScene(const std::vector<ShapeMesh>& shapes,
                           const std::vector<std::pair<std::string, Vector3>>& markers)
{
    PodScene scene;
    // Mesh nodes come first, so node i and mesh i belong together; markers follow uncounted. Three
    // shapes and two markers give numMeshNode 3 and five nodes.
    scene.numMeshNode = static_cast<uint32_t>(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        scene.meshes.push_back(MakePodMeshFromShape(shapes[i]));
        PodNode node;
        node.idx = static_cast<int32_t>(i);
        node.name = shapes[i].name;
        node.matrix.assign(shapes[i].transform.m, shapes[i].transform.m + 16);
        scene.nodes.push_back(std::move(node));
    }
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
