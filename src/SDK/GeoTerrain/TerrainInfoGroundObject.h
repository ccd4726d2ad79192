#pragma once
// TerrainInfoGroundObject: something vehicles can stand on that is not the terrain (a holed prop), asked for
// the surface kind under a track or wheel the way the terrain's effect map answers for the ground.
class TerrainInfoGroundObject
{
public:
    virtual int GetSurfaceKind() = 0;
    virtual ~TerrainInfoGroundObject() = default;
};
