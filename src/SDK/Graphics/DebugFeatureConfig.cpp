/*
 * Keeps a list of named feature switches that code can query and a tap on the panel can flip. A
 * query looks the name up in the registered panel and adds it, switched on, if it is new, so the
 * list fills itself as features are asked for. Without a panel each feature counts as enabled.
 */
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/DebugPanels.h"

#include <cstring>

namespace
{
constexpr int kColumnLeft = 100, kColumnWidth = 250; // pixels
constexpr int kRowTop = 100, kRowHeight = 20;        // pixels
constexpr int kBottomMargin = 150, kRowsMargin = 250; // pixels kept free below the rows
} // namespace

bool Debug_FeatureConfig::IsFeatureEnabled(const char* name)
{
    // The cast relies on this id belonging only to a panel of this class.
    auto* panel = static_cast<Debug_FeatureConfig*>(Find(DEBUG_PANEL_FEATURES));
    if (!panel || !name)
        return true;
    const int at = panel->FindFeature(name);
    if (at >= 0)
        return panel->features[at].enabled != 0;
    panel->AddFeature(name);
    return true;
}

void Debug_FeatureConfig::AddFeature(const char* name)
{
    FeatureItem_t item;
    DebugCopyName(item.name, name);
    // Summed from the cut copy, as FindFeature does with its key; a sum of the full name would
    // never match for names that were cut.
    item.nameSum = DebugNameSum(item.name);
    item.enabled = 1;
    features.Add(item);
}

int Debug_FeatureConfig::FindFeature(const char* name) const
{
    char key[kDebugNameLength];
    DebugCopyName(key, name); // stored names are cut to the field: compare like with like
    const int32_t sum = DebugNameSum(key);
    // The integer sum rejects most entries cheaply and strcmp settles names whose sums collide.
    for (int i = 0; i < features.Length(); ++i)
        if (features[i].nameSum == sum && strcmp(features[i].name, key) == 0)
            return i;
    return -1;
}

bool Debug_FeatureConfig::OnPointerUp(int px, int py)
{
    const int H = ScreenHeight;
    if (features.IsEmpty() || py < kRowTop || py > H - kBottomMargin || px < kColumnLeft)
        return false;
    const int rowsPerColumn = (H - kRowsMargin) / kRowHeight;
    // Rows fill a column from top to bottom before the next column starts. At a height of 720
    // there are 23 rows per column, so a tap at (360, 145) is column 1, row 2, which is entry 25.
    const int index = rowsPerColumn * ((px - kColumnLeft) / kColumnWidth) + (py - kRowTop) / kRowHeight;
    if (index >= 0 && index < features.Length())
        features[index].enabled ^= 1;
    // Not reported as handled even after a flip, so later components still receive the event.
    return false;
}
