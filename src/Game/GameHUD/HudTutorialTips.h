#pragma once
// HudTutorialTips: the one panel that shows a tutorial tip over the whole screen (a darkened screen, a
// stretched frame, the tip's picture from "data/sprites/tutorials/" and its text under it), fading in and out
// over a second. It belongs to no HUD tree: the in-match tutorial and the help pages call it directly. Users
// close a tip by setting `closing`; the panel then fades out and releases the picture. Main thread only.
#include "SDK/GameHUD/HudObject.h"

struct TutorialTipEntry;
class Texture2D;

class HudTutorialTips : public HudObject
{
public:
    static constexpr int TEXT_UNITS = 1024;   // 1023 characters and the terminator
    static constexpr float COOLDOWN = 30.0f;  // seconds before the tip button answers again
    static constexpr int PANEL_FRAME = 435;   // frame of the menu sheet stretched under the tip

    HudTutorialTips(CSprite* sheet, CFont* font);
    ~HudTutorialTips() override;

    // Shows the entry: its text (or "DUMMY" when the tips' table has no such text) fitted into the text box,
    // its picture part, the entry marked shown, the fade-in started. A null entry changes nothing.
    void ShowTip(TutorialTipEntry* entry);
    // Queues the entry at the front of the pending tips unless it is already there.
    void QueueTip(TutorialTipEntry* entry);
    // Forgets every pending entry (the catalogue deletes them).
    void ClearQueue() { pending.Clear(); }
    // Ends the tip at once.
    void HideNow();
    void Update() override;
    void Draw() override;
    // The darkened screen, frame, picture and text at the current opacity.
    void DrawTip();
    bool HitTest(float x, float y) override;
    // Both refuse while cooling down with no tip up, or while the panel is not active, visible and shown.
    // A press is taken when it hits and no touch is held; its release closes a tip on screen, or else shows
    // the first pending tip (tips enabled). While a tip is up a press anywhere hits.
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int, int, int) override { return false; }
    bool ClaimsTouch() const { return true; }
    struct Point
    {
        float x, y;
    };
    // The top-left corner of the tip button's touch area.
    Point GetButtonPosition() const { return Point{buttonRect[0], buttonRect[1]}; }

    CFont* textFont = nullptr; // not owned
    bool showing = false;
    float buttonRect[4] = {};
    float panelRect[4] = {};
    char16_t text[TEXT_UNITS] = {};
    Texture2D* picture = nullptr; // the pool's texture, held while a tip shows
    float textScale = 1.0f;
    float pictureOffset[2] = {};
    float pictureRect[4] = {};   // x, y, w, h in pixels
    float pictureUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float cooldown = 0.0f;       // seconds
    Array<TutorialTipEntry*> pending; // newest first, not owned
    bool tipsEnabled = true;
    float opacity = 0.0f;
    bool closing = false;

private:
    void ReleasePicture();
    bool Refuses() const;
};

// The one panel, made on first use.
HudTutorialTips* GetHudTutorialTips();
// The panel when it exists, else null (never creates it).
HudTutorialTips* FindHudTutorialTips();
void DestroyHudTutorialTips();
