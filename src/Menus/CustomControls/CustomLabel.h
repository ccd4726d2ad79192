#pragma once
// CustomLabel: a word-wrapped label of the mission pause pages. It wraps its text at a width into its own
// buffer, counts the lines and draws them a fixed gap apart, left-aligned, from half a gap below its top.
// ObjectiveMenuItem: one line of the objectives page, worded from one mission objective (its kind's text or
// its own, then its state: done, failed, or the count of live targets of an active kill objective).
// Lengths are design units times SpriteScale. Main thread only.
#include "SDK/Menus/menu_controls/SpriteLabel.h"

class GameObjective;

class CustomLabel : public SpriteLabel
{
public:
    static constexpr int kLineGap = 30;   // units between two lines
    static constexpr int kTextMargin = 4; // units added to a measured text's height
    static constexpr int kCjkShift = 2;   // units the text moves down in the alternative font set's languages
    static constexpr int kRussianShift = 6;

    // An empty white label in font 0, added to the list (none: no parent).
    explicit CustomLabel(MenuContainer* list);

    void Draw() override;
    // Height: the line gap times the line count, at least the measured text's height plus the margin; width:
    // the measured text's, at least the wrap width.
    void UpdateSize() override;
    // The text wrapped at width into the label's own buffer; the line count follows.
    void SetWrappedText(const char16_t* text, int width);

    // Units the text moves down for a language (its table entry's alternative font set) at a sprite-set
    // scale (1, 2 or 4).
    static int TextShiftUnits(const char* languageCode, bool altFontSet, int spriteSetScale);

    int32_t lineCount = 1;
    int32_t wrapWidth = -1;
};

class ObjectiveMenuItem : public CustomLabel
{
public:
    static constexpr int kTextKindFirst = 898; // FOLLOW .. GO: 898 .. 902
    static constexpr int kTextCompleted = 903;
    static constexpr int kTextFailed = 904;
    static constexpr int kTextCapacity = 1024;

    // The objective's line wrapped at width, added to the list.
    ObjectiveMenuItem(const GameObjective* objective, MenuContainer* list, int width);

    // The line's text into out (capacity units, terminated).
    static void FormatText(const GameObjective* objective, char16_t* out, int capacity);
    // The targets of the objective whose spawned object is there and alive.
    static int CountLiveTargets(const GameObjective* objective);
};
