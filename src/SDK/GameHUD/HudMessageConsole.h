#pragma once
// HudMessageConsole: up to 16 lines that scroll up from the bottom of the console's rectangle, stack from
// its top and fade out one by one; the game's kill and chat lines go here. A 17th line pushes out the
// oldest. A mirror console (not owned) gets the same lines.
#include "SDK/GameHUD/HudObject.h"

class StandardConsoleMsg;

class HudMessageConsole : public HudObject
{
  public:
    static constexpr int MAX_LINES = 16;

    // Sets the font's colour codes 2 and 3 (allies and enemies in chat names) to cyan and red.
    HudMessageConsole(CSprite* sprite, CFont* font);
    ~HudMessageConsole() override;

    void Update() override;
    void Draw() override;
    // Reported and ignored for an index at or past the count.
    virtual void RemoveAt(int index);
    virtual void SetMirror(HudMessageConsole* mirror) { m_mirror = mirror; }

    // A new line at the bottom edge for `duration` seconds, scrolling up to its place.
    void AddMessage(const char16_t* text, float duration);
    int GetCount() const { return m_qlen; }
    const StandardConsoleMsg* GetLine(int index) const
    {
        return index >= 0 && index < m_qlen ? m_lines[index] : nullptr;
    }

    float textScale = 1.0f;
    int32_t textStyle = 0;
    float scrollSpeed = 3.0f;

  private:
    float TargetYOf(int index) const;

    StandardConsoleMsg* m_lines[MAX_LINES] = {}; // owned
    int m_qlen = 0;
    HudMessageConsole* m_mirror = nullptr;
};
