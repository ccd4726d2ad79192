#pragma once
// Navigation meshes built by Recast for the tests: ground slabs and boxes, tiles of 32 m.
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavMeshBuilder.h"

#include <gtest/gtest.h>
#include <cstring>

struct NavSlab
{
    Vector3 min, max;
};

inline Array<uint8_t> BuildNavFile(std::initializer_list<NavSlab> slabs, float tileSize = 32.0f)
{
    NavGeometrySoup soup;
    for (const NavSlab& s : slabs)
        soup.AddBox(s.min, s.max);
    NavBuildSettings settings;
    settings.tileSize = tileSize;
    Array<uint8_t> file;
    EXPECT_TRUE(BuildNavigationFile(soup, settings, file));
    return file;
}

// A 96 x 64 m ground with a 10 x 10 m box, 4 m high, in its middle.
inline Array<uint8_t> BuildGroundWithBox()
{
    return BuildNavFile({{{0, -1, 0}, {96, 0, 64}}, {{43, 0, 27}, {53, 4, 37}}});
}

inline int32_t FileInt(const Array<uint8_t>& f, int offset)
{
    int32_t v;
    std::memcpy(&v, &f[offset], 4);
    return v;
}

inline void SetFileInt(Array<uint8_t>& f, int offset, int32_t v) { std::memcpy(&f[offset], &v, 4); }
