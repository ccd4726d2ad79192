/*
 * Gives a menu card tile its 3D side: a part model drawn into a rectangle and, in flip mode, a
 * card that turns over. SetCard keeps just the quality and the id; the model is built from the id
 * when the tile is next drawn or rebuilt. Update, DrawFlip and HitFlip all place the flip card
 * through FlipTransform, so picture and hit area agree. Tiles reach this class through the hooks
 * that InstallCardTileViews fills in, so that call has to come before a tile asks for its visuals.
 */
#include "Menus/CustomControls/CardTileView.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardDataParams.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"
#include "Game/GameObjects/ObjectModels/TankAsm/CreateTankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/SoundSource.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace card_tile_view_detail
{
constexpr float kFlipDepth = 50.0f; // units from the eye to a flip card
constexpr float kFlipFov = float(M_PI) / 4.0f;

// Falls back to the screen width when there is no device or its viewport is still empty, which
// keeps the flip projection and hit test usable.
int ViewportWidth()
{
    Graphics* device = Graphics::GetInstance();
    return device && device->GetViewport().width > 0 ? device->GetViewport().width : ScreenWidth;
}
int ViewportHeight()
{
    Graphics* device = Graphics::GetInstance();
    return device && device->GetViewport().height > 0 ? device->GetViewport().height : ScreenHeight;
}
} // namespace card_tile_view_detail

CardTileView::CardTileView(bool flipMode)
{
    using namespace card_tile_view_detail;
    // A plain tile leaves flipAnim null, and the flip methods test for that before they touch the
    // animation or the projection.
    if (!flipMode)
        return;
    LoadCardIblTextures();
    flipAnim = CardAnim::Load();
    const int w = ViewportWidth(), h = ViewportHeight();
    flipProjection = Matrix::MakePerspective(kFlipFov, h > 0 ? float(w) / float(h) : 1.0f, 0.01f, 1000.0f);
    // Face down until revealed.
    if (flipAnim)
    {
        flipAnim->ShowFlipDownEnd();
        flipAnim->Update();
    }
}

CardTileView::~CardTileView()
{
    ReleaseModel();
    delete flipAnim;
    flipAnim = nullptr;
}

void CardTileView::ReleaseModel()
{
    // The model goes before the configuration it was created from. Both pointers are nulled, so a
    // repeated call is harmless.
    delete partModel;
    partModel = nullptr;
    delete partCfg;
    partCfg = nullptr;
    // Made again on the next draw.
    modelTried = false;
}

void CardTileView::RebuildModel()
{
    // Releasing also clears modelTried, without which BuildModel would return at once. With no
    // device the build is left to the next draw.
    ReleaseModel();
    if (Graphics::GetInstance())
        BuildModel();
}

// Takes no hold of the card itself. A null card gives -1 for both values, which BuildModel treats
// as no model and QualityTint as white.
void CardTileView::SetCard(const CardCfg* card)
{
    ReleaseModel();
    quality = card ? card->quality : -1;
    cardId = card ? card->cardId : -1;
    modelTried = false;
}

void CardTileView::BuildModel()
{
    // Made on the first draw: lists of many tiles that are never drawn build no models.
    if (modelTried)
        return;
    // Set ahead of the lookup, so a card without data or with an empty component name is not
    // searched for again on each draw.
    modelTried = true;
    // A card whose data or component cannot be found shows no part.
    const CardDataCfg* data = cardId >= 0 ? FindCardDataById(cardId) : nullptr;
    if (!data || !data->component || !data->component[0])
        return;
    partCfg = new PartCfg();
    partCfg->SetConfig(data->component);
    partCfg->SetName("slot_body");
    if (!partCfg->component)
    {
        ReleaseModel();
        return;
    }
    // The order matters: the builder is emptied, handed to CreateTankAsmPart together with the
    // part, and only then built, before the model is prepared.
    texBuilder.Clear();
    partModel = CreateTankAsmPart(partCfg, nullptr, &texBuilder);
    if (!partModel)
        return;
    texBuilder.Build(false);
    partModel->PrepareModel(true);
    partModel->RefreshModel(true);
}

