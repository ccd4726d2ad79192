/*
 * Shows wrapped text in lines a fixed gap apart, and builds such labels for game objectives.
 * SetWrappedText breaks the text into the label's own buffer, UpdateSize measures the result, and
 * Draw walks the buffer line by line. All three set the font's scale for their work and put it
 * back to 1, since the font is not the label's own. ObjectiveMenuItem composes its wording and
 * state suffix first and then passes through the same path.
 */
#include "Menus/CustomControls/CustomLabel.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/Menus/MenuContainer.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace customlabel_detail
{
// Turns layout units into pixels: at a SpriteScale of 2, 10 units become 20 pixels.
float Units(float u) { return u * SpriteScale; }
} // namespace customlabel_detail

CustomLabel::CustomLabel(MenuContainer* list) : SpriteLabel(0, u"", nullptr, 0)
{
    if (list)
    {
        list->AddItem(this);
        parent = list;
    }
}

void CustomLabel::SetWrappedText(const char16_t* text, int width)
{
    // Stored before anything else because UpdateSize, called at the end, uses it as the least
    // width.
    wrapWidth = width;
    textId = -1;
    textBuffer[0] = 0;
    lineCount = 1;
    CFont* f = MenuFont(font);
    if (text && f)
    {
        // Wrapping has to use the scale that Draw uses, or the breaks would not fit the width on
        // screen.
        f->scaleX = f->scaleY = textScale;
        // The wrap writes at most the buffer's capacity: a longer text is cut, never written past the end.
        lineCount = std::max(1, f->WrapText(text, float(width), textBuffer, kTextCapacity, false));
        f->scaleX = f->scaleY = 1.0f;
    }
    else if (text)
        WStrCopyN(textBuffer, text, kTextCapacity);
    textPtr = textBuffer;
    UpdateSize();
}

void CustomLabel::UpdateSize()
{
    using namespace customlabel_detail;
    int w = 0, h = 0;
    CFont* f = MenuFont(font);
    const char16_t* text = GetText();
    if (f && text)
    {
        f->scaleX = f->scaleY = textScale;
        f->MeasureString(text, &w, &h, false);
        f->scaleX = f->scaleY = 1.0f;
    }
    // The height is the larger of two measures: lines times the gap, and the measured text plus a
    // margin. Three lines at a 40 pixel gap give 120; a measured 110 leaves that alone, while 130
    // replaces it.
    height = int(std::lround(Units(float(kLineGap)))) * std::max(1, int(lineCount));
    width = w;
    const int measured = h + int(Units(float(kTextMargin)));
    if (measured > height)
        height = measured;
    // A short text still takes the full wrap width.
    if (width < wrapWidth)
        width = wrapWidth;
    if (parent && anchorMode == MENU_ANCHOR_OFFSET)
        SetPosition(parent->x, parent->y);
    else if (!parent)
        SetPosition(0, 0);
}

// The shift depends on the alternative font set first, then on the language. "RU" at scale 1 or 3
// gets the Russian shift; "RU" at 2 or 4, another language or a null code gets the other one.
int CustomLabel::TextShiftUnits(const char* languageCode, bool altFontSet, int spriteSetScale)
{
    if (!altFontSet)
        return 0;
    const bool russian = languageCode && std::strcmp(languageCode, "RU") == 0;
    if (russian && spriteSetScale != 2 && spriteSetScale != 4)
        return kRussianShift;
    return kCjkShift;
}

