/*
 * Draws and runs one card tile: a button whose frame is the card sheet's back or quality face,
 * with an optional 3D side, badge, slide and printed texts. SetCard frees the old copy, takes a
 * new one through the game's hooks and hands it to the 3D side; Reveal and Conceal then pick the
 * frame. Update advances the slide, whose offset the drawing adds to the tile's place, and Draw
 * layers selection, sprite, part model, texts and badge. Tiles share the hook table, the registry
 * and SelectedCardButton; the constructor registers a tile, and the destructor removes it and
 * clears a selection that names it.
 */
#include "SDK/Menus/menu_controls/CardButton.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/DataStructures/Array.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

CardButton* SelectedCardButton = nullptr;

namespace
{
// The list is built at the first call, so it exists whenever the first tile registers itself.
Array<CardButton*>& Registry()
{
    static Array<CardButton*> tiles;
    return tiles;
}

// Widens byte by byte, so each char becomes one UTF-16 unit. Null text gives an empty string and
// longer text is cut: a capacity of 16 holds 15 characters. The terminator is written in every
// case, so capacity must be at least 1.
void AsciiToWide(const char* text, char16_t* out, int capacity)
{
    int i = 0;
    for (; text && text[i] && i + 1 < capacity; ++i)
        out[i] = char16_t(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}
} // namespace

// Adding a tile twice leaves one entry, so the single Remove in the destructor is enough to leave
// no stale pointer behind.
void CardButtonRegistry::Add(CardButton* tile)
{
    Array<CardButton*>& tiles = Registry();
    for (int i = 0; i < tiles.Length(); ++i)
        if (tiles[i] == tile)
            return;
    tiles.Add(tile);
}

void CardButtonRegistry::Remove(CardButton* tile)
{
    Array<CardButton*>& tiles = Registry();
    for (int i = 0; i < tiles.Length(); ++i)
        if (tiles[i] == tile)
        {
            tiles.RemoveAt(i);
            return;
        }
}

int CardButtonRegistry::Count() { return Registry().Length(); }

CardButton* CardButtonRegistry::At(int i) { return i >= 0 && i < Registry().Length() ? Registry()[i] : nullptr; }

// Only the part models go. The tiles keep their visuals and stay listed, so the list does not
// change during the loop.
void CardButtonRegistry::ReleaseAllModels()
{
    Array<CardButton*>& tiles = Registry();
    for (int i = 0; i < tiles.Length(); ++i)
        tiles[i]->ReleasePartModel();
}

void CardButtonRegistry::RebuildAllModels()
{
    Array<CardButton*>& tiles = Registry();
    for (int i = 0; i < tiles.Length(); ++i)
        tiles[i]->RebuildPartModel();
}

CardButton::CardButton(int spriteId, int frame, MenuContainer* parent)
    : SpriteButton(spriteId, frame, 0, static_cast<const char16_t*>(nullptr), parent, 0)
{
    focusable = 1;
    CardButtonRegistry::Add(this);
}

void CardButton::ReleasePartModel()
{
    if (visuals)
        visuals->ReleaseModel();
}

// Tiles without a card are skipped, as they have no part to show.
void CardButton::RebuildPartModel()
{
    if (visuals && card)
        visuals->RebuildModel();
}

void CardButton::UpdateSize()
{
    CSprite* sheet = tileHeight > 0.0f ? GetSprite(kCardSprite, false, false) : nullptr;
    int fw = 0, fh = 0;
    if (sheet)
        sheet->GetFrameSize(kSizeFrame, &fw, &fh);
    if (fh <= 0)
    {
        SpriteButton::UpdateSize();
        return;
    }
    // A frame of 100x160 and a tileHeight of 80 give scale 0.5 and a tile of 50x80. The base runs
    // with the new scale first; its width and height are then replaced, because the size has to
    // come from kSizeFrame whichever frame is shown.
    scale = tileHeight / float(fh);
    SpriteButton::UpdateSize();
    width = int(float(fw) * scale);
    height = int(float(fh) * scale);
}

void CardButton::SetTileHeight(float h)
{
    // Back to the frame's own size at scale 1.
    if (h <= 0.0f && tileHeight > 0.0f)
        scale = 1.0f;
    tileHeight = h;
    UpdateSize();
}

// The offset is applied at once, so a Draw before the next Update already shows the tile at its
// starting point and not at its place.
void CardButton::StartSlideIn(float dx, float dy)
{
    slideX = dx;
    slideY = dy;
    slideTime = 0.0f;
    slideIn = 1;
    sliding = 1;
    scrollX = dx;
    scrollY = dy;
}

// Uses the distances of the last StartSlideIn. Without one they are 0 and the tile stays where it
// is.
void CardButton::StartSlideOut()
{
    slideTime = 0.0f;
    slideIn = 0;
    sliding = 1;
}

const char16_t* CardButton::BadgeText(char16_t* buffer, int capacity) const
{
    if (!badge || !revealed || badgeTextOff || capacity <= 0)
        return nullptr;
    // A count of -1 means that there is no number to show. Any other count, 0 included, is
    // formatted and needs no card.
    if (badgeCount == -1)
    {
        if (!card)
            return nullptr;
        const char16_t* text = MenuManager::TextOfId(kTextBadgeNoCount);
        WStrCopyN(buffer, text ? text : u"", capacity);
        return buffer;
    }
    const char16_t* format = MenuManager::TextOfId(kTextBadgeCount);
    WStringFormatChecked(buffer, capacity, format ? format : u"%d", "d", badgeCount);
    return buffer;
}

// The override counts only in PRICE_CARD and only when it is not 0. For example, mode 3 with
// override 0 and cardPrice 1500 gives "$1500"; with override 900 it gives "$900". An unknown mode
// leaves the empty string set at the start.
void CardButton::PriceText(int mode, float override, const CardFaceTexts& texts, char16_t* out, int capacity)
{
    if (capacity <= 0)
        return;
    out[0] = 0;
    float price = 0.0f;
    switch (mode)
    {
    case PRICE_INSTALL: price = texts.installCost; break;
    case PRICE_REMOVE: price = texts.removeCost; break;
    case PRICE_CARD: price = override != 0.0f ? override : texts.cardPrice; break;
    default: return;
    }
    // A price that is not a number is written as 0.
    if (!std::isfinite(price) || std::fabs(price) > 1.0e12f)
        price = 0.0f;
    // The limit of 1e12 above keeps the longest text, with sign and "$", well inside these 32
    // bytes.
    char text[32];
    std::snprintf(text, sizeof(text), "$%.0f", double(price));
    AsciiToWide(text, out, capacity);
}

void CardButton::DrawSelection()
{
    if (!highlightMode || SelectedCardButton != this || !visible)
        return;
    if (CSprite* sheet = GetSprite(kSelectionSprite, false, false))
    {
        // The frame stands a little outside the tile so the card's own face stays whole.
        const int margin = width / 16;
        sheet->DrawFrameStretched(kSelectionFrame, int(float(x) + scrollX) - margin, int(float(y) + scrollY) - margin,
                                  width + 2 * margin, height + 2 * margin);
    }
}

// One table for all tiles. Its pointers are null until the game sets them, so each use in the tile
// tests the pointer first.
CardButtonCardHooks& GetCardButtonCardHooks()
{
    static CardButtonCardHooks hooks;
    return hooks;
}

void CardButton::ReleaseCard()
{
    if (card)
    {
        if (CardButtonCardHooks& hooks = GetCardButtonCardHooks(); hooks.release)
            hooks.release(card);
        card = nullptr;
    }
}

// The visuals go before the card, because SetCard gave them a pointer to this tile's copy.
CardButton::~CardButton()
{
    CardButtonRegistry::Remove(this);
    if (SelectedCardButton == this)
        SelectedCardButton = nullptr;
    delete visuals;
    visuals = nullptr;
    ReleaseCard();
}

// Makes the 3D side at most once and gives it the current card, which may be null. Without the
// createVisuals hook nothing is made, and a later call tries again.
void CardButton::EnsureVisuals()
{
    const CardButtonCardHooks& hooks = GetCardButtonCardHooks();
    if (visuals || !hooks.createVisuals)
        return;
    visuals = hooks.createVisuals(*this, flipMode != 0);
    if (visuals)
        visuals->SetCard(card);
}

void CardButton::SetCard(const CardCfg* newCard)
{
    // The old copy is freed before the new one is made, so newCard must not be the pointer this
    // tile's own GetCard returned.
    ReleaseCard();
    const CardButtonCardHooks& hooks = GetCardButtonCardHooks();
    // A copy is taken only when it can also be released, so the tile does not come to own a card
    // it has no means to free.
    if (newCard && hooks.copy && hooks.release)
        card = hooks.copy(newCard);
    EnsureVisuals();
    // Must run for a null card too: the old copy is already gone, and the visuals would otherwise
    // keep a pointer to it.
    if (visuals)
        visuals->SetCard(card);
    if (!card)
    {
        rarityFrame = -1;
        cardId = -1;
        return;
    }
    // Quality 3 gives frame 4. Without the hook, -1 gives frame 0, which is the back frame.
    rarityFrame = QualityFrame(hooks.quality ? hooks.quality(card) : -1);
    cardId = hooks.cardId ? hooks.cardId(card) : -1;
    // The tile is already face up here, so Reveal starts no flip and only switches to the new
    // card's frame. It needs rarityFrame set first.
    if (revealed)
        Reveal();
}

void CardButton::Reveal()
{
    // A face-down 3D card turns over once, whatever revealed it.
    if (!revealed && flipMode && visuals)
        visuals->StartFlip(*this);
    // Set only after the flip test above, which reads it to tell a first reveal from a repeated
    // one.
    revealed = 1;
    if (sprite && rarityFrame >= 0)
        SetFrame(rarityFrame);
}

// The card and its id are kept, so a later Reveal shows the same card and, in flip mode, turns it
// over again.
void CardButton::Conceal()
{
    revealed = 0;
    if (sprite)
        SetFrame(kBackFrame);
}

void CardButton::EnableFlip()
{
    if (flipMode)
        return;
    flipMode = 1;
    // The 3D side is made again for flip mode.
    delete visuals;
    // EnsureVisuals returns early while visuals is set, so the pointer must be cleared. flipMode
    // must already be 1, since it is passed to the hook that makes the new side.
    visuals = nullptr;
    EnsureVisuals();
}

bool CardButton::OnTapFlip(int px, int py)
{
    if (!enabled || !flipMode || revealed || !visuals || !visuals->HitFlip(*this, px, py))
        return false;
    // A flip card turns over once.
    Disable();
    Reveal();
    // The callback sees the tile already face up. It must not delete the tile, as members are
    // written after it returns.
    if (onPress && userData)
        onPress(userData);
    pressX = x;
    pressY = y;
    return true;
}

bool CardButton::OnPointerDown(int px, int py)
{
    if (unselectable)
        return false;
    // A face-down flip card takes a press only on its 3D shape. Once revealed, the test falls to
    // the base button.
    if (flipMode && visuals && !revealed && !visuals->HitFlip(*this, px, py))
        return false;
    return SpriteButton::OnPointerDown(px, py);
}

void CardButton::Activate()
{
    if (!unselectable)
        SpriteButton::Activate();
}

void CardButton::Update()
{
    SpriteButton::Update();
    if (sliding)
    {
        slideTime += FrameTime;
        // sliding stays set after the end, while this share stays at 1. A tile slid in therefore
        // rests at offset 0, and one slid out stays at its full distance.
        const float b = std::min(1.0f, std::max(0.0f, slideTime / kSlideSeconds));
        // With a distance of 200 after 0.125 s the share is 0.25, so the offset is 150 sliding in
        // and 50 sliding out. The clamp keeps it between 0 and the distance for either sign.
        const auto along = [this, b](float distance) {
            const float at = slideIn ? distance * (1.0f - b) : distance * b;
            return std::clamp(at, std::min(0.0f, distance), std::max(0.0f, distance));
        };
        scrollX = along(slideX);
        scrollY = along(slideY);
    }
    if (visuals)
        visuals->Update(*this, hovered != 0 || IsFocused());
}

// A 200x300 tile leaves 10 at each side and 45 above and below, which gives a part area of
// 180x210. The slide offset is included, so the model moves with the tile.
void CardButton::GetPartRect(int& px, int& py, int& pw, int& ph) const
{
    px = int(float(x) + scrollX + 0.05f * float(width));
    py = int(float(y) + scrollY + 0.15f * float(height));
    pw = int(0.9f * float(width));
    ph = int(0.7f * float(height));
}

void CardButton::Draw()
{
    // revealed is set as soon as the turn starts, so IsFlipping keeps the 3D card on screen until
    // it ends. When DrawFlip draws nothing, the flat tile below is drawn instead.
    if (flipMode && visuals && (!revealed || visuals->IsFlipping()))
    {
        // What the 2D layer recorded so far is drawn under the card.
        if (CLib2D* lib = CLib2D::GetInstance(); lib && lib->Is2DMode())
            lib->Submit();
        if (visuals->DrawFlip(*this))
            return;
    }
    if (visuals && revealed && card)
        visuals->BeforeDraw(*this);
    // The selection frame lies behind the tile: its rim shows around the card, the face stays whole.
    DrawSelection();
    SpriteButton::Draw();
    if (visuals && revealed && card)
    {
        int px = 0, py = 0, pw = 0, ph = 0;
        GetPartRect(px, py, pw, ph);
        visuals->DrawPart(*this, px, py, pw, ph);
    }
    DrawCardFace();
    DrawBadge();
}

void CardButton::DrawBadge()
{
    if (!badge)
        return;
    CSprite* sheet = GetSprite(kBadgeSprite, false, false);
    int bw = 0, bh = 0;
    if (sheet)
        sheet->GetFrameSize(kBadgeFrame, &bw, &bh);
    const float left = float(x) + scrollX, top = float(y) + scrollY;
    char16_t text[64];
    CFont* f = font ? font : GetFont(0);
    if (f)
        if (const char16_t* caption = BadgeText(text, 64))
        {
            // The order matters: the overlay darkens the finished card, the caption goes on top,
            // and the badge frame is drawn last, so it is not darkened.
            if (CLib2D* lib = CLib2D::GetInstance())
                lib->FillRect(left, top, float(width), float(height), 0, 0, 0, 150, false);
            f->scaleX = f->scaleY = 1.2f * scale;
            static const uint8_t kWhite[4] = {255, 255, 255, 255};
            f->SetColor(kWhite);
            f->DrawStyledString(caption, float(int(left + float(width) / 2.0f)),
                                float(int(top + float(height) / 2.0f + float(bh) / 2.0f + 10.0f * SpriteScale * scale)),
                                TEXT_CENTER_X | TEXT_CENTER_Y);
            f->scaleX = f->scaleY = 1.0f;
        }
    if (sheet && !faceOnly)
        sheet->DrawFrame(left + float(width) / 2.0f - float(bw) / 2.0f, top + float(height) / 2.0f - float(bh) / 2.0f,
                         kBadgeFrame, 0.0f, 0, true, true, true);
}

void CardButton::DrawCardFace()
{
    // Cleared before any early return, so a tile that draws no face reports empty texts and not
    // those of an earlier frame.
    drawnPrice[0] = 0;
    drawnLevel[0] = 0;
    const CardButtonCardHooks& hooks = GetCardButtonCardHooks();
    CFont* f = font ? font : GetFont(0);
    CardFaceTexts texts;
    if (!f || !card || !revealed || !showFace || rarityFrame < 0 || !sprite || !hooks.faceTexts ||
        !hooks.faceTexts(card, texts))
        return;
    const float left = float(x) + scrollX, top = float(y) + scrollY;
    // The anchors lie in the face frame in frame units; the tile's scale places them.
    const auto anchor = [this](const char* name, float& ax, float& ay) {
        const int k = sprite->FindFrameModuleByName(rarityFrame, name);
        if (k < 0)
            return false;
        int mx = 0, my = 0;
        sprite->GetFrameModuleOffset(rarityFrame, k, &mx, &my);
        ax = float(mx) * scale;
        ay = float(my) * scale;
        return true;
    };
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    f->SetColor(kWhite);
    f->scaleX = f->scaleY = scale;
    float ax = 0.0f, ay = 0.0f;
    char text[80];
    char16_t wide[80];
    if (anchor("POS_CAT", ax, ay))
    {
        PriceText(priceMode, float(priceOverride), texts, drawnPrice, 24);
        if (drawnPrice[0])
            f->DrawStyledString(drawnPrice, float(int(left + ax)), float(int(top + ay)), 0);
    }
    if (anchor("POS_LVL_N", ax, ay))
    {
        std::snprintf(text, sizeof(text), "%i", texts.level);
        AsciiToWide(text, drawnLevel, 16);
        const float d = flipMode ? 2.0f * SpriteScale : 0.0f;
        f->DrawStyledString(drawnLevel, float(int(left + ax)), float(int(top + ay + d)),
                            TEXT_CENTER_X | TEXT_CENTER_Y);
    }
    f->scaleX = f->scaleY = 0.75f * scale;
    if (anchor("POS_CNM", ax, ay))
    {
        // If the sheet cannot be had, the maker's name is written instead of the icon.
        CSprite* menu = texts.manufacturerFrame != 0 ? GetSprite(kBadgeSprite, false, false) : nullptr;
        if (menu)
        {
            const float e = flipMode ? 7.0f * SpriteScale : 0.0f;
            menu->scaleX = menu->scaleY = scale;
            menu->DrawFrame(left + ax, top + ay - e, texts.manufacturerFrame, 0.0f, 0, true, true, true);
            // The sheet's scale is put back because DrawBadge draws from the same sheet right
            // after this.
            menu->scaleX = menu->scaleY = 1.0f;
        }
        else if (texts.manufacturer[0])
        {
            AsciiToWide(texts.manufacturer, wide, 80);
            f->DrawStyledString(wide, left + ax, top + ay, TEXT_CENTER_X | TEXT_CENTER_Y);
        }
    }
    // A code name of one character or none is not written.
    if (anchor("POS_MAN", ax, ay) && std::strlen(texts.codeName) > 1)
    {
        int i = 0;
        // toupper is undefined for negative values, hence the cast to unsigned char. For example,
        // "ab-1" is written as "AB-1".
        for (; texts.codeName[i] && i + 1 < int(sizeof(text)); ++i)
            text[i] = char(std::toupper(static_cast<unsigned char>(texts.codeName[i])));
        text[i] = 0;
        AsciiToWide(text, wide, 80);
        f->DrawStyledString(wide, left + ax, top + ay, TEXT_RIGHT | TEXT_CENTER_Y);
    }
    // The font is used by other drawing too, DrawBadge among it, so its scale must not stay
    // changed.
    f->scaleX = f->scaleY = 1.0f;
}
