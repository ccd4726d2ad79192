#include "SDK/Menus/menu_controls/CardButton.h"

#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

CardButton* SelectedCardButton = nullptr;

void CardButton::DrawSelection()
{
    if (!highlightMode || SelectedCardButton != this || !visible)
        return;
    if (CSprite* sheet = GetSprite(kSelectionSprite, false, false))
    {
        // The frame stands a little outside the tile so the card's own face stays whole.
        const int margin = width / 16;
        sheet->DrawFrameStretched(kSelectionFrame, x - margin, y - margin, width + 2 * margin, height + 2 * margin);
    }
}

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

CardButton::~CardButton()
{
    if (SelectedCardButton == this)
        SelectedCardButton = nullptr;
    delete visuals;
    visuals = nullptr;
    ReleaseCard();
}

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
    ReleaseCard();
    const CardButtonCardHooks& hooks = GetCardButtonCardHooks();
    if (newCard && hooks.copy && hooks.release)
        card = hooks.copy(newCard);
    EnsureVisuals();
    if (visuals)
        visuals->SetCard(card);
    if (!card)
    {
        rarityFrame = -1;
        cardId = -1;
        return;
    }
    rarityFrame = QualityFrame(hooks.quality ? hooks.quality(card) : -1);
    cardId = hooks.cardId ? hooks.cardId(card) : -1;
    if (revealed)
        Reveal();
}

void CardButton::Reveal()
{
    // A face-down 3D card turns over once, whatever revealed it.
    if (!revealed && flipMode && visuals)
        visuals->StartFlip(*this);
    revealed = 1;
    if (sprite && rarityFrame >= 0)
        SetFrame(rarityFrame);
}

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
    if (visuals)
        visuals->Update(*this, hovered != 0 || IsFocused());
}

void CardButton::GetPartRect(int& px, int& py, int& pw, int& ph) const
{
    px = int(float(x) + scrollX + 0.05f * float(width));
    py = int(float(y) + scrollY + 0.15f * float(height));
    pw = int(0.9f * float(width));
    ph = int(0.7f * float(height));
}

void CardButton::Draw()
{
    if (flipMode && visuals && (!revealed || visuals->IsFlipping()))
    {
        // What the 2D layer recorded so far is drawn under the card.
        if (CLib2D* lib = CLib2D::GetInstance(); lib && lib->Is2DMode())
            lib->Submit();
        if (visuals->DrawFlip(*this))
            return;
    }
    // The selection frame lies behind the tile: its rim shows around the card, the face stays whole.
    DrawSelection();
    SpriteButton::Draw();
    if (visuals && revealed && card)
    {
        int px = 0, py = 0, pw = 0, ph = 0;
        GetPartRect(px, py, pw, ph);
        visuals->DrawPart(*this, px, py, pw, ph);
    }
}
