#pragma once
// MenuManager: runs the menus. It keeps the current frame and a history for the back action, switches
// frames at once or with a two-half fade (0.5 s out, 0.5 s in, input blocked meanwhile), shows one
// overlay frame above the current one (with a queue of further overlays), owns the shared alert and its
// queue of texts, routes pointer and back input to whatever is on top, moves the controller focus, pulses
// the focus colour and saves and rebuilds the history by frame type.
//
// Everything runs on the main thread except QueueAlertText and QueueAlertById, which any thread may call:
// they touch only the text queue, under alertLock.
#include "SDK/Menus/MenuFrame.h"
#include "SDK/utils/CriticalSection.h"

class IKeyboardListener;
class MenuAlert;
class MenuNewsCrawler;
class MenuNotification;
class SpriteKeyboard;
using MenuCallback = void (*)(void* context);

// What the menus ask of the game layer: pad bindings, the meta-game tutorial and the frame getters.
// Empty entries answer "no" (no pad press, no tutorial, no frame).
struct MenuHooks
{
    // Whether the pad button bound to the binding index was pressed (down now, up before) or released.
    bool (*padBindingPressed)(int binding) = nullptr;
    bool (*padBindingReleased)(int binding) = nullptr;
    // The running meta-game tutorial's step, -1 when none runs.
    int (*tutorialStep)() = nullptr;
    bool (*tutorialWaitsForConfirm)() = nullptr;
    void (*tutorialMarkStepDone)() = nullptr;
};
MenuHooks& GetMenuHooks();

// Pad binding indexes the menus test.
enum MenuPadBinding : int
{
    MENU_BINDING_UP = 47,
    MENU_BINDING_DOWN = 48,
    MENU_BINDING_LEFT = 49,
    MENU_BINDING_RIGHT = 50,
    MENU_BINDING_CONFIRM = 51,
    MENU_BINDING_BACK = 52,
};

// The frame factory: the game registers each frame class's getter under its type.
using MenuFrameGetter = MenuFrame* (*)();
void RegisterMenuFrameGetter(int type, MenuFrameGetter getter);
void ClearMenuFrameGetters();
// The frame of that type, made on first use by its getter; an unknown type or one without a getter gives
// the main menu (type 4), and null when that has no getter either.
MenuFrame* CreateMenuFrame(int type);

// The two focus-pulse bytes widgets draw the focus look with.
extern uint8_t FocusPulse[2];

class MenuManager
{
public:
    static MenuManager* GetInstance();
    static MenuManager* GetInstanceIfAny();
    // Deletes the instance (tests, shutdown); frames are not touched.
    static void DestroyInstance();

    // --- frames and history ---------------------------------------------------------------------------
    void ShowFrame(MenuFrame* frame, bool pushHistory);
    void SetFrame(MenuFrame* frame);
    void GoBack();
    void ClearStack(bool skipLeave);
    void SetHistoryRoot(MenuFrame* frame);
    void ClearHistory();
    MenuFrame* GetFrameBelow(MenuFrame* frame);
    void CollectFrames();
    void SaveHistory();
    void RestoreHistory();
    MenuFrame* GetCurrentFrame() const { return currentFrame; }
    MenuFrame* GetOverlayFrame() const { return overlayFrame; }
    bool IsTransitionRunning() const { return transitionPhase != 0; }
    bool IsFocusShown() const { return showFocus != 0; }
    // The frame that receives input now: the open alert, else the overlay, else the current frame.
    MenuFrame* GetInputFrame();
    // What keys and pad move and confirm in: the input frame, replaced by the quit overlay when it is shown,
    // else by the OK overlay when that is shown; none while navigation is off.
    MenuFrame* GetNavigationTarget();
    // A frame is going away: the manager forgets every reference to it.
    void ForgetFrame(MenuFrame* frame);

    void QueueOverlayFrame(MenuFrame* frame);
    void CloseOverlayFrame();

