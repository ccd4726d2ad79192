#pragma once
// The meta-game tutorial: an overlay of the menus that walks a new player through four menu tasks, one step
// object per task (TutorialSteps.h). The controller runs at most one step; a running step dims the screen
// except a highlighted rectangle, shows a hint panel and a bobbing pointer or arrow, may take the pointer
// input from the menus (letting presses through one rectangle), and moves through numbered sub-steps until
// it records its task in the settings' tutorialsStatus and saves them.
//
// Who drives it: the menu screen makes it at the end of the menu loading (only while some entry is still
// open), updates it after the menus, draws it after them and hands it the pointer while a step captures
// input; the menu manager hands it the confirm key (and Space) through MenuHooks; the frames of the tasks
// set its step when entered and abort it when they slide out. Main thread only.
#include "SDK/math/Vector2.h"

#include <cstdint>

class CFont;
class CSprite;
class HudHighlight;
class MenuItem;
class MetaGameTutorial;

class MetaGameTutorialStep
{
public:
    static constexpr int kTextCapacity = 1024; // UTF-16 units with the terminator
    static constexpr int kFont = 2;
    static constexpr int kSprite = 21;
    static constexpr int kPointerFrame = 1;
    static constexpr int kArrowFrame = 3;
    static constexpr int kPanelFrame = 435; // of the menu sheet
    static constexpr float kWrapWidth = 700.0f;   // pixels at scale 1
    static constexpr float kBobHeight = 20.0f;    // pixels at scale 1
    static constexpr float kBobRate = 3.0f;       // radians per second
    static constexpr float kAlphaRate = 4.0f;     // per second
    static constexpr float kHighlightAlpha = 0.75f;

    explicit MetaGameTutorialStep(MetaGameTutorial* owner);
    virtual ~MetaGameTutorialStep();
    MetaGameTutorialStep(const MetaGameTutorialStep&) = delete;
    MetaGameTutorialStep& operator=(const MetaGameTutorialStep&) = delete;

    virtual void Start() = 0;
    virtual void Finish() = 0;
    // Time, bob and highlight; the steps run their sub-steps after it.
    virtual void Update();
    virtual void Draw() = 0;
    virtual void OnEvent(int) {}
    virtual bool CapturesInput() { return capturesInput; }
    virtual bool WaitsForConfirm() { return waitsForConfirm; }
    // The highlight, then the hint panel centred on the screen moved by (dx, dy).
    virtual void DrawHint(int dx, int dy);
    virtual void OnPointerDown(int px, int py);
    virtual void OnPointerUp(int px, int py);
    virtual void OnPointerMove(int px, int py);
    // Kind 2 acknowledges the sub-step.
    virtual void OnNotify(int a, int kind);
    // Wraps the text to 700 pixels (scaled) with the step font and measures it.
    virtual void SetText(const char16_t* text);
    virtual void HandleEvent(int) {}
    virtual void DrawPointer(float px, float py);
    virtual void DrawPointerAt(const Vector2& p);
    // angle in radians; 0 points down.
    virtual void DrawArrow(float px, float py, float angle);
    virtual void DrawPointerStill(const Vector2& p);
    virtual void SetHighlight(float cx, float cy, float w, float h, bool animate);
    virtual void FadeOutHighlight() { highlightTargetAlpha = 0.0f; }
    virtual void Reset();
    virtual void SetSubStep(int sub, const char16_t* newText);
    // Text textId of "strings_tutorial_desktop" (none for 0).
    virtual void SetSubStepTextId(int sub, int textId);
    virtual void LoadResources();

    // The input rectangle: an item's rectangle, or a strip from x 0.
    void SetInputRect(const MenuItem* item);
    void SetInputStrip(float ry, float rw, float rh);
    void ClearInputRect();
    // Text id of "strings_tutorial_desktop"; "DUMMY" for an id outside the table.
    static const char16_t* StepText(int id);

    MetaGameTutorial* owner = nullptr;
    char16_t text[kTextCapacity] = {};
    int32_t textWidth = 0, textHeight = 0;
    CFont* font = nullptr;
    CSprite* sprite = nullptr;
    float time = 0.0f; // seconds since the sub-step began
    float bobX = 0.0f, bobY = 0.0f;
    HudHighlight* highlight = nullptr; // owned
    bool highlightActive = false;
    float highlightTargetAlpha = 1.0f;
    float highlightAlpha = 0.0f;
    bool capturesInput = false;
    bool waitsForConfirm = true;
    int32_t subStep = 0;
    bool done = false;
    bool pressInside = false;
    float inputRect[4] = {}; // x, y, w, h; width 0: none
};

class MetaGameTutorial
{
public:
    static constexpr int kIdle = 5;
    static constexpr int kStepCount = 6; // 0 and 5 stay empty

    MetaGameTutorial();
    ~MetaGameTutorial();
    MetaGameTutorial(const MetaGameTutorial&) = delete;
    MetaGameTutorial& operator=(const MetaGameTutorial&) = delete;

    bool IsRunning() const { return current < kIdle; }
    int GetCurrentIndex() const { return current; }
    // Null for an empty entry or an index outside the table.
    MetaGameTutorialStep* GetStep(int index) const;
    MetaGameTutorialStep* GetCurrentStep() const { return GetStep(current); }
    // Nothing for a step already completed; otherwise the running step finishes and the new one starts.
    void SetStep(int index);
    void SetStepUnchecked(int index);
    void Advance();
    // The running step finishes, the completion goes to the game server (dropped offline), and the
    // controller is idle.
    void FinishTutorial();
    // An open step restarts from its beginning next time; the controller is idle.
    void Abort();
    void Stop() { current = kIdle; }
    void MarkStepDone();
    bool IsWaitingForConfirm() const;
    bool IsModal() const;
    // Escape (down now, up before) acknowledges the sub-step; then the step's update.
    void Update();
    void Draw();
    void OnEvent(int event);
    void OnPointerDown(int px, int py);
    void OnPointerUp(int px, int py);
    void OnPointerMove(int px, int py);
    // Every step fetches its font and sheet again (after a window resize reloads them).
    void ReloadStepResources();

    // Whether the step's tutorialsStatus entry is set (entries 1 to 4).
    static bool IsStepCompleted(int index);
    // Every entry of tutorialsStatus is at least 1: no controller is made.
    static bool AreAllStepsCompleted();

private:
    int32_t current = kIdle;
    MetaGameTutorialStep* m_steps[kStepCount] = {};
};

// Makes the global controller unless one exists; returns it.
MetaGameTutorial* CreateMetaGameTutorial();
// The global controller, null until made.
MetaGameTutorial* GetMetaGameTutorial();
// Deletes the steps and the controller.
void DestroyMetaGameTutorial();
// The steps' entry i of tutorialsStatus becomes 1, the settings are saved, then the tutorial finishes.
void CompleteMetaGameTutorialStep(int index);
// What the tasks' frames call: on entering, their step starts unless it was completed before (nothing
// without a controller); on sliding out, a running step is aborted.
void StartMetaGameTutorialStep(int index);
void AbortMetaGameTutorialStep();
