/*
 * Shows one build as a card, or a plain captioned button when there is none. SetStack copies the
 * build and derives the model, level text and set lists from it; Update moves the highlight and
 * turn and hands them to the view; Draw picks DrawCard or DrawPlain. The sprite sheets and fonts
 * come from shared lookups, so drawing sets their scale and colour for this button and puts them
 * back to 1 and white afterwards. Card parts are placed by named boxes of the current frame, and a
 * part whose box is missing is skipped.
 */
#include "Menus/CustomControls/TankButton.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankDisplayObject.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Strings/String.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tankbutton_detail
{
// Copies at most 127 characters and always ends the text; null gives an empty one. The target must
// hold kTextCapacity characters.
void tbCopyText(char16_t* out, const char16_t* text)
{
    int n = 0;
    if (text)
        for (; text[n] && n < TankButton::kTextCapacity - 1; ++n)
            out[n] = text[n];
    out[n] = 0;
}

const uint8_t tbkQualityColours[5][4] = {
    {123, 123, 123, 255}, {74, 158, 26, 255}, {32, 105, 254, 255}, {178, 48, 177, 255}, {255, 126, 0, 255},
};
const uint8_t tbkWhite[4] = {255, 255, 255, 255};
const uint8_t tbkLabelBox[4] = {67, 73, 94, 200};
constexpr int tbkLevelGap = 5;
constexpr float tbkLevelCaptionScale = 0.7f;
constexpr float tbkCaptionWrap = 0.9f;

// Whether a card of the build gets a dot: it has a definition, is neither the class nor a shell, is fitted and
// can be drawn at all.
bool tbCountsForDots(const CardCfg* card)
{
    if (!card || !card->cardData || !card->IsEnabled())
        return false;
    const int type = card->cardData->type;
    return type != CARD_CLASS && type != CARD_PROJECTILE && card->cardData->prob != 0.0f;
}

// Layout units to whole pixels, rounded towards zero: 30 units at a UIScaleX of 1.5 give 45.
int tbUnits(int n) { return int(float(n) * UIScaleX); }
} // namespace tankbutton_detail

using namespace tankbutton_detail;

// Starts as the plain button of the menu sheet; SetStack switches to the card sheet only when
// there is a build.
TankButton::TankButton(const StackCfg* stack)
    : SpriteButton(kMenuSprite, kPlainFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0)
{
    textId = -1;
    focusable = 1;
    tbCopyText(label, MenuManager::TextOfId(kTextLabel));
    SetStack(stack);
}

TankButton::~TankButton()
{
    // The model definition was given m_stack, so it goes before the build it was made from.
    delete m_tankDef;
    delete m_stack;
}

Vector2 TankButton::GetCardSize()
{
    CSprite* sheet = GetSprite(kCardSprite, false, false);
    if (!sheet)
        return Vector2();
    float w = 0.0f, h = 0.0f;
    const float old = sheet->scaleX;
    // The sheet may still carry the scale of another user, so it is measured at 1 and then set
    // back. Only the x scale is saved, which relies on both axes being scaled alike.
    sheet->scaleX = sheet->scaleY = 1.0f;
    sheet->GetFrameSizeF(kCardFrame, &w, &h);
    sheet->scaleX = sheet->scaleY = old;
    return Vector2(w, h);
}

void TankButton::QualityColour(int quality, uint8_t out[4])
{
    const uint8_t* c = tbkQualityColours[quality >= 0 && quality <= 4 ? quality : 0];
    std::copy(c, c + 4, out);
}

void TankButton::SetStack(const StackCfg* stack)
{
    // Everything taken from the old build goes before the null test, so null leaves no model,
    // icons or names behind. The argument must not be this button's own GetStack(), because that
    // copy is deleted before Assign reads the new one.
    setIcons.Clear();
    setNames.clear();
    delete m_tankDef;
    m_tankDef = nullptr;
    delete m_stack;
    m_stack = nullptr;
    if (!stack)
        return;
    m_stack = new StackCfg();
    m_stack->Assign(stack);
    // Only a build that makes a tank gets a model: one without a class card or a hull draws its card alone.
    if (m_stack->GetClassCard() && !m_stack->WhyNoTank())
    {
        m_tankDef = new SimpleTankDef();
        m_tankDef->buildModel = true;
        m_tankDef->textureFilter = true;
        m_tankDef->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
        m_tankDef->SetStack(m_stack);
    }
    m_stack->GetBonusCodes(setIcons);
    Array<String> names;
    m_stack->GetBonusCodeNameList(names);
    // The names are kept in the order of the list, because DrawCard pairs setNames[i] with
    // setIcons[i].
    for (int i = 0; i < names.Length(); ++i)
    {
        char16_t wide[kTextCapacity];
        CharToWideCopyN(names[i].c_str(), wide, kTextCapacity);
        setNames.emplace_back(wide);
    }
    // A level that is not a number reads 0.
    const float average = m_stack->GetAverageLevel();
    // The bound of 1.0e9 keeps the value inside the range of int, since converting a float outside
    // it is undefined. The fraction is dropped: 7.9 shows as 7.
    level = std::isfinite(average) && std::fabs(average) < 1.0e9f ? int(average) : 0;
    char text[16];
    // Digits and the minus sign are ASCII, so each byte widens to the same character.
    std::snprintf(text, sizeof(text), "%d", level);
    for (int i = 0; i < 16; ++i)
        levelText[i] = char16_t(static_cast<unsigned char>(text[i]));
    // The size is updated after the frame changes, so that it is the card's and not the plain
    // button's.
    SetSprite(kCardSprite, kCardFrame);
    UpdateSize();
}

