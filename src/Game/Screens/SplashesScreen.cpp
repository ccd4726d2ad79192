#include "Game/Screens/SplashesScreen.h"

#include "Game/Screens/LiveUpdateScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

SplashesScreen* SplashesScreen::GetInstance()
{
    static SplashesScreen screen;
    return &screen;
}

void SplashesScreen::Reset() { *this = SplashesScreen(); }

void SplashesScreen::FrameUpdate()
{
    if (!active)
        active = true;
    elapsed += FrameTime;
    sequenceEnded = true;
    // A running check of the data files is waited for, but not for ever.
    if (!GetGameUpdate()->IsCheckDone() && elapsed <= kCheckWait)
        return;
    MenuLoadingScreen* loading = MenuLoadingScreen::GetInstance();
    loading->Init(MenuScreen::GetInstance());
    if (GetGameUpdate()->IsUpdateNeeded())
        SwitchScreen(LiveUpdateScreen::GetInstance());
    else
        SwitchScreen(loading);
    ++handOvers;
    // The splash picture is not shown again: its one reference goes (the texture dies at the last one).
    SetSpriteTexture(kSplashSprite, nullptr);
}

void SplashesScreen::Render()
{
    static const uint8_t kOpaqueWhite[4] = {255, 255, 255, 255};
    sprite = GetSprite(kSplashSprite, false, false);
    if (sprite)
        sprite->SetColor(kOpaqueWhite);
    CLib2D* lib = CLib2D::GetInstance();
    if (!active || !sprite || !lib)
        return;
    int w = 0, h = 0;
    sprite->GetFrameSize(imageIndex, &w, &h);
    frameWidth = w;
    frameHeight = h;
    drawX = float((ScreenWidth - frameWidth) / 2);
    drawY = float((ScreenHeight - frameHeight) / 2);
    lib->Begin2D();
    // An all-zero tint means no tint: drawn as it is, the picture would be invisible.
    if (tint[0] | tint[1] | tint[2] | tint[3])
        sprite->SetColor(tint);
    sprite->DrawFrame(drawX, drawY, imageIndex, 0.0f, 0, false, false, false);
    if (ShowsNotice())
        if (CFont* font = GetFont(0))
            font->DrawString(StrMgr::GetTextByIndex(kTextWaiting), float(ScreenWidth / 2),
                             float(ScreenHeight - int(float(kNoticeRaise) * SpriteScale)), TEXT_CENTER_X | TEXT_BOTTOM);
    lib->End2D();
}

void SplashesScreen::Advance()
{
    if (sequenceEnded)
        return;
    for (uint8_t& c : tint)
        c = 0;
    ++imageIndex;
    if (imageIndex < kSplashFrames)
        return;
    active = false;
    static const uint8_t kOpaqueWhite[4] = {255, 255, 255, 255};
    if (CSprite* splash = GetSprite(kSplashSprite, false, false))
        splash->SetColor(kOpaqueWhite);
    sprite = nullptr;
    GetGameUpdate();
    sequenceEnded = true;
    // The next per-frame update hands over at once.
    elapsed = 100.0f;
}
