/*
 * Owns the three developer panels as one set that is null until CreateDebugPanels and null again
 * after DestroyDebugPanels, with getters that hand out plain pointers the callers must not delete.
 */
#include "SDK/Graphics/DebugPanels.h"

namespace
{
struct DebugPanels
{
    Debug_FeatureConfig* features = nullptr;
    Debug_VanillaProfiler* profiler = nullptr;
    Debug_VarMixer* mixer = nullptr;
};

DebugPanels& Panels()
{
    static DebugPanels panels;
    return panels;
}
} // namespace

void CreateDebugPanels()
{
    DebugPanels& p = Panels();
    // The features pointer stands for the whole set, so a second call keeps the existing panels.
    if (p.features)
        return;
    p.features = new Debug_FeatureConfig();
    p.profiler = new Debug_VanillaProfiler();
    p.mixer = new Debug_VarMixer();
}

void DestroyDebugPanels()
{
    DebugPanels& p = Panels();
    delete p.features;
    delete p.profiler;
    delete p.mixer;
    p = DebugPanels{};
}

Debug_FeatureConfig* GetDebugFeatureConfig() { return Panels().features; }
Debug_VanillaProfiler* GetDebugProfiler() { return Panels().profiler; }
Debug_VarMixer* GetDebugVarMixer() { return Panels().mixer; }