bool TankButton::IsActive()
{
    if (selected)
        return true;
    return markCurrent && m_stack && m_stack->GetUniqueID() == GetSettings().options.selectedTankUniqueID;
}

void TankButton::Update()
{
    MenuItem::Update();
    if (!m_stack)
        return;
    const bool active = IsActive();
    // At 4 per second a full fade takes a quarter of a second; a frame of 0.05 seconds moves it by
    // 0.2.
    highlight = std::clamp(highlight + (active ? kHighlightRate : -kHighlightRate) * FrameTime, 0.0f, 1.0f);
    // An active card turns on and wraps at 1: 0.98 plus half a second gives 1.03, which becomes
    // 0.03. An inactive one loses the share FrameTime of its phase, so 0.5 drops to 0.45 in a
    // tenth of a second. The minimum with 1 keeps a very long frame from taking the phase below
    // zero.
    if (active)
        turnPhase = std::fmod(turnPhase + kTurnRate * FrameTime, 1.0f);
    else
        turnPhase -= turnPhase * std::min(FrameTime, 1.0f);
    view.hover = highlight;
    view.spinPhase = turnPhase;
}

void TankButton::SetLabel(const char16_t* text) { tbCopyText(label, text); }

void TankButton::SetCaption(const char16_t* text)
{
    // A text id left in place would make DrawPlain overwrite this caption on the next draw.
    captionTextId = -1;
    caption[0] = 0;
    if (!text)
        return;
    // Wrapped once, at the width the button has now; a later change of width does not wrap it
    // again.
    if (CFont* f = GetFont(0))
        f->WrapText(text, tbkCaptionWrap * float(width), caption, kTextCapacity, false);
    else
        tbCopyText(caption, text);
}

void TankButton::SetEmptySlotCaption()
{
    // Only the id is stored: DrawPlain looks the text up and wraps it on each draw, so it follows
    // the current text and width.
    captionTextId = kTextEmptySlot;
    caption[0] = 0;
}

// Gives the box relative to the button's corner. On false the four outputs keep their old values,
// so callers must test the result before using them.
bool TankButton::ModuleRect(const char* name, int& mx, int& my, int& mw, int& mh)
{
    if (!sprite)
        return false;
    CSprite::Rect r{};
    const float old = sprite->scaleX;
    sprite->scaleX = sprite->scaleY = 1.0f;
    const bool found = sprite->GetFrameModuleRectByName(frame, name, &r);
    sprite->scaleX = sprite->scaleY = old;
    if (!found)
        return false;
    // The box was read at scale 1, so the button's scale is applied here exactly once. An x of 21
    // at scale 0.5 becomes 10.
    mx = int(float(r.x) * scale), my = int(float(r.y) * scale);
    mw = int(float(r.w) * scale), mh = int(float(r.h) * scale);
    return true;
}

void TankButton::Draw()
{
    CheckLanguage();
    CLib2D* lib = CLib2D::GetInstance();
    // Set again on every draw, since Draw leaves the sheet and the font at scale 1 for other
    // users.
    if (sprite)
        sprite->scaleX = sprite->scaleY = scale;
    if (!font)
        font = GetFont(0);
    if (font)
        font->scaleX = font->scaleY = scale;
    if (dimmed && lib)
        lib->FillRect(float(x), float(y), float(width), float(height), 0, 0, 0, kDimAlpha, true);
    if (IsFocused() && sprite)
    {
        // Red and opacity follow the alpha alone while green and blue follow the pulse, so the
        // picture swings towards red. The tint stays on the sheet for what is drawn next and is
        // cleared at the end.
        const float a = alpha;
        const uint8_t tint[4] = {uint8_t(255.0f * a), uint8_t(FocusPulse[0] * a), uint8_t(FocusPulse[1] * a),
                                 uint8_t(255.0f * a)};
        sprite->SetColor(tint);
        if (lib)
            lib->FillRect(float(x), float(y), float(width), float(height), uint8_t(FocusPulse[0] * a), 0, 0,
                          uint8_t(FocusPulse[0] * a), true);
    }
    if (m_stack)
        DrawCard();
    else
        DrawPlain();
    if (sprite)
    {
        sprite->SetColor(tbkWhite);
        sprite->scaleX = sprite->scaleY = 1.0f;
    }
    if (font)
        font->scaleX = font->scaleY = 1.0f;
}

