/*
 * Shows what a player sees while a match loads. OnEnter reads the current game mode and its map
 * once, turns them into texts, a picture and pixel positions, and Render draws from those stored
 * results back to front. Positions follow the screen size and UI scale at entry, so OnEnter has to
 * run before Render; RelayoutProgressBar redoes the bar alone. The picture and bar functions are
 * free functions that take no screen instance, with the bar's pointer handed in by reference so
 * that they can create or delete it for its owner.
 */
#include "Game/Screens/GameLoadingScreen.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeScripted.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/MemoryRelease.h"

#include <algorithm>
#include <vector>

namespace gameloading_detail
{
constexpr int kPictureSprite = GameLoadingScreen::kPictureSprite;
constexpr int kTitleSprite = 11;
constexpr int kBarBottomOffset = 45; // design pixels from the bottom edge to the bar's centre
constexpr int kCampaignTitleId = 150;
// Both capacities count a terminating zero, so the longest title kept is 127 units.
constexpr size_t kTitleCapacity = 128;
constexpr size_t kDescriptionCapacity = 1024;

// Widens byte by byte; a null pointer gives an empty string. The cast through unsigned char stops
// a byte such as 0xE9 from sign-extending to U+FFE9 where char is signed.
std::u16string Utf16OfAscii(const char* text)
{
    std::u16string out;
    for (const char* c = text; c && *c; ++c)
        out.push_back(char16_t(static_cast<unsigned char>(*c)));
    return out;
}

// Leaves room for a terminator: with capacity 128, a text of 128 units becomes 127 and one of 127
// stays. The capacity must be at least 1, since 0 - 1 would wrap round.
void Cut(std::u16string& text, size_t capacity)
{
    if (text.size() >= capacity)
        text.resize(capacity - 1);
}

// The frame drawn centred on the point.
void DrawFrameCentred(CSprite* sprite, int frame, float cx, float cy)
{
    int w = 0, h = 0;
    sprite->GetFrameSize(frame, &w, &h);
    // The point becomes a top left corner: a 64x32 frame centred on (100, 50) is drawn from (68,
    // 34).
    sprite->DrawFrame(cx - float(w) * 0.5f, cy - float(h) * 0.5f, frame, 0.0f, 0, true, false, false);
}
} // namespace gameloading_detail

// A kind not listed keeps the struct's defaults, whose ids of -1 make OnEnter leave the texts as
// they are.
GameLoadingScreen::ModeTexts GameLoadingScreen::GetModeTexts(int kind, int missionKind)
{
    ModeTexts t;
    switch (kind)
    {
    case 3: t = {91, 1479, 400, false}; break;
    case 4: t = {99, 1480, 400, false}; break;
    case 5: t = {93, 1481, 400, false}; break;
    case 6: t = {95, 1482, 100, false}; break;
    case 7: t = {97, -1, 400, false}; break;
    case 8: t = {101, -1, 400, false}; break;
    case 9: t = {105, 1483, 400, false}; break;
    case 10: t = {1473, 1484, 400, false}; break;
    case 11:
    {
        static const int kNames[5] = {1341, 1347, 1344, 1345, 1348};
        // OnEnter passes -1 when the mode is not a scripted one, which fails this range check.
        // Mission kind 2 gives name 1344 and description 1474 + 2 = 1476.
        if (missionKind >= 0 && missionKind < 5)
            t = {kNames[missionKind], 1474 + missionKind, 400, true};
        break;
    }
    default: break;
    }
    return t;
}

const char* GameLoadingScreen::GetRegionPicture(int region)
{
    switch (region)
    {
    case 0: return "data/sprites/maps/0_proving_grounds.png";
    case 1:
    case 3:
    case 4: return "data/sprites/maps/1_syria.png";
    case 2: return "data/sprites/maps/2_iran_islands.png";
    case 5: return "data/sprites/maps/5_somalia.png";
    case 6: return "data/sprites/maps/6_ukraine1.png";
    case 7: return "data/sprites/maps/7_ukraine2.png";
    case 8: return "data/sprites/maps/8_assault.png";
    default: return nullptr;
    }
}

// Takes the path from the same lookup as OnEnter, so the file fetched ahead is the one OnEnter
// asks for.
void GameLoadingScreen::PrefetchPicture(const MapInfoCfg* map)
{
    if (const char* picture = map ? GetRegionPicture(map->region) : nullptr)
        PrefetchTextureFile(picture);
}

