#pragma once
// Builds the part tree of an assembled tank from a build's part configurations: the kind of each part comes
// from its component's type, then its configured children, then a static accessory part for each name of its
// "accList" ('|' between names; empty and repeated names skipped).
class AsmTexBuilder;
class PartCfg;
class TankAsmPart;
enum class TankAsmKindId : int;

// What CreateTankAsmPart builds for a component type.
enum class TankAsmKindId : int
{
    Tracks,
    Body,
    Turret,
    Gun,
    Rocket,
    MGun,
    Mine,
    Radar,
    Antenna,
    Engine,
    Anim,
    Deco,
};
TankAsmKindId TankAsmKindForType(int type);

// Configurations nested deeper than this below the root are left out (with their subtrees).
constexpr int kMaxTankAsmPartDepth = 32;

// The part built from cfg and its subtree (the caller owns it), placed under parent's model when one is
// given (the caller still adds it to parent's children); null without a configuration, without a
// configuration name, or when the component is unknown (reported once).
TankAsmPart* CreateTankAsmPart(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* builder);