Matrix CardTileView::FlipTransform(const CardButton& tile)
{
    using namespace card_tile_view_detail;
    // Pixels to units at the card's depth, so the card stands over the tile's centre.
    const float h = float(ViewportHeight());
    // Units per pixel at the card's depth, from the height the field of view spans there. At 50
    // units and 45 degrees that is about 41.4 units, so a viewport 720 pixels high gives about
    // 0.0575.
    const float k = h > 0.0f ? 2.0f * kFlipDepth * std::tan(kFlipFov / 2.0f) / h : 0.0f;
    const float w = float(ViewportWidth());
    // The tile's scroll is its slide while it slides; otherwise it centres the sheet frame inside a fixed size
    // and is no offset of the tile itself.
    const float cx = float(tile.x) + (tile.sliding ? tile.scrollX : 0.0f) + float(tile.width) / 2.0f;
    const float cy = float(tile.y) + (tile.sliding ? tile.scrollY : 0.0f) + float(tile.height) / 2.0f;
    // Pixels count downward from the top left while the view's y points up from its centre, hence
    // the minus on y. In a 1280 by 720 viewport a tile centred at (960, 180) lands at about (18.4,
    // 10.4, -50).
    Matrix m = MakeTranslationMatrix(Vector3(k * (cx - w / 2.0f), -k * (cy - h / 2.0f), -kFlipDepth));
    // Lying in its x-z plane, the card turns its face toward the viewer.
    m.RotateX(float(M_PI) / 2.0f);
    return m;
}

void CardTileView::QualityTint(int q, float out[4])
{
    static const float kTints[5][4] = {{0.24f, 0.25f, 0.26f, 1.0f},
                                       {0.19f, 0.36f, 0.07f, 1.0f},
                                       {0.0f, 0.39f, 0.5f, 1.0f},
                                       {0.37f, 0.14f, 0.79f, 1.0f},
                                       {1.0f, 0.7f, 0.17f, 1.0f}};
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Qualities outside 0 to 4, including the -1 of an empty tile, take white, so the table is not
    // read out of bounds.
    std::memcpy(out, q >= 0 && q <= 4 ? kTints[q] : kWhite, 4 * sizeof(float));
}

// Uses the same projection and identity view as DrawFlip; a change to one needs the same change in
// the other, or clicks miss the visible card.
Frustum CardTileView::FlipFrustum() const
{
    Frustum f;
    f.Update(flipProjection, Matrix::Identity);
    return f;
}

void CardTileView::Update(CardButton& tile, bool hovered)
{
    view.Update(hovered);
    if (flipAnim)
    {
        // The tile may have moved or slid since the last update, so the placement is refreshed
        // before the animation advances.
        flipAnim->SetTransform(FlipTransform(tile));
        flipAnim->Update();
    }
}

void CardTileView::BeforeDraw(CardButton&)
{
    if (Graphics::GetInstance())
        BuildModel();
}

bool CardTileView::DrawPart(CardButton&, int x, int y, int w, int h)
{
    if (!Graphics::GetInstance())
        return false;
    // Returns at once if BeforeDraw has already made the attempt; it is repeated here so that
    // DrawPart does not depend on that call. A tile with no model reports false.
    BuildModel();
    return partModel && DrawModelInRect(view, partModel, true, x, y, w, h, 0.0f, 0.0f);
}

bool CardTileView::DrawFlip(CardButton& tile)
{
    Graphics* device = Graphics::GetInstance();
    if (!flipAnim || !device)
        return false;
    flipAnim->SetTransform(FlipTransform(tile));
    // The flip card needs its own camera, states, colour and texture on unit 6. Everything
    // replaced is saved here first, because the menus drawn afterwards use the same device.
    const Matrix oldView = device->GetViewMatrix(), oldProjection = device->GetProjectionMatrix();
    const DeviceStateSnapshot saved = device->CaptureStates();
    float oldColour[4];
    std::memcpy(oldColour, device->color, sizeof(oldColour));
    Texture2D* oldUnit6 = device->GetBoundTexture(6);
    device->SetViewMatrix(Matrix::Identity);
    device->SetProjectionMatrix(flipProjection);
    device->CommitCameraMatrices();
    device->depthState = DepthState::TestWriteLessEqual;
    device->rasterizerState = RasterizerState::CullNone;
    device->blendState = BlendState::Opaque;
    Texture2D* deck = GetDeckIblTexture();
    if (deck)
        device->BindTexture(deck, 6);
    // The card stands in front of the menus drawn so far.
    if (device->renderer)
        device->renderer->DrawQuadWithoutColor();
    device->depthState = DepthState::TestWriteLessEqual;
    // A focused tile is drawn brighter, 2.5 against 2.0. This colour serves the first render only;
    // the quality tint replaces it for the second.
    device->color[0] = device->color[1] = device->color[2] = tile.IsFocused() ? 2.5f : 2.0f;
    device->color[3] = 1.0f;
    CardAnim::RenderParams p;
    p.matrix = Matrix::Identity;
    p.quality = quality;
    p.pass = 1;
    flipAnim->Render(p);
    QualityTint(quality, device->color);
    p.pass = 0;
    flipAnim->Render(p);
    // Unit 6 was changed only if there was a deck texture, so it is put back under the same
    // condition.
    if (deck)
        device->BindTexture(oldUnit6, 6);
    device->SetViewMatrix(oldView);
    device->SetProjectionMatrix(oldProjection);
    // Setting the matrices is followed by a commit here just as above; both are restored first so
    // that one commit covers them.
    device->CommitCameraMatrices();
    device->RestoreStates(saved);
    std::memcpy(device->color, oldColour, sizeof(oldColour));
    return true;
}

