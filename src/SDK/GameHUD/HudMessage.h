#pragma once
// HudMessage: one message panel of the text messager, with its own timing (the reading time of its text),
// a pop-in of the background during the first 0.1 s, a progress bar that shrinks towards its middle as the
// time runs out, and an optional icon. Not a HUD object: its owner places and draws it.
#include "SDK/math/Color.h"

#include <cstdint>

class CFont;
class CSprite;

class HudMessage
{
  public:
    static constexpr float SECONDS_PER_CHARACTER = 0.16f;
    // Languages whose texts are read five times as long per character.
    static constexpr int SLOW_READING_FIRST_LANGUAGE = 6;
    static constexpr int SLOW_READING_LAST_LANGUAGE = 8;
    static constexpr float SLOW_READING_FACTOR = 5.0f;
    static constexpr float POP_IN_SECONDS = 0.1f;

    HudMessage() = default;
    virtual ~HudMessage();
    HudMessage(const HudMessage&) = delete;
    HudMessage& operator=(const HudMessage&) = delete;

    // Copies the text (broken into lines of wrapWidth pixels unless wrapWidth is -1), measures it and sets
    // the reading time as time left and total. Fonts and sheets are not owned; a null font measures 0.
    void Setup(const char16_t* text, int wrapWidth, CSprite* iconSprite, CSprite* backgroundSprite, CFont* font,
               float textScale);
    virtual void Draw();
    // time left -= step time; started.
    virtual void Update();

    void SetPosition(float x, float y);
    // time left = total = seconds.
    void SetDuration(float seconds);
    void SetIconFrame(int frame) { iconFramePlusOne = frame + 1; }
    void SetAlignment(int32_t flags) { alignment = flags; }
    void SetPopIn(bool on) { popIn = on; }
    bool HasTimeLeft() const { return timeLeft > 0.0f; }
    const char16_t* GetText() const { return text ? text : u""; }

    // The reading time of a text of the given length in the current language.
    static float ReadingTime(int length);

    float posX = 0.0f, posY = 0.0f; // the text's anchor
    int32_t posIntX = 0, posIntY = 0;
    int32_t sizeW = 0, sizeH = 0;
    char16_t* text = nullptr; // owned, length + 32 units
    float timeLeft = 0.0f;    // seconds
    float totalTime = 0.0f;   // seconds
    bool started = false;
    int32_t iconFramePlusOne = 0; // 0: no icon
    Color color = {255, 255, 255, 255};
    int32_t textHeight = 0, textWidth = 0;
    int32_t alignment = 0;
    bool popIn = false;
    int32_t backgroundFrame = 0; // 0: no background panel
    float textScale = 1.0f;
    bool outlined = false;
    CSprite* backgroundSprite = nullptr; // not owned
    CFont* font = nullptr;               // not owned
    CSprite* iconSprite = nullptr;       // not owned
};
