#pragma once
// The settings of the current map that the ambient effects read (the least of the map's settings record
// so far): the nature texture, which is the map document's effect texture, and the four ambient particle
// effects, which are its wind effects (dust, paper, leaves, soot; an empty name means none).
#include <string>

class MapDocument;

struct MapSettings
{
    std::string natureTexture;
    std::string ambientEffects[4];
};

MapSettings MapSettingsFromDocument(const MapDocument& document);
