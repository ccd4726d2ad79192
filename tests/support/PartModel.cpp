/*
 * Builds a grid of box parts as a model and sets up a mesh indexer over its meshes.
 * CreatePartModel makes the boxes, then has ConvertMeshToTangentLayout widen each vertex from 8
 * floats to 14; CreatePartIndexer takes the finished model.
 */
#include "support/PartModel.h"

#include "SDK/Graphics/MeshIndexer.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"

#include <cstring>
#include <string>
#include <vector>

void ConvertMeshToTangentLayout(Mesh& mesh, float tangentW)
{
    const float* source = static_cast<const float*>(mesh.vertices);
    uint8_t* packed = new uint8_t[mesh.vertexCount * 56];
    for (uint32_t k = 0; k < mesh.vertexCount; ++k)
    {
        const float* s = source + k * 8;
        const float v[14] = {s[0], s[1], s[2], s[3], s[4], s[5], 1.0f, 0.0f, 0.0f, tangentW, 0.0f, 0.0f, s[6], s[7]};
        std::memcpy(packed + k * 56, v, sizeof(v));
    }
    // The old array is freed only after the last vertex is read from it. The mesh must still hold
    // 8 floats per vertex on entry, as its vertex type is not checked.
    delete[] static_cast<uint8_t*>(mesh.vertices);
    mesh.vertices = packed;
    mesh.vertexType = 22;
}

Model* CreatePartModel(int parts, float half)
{
    std::vector<ShapeMesh> shapes;
    const int columns = 8;
    const int rows = (parts + columns - 1) / columns;
    for (int i = 0; i < parts; ++i)
    {
        ShapeMesh box = MakeBoxShape(("part" + std::to_string(i)).c_str(), half * 2.0f, half * 2.0f, half * 2.0f);
        // With 10 parts there are 2 rows, and part 9 falls in column 1, row 1: x = (1 - 3.5) * 1.2
        // = -3.0, y = (1 - 0.5) * 1.2 = 0.6.
        box.transform.SetTranslation(Vector3((i % columns - (columns - 1) * 0.5f) * 1.2f,
                                             (i / columns - (rows - 1) * 0.5f) * 1.2f, 0.0f));
        shapes.push_back(box);
    }
    Model* model = CreateModelFromShapes(shapes);
    for (uint32_t i = 0; i < model->meshCount; ++i)
        ConvertMeshToTangentLayout(model->meshes[i], 1.0f);
    model->ComputeBufferSizes();
    return model;
}

std::unique_ptr<MeshIndexer> CreatePartIndexer(Model& model, const Matrix& world)
{
    auto indexer = std::make_unique<MeshIndexer>();
    for (uint32_t i = 0; i < model.meshCount; ++i)
    {
        const int entry = indexer->AddMesh(0);
        indexer->SetMesh(entry, 0, 0, &model.meshes[i]);
    }
    indexer->Build();
    for (uint32_t i = 0; i < model.meshCount; ++i)
    {
        // Uses the mesh index as the entry number, which relies on AddMesh numbering entries from
        // 0 in call order.
        indexer->SetVisible(int(i), 1);
        indexer->SetBoneMatrixProduct(int(i), world, model.meshes[i].transform);
    }
    return indexer;
}
