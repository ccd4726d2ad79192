/*
 * Turns a tree of part configurations into a tree of part objects. For each configuration the
 * component is looked up by name, its type is mapped to a kind, and the kind selects the class to
 * construct. The recursion then builds the configured children with the new part as their parent,
 * and finally adds the static accessories. All parts share one texture builder, passed down
 * unchanged.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/CreateTankAsmPart.h"

#include "Game/Configs/ComponentCfg.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartKinds.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartTracks.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartWeapons.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/TokenList.h"

#include <memory>

TankAsmKindId TankAsmKindForType(int type)
{
    switch (ComponentFamilyOf(type))
    {
    case FAMILY_TRACK: return TankAsmKindId::Tracks;
    case FAMILY_BODY: return TankAsmKindId::Body;
    case FAMILY_TURRET: return TankAsmKindId::Turret;
    // Within a weapon family the exact type decides: only the rocket launcher leaves the gun kind
    // here, and only the two mine types leave the machine-gun kind below.
    case FAMILY_PRIWPN: return type == PRIWPN_ROCKET ? TankAsmKindId::Rocket : TankAsmKindId::Gun;
    case FAMILY_SECWPN:
        return type == SECWPN_MINES_T || type == SECWPN_MINES_L ? TankAsmKindId::Mine : TankAsmKindId::MGun;
    case FAMILY_ACC:
        switch (type)
        {
        case ACC_RADAR:
        case ACC_VISOR: return TankAsmKindId::Radar;
        case ACC_ANTENNA: return TankAsmKindId::Antenna;
        case ACC_GUN: return TankAsmKindId::MGun;
        case ACC_ENGINE: return TankAsmKindId::Engine;
        case ACC_LOADER:
        case ACC_ELECTRO: return TankAsmKindId::Anim;
        // Accessory types without a case of their own become plain decoration, as do types of
        // unlisted families, so a new component type still yields a part.
        default: return TankAsmKindId::Deco;
        }
    default: return TankAsmKindId::Deco;
    }
}

namespace
{
TankAsmPart* NewPartOfKind(TankAsmKindId kind, PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* builder)
{
    switch (kind)
    {
    case TankAsmKindId::Tracks: return new TankAsmPartTracks(cfg, parent, builder);
    case TankAsmKindId::Body: return new TankAsmPartBody(cfg, parent, builder);
    case TankAsmKindId::Turret: return new TankAsmPartTurret(cfg, parent, builder);
    case TankAsmKindId::Gun: return new TankAsmPartGun(cfg, parent, builder);
    case TankAsmKindId::Rocket: return new TankAsmPartRocket(cfg, parent, builder);
    case TankAsmKindId::MGun: return new TankAsmPartMGun(cfg, parent, builder);
    case TankAsmKindId::Mine: return new TankAsmPartMine(cfg, parent, builder);
    case TankAsmKindId::Radar: return new TankAsmPartRadar(cfg, parent, builder);
    case TankAsmKindId::Antenna: return new TankAsmPartAntenna(cfg, parent, builder);
    case TankAsmKindId::Engine: return new TankAsmPartEngine(cfg, parent, builder);
    case TankAsmKindId::Anim: return new TankAsmPartAnim(cfg, parent, builder);
    case TankAsmKindId::Deco: return new TankAsmPartDeco(cfg, parent, builder);
    }
    // Reached only by a value outside the enumerators, which an enum class can hold through a
    // cast. A new enumerator needs its own case above or it ends up here.
    return new TankAsmPartDeco(cfg, parent, builder);
}
} // namespace

namespace
{
TankAsmPart* CreatePartAtDepth(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* builder, int depth)
{
    if (!cfg || !cfg->config || !cfg->config[0])
        return nullptr;
    // A real tank is a handful of levels deep; a configuration nested past this is damaged, and building it
    // could exhaust the stack.
    if (depth > kMaxTankAsmPartDepth)
        return nullptr;
    ComponentCfg* component = FindComponentCfg(cfg->config);
    KV_ASSERT_MSG(component, "Expression: ccfg");
    if (!component)
        return nullptr;
    // Stored before the part is constructed, so the constructor already receives a configuration
    // with its component resolved.
    cfg->component = component;
    TankAsmPart* part = NewPartOfKind(TankAsmKindForType(component->type), cfg, parent, builder);
    part->FindFlaggedMesh();
    // The root is depth 0, so parts at depth 32 are built and those at 33 are not. A child that
    // comes back null is left out while its siblings are still built.
    for (int i = 0; i < cfg->parts.Length(); ++i)
        if (TankAsmPart* child = CreatePartAtDepth(cfg->parts.items[i], part, builder, depth + 1))
            part->AddChild(child);
    // The list object is large (8 KiB of text): kept off the stack of this recursive builder.
    auto names = std::make_unique<TokenList>(cfg->accList);
    for (int i = 0; i < names->Count(); ++i)
        part->AddChild(new TankAsmPartStatic(names->Get(i), part, builder));
    return part;
}
} // namespace

TankAsmPart* CreateTankAsmPart(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* builder)
{
    return CreatePartAtDepth(cfg, parent, builder, 0);
}