// The one instance outlives each match, so its texts and its bar carry over until OnEnter clears
// the former and a release deletes the latter.
GameLoadingScreen* GameLoadingScreen::GetInstance()
{
    static GameLoadingScreen screen;
    return &screen;
}

// Can run without a game mode: map is then null, modeKind is -1 and the texts stay empty.
void GameLoadingScreen::OnEnter()
{
    using namespace gameloading_detail;
    GetSprite(kPictureSprite, false, false);
    title.clear();
    modeName.clear();
    description.clear();
    GameMode* mode = GetCurrentGameMode();
    const MapInfoCfg* map = mode ? MissionList::GetInstance().Get(mode->GetMapConfig().index) : nullptr;
    if (map)
    {
        if (const char* picture = GetRegionPicture(map->region))
        {
            SetLoadingScreenTexture(picture);
            shownRegion = map->region;
        }
    }
    modeKind = mode ? mode->GetMatchKind() : -1;
    // These two kinds are titled by string 150 and a number counted from 1: campaignId 0 shows as
    // 1.
    if (map && (modeKind == 2 || modeKind == 15))
    {
        title = MenuManager::TextOfId(kCampaignTitleId);
        title += u" " + Utf16OfAscii(std::to_string(map->campaignId + 1).c_str());
    }
    else if (map && map->strTitle)
        title = Utf16OfAscii(map->strTitle);

    const float s = SpriteScale;
    bandHeight = int(300.0f * s);
    // Puts the band's centre two thirds down the screen: at height 720 and scale 1 it starts at
    // 480 - 150 = 330 and is 300 high. The icon then sits at 165 - 50 = 115 and the title at 215;
    // the clamp keeps the icon's centre on a short screen from going above the top edge.
    bandTop = int(float(ScreenHeight) * 2.0f / 3.0f - 150.0f * s);
    iconX = titleX = ScreenWidth / 2;
    iconY = std::max(0, int(float(bandTop) / 2.0f - 50.0f * s));
    titleY = iconY + int(100.0f * s);

    GetSprite(kIconSprite, false, false);
    CFont* font = LoadFont(kFont) ? GetFont(kFont) : nullptr;
    const auto* scripted = dynamic_cast<const GameModeScripted*>(mode);
    const ModeTexts texts = GetModeTexts(modeKind, scripted ? scripted->GetMissionType() : -1);
    if (texts.nameId >= 0)
    {
        modeName = MenuManager::TextOfId(texts.nameId);
        // Replaces the map title set above, so this has to come after it.
        if (texts.nameIsTitle)
            title = modeName;
    }
    if (texts.descriptionId >= 0)
    {
        const std::u16string text = MenuManager::TextOfId(texts.descriptionId);
        const float width = float(ScreenWidth) - float(texts.widthMargin) * s;
        if (font && width > 0.0f)
        {
            // The buffer starts as all zeros, so what WrapText leaves untouched ends the string
            // when it is read back.
            std::vector<char16_t> wrapped(kDescriptionCapacity, u'\0');
            font->WrapText(text.c_str(), width, wrapped.data(), int(wrapped.size()), false);
            description = wrapped.data();
        }
        else
            description = text;
    }
    // Cut last, after a name may have been copied into the title. For the description this matters
    // when it was stored unwrapped, for want of a font or of width.
    Cut(title, kTitleCapacity);
    Cut(modeName, kTitleCapacity);
    Cut(description, kDescriptionCapacity);
    if (!progressBar)
        RelayoutProgressBar();
}

void GameLoadingScreen::RelayoutProgressBar()
{
    // The old bar must go first, because the layout pass below builds one only when the pointer is
    // null.
    ReleaseLoadingProgressBar(progressBar);
    DrawLoadingProgressBar(progressBar, -1.0f, 1.0f);
}

void ReleaseLoadingProgressBar(SpriteProgressBar*& bar)
{
    // Deleting null does nothing, so releasing twice is harmless; the reset pointer is what lets a
    // later layout pass build a new bar.
    delete bar;
    bar = nullptr;
}

void GameLoadingScreen::ReleaseBackground()
{
    // The picture stays in sprite 2 (the menu loading screen shares it), its GPU copy dropped until a loading
    // screen draws it again; the banner and the icon sheet go.
    DropLoadingScreenTexture();
    FreeSpriteData(gameloading_detail::kTitleSprite, true);
    FreeSpriteData(kIconSprite, true);
    // The load handed its free pages back before this screen let go of these: their pages follow.
    ReturnFreeMemoryToSystem();
}

