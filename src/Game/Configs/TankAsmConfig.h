#pragma once
// TankAsmConfig: a build's assembly record: the part tree the tank model is drawn from (a body at the root,
// tracks, turret, guns, secondary weapons and accessories in the slots of the parts above them), the paint
// scheme and the asm seed the tree was built with. Owned by its stack; TankAsmGenerator fills it.
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/PaintScheme.h"

#include <cstdint>
#include <string>

class TankAsmModel;

class TankAsmConfig
{
public:
    // Scale 1, a paint scheme generated from a global draw, an empty root part, no model.
    TankAsmConfig();
    // A model built from the record forgets it (the stack may drop its record while the model is shown).
    ~TankAsmConfig();
    TankAsmConfig(const TankAsmConfig&) = delete;
    TankAsmConfig& operator=(const TankAsmConfig&) = delete;

    // Copies the scheme into m_paint and into the model's texture builder when there is one.
    void ApplyPaint(const PaintScheme& paint);
    // Deletes every part below part, deepest first; the part keeps its name and config.
    static void ClearParts(PartCfg& part);
    // Every part, in pre-order, draws its accessories from a state that starts at m_asmSeed.
    void PickAccessories();
    // The seed, the paint and the tree as diagnostic lines.
    void DebugPrint() const;
    // The tree below part as "\n<prefix>+--<name>: <config>" lines, children indented by "|  " or "   ".
    static void PrintPartTree(const PartCfg& part, std::string& prefix, bool last, std::string& out);
    // The number of parts in the tree, the root included when it names a config.
    int CountParts() const;

    float m_scale = 1.0f;
    PaintScheme m_paint;
    uint32_t m_asmSeed = 0;
    PartCfg m_root;
    TankAsmModel* m_model = nullptr; // set by the model built from this record; not owned
};
