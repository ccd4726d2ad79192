#include "SDK/Graphics/Model/Model.h"

#include <iterator>

namespace
{
// Strides by vertex layout id; id 7 has no layout.
constexpr uint32_t kModelVertexStrides[] = {12, 16, 20, 32, 24, 36, 36, 0,  8,  12, 16, 20, 16, 32, 48, 16, 24,
                                            36, 52, 8,  20, 40, 56, 4,  28, 44, 24, 64, 1,  1,  32, 16, 20, 48};
static_assert(std::size(kModelVertexStrides) == 34);
} // namespace

uint32_t GetVertexTypeStride(uint8_t vertexType)
{
    return vertexType < std::size(kModelVertexStrides) ? kModelVertexStrides[vertexType] : 0;
}

void* Mesh::GetVertexData() const
{
    if (model)
        model->RestoreSourceData();
    return vertices;
}

void* Model::RestoreSourceData()
{
    // Nothing releases source data yet, so what is in memory is all there is.
    if (meshCount == 0 || !meshes)
        return nullptr;
    return meshes[0].vertices;
}
