#pragma once
// AsmNode: a named node of an assembled tank part: its place in the part (nodeMatrix = parent's nodeMatrix x
// localMatrix x extraMatrix), its name and the two state bytes the part drives (damage look, level of detail).
#include "SDK/math/Matrix.h"

#include <cstdint>

class AsmNode
{
public:
    // Names longer than this are cut: node names come from model files.
    static constexpr int kMaxNameLength = 511;

    explicit AsmNode(AsmNode* parent) : parent(parent) {}
    virtual ~AsmNode();
    AsmNode(const AsmNode&) = delete;
    AsmNode& operator=(const AsmNode&) = delete;

    virtual void SetDamageLevel(int look) { damageLevel = static_cast<int8_t>(look); }
    virtual void SetLod(int level) { lod = static_cast<int8_t>(level); }
    virtual int GetDamageLevel() const { return damageLevel; }
    virtual int GetLod() const { return lod; }
    // Frees the old name and keeps a copy (at most kMaxNameLength characters); null clears it.
    virtual void SetName(const char* text);
    virtual const char* GetName() const { return name; }
    // Per-frame step; only swaying nodes move.
    virtual void Update() {}

    // nodeMatrix = localMatrix x extraMatrix, then under the parent's nodeMatrix when there is a parent.
    void UpdateMatrix();

    AsmNode* parent = nullptr; // not owned
    Matrix nodeMatrix;
    Matrix localMatrix;
    Matrix extraMatrix;
    char* name = nullptr; // owned
    int8_t damageLevel = 0;
    int8_t lod = 0;
};