bool DrawLoadingPicture()
{
    CLib2D* lib = CLib2D::GetInstance();
    // A picture dropped after the last loading comes back first (a map without a region picture shows the last).
    Texture2D* picture = GetSprite(gameloading_detail::kPictureSprite, false, false) ? GetLoadingScreenTexture() : nullptr;
    // The size checks also protect the divisions below.
    if (!lib || !picture || picture->width <= 0 || picture->height <= 0)
        return false;
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    // The larger ratio covers both directions: a 1024x512 picture on a 1280x720 screen scales by
    // 1.40625 to 1440x720 and starts at x = -80. Excess height runs off the bottom, as y stays 0.
    const float scale = std::max(h / float(picture->height), w / float(picture->width));
    const float pw = float(picture->width) * scale, ph = float(picture->height) * scale;
    CLib2D::TQuad quad{(w - pw) * 0.5f, 0.0f, pw, ph, 0.0f, 0.0f, 1.0f, 1.0f, {255, 255, 255, 255}};
    lib->DrawTexturedQuad(picture, quad, false);
    return true;
}

void GameLoadingScreen::DrawPicture()
{
    // The fill relies on Render having checked that the 2D library exists.
    if (!DrawLoadingPicture())
        CLib2D::GetInstance()->FillRect(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight), 16, 20, 28, 255, false);
}

void GameLoadingScreen::DrawTitleBanner()
{
    CSprite* sprite = GetSprite(kIconSprite, false, false);
    CFont* font = GetFont(kFont);
    // Without the icon sheet the title is still drawn, just with no banner behind it.
    if (title.empty() || !font)
        return;
    const float s = SpriteScale;
    int tw = 0, th = 0;
    font->MeasureString(title.c_str(), &tw, &th, false);
    if (sprite)
    {
        int fw = 0, fh = 0;
        sprite->GetFrameSize(4, &fw, &fh);
        // Leaves 130 design pixels on either side of the text: a 300 pixel title at scale 1 gets a
        // 560 pixel middle piece.
        const int bannerW = tw + int(260.0f * s);
        // Integer division, so the height grows in whole frame heights: with a 40 pixel frame a
        // text 50 high keeps 1 and one 90 high gets 2.
        const int stretchY = fh > 0 && th > fh ? th / fh : 1;
        const int top = titleY - fh * stretchY / 2;
        sprite->DrawFrameStretched(4, titleX - bannerW / 2, top, bannerW, fh * stretchY);
        int ew = 0, eh = 0;
        sprite->GetFrameSize(3, &ew, &eh);
        sprite->DrawFrame(float(titleX - bannerW / 2 - ew), float(top), 3, 0.0f, 0, true, false, false);
        sprite->DrawFrame(float(titleX + bannerW / 2), float(top), 5, 0.0f, 0, true, false, false);
        sprite->DrawFrame(float(titleX - bannerW / 2), float(top + fh * stretchY), 1, 0.0f, 0, true, false, false);
        // Frame 2 is aligned by its right edge and so needs its own width; frame 1 starts at the
        // left edge and needs none.
        sprite->GetFrameSize(2, &ew, &eh);
        sprite->DrawFrame(float(titleX + bannerW / 2 - ew), float(top + fh * stretchY), 2, 0.0f, 0, true, false, false);
    }
    font->DrawString(title.c_str(), float(titleX), float(titleY), TEXT_CENTER_X | TEXT_CENTER_Y);
}