void CustomLabel::Draw()
{
    using namespace customlabel_detail;
    CFont* f = MenuFont(font);
    const char16_t* text = GetText();
    if (!f || !text)
        return;
    CLib2D* lib = CLib2D::GetInstance();
    if (lib)
        lib->Flush(4);
    f->SetColor(textColor);
    f->scaleX = f->scaleY = textScale;
    const int language = StrMgr::GetLanguage();
    const LanguageEntry& entry = StrMgr::GetLanguageEntry(language);
    const float shift = Units(float(TextShiftUnits(entry.code, entry.altFontSet != 0, int(ArtScale))));
    const float gap = Units(float(kLineGap));
    // Lines are drawn centred on lineY, so the first sits half a gap down. With y 100, gap 40 and
    // no shift, the lines fall at 120 and 160.
    float lineY = float(y) + gap / 2.0f + shift;
    // One line at a time, each a fixed gap below the last.
    const int length = WStrLen(text);
    int begin = 0;
    // For "ab\ncd" the ranges are 0 to 2 and 3 to 5, then begin is 6 and the loop ends. An empty
    // line draws nothing but still moves lineY down.
    while (begin <= length)
    {
        int end = begin;
        while (end < length && text[end] != u'\n')
            ++end;
        if (end > begin)
            f->DrawTextRange(text, float(x), lineY, begin, end, TEXT_CENTER_Y);
        lineY += gap;
        begin = end + 1;
    }
    if (lib)
        lib->Flush(4);
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    f->SetColor(kWhite);
    f->scaleX = f->scaleY = 1.0f;
}

// --- ObjectiveMenuItem ---------------------------------------------------------------------------------------

ObjectiveMenuItem::ObjectiveMenuItem(const GameObjective* objective, MenuContainer* list, int width)
    : CustomLabel(list)
{
    // A local buffer is enough because SetWrappedText writes the text into the label's own. The
    // wording and target count are those of this moment.
    char16_t text[kTextCapacity];
    FormatText(objective, text, kTextCapacity);
    SetWrappedText(text, width);
}

int ObjectiveMenuItem::CountLiveTargets(const GameObjective* objective)
{
    int alive = 0;
    if (!objective)
        return 0;
    for (ObjectDef* def : objective->GetTargets())
    {
        // A target without a definition or an object counts as not alive, so it never raises the
        // number.
        GameObject* object = def ? def->GetObject() : nullptr;
        if (object && object->GetState() == GAMEOBJECT_ALIVE)
            ++alive;
    }
    return alive;
}

// Writes the wording first and the state suffix after it. The output becomes an empty string for a
// null objective and is left untouched when there is no room at all.
void ObjectiveMenuItem::FormatText(const GameObjective* objective, char16_t* out, int capacity)
{
    if (!out || capacity <= 0)
        return;
    out[0] = 0;
    if (!objective)
        return;
    const int kind = objective->GetType();
    if (kind >= OBJECTIVE_FOLLOW && kind <= OBJECTIVE_GO)
        WStrCopyN(out, MenuTextOfId(kTextKindFirst + kind), capacity);
    else if (objective->GetText())
        CharToWideCopyN(objective->GetText(), out, capacity);
    // The objective's own wording wins over its kind's: its text id, else its literal text.
    if (objective->GetTextId() > 0)
        WStrCopyN(out, MenuTextOfId(objective->GetTextId()), capacity);
    else if (objective->GetText() && objective->GetText()[0])
        CharToWideCopyN(objective->GetText(), out, capacity);
    // The suffix starts on the terminator and may use what is left: 8 characters in a buffer of 64
    // leave room for 56, terminator included.
    const int used = WStrLen(out);
    char16_t* tail = out + used;
    const int room = capacity - used;
    switch (objective->GetState())
    {
    case OBJECTIVE_COMPLETED: WStringFormatV(tail, room, " [%W]", MenuTextOfId(kTextCompleted)); break;
    case OBJECTIVE_FAILED: WStringFormatV(tail, room, " [%W]", MenuTextOfId(kTextFailed)); break;
    case OBJECTIVE_ACTIVE:
        // Only an active kill objective shows a count: with three targets alive it ends in " (3)".
        if (kind == OBJECTIVE_KILL)
            WStringFormatV(tail, room, " (%d)", CountLiveTargets(objective));
        break;
    default: break;
    }
}