bool CardTileView::HitFlip(CardButton& tile, int x, int y)
{
    using namespace card_tile_view_detail;
    if (!flipAnim)
        return false;
    // Placed again before the test, so a press is judged against where the tile stands now and not
    // where the last Update left it.
    flipAnim->SetTransform(FlipTransform(tile));
    return flipAnim->HitTest(x, y, FlipFrustum(), ViewportWidth(), ViewportHeight());
}

void CardTileView::StartFlip(CardButton&)
{
    // flipStarted makes this a one-time action: a second call neither repeats the click nor
    // restarts the clip.
    if (!flipAnim || flipStarted)
        return;
    flipStarted = true;
    if (SoundSourceBuffered* click = GetGameSource(GAME_SOURCE_CARD_CLICK))
        click->Play();
    // The reveal sound of the quality (the common one above the known qualities).
    static const int kRevealSources[5] = {GAME_SOURCE_CARD_COMMON, GAME_SOURCE_CARD_UNCOMMON, GAME_SOURCE_CARD_RARE,
                                          GAME_SOURCE_CARD_EPIC, GAME_SOURCE_CARD_LEGENDARY};
    // The reveal sound is chosen before the clip starts. Quality 3 takes the epic source, while -1
    // or 5 falls back to the common one.
    flipAnim->SetRevealSound(
        quality, GetGameSource(quality >= 0 && quality <= 4 ? kRevealSources[quality] : GAME_SOURCE_CARD_COMMON));
    flipAnim->AddFlipSound();
    flipAnim->soundsEnabled = true;
    flipAnim->PlayClip(CardAnim::REVEAL_UP, 1.0f);
}

bool CardTileView::IsFlipping() const
{
    // flipStarted is part of the test so that the face-down pose set in the constructor does not
    // count as a flip.
    return flipAnim && flipStarted && flipAnim->IsPlaying();
}

bool CardFaceTextsOf(const CardCfg* card, CardFaceTexts& out)
{
    // Cleared first, so a false return leaves no texts from an earlier card.
    out = CardFaceTexts();
    const CardDataCfg* data = card ? (card->cardData ? card->cardData : FindCardDataById(card->cardId)) : nullptr;
    if (!data)
        return false;
    out.type = data->type;
    out.subtype = data->subtype;
    out.level = card->level;
    // Missing names become empty strings, and snprintf cuts a long one to the array with its
    // terminator kept.
    std::snprintf(out.manufacturer, sizeof(out.manufacturer), "%s", data->manufacturer ? data->manufacturer : "");
    std::snprintf(out.codeName, sizeof(out.codeName), "%s", data->codeName ? data->codeName : "");
    // The prices need the definition the card resolves to; a copy without it resolves it here.
    CardCfg resolved;
    resolved.Assign(card);
    // Still a success: type, level and names are filled in, and the prices keep the values of a
    // fresh CardFaceTexts.
    if (!resolved.cardData)
        return true;
    CardDataParams p;
    resolved.ComputeParams(p);
    out.cardPrice = p.values[CARD_PARAM_CARD_PRICE];
    out.installCost = p.values[CARD_PARAM_INSTALL_COST];
    out.removeCost = p.values[CARD_PARAM_REMOVE_COST];
    return true;
}

void InstallCardTileViews()
{
    CardButtonCardHooks& hooks = GetCardButtonCardHooks();
    // The copy is allocated with new and has to come back through the release hook, which deletes
    // it.
    hooks.copy = [](const CardCfg* card) -> CardCfg* {
        auto* copy = new CardCfg();
        copy->Assign(card);
        return copy;
    };
    hooks.release = [](CardCfg* card) { delete card; };
    // This hook and the next read the card directly, so callers must pass one that is not null.
    hooks.quality = [](const CardCfg* card) { return card->quality; };
    hooks.cardId = [](const CardCfg* card) { return card->cardId; };
    hooks.faceTexts = &CardFaceTextsOf;
    hooks.createVisuals = [](CardButton&, bool flipMode) -> CardTileVisuals* { return new CardTileView(flipMode); };
}