    // --- the alert (MenuManagerAlerts.cpp) --------------------------------------------------------------
    MenuAlert* GetAlert();
    void DeleteAlert();
    bool IsAlertOpen();
    void ShowAlertText(const char16_t* text);
    void ShowAlertById(int id);
    void ShowConfirmText(const char16_t* text, void* context, MenuCallback onOk, MenuCallback onCancel);
    void ShowConfirmById(int id, void* context, MenuCallback onOk, MenuCallback onCancel);
    void ShowConfirmBack(MenuFrame* frame);
    void ShowAlertTextWithCallbacks(const char16_t* text, void* context, MenuCallback onOk, MenuCallback onCancel);
    void ShowAlertTextWithCaptions(const char16_t* text, void* context, MenuCallback onOk, MenuCallback onCancel,
                                   int okTextId, int cancelTextId);
    void ShowAlertByIdWithCaptions(int id, void* context, MenuCallback onOk, MenuCallback onCancel, int okTextId,
                                   int cancelTextId);
    void ShowAlertWithPanel(const char16_t* text, void* context, MenuCallback onOk, MenuCallback onCancel,
                            MenuCallback onThird, int okTextId, int cancelTextId, int thirdTextId);
    // Any thread: a copy of the text waits for the next update that finds no alert open.
    void QueueAlertText(const char16_t* text);
    void QueueAlertById(int id);
    int GetQueuedAlertCount();
    void CloseAlert();
    // The localized text of an id, "DUMMY" for a negative id or one beyond the table.
    static const char16_t* TextOfId(int id);

    // --- the shared keyboard, the news crawler and the notification (MenuManagerKeyboard.cpp) ---------------
    SpriteKeyboard* GetKeyboard();
    SpriteKeyboard* GetKeyboardIfAny() { return keyboard; }
    void ShowKeyboard(const char16_t* initialText, IKeyboardListener* listener, const char16_t* title, float alpha,
                      float offset);
    bool IsKeyboardVisible() const;
    // The listener is going away: the keyboard stops telling it.
    void ForgetKeyboardListener(IKeyboardListener* listener);
    void ShowNewsCrawler();
    void HideNewsCrawler() { newsCrawlerShown = 0; }
    void SetNewsCrawlerRect(int nx, int ny, int w);
    MenuNewsCrawler* GetNewsCrawler() { return newsCrawler; }
    void ShowNotification(const char16_t* text, int iconFrame);
    void ShowNotificationOnce(const char16_t* text, int iconFrame);
    void SetNotificationPaused(bool paused) { notificationPaused = paused ? 1 : 0; }
    MenuNotification* GetNotification() { return notification; }

    // --- input and the frame loop -------------------------------------------------------------------------
    bool OnPointerDown(int px, int py);
    bool OnPointerUp(int px, int py);
    bool OnPointerMove(int px, int py);
    bool OnInputCancel();
    bool OnInput6(float a, float b);
    bool OnInput7(float a, float b, float c, float d);
    void HandleBackKey();
    void Update();
    void Draw();
    void DrawExtraPass();
    void CallPreRender();
    void PlayMenuClickSound();

    // --- focus --------------------------------------------------------------------------------------------
    // Depth-first: a container's children before the container; only enabled, visible items; focusable ones.
    static void CollectFocusableItems(MenuItem* root, Array<MenuItem*>& out);
    static void LinkFocusNeighbours(MenuItem* item, Array<MenuItem*>& list);
    static void LinkItems(MenuItem* a, MenuItem* b, int direction, bool force);

    MenuFrame* currentFrame = nullptr;
    MenuFrame* previousFrame = nullptr;
    Array<MenuFrame*> history; // newest first
    Array<MenuFrame*> frameList;
    Array<int32_t> savedHistory; // oldest first, current last
    int32_t lastAlertId = -1;    // the text id of the last alert shown by id (logs and tests)
    MenuAlert* alert = nullptr;
    MenuNewsCrawler* newsCrawler = nullptr;
    uint8_t newsCrawlerShown = 0;
    uint8_t alertShown = 0;
    uint8_t notificationShown = 0;
    uint8_t notificationPaused = 0;
    MenuNotification* notification = nullptr;
    SpriteKeyboard* keyboard = nullptr;
    SpriteKeyboard* keyboardRef = nullptr;
    uint8_t keyboardShown = 0;
    uint8_t pressUnclaimed = 0;
    uint8_t pressRouting = 0;
    int32_t unclaimedX = 0, unclaimedY = 0;
    uint8_t navigationEnabled = 1;
    Array<MenuFrame*> overlayQueue;
    MenuFrame* overlayFrame = nullptr;
    uint8_t showFocus = 1;
    int32_t transitionPhase = 0;
    float halfTime = 0.5f; // seconds
    float transitionTimer = 0.0f;
    MenuFrame* transitionFrom = nullptr;
    MenuFrame* transitionTo = nullptr;
    float focusPhase = 0.0f; // radians

private:
    MenuManager();
    ~MenuManager();
    void StartTransition();
    void FinishTransition();
    void Navigate();
    // Update steps of the keyboard and the notification; true when the keyboard took the update.
    void UpdateKeyboardAndNotification();
    bool UpdateShownKeyboard();
    void HideKeyboardForClear();
    void DeleteChrome();

    Array<char16_t*> alertTexts; // owned copies, oldest first
    CriticalSection alertLock;
};
