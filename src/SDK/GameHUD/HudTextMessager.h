#pragma once
// HudTextMessager: a box (a button that takes no touches) showing a list of HudMessage panels inside its
// rectangle, stacked from its top. Only the first message counts down; it is removed once its time is
// over, unless its total time is 0 or less (such messages stay until removed).
#include "SDK/DataStructures/Array.h"
#include "SDK/GameHUD/HudButton.h"
#include "SDK/math/Color.h"

class HudMessage;

class HudTextMessager : public HudButton
{
  public:
    HudTextMessager(CSprite* sprite, CFont* font);
    ~HudTextMessager() override;

    void Update() override;
    void Draw() override;

    // Deletes every message, last first.
    virtual void ClearMessages();
    // The two settings nothing here reads are kept for the game layer.
    virtual void Configure(int32_t alignmentFlags, int32_t shownCount, int32_t settingA, Color messageColour,
                           int32_t settingB, CSprite* messageIcons);
    // The text of a language-table index ("DUMMY" outside the table).
    virtual void AddTextById(int stringIndex, float duration, bool popIn, int reserved, int iconFramePlusOne);
    // A new message wrapped to the box's width. A duration of 0 or more replaces the reading time.
    virtual void AddText(const char16_t* text, float duration, bool popIn, int reserved, int iconFramePlusOne);
    // Reported and ignored on an empty list.
    virtual void RemoveFirst();

    int GetMessageCount() const { return m_messages.Length(); }
    HudMessage* GetMessage(int index) const { return m_messages[index]; }
    int GetHistoryCount() const { return m_history.Length(); }
    const char16_t* GetHistoryText(int index) const { return m_history[index]; }

    CSprite* iconSprite = nullptr; // not owned
    int32_t alignment = 5;
    int32_t settingA = 0;
    Color messageColor = {255, 255, 255, 255};
    int32_t settingB = 0;
    int32_t visibleCount = 1;
    float messageTextScale = 1.0f;
    bool outlined = false;
    bool keepHistory = false;

  private:
    Array<HudMessage*> m_messages; // owned
    Array<char16_t*> m_history;    // owned copies
};
