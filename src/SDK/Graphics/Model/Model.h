#pragma once
// Model: a shared mesh model, a flat array of Mesh records. Only what the mesh ray test needs so far.
#include <cstdint>

#include "SDK/Graphics/Model/Mesh.h"

class Model
{
  public:
    Model() = default;
    virtual ~Model() = default;

    // Makes every mesh's vertex and index source data present (re-reading the model's file when it has been
    // released) and returns the first mesh's vertex data; null when the data cannot be made present.
    void* RestoreSourceData();

    Mesh* meshes = nullptr; // not owned yet: the loaders will own their arrays
    uint32_t meshCount = 0;
};
