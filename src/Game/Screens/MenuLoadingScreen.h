#pragma once
// The loading screen in front of the menus: one of four pictures, and a progress bar along the bottom.
#include "SDK/Menus/LoadingScreen.h"

#include <string>

class Texture2D;

class MenuLoadingScreen : public LoadingScreen
{
public:
    static constexpr int kPictureCount = 4;

    static MenuLoadingScreen* GetInstance();

    MenuLoadingScreen() : LoadingScreen(kSharedFrameBudget) {}

    // The picture OnEnter shows, without its extension.
    std::string PictureName() const;
    void OnEnter() override;
    // Sprite 4 (the splashes) is not needed past the loading.
    void OnLeave() override;
    void Render() override;
    void RenderTransition(float alpha) override;
    void ReleaseBackground() override;

    // Which picture OnEnter shows (0..3); each finished loading moves on to the next.
    int pictureIndex = 0;
    Texture2D* background = nullptr;

private:
    void Draw(float alpha);
};

// Takes the game to the menus: a shown pause screen ends, the menu loading screen is pointed at the menu screen
// again and made current, so the screen left (a match) leaves and the menus load anew. False, changing nothing,
// while that loading already runs (a leave pressed twice).
bool ReturnToMenus();
