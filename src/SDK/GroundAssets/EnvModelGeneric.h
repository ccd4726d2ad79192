#pragma once
// EnvModelGeneric: the drawn model of an environment prop kind: its file name, its material (the
// ENVTYPE_* of EnvPropsLayer.h) and the loaded model whose meshes are its level-of-detail meshes, each
// with its own texture, drawn from the model's shared vertex and index buffers. The model belongs to the
// model cache, not to this object.
#include "SDK/GroundAssets/EnvPropsLayer.h"

#include <cstdint>
#include <string>

class Model;

class EnvModelGeneric
{
public:
    // 9 (ice) for ENVTYPE_ICE, 2 for every other material.
    int GetSurfaceKind() const { return material == ENVTYPE_ICE ? 9 : 2; }

    std::string fileName;
    uint8_t material = ENVTYPE_UNSET;
    Model* model = nullptr; // not owned: the model cache's
};