void TankButton::DrawCard()
{
    // Emptied first, so that the lists describe this draw alone.
    drawnDots.clear();
    drawnSetRows.clear();
    drawnClassFrame = -1;
    drewModel = false;
    CLib2D* lib = CLib2D::GetInstance();
    // Set icons come from the menu sheet, not from the card sheet in sprite, so this sheet needs
    // the button's scale too.
    CSprite* menu = GetSprite(kMenuSprite, false, false);
    if (menu)
        menu->scaleX = menu->scaleY = scale;
    const bool active = IsActive();
    if (sprite)
        sprite->DrawFrame(float(x), float(y), active ? kActiveCardFrame : frame, 0.0f, 0, true, true, true);
    // The model draws in 3D between two halves of the 2D batch, so the card under it is flushed first.
    if (lib)
    {
        lib->PushClip();
        lib->End2D();
        DrawModel(x, y);
        lib->Begin2D();
        lib->PopClip();
    }
    int mx = 0, my = 0, mw = 0, mh = 0;
    if (font && ModuleRect("LEVEL", mx, my, mw, mh))
    {
        static const char16_t kLvl[] = u"LVL";
        font->scaleX = font->scaleY = tbkLevelCaptionScale * scale;
        font->DrawString(kLvl, float(mx + x), float(my + y + mh), TEXT_BOTTOM);
        int tw = 0, th = 0;
        // Measured while the font still has the smaller caption scale, because the number starts
        // where the caption ends. With the caption at 100, a width of 30 and both scales at 1, the
        // number starts at 135.
        font->MeasureString(kLvl, &tw, &th, true);
        font->scaleX = font->scaleY = scale;
        font->DrawString(levelText, float(int(float(mx + x + tw) + float(tbkLevelGap) * UIScaleX * scale)),
                         float(my + y + mh), TEXT_BOTTOM);
    }
    if (ModuleRect("SETS", mx, my, mw, mh))
        for (int i = 0; i < setIcons.Length(); ++i)
        {
            // Rows stack downwards, each one box high, and are centred in their box: with my at 40
            // and mh at 20 the third row is centred 90 below the card's top.
            const float cx = float(x + mx) + float(mw) / 2.0f, cy = float(y + my + i * mh) + float(mh) / 2.0f;
            const int icon = setIcons[i];
            // Icon 0 means the set has no picture, so its name is drawn instead. The index is
            // checked because the names are a separate list.
            if (icon != 0 && menu)
                menu->DrawFrame(cx, cy, icon, 0.0f, 0, true, true, true);
            else if (font && size_t(i) < setNames.size() && !setNames[size_t(i)].empty())
            {
                // Names are drawn at font scale 1 whatever the button's scale, then the scale
                // returns for the label below.
                font->scaleX = font->scaleY = 1.0f;
                font->DrawString(setNames[size_t(i)].c_str(), cx, cy, TEXT_CENTER_X | TEXT_CENTER_Y);
                font->scaleX = font->scaleY = scale;
            }
            drawnSetRows.push_back(icon);
        }
    // A build without a class card shows no class icon.
    const CardCfg* classCard = m_stack->GetClassCard();
    if (classCard && classCard->cardData && sprite && ModuleRect("CLASS", mx, my, mw, mh))
    {
        // The class picture is picked by offset: subtype 2 gives frame 17.
        drawnClassFrame = kClassIconBase + classCard->cardData->subtype;
        sprite->DrawFrame(float(x + mx), float(y + my), drawnClassFrame, 0.0f, 0, true, true, true);
    }
    if (sprite && ModuleRect("DOTS", mx, my, mw, mh))
    {
        int dw = 0, dh = 0;
        sprite->GetFrameSize(kDotFrame, &dw, &dh);
        const int limit = x + width - tbUnits(kDotRightInset);
        int dx = x + mx;
        for (int i = 0; i < m_stack->GetCardCount(); ++i)
        {
            const CardCfg* card = m_stack->GetCardAt(i);
            // A skipped card does not advance dx, so the row of dots has no gaps.
            if (!tbCountsForDots(card))
                continue;
            uint8_t c[4];
            QualityColour(card->quality, c);
            sprite->SetColor(c);
            sprite->DrawFrame(float(dx), float(y + my), kDotFrame, 0.0f, 0, true, true, true);
            drawnDots.push_back(card->quality);
            dx = int(float(dx + dw) + float(kDotGap) * UIScaleX);
            dotsRight = dx - x;
            // Tested after the advance, so a dot may start exactly at the limit but not beyond it.
            // With a width of 200 and a UIScaleX of 1 the limit lies 170 from the card's left
            // edge.
            if (dx > limit)
                break;
        }
        // The label overlay below uses the same sheet and would otherwise take the colour of the
        // last dot.
        sprite->SetColor(tbkWhite);
    }
    if (active && label[0] && lib)
    {
        // The box fills the middle of the card: on one of 200 by 300 it is 100 by 100, starting at
        // 50, 100.
        lib->FillRect(float(x) + float(width) / 4.0f, float(y) + float(height) / 3.0f, float(width) / 2.0f,
                      float(height) / 3.0f, tbkLabelBox[0], tbkLabelBox[1], tbkLabelBox[2], tbkLabelBox[3], true);
        if (font)
            font->DrawString(label, float(x) + float(width) / 2.0f, float(y) + float(height) / 2.0f,
                             TEXT_CENTER_X | TEXT_CENTER_Y);
        if (sprite)
            sprite->DrawFrame(float(x), float(y), kLabelOverlayFrame, 0.0f, 0, true, true, true);
    }
    if (menu)
        menu->scaleX = menu->scaleY = 1.0f;
}

