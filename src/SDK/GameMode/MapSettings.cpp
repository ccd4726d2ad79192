/*
 * Fills a MapSettings from a map document; ambientEffects has a fixed order, so each index belongs
 * to one wind effect.
 */
#include "SDK/GameMode/MapSettings.h"

#include "SDK/GroundAssets/MapDocument.h"

MapSettings MapSettingsFromDocument(const MapDocument& document)
{
    MapSettings s;
    s.natureTexture = document.mapEffectTexture;
    s.ambientEffects[0] = document.dustEffect;
    s.ambientEffects[1] = document.paperEffect;
    s.ambientEffects[2] = document.leavesEffect;
    s.ambientEffects[3] = document.sootEffect;
    return s;
}
