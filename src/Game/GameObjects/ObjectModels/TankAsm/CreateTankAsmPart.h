#pragma once
// Builds the part tree of an assembled tank from its assembly record's root part configuration.
class AsmTexBuilder;
class PartCfg;
class TankAsmPart;

// The root part built from cfg and its sub-parts, hung under parent when one is given, its textures
// registered with the builder; none when nothing could be built. No part kind is built from a
// configuration yet (the models of the part kinds come with the tank assembly), so every call answers none.
TankAsmPart* CreateTankAsmPart(const PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* builder);
