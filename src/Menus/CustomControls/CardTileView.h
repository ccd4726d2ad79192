#pragma once
// The game's 3D side of a card tile: the card's part as a small live model (with the tile's ModelViewState)
// and, in flip mode, the 3D card that turns over when the tile is revealed. Installed into the engine's tiles
// through the card-button hooks.
#include "Game/GameObjects/ObjectModels/CardAnim/ModelViewState.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Matrix.h"

class CardAnim;
class PartCfg;
class TankAsmPart;

class CardTileView : public CardTileVisuals
{
  public:
    explicit CardTileView(bool flipMode);
    ~CardTileView() override;

    void SetCard(const CardCfg* card) override;
    void Update(CardButton& tile, bool hovered) override;
    bool DrawPart(CardButton& tile, int x, int y, int w, int h) override;
    bool DrawFlip(CardButton& tile) override;
    bool HitFlip(CardButton& tile, int x, int y) override;
    void StartFlip(CardButton& tile) override;
    bool IsFlipping() const override;
    void ReleaseModel() override;
    void RebuildModel() override;
    bool HasModel() const override { return partModel != nullptr; }
    void BeforeDraw(CardButton& tile) override;

    // Where the flip card of a tile stands under the flip projection: in front of the tile's centre, face
    // toward the viewer.
    static Matrix FlipTransform(const CardButton& tile);
    // The flip tint of a quality (white for others).
    static void QualityTint(int quality, float out[4]);

    ModelViewState view;
    PartCfg* partCfg = nullptr;       // owned
    TankAsmPart* partModel = nullptr; // owned
    AsmTexBuilder texBuilder;
    CardAnim* flipAnim = nullptr; // owned
    Matrix flipProjection;
    int quality = -1;
    int cardId = -1;
    bool flipStarted = false;
    bool modelTried = false;

    // The part model of the card, once.
    void BuildModel();

  private:
    // The flip frustum (identity view) the card is placed and hit in.
    Frustum FlipFrustum() const;
};

// Installs what the engine's tiles need of the game's cards: copying, freeing and reading them, their face
// texts and their 3D side (done once by the first frame that makes tiles; again is harmless).
void InstallCardTileViews();
// The face texts of a card at its level; false without its definition.
bool CardFaceTextsOf(const CardCfg* card, CardFaceTexts& out);
