#pragma once
// Developer panels drawn with the 2D layer. Every DebugComponent registers itself in
// ManagedArray<DebugComponent,64>; the dispatch functions walk that registry (in its order) and forward the
// frame update, pointer events and drawing to every enabled component. The three panels (feature switches,
// frame profiler, variable mixer) are made once by the start-up registrations (CreateDebugPanels) and
// destroyed at exit; nothing wires them into the frame, so they stay empty and undrawn unless a tool does.
// Main thread only.
#include "SDK/DataStructures/ManagedArray.h"
#include "SDK/Strings/String.h"

#include <cstdint>

class CFont;

class DebugComponent : public ManagedArray<DebugComponent, 64>
{
public:
    explicit DebugComponent(int32_t id);
    ~DebugComponent() override = default;
    DebugComponent(const DebugComponent&) = delete;
    DebugComponent& operator=(const DebugComponent&) = delete;

    virtual void SetState(uint8_t value) { enabled = value; }
    virtual void UpdateLayout() {}
    // true: handled (later components are not asked).
    virtual bool OnPointerDown(int x, int y);
    virtual bool OnPointerMove(int x, int y);
    virtual bool OnPointerUp(int x, int y);
    virtual void Update() {}
    virtual void Draw() {}

    void SetTitle(const char* text) { title = text; }
    void SetRect(int x_, int y_, int w, int h) { x = x_, y = y_, width = w, height = h; }
    void SetPosition(int x_, int y_) { x = x_, y = y_; }
    void GetRect(int* outX, int* outY, int* outW, int* outH) const;

    static void UpdateAll();
    static void DrawAll();
    static bool DispatchPointerDown(int x, int y);
    static bool DispatchPointerMove(int x, int y);
    static bool DispatchPointerUp(int x, int y);
    // The first registered component with that id, or null.
    static DebugComponent* Find(int32_t id);
    static int32_t NextId();

    uint8_t enabled = 0;
    String title = "Title";
    int32_t id = 0;
    int32_t x = 0, y = 0;
    int32_t width = 100, height = 100;
};

// Fixed ids of the three panels.
enum DebugPanelId : int32_t
{
    DEBUG_PANEL_FEATURES = 1,
    DEBUG_PANEL_PROFILER = 2,
    DEBUG_PANEL_MIXER = 3,
};

// Names are copied into fields of this many characters (terminator included); longer ones are cut.
constexpr int kDebugNameLength = 64;
// The sum of a name's characters as signed bytes (the quick key of name lookups).
int32_t DebugNameSum(const char* name);
// Copies at most kDebugNameLength - 1 characters and terminates.
void DebugCopyName(char (&out)[kDebugNameLength], const char* name);

// Font 0 with its attributes pushed, scaled to lines of lineHeight pixels and in that colour; the caller
// pops the attributes. Null (nothing pushed) when the font has no glyphs.
CFont* BeginDebugPanelText(float lineHeight, const uint8_t color[4]);

// The program's panels: made once (later calls do nothing), destroyed by DestroyDebugPanels.
void CreateDebugPanels();
void DestroyDebugPanels();