void GameLoadingScreen::DrawModeBand()
{
    using namespace gameloading_detail;
    const bool wideBand = modeKind == 3 || modeKind == 9 || modeKind == 4 || modeKind == 10 || modeKind == 5;
    // Other kinds get no band, even where OnEnter stored a name for them, as for kind 7.
    if (!wideBand && modeKind != 6 && modeKind != 8)
        return;
    CLib2D* lib = CLib2D::GetInstance();
    CSprite* sprite = GetSprite(kIconSprite, false, false);
    CFont* font = GetFont(kFont);
    const float s = SpriteScale;
    const float w = float(ScreenWidth);
    lib->FillRect(0.0f, float(bandTop), w, float(bandHeight), 0, 0, 0, 200, false);
    if (wideBand)
    {
        const int art = modeKind == 4 || modeKind == 10 ? 23 : modeKind == 5 ? 18 : 24;
        if (sprite)
            DrawFrameCentred(sprite, art, 160.0f * s, float(bandTop) + float(bandHeight) * 0.5f);
        if (font)
        {
            font->DrawString(modeName.c_str(), w * 2.0f / 3.0f, float(bandTop) + 50.0f * s, TEXT_CENTER_X | TEXT_CENTER_Y);
            // Starting 400 design pixels in matches the widthMargin of the wide kinds: at width
            // 1280 and scale 1 the text wraps to 880 and ends at the right edge.
            font->DrawString(description.c_str(), 400.0f * s, float(bandTop) + float(bandHeight) * 0.5f, TEXT_CENTER_Y);
        }
        return;
    }
    // Three frames, 19 to 21, on the quarter points: x = 320, 640 and 960 on a 1280 pixel screen.
    if (modeKind == 6 && sprite)
        for (int i = 0; i < 3; ++i)
            DrawFrameCentred(sprite, 19 + i, w * float(i + 1) / 4.0f, float(bandTop) + float(bandHeight) * 0.5f);
    if (font)
    {
        const float y = float(bandTop) + float(bandHeight) * 0.5f;
        font->DrawString(modeName.c_str(), w * 0.5f, y, TEXT_CENTER_X | TEXT_CENTER_Y);
        font->DrawString(description.c_str(), w * 0.5f, y + 40.0f * s, TEXT_CENTER_X);
    }
}

void GameLoadingScreen::Render()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    lib->Begin2D();
    DrawPicture();
    // The mode's icon: its kind's frame for the kinds 2 to 9, frame 8 for the scripted missions.
    if (CSprite* icons = GetSprite(kIconSprite, false, false))
    {
        // Kind 3 gives frame 9 and kind 9 gives 15; kind 10 has no icon.
        const int frame = modeKind >= 2 && modeKind <= 9 ? modeKind + 6 : modeKind == 11 ? 8 : -1;
        if (frame >= 0)
            gameloading_detail::DrawFrameCentred(icons, frame, float(iconX), float(iconY));
    }
    DrawTitleBanner();
    DrawModeBand();
    DrawLoadingProgressBar(progressBar, progress, 1.0f);
    lib->End2D();
}

void DrawLoadingProgressBar(SpriteProgressBar*& bar, float progress, float alpha)
{
    const float s = SpriteScale;
    const float centreY = float(ScreenHeight) - float(gameloading_detail::kBarBottomOffset) * s;
    // The bar's form is chosen when the screen lays it out: a load that began without the menu sheet keeps the
    // plain bar to its end, even when something it loads brings the sheet in, so the bar does not change its
    // look halfway.
    if (!bar && progress < 0.0f && IsSpriteLoaded(14))
    {
        bar = new SpriteProgressBar();
        // Turns the centre into a top left corner: at height 720 and scale 1 the centre is at 675,
        // so a bar 30 high is placed at y = 660.
        bar->SetPosition(ScreenWidth / 2 - bar->width / 2, int(centreY) - bar->height / 2);
    }
    if (progress < 0.0f)
        return; // a layout pass only
    const float value = std::clamp(progress, 0.0f, 1.0f);
    // The sprite bar is handed no alpha, so a fading screen takes the plain bar below.
    if (bar && bar->width > 0 && alpha >= 1.0f)
    {
        bar->SetProgress(value);
        bar->Draw();
        return;
    }
    DrawPlainLoadingBar(value, alpha);
}

void DrawPlainLoadingBar(float progress, float alpha)
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    // Clamped here as well, since callers can reach this function directly.
    const float value = std::clamp(progress, 0.0f, 1.0f);
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    // On a 1280x720 screen the track is 768x18 and starts at x = 256, y = 633.6.
    const float barW = w * 0.6f, barH = h * 0.025f;
    const float barX = (w - barW) * 0.5f, barY = h * 0.88f;
    // Clamping before the cast keeps the result within a byte: alpha 0.5 gives 127, and 2.0 gives
    // 255.
    const uint8_t a = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    lib->FillRect(barX, barY, barW, barH, 30, 30, 30, a, false);
    if (value > 0.0f)
        lib->FillRect(barX, barY, barW * value, barH, 230, 200, 60, a, false);
}
