#include "Game/Screens/MenuLoadingScreen.h"

#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/MemoryRelease.h"

#include <string>

MenuLoadingScreen* MenuLoadingScreen::GetInstance()
{
    static MenuLoadingScreen screen;
    return &screen;
}

std::string MenuLoadingScreen::PictureName() const
{
    return "data/sprites/loadingScreen_" + std::to_string(pictureIndex % kPictureCount + 1) + "_2x";
}

void MenuLoadingScreen::OnEnter()
{
    const std::string name = PictureName();
    SetLoadingScreenTexture(name.c_str());
    // The loader keeps one texture per name: this is the picture sprite 2 was just given.
    background = LoadTexture(name.c_str(), FilterState::StdLinear, WrapState::Clamp, false);
}

void MenuLoadingScreen::OnLeave() { FreeSpriteData(4, true); }

void MenuLoadingScreen::ReleaseBackground()
{
    // The picture stays with sprite 2 (its owner), its GPU copy dropped until a loading screen draws it
    // again; this screen stops drawing it. The next loading shows the next picture; entering again before
    // that (after a resize) reloads the same one.
    background = nullptr;
    DropLoadingScreenTexture();
    // The load handed its free pages back before this screen let go of the picture: its pages follow.
    ReturnFreeMemoryToSystem();
    pictureIndex = (pictureIndex + 1) % kPictureCount;
}

void MenuLoadingScreen::Render() { Draw(1.0f); }
void MenuLoadingScreen::RenderTransition(float alpha) { Draw(alpha); }

void MenuLoadingScreen::Draw(float alpha)
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    const uint8_t a = static_cast<uint8_t>(alpha * 255.0f);
    lib->Begin2D();
    if (background)
    {
        CLib2D::TQuad quad{0.0f, 0.0f, w, h, 0.0f, 0.0f, 1.0f, 1.0f, {255, 255, 255, a}};
        lib->DrawTexturedQuad(background, quad, false);
    }
    else
        lib->FillRect(0.0f, 0.0f, w, h, 16, 20, 28, a, false);
    DrawPlainLoadingBar(progress, alpha);
    lib->End2D();
}

bool ReturnToMenus()
{
    MenuLoadingScreen* loading = MenuLoadingScreen::GetInstance();
    MenuScreen* menus = MenuScreen::GetInstance();
    if (GetCurrentScreen() == loading && loading->GetTarget() == menus)
        return false;
    CloseOverlayScreen();
    ClearOverlayQueue();
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->ClearStack(false);
    loading->Init(menus);
    SwitchScreen(loading);
    return true;
}
