#pragma once
// HudMessageQueue: a line of up to 16 timed messages shown one at a time in a panel (frame 172 of the
// slot's sprite sheet, drawn as a nine-slice). Only the first slot runs: it fades in at 2 per second while
// time is left, then fades out at the same rate and is removed, and the next one starts. Texts can join a
// history that is written to and read from a data buffer, so the queue's texts survive a match reload.
// A mirror queue (not owned) gets the same calls.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameHUD/HudObject.h"

#include <cstdint>

class DataBuffer;

class HudMessageQueue : public HudObject
{
  public:
    static constexpr int MAX_MESSAGES = 16;
    static constexpr int TEXT_UNITS = 512; // 511 characters and the terminator
    static constexpr int PANEL_FRAME = 172;
    static constexpr float FADE_PER_SECOND = 2.0f;

    struct Slot
    {
        char16_t text[TEXT_UNITS];
        float timeLeft;
        bool active;
        CFont* font;     // not owned
        CSprite* sprite; // not owned
        float x, y;
        int32_t width, height;
        float alpha;
        int32_t iconFrame; // -1: none
        CSprite* iconSprite;

        void SetFont(CFont* value) { font = value; }
        void SetSprite(CSprite* value) { sprite = value; }
        void SetPosition(float px, float py) { x = px, y = py; }
        void SetAlpha(float value) { alpha = value; }
        // The sheet of the sprite id and a frame; -1 clears the icon.
        void SetIcon(int spriteId, int frame);
        bool IsActive() const { return active; }
    };

    HudMessageQueue(CSprite* sprite, CFont* font);
    ~HudMessageQueue() override;

    void Draw() override;
    void Update() override;
    void UpdateLayout() override;

    // Reported and ignored for an index at or past the count.
    virtual void RemoveAt(int index);
    // Queues a text for `duration` seconds, fading in when its turn comes. A 17th message is reported and
    // dropped. keep adds the text to the history; an icon frame of -1 means none.
    virtual void AddMessage(const char16_t* text, float duration, bool keep, int iconSpriteId, int iconFrame);
    // As AddMessage, but shown at full opacity at once, after emptying the queue when clearFirst is set.
    virtual void ShowMessage(const char16_t* text, float duration, bool clearFirst, bool keep);
    virtual void Clear();
    // Null for an index outside the history.
    virtual const char16_t* GetHistoryText(int index);
    virtual int GetHistoryCount() { return m_history.Length(); }
    // The count (4 bytes, low byte first), then every text as UTF-16 with its terminator.
    virtual bool WriteHistory(DataBuffer& buffer);
    // Appends the texts read to the history (and the mirror's). A count with its top bit set reads nothing;
    // the count is bounded by the bytes left and reading stops at the buffer's end.
    virtual bool ReadHistory(DataBuffer& buffer);
    virtual int GetCount() { return m_qlen; }
    virtual void SetMirror(HudMessageQueue* mirror) { m_mirror = mirror; }

    const Slot& GetSlot(int index) const { return m_slots[index]; }
    // Copies the queued slots and the history out and back in, so that the queue outlives a rebuild of the
    // HUD. CopyOut needs room for MAX_MESSAGES slots and returns the count; history copies are owned by the
    // array they land in.
    int CopySlotsOut(Slot* out) const;
    void CopySlotsIn(const Slot* in, int count);
    void CopyHistoryOut(Array<char16_t*>& out) const;
    void CopyHistoryIn(const Array<char16_t*>& in);

  private:
    // Fills the next free slot; false (reported) when all 16 are taken.
    bool Enqueue(const char16_t* text, float duration, float alpha, bool reportFromShow);
    void Keep(const char16_t* text);
    void ClearHistory();

    Slot m_slots[MAX_MESSAGES];
    int m_qlen = 0;
    Array<char16_t*> m_history; // owned copies
    HudMessageQueue* m_mirror = nullptr;
};
