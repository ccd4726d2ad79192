#pragma once
// HudAmmoSelector: a panel that slides out from the right screen edge with one icon per ammunition kind of the
// player's tank. A tap on the closed panel opens it (0.5 s), an open panel stays 5 s; a tap on an icon sends
// game action 58 (released) with the entry's id and closes the panel (0.5 s); a tap left of the icons closes it.
// The tank HUD fills the entries from the owner's gun and marks the one in use; the tutorial also shows it,
// marks entries and sends selections through it. The panel owns its entries.
//
// Frames of the HUD sheet: 127 the tab at the panel's left end, 126 the body (stretched to the current width),
// 125 the piece at the screen edge, 123 / 124 the tab's arrow (closed or closing / opening or open), 119 the
// highlight behind the selected icon. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameHUD/HudObject.h"

// Game action that picks the ammunition of the entry whose id it carries.
constexpr int HUD_ACTION_SELECT_AMMO = 58;

class HudAmmoSelector : public HudObject
{
public:
    struct TAmmoEntry
    {
        int ammoId = 0;    // the value sent with the selection action
        int iconFrame = 0; // frame of the HUD sheet
    };
    enum State : int
    {
        STATE_CLOSED = 0,
        STATE_OPENING = 1,
        STATE_OPEN = 2,
        STATE_CLOSING = 3,
    };
    static constexpr float OPEN_HOLD = 5.0f;        // seconds an open panel waits before closing
    static constexpr float EMPTY_OPEN_WIDTH = 210.0f; // layout pixels, times the UI scale
    static constexpr float CLOSED_WIDTH = 2.0f;      // layout pixels, times the UI scale
    static constexpr float ENTRY_WIDTH = 80.0f;      // layout pixels, times the UI scale
    static constexpr float LEFT_MARGIN = -40.0f;     // layout pixels, times the UI scale (a wider touch area)
    static constexpr float CLOSE_BAND = 50.0f;       // layout pixels, times the UI scale, right of the tab's left
    static constexpr int HANDLE_FRAME = 127, MIDDLE_FRAME = 126, EDGE_FRAME = 125;
    static constexpr int ARROW_CLOSED_FRAME = 123, ARROW_OPEN_FRAME = 124, SELECTED_FRAME = 119;

    HudAmmoSelector(CSprite* sheet, CFont* textFont);
    ~HudAmmoSelector() override;

    void Draw() override;
    void Update() override;
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int, int, int) override { return false; }
    // The base layout, then the panel's own place at the right screen edge.
    void UpdateLayout() override;
    // The touch rectangle widened by the margins, in (150, 0, 0, 50) (debugging).
    virtual void DrawTouchArea();

    // Appends an entry; the open width becomes count x entryWidth and the panel closes at once.
    void AddEntry(int ammoId, int iconFrame);
    // Deletes every entry; nothing selected, the open width 210 x UI scale, closed at once.
    void ClearEntries();
    // The first entry with that id becomes the selected one; an unknown id leaves the selection. Nothing is sent.
    void SetSelectedById(int ammoId);
    // Posts action 58 (released; the action stamps its time) with the entry's id to the owning HUD; nothing for an index outside
    // the entries or without a HUD.
    void SendSelection(int index);
    void OpenNow();
    void CloseNow();

    int GetEntryCount() const { return entries.Length(); }
    const TAmmoEntry* GetEntry(int index) const;
    // The index of the selected entry, -1 when none.
    int GetSelectedIndex() const;
    // Screen x of the body's left end and of the tab's left end at the present width.
    float GetBodyLeft() const;
    float GetTabLeft() const;
    // The icons' brightness: 1 when open, (width - closedWidth) / openWidth while moving, 0 closed.
    float GetIconBrightness() const;

    int state = STATE_CLOSED;
    int handleFrame = HANDLE_FRAME, middleFrame = MIDDLE_FRAME, edgeFrame = EDGE_FRAME;
    int arrowClosedFrame = ARROW_CLOSED_FRAME, arrowOpenFrame = ARROW_OPEN_FRAME;
    // Kept as floats (not whole pixels) so that the half-second slide adds up to its width in whole steps.
    float openWidth = 0.0f;   // pixels
    float closedWidth = 0.0f; // pixels
    float width = 0.0f;       // pixels, between closedWidth and openWidth
    float openTime = 0.0f; // seconds
    TAmmoEntry* selected = nullptr;
    float entryWidth = 0.0f; // pixels
    Array<TAmmoEntry*> entries; // owned, in display order

private:
    int FrameWidth(int frame) const;
    int FrameHeight(int frame) const;
    void SetWidth(float pixels);
};
