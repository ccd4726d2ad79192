#pragma once
// The three developer panels: feature switches, a frame profiler of named timing points, and a mixer of
// sliders over live float variables saved to a small text file ("name=value;" lines).
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/DebugComponent.h"
#include "SDK/math/Color.h"

class Debug_FeatureConfig : public DebugComponent
{
public:
    struct FeatureItem_t
    {
        char name[kDebugNameLength];
        int32_t nameSum;
        uint8_t enabled;
    };

    Debug_FeatureConfig() : DebugComponent(DEBUG_PANEL_FEATURES) {}

    // The feature's switch in the program's feature panel; an unknown name is added, enabled. True when
    // there is no feature panel.
    static bool IsFeatureEnabled(const char* name);
    void AddFeature(const char* name);
    int FindFeature(const char* name) const;
    // Toggles the item under the pointer (columns 250 wide from x 100, rows 20 high from y 100, with
    // (screen height - 250) / 20 rows a column). Never consumes the event.
    bool OnPointerUp(int x, int y) override;

    Array<FeatureItem_t> features;
};

class Debug_VanillaProfiler : public DebugComponent
{
public:
    struct ProfilingPoint_t
    {
        char name[kDebugNameLength];
        int32_t nameSum;
        float totalTime;     // seconds spent inside in the current window
        int32_t callCount;
        float callsPerFrame;
        float loadPercent;
        float startTime;     // GetTimeSeconds of the last Begin
    };

    static constexpr float kWindow = 1.5f;      // seconds between reports
    static constexpr float kLineHeight = 22.0f; // pixels

    Debug_VanillaProfiler() : DebugComponent(DEBUG_PANEL_PROFILER) {}

    void Begin(const char* name);
    // Ignored for a name never begun.
    void End(const char* name);
    int FindPoint(const char* name) const;
    void SetColor(float key, const Color& color);
    void Update() override;
    void Draw() override;

    Array<Color> colors;
    float accumulated = 0.0f;
    float last = 0.0f;
    int32_t frames = 0;
    Array<ProfilingPoint_t> points;
    Array<float> keys;
};

class Debug_VarMixer : public DebugComponent
{
public:
    struct Variable_t
    {
        float* target = nullptr;
        float min = 0.0f;
        float max = 1.0f;
        float step = 0.00001f; // kept for callers, unused by the panel
        Color color{0, 128, 0, 255};
        String name = "none";
        uint8_t changed = 0;
    };

    static constexpr int kColumnWidth = 60; // pixels per variable
    static constexpr int kEdge = 16;        // pixels above and below the slider track

    Debug_VarMixer() : DebugComponent(DEBUG_PANEL_MIXER) {}

    int AddVariable(float* target, float min, float max, float step);
    void SetVariableColor(float* target, const Color& color);
    void SetVariableName(float* target, const char* name);
    int FindVariable(float* target) const;
    bool IsVariableChanged(float* target) const;
    void ClampVariable(int index);
    void Clear() { variables.Clear(); }
    // Stores the name and reads "<name>.raw" through the file system.
    void SetFileName(const char* name);
    // Writes "<data root><name>.raw" (through a temporary file); nothing without a name or when the file
    // cannot be made.
    bool Save();
    bool Load();
    // Applies a mixer file's text: pieces split at ';', '\n' and '\r', each "name=value".
    void ApplyText(const char* text, int length);

    void UpdateLayout() override { width = kColumnWidth * variables.Length(); }
    void Update() override;
    bool OnPointerDown(int x, int y) override;
    bool OnPointerMove(int x, int y) override;
    bool OnPointerUp(int x, int y) override;
    void Draw() override;

    int32_t activeIndex = -1;
    float alpha = 0.5f;
    float alphaTarget = 0.5f;
    String fileName;
    Array<Variable_t> variables;
    uint8_t anyChanged = 0;
    uint8_t dragging = 0;

private:
    // Column width; 0 without variables.
    int ColumnWidth() const;
};

Debug_FeatureConfig* GetDebugFeatureConfig();
Debug_VanillaProfiler* GetDebugProfiler();
Debug_VarMixer* GetDebugVarMixer();