// The arguments are the card's top left corner, not its centre. Each early return leaves drewModel
// false, as DrawCard set it.
void TankButton::DrawModel(int cx, int cy)
{
    if (!m_tankDef || !m_tankDef->GetRootPart())
        return;
    int mx = 0, my = 0, mw = 0, mh = 0;
    if (!ModuleRect("VIEWPORT", mx, my, mw, mh))
        return;
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    // The camouflage has to be bound before the model is drawn below; a tank without a builder or
    // camouflage skips this.
    if (AsmTexBuilder* builder = m_tankDef->GetTextureBuilder())
        if (builder->GetCamouflage())
            device->BindTexture(builder->GetCamouflage(), 2);
    TankDisplayObject tank(m_tankDef->GetRootPart(), nullptr);
    drewModel = DrawModelInRect(view, &tank, true, cx + mx, cy + my, mw, mh);
}

void TankButton::DrawPlain()
{
    if (!sprite)
        return;
    int w0 = 0, h0 = 0;
    sprite->GetFrameSize(frame, &w0, &h0);
    int wb = 0, hb = 0, offset = 0;
    // A negative frame means no background. Otherwise it is drawn first, under the button's own
    // frame, and its width is used for centring: 120 against 60 gives an offset of 30.
    if (backgroundFrame >= 0)
    {
        sprite->GetFrameSize(backgroundFrame, &wb, &hb);
        if (centredOnBackground)
            offset = (wb - w0) / 2;
        sprite->DrawFrame(float(x), float(y), backgroundFrame, 0.0f, 0, true, true, true);
    }
    sprite->DrawFrame(float(x + offset), float(y), frame, 0.0f, 0, true, true, true);
    // An id above 0 replaces the stored caption on each draw; -1 leaves the text from SetCaption
    // in place.
    if (captionTextId > 0)
    {
        const char16_t* text = MenuManager::TextOfId(captionTextId);
        if (font && text)
            font->WrapText(text, float(int(tbkCaptionWrap * float(width))), caption, kTextCapacity, false);
        else
            tbCopyText(caption, text);
    }
    if (caption[0] && font)
    {
        int tw = 0, th = 0;
        font->MeasureString(caption, &tw, &th, false);
        font->SetColor(tbkWhite);
        // Here the caption is centred on the background's middle, at the height where the button's
        // own frame ends; otherwise it sits in the middle of the button.
        if (centredOnBackground)
            font->DrawString(caption, float(x + (wb - tw) / 2 + tw / 2), float(y + h0), TEXT_CENTER_X | TEXT_CENTER_Y);
        else
            font->DrawString(caption, float(x) + float(width) / 2.0f, float(y) + float(height) / 2.0f,
                             TEXT_CENTER_X | TEXT_CENTER_Y);
    }
    // Draw has already put this glow down before the picture; here it is painted again after the
    // picture and caption.
    if (IsFocused())
        if (CLib2D* lib = CLib2D::GetInstance())
        {
            const uint8_t q = uint8_t(FocusPulse[0] * alpha);
            lib->FillRect(float(x), float(y), float(width), float(height), q, 0, 0, q, true);
        }
}
