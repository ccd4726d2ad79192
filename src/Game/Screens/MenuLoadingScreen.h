#pragma once
// The loading screen in front of the menus: one of four pictures, and a progress bar along the bottom.
#include "SDK/Menus/LoadingScreen.h"

class Texture2D;

class MenuLoadingScreen : public LoadingScreen
{
public:
    static constexpr int kPictureCount = 4;

    static MenuLoadingScreen* GetInstance();

    void OnEnter() override;
    void Render() override;
    void RenderTransition(float alpha) override;
    void ReleaseBackground() override;

    // Which picture OnEnter shows (0..3); each finished loading moves on to the next.
    int pictureIndex = 0;
    Texture2D* background = nullptr;

private:
    void Draw(float alpha);
};
