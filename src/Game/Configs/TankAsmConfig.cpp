/*
 * Keeps a tank's part tree, paint and seed together, and walks the tree recursively to clear it,
 * count it, print it or draw accessories. The walks pass over null entries. When a model is
 * attached, paint changes are sent on to it and it is told when the record goes away.
 */
#include "Game/Configs/TankAsmConfig.h"

#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <string>

TankAsmConfig::TankAsmConfig()
{
    PaintScheme::Generate(static_cast<int32_t>(GlobalRandom().NextU32()), m_paint);
}

TankAsmConfig::~TankAsmConfig()
{
    if (m_model)
        m_model->ForgetRecord(this);
}

void TankAsmConfig::ApplyPaint(const PaintScheme& paint)
{
    // Repaint receives the record itself, so m_paint has to hold the new scheme before that call.
    m_paint.CopyFrom(paint);
    // The live model keeps its own copy in its texture builder.
    if (m_model)
        m_model->Repaint(*this);
}

void TankAsmConfig::ClearParts(PartCfg& part)
{
    for (PartCfg* child : part.parts)
        if (child)
            ClearParts(*child);
    part.parts.Clear();
}

namespace tank_asm_config
{
void PickPartAccessories(PartCfg& part, uint32_t asmSeed)
{
    // Restarting from the seed for each part keeps its draws independent of how many parts were
    // visited before it.
    uint32_t state = asmSeed;
    part.PickAccessories(&state);
    for (PartCfg* child : part.parts)
        if (child)
            PickPartAccessories(*child, asmSeed);
}

int CountBelow(const PartCfg& part)
{
    // A root holding a turret that holds a gun gives 2 here; CountParts adds the root itself for
    // 3.
    int n = 0;
    for (const PartCfg* child : part.parts)
        if (child)
            n += 1 + CountBelow(*child);
    return n;
}
} // namespace tank_asm_config

void TankAsmConfig::PickAccessories() { tank_asm_config::PickPartAccessories(m_root, m_asmSeed); }

int TankAsmConfig::CountParts() const
{
    return (m_root.config ? 1 : 0) + tank_asm_config::CountBelow(m_root);
}

void TankAsmConfig::PrintPartTree(const PartCfg& part, std::string& prefix, bool last, std::string& out)
{
    out += "\n" + prefix + "+--" + (part.name ? part.name : "") + ": " + (part.config ? part.config : "");
    size_t kept = prefix.size();
    prefix += last ? " " : "|";
    prefix += "  ";
    int n = part.parts.Length();
    for (int i = 0; i < n; ++i)
        if (const PartCfg* child = part.parts.At(i))
            PrintPartTree(*child, prefix, i == n - 1, out);
    // One string serves the whole recursion, so each call cuts it back to the length it arrived
    // with before the next sibling prints.
    prefix.resize(kept);
}

void TankAsmConfig::DebugPrint() const
{
    DebugLog("\n\nTank Config:\n");
    DebugLog("\n\nTank Asm Seed: %u\n", m_asmSeed);
    m_paint.DebugPrint();
    std::string prefix;
    std::string tree;
    PrintPartTree(m_root, prefix, true, tree);
    // The tree may be longer than one log line holds.
    OutputDebugText(tree.c_str());
    DebugLog("\n--------\n");
}
