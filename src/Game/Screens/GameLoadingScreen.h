#pragma once
// The loading screen in front of a match: the map's region picture, the mode's icon, the mission or map title
// on a banner, a band with the mode's name and description, and a progress bar. The game screen points it at
// itself in StartGame and enters it once more once the mode exists, so that the texts describe the new match.
#include "SDK/Menus/LoadingScreen.h"

#include <string>

class MapInfoCfg;
class SpriteProgressBar;

class GameLoadingScreen : public LoadingScreen
{
public:
    static constexpr int kPictureSprite = 2;
    static constexpr int kIconSprite = 19;
    static constexpr int kFont = 2;
    // The sheets the screen draws from, handed to the loading workers before the window when a match starts
    // straight away.
    static constexpr int kSheets[] = {kPictureSprite, kIconSprite};

    // The mode name and description of a match kind (for kind 11 by its mission kind): string ids, -1 for
    // none. The description wraps to the screen width less widthMargin (design pixels x the UI scale).
    struct ModeTexts
    {
        int nameId = -1;
        int descriptionId = -1;
        int widthMargin = 400;
        bool nameIsTitle = false; // the scripted missions' name is their title too
    };
    static ModeTexts GetModeTexts(int kind, int missionKind);
    // The preview picture of a map region; null for a region without one (the previous picture stays).
    static const char* GetRegionPicture(int region);
    // The map's region picture handed to the loading workers, to be taken by OnEnter; nothing for a null map
    // or a region without a picture.
    static void PrefetchPicture(const MapInfoCfg* map);

    static GameLoadingScreen* GetInstance();

    GameLoadingScreen() : LoadingScreen(kSharedFrameBudget) {}

    void OnEnter() override;
    void Render() override;
    void RenderTransition(float) override { Render(); }
    // Sprites 2, 11 and 19 are let go once the match is shown.
    void ReleaseBackground() override;
    // The bar rebuilt for the current screen size (after a resize).
    void RelayoutProgressBar();

    std::u16string title, modeName, description;
    int iconX = 0, iconY = 0, titleX = 0, titleY = 0, bandTop = 0, bandHeight = 0;
    int modeKind = -1;
    // The region whose picture sprite 2 holds now; -1 when none was loaded.
    int shownRegion = -1;
    SpriteProgressBar* progressBar = nullptr; // owned, made on the first entry

private:
    void DrawPicture();
    void DrawTitleBanner();
    void DrawModeBand();
};

// Sprite 2's picture scaled to cover the screen, centred on the top edge; false (nothing drawn) without one.
bool DrawLoadingPicture();

// The progress bar at the foot of both loading screens: sprite 14's bar (made on first use once the sheet is
// loaded), centred 45 design pixels above the bottom; a plain bar when the sheet is missing or while fading.
// A negative progress only lays the bar out.
void DrawLoadingProgressBar(SpriteProgressBar*& bar, float progress, float alpha);
// A dark track with a light fill 88% down the screen, 60% of its width wide: the bar without the menu sheet.
void DrawPlainLoadingBar(float progress, float alpha);
// Deletes the bar; the next draw lays a new one out for the screen's size.
void ReleaseLoadingProgressBar(SpriteProgressBar*& bar);
