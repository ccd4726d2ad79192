/*
 * Shows an asset download's progress and hands over to the menus when it ends. Reports arrive
 * through OnUpdateProgress and are stored raw under m_lock. FrameUpdate copies them once per frame
 * into the shown values, and Render and SizeText read only those copies, so drawing needs no lock.
 */
#include "Game/Screens/LiveUpdateScreen.h"

#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace liveupdate_detail
{
constexpr int kStatusSprite = 4;
constexpr float kBytesPerMegabyte = 1048576.0f;

float Shown(float fraction) { return std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f; }
} // namespace liveupdate_detail

LiveUpdateScreen* LiveUpdateScreen::GetInstance()
{
    static LiveUpdateScreen screen;
    return &screen;
}

void LiveUpdateScreen::OnUpdateProgress(float fileFraction, float totalFraction, float bytesDone, float bytesTotal)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The finite test is needed as well, because NaN also compares unequal to zero.
    if (bytesDone != 0.0f && std::isfinite(bytesDone))
        m_bytesDone = bytesDone;
    if (bytesTotal != 0.0f && std::isfinite(bytesTotal))
        m_bytesTotal = bytesTotal;
    // Returns before the file fraction is stored, so the file bar keeps its last value.
    if (fileFraction == 1.0f && totalFraction == 1.0f)
    {
        m_totalFraction = 1.0f;
        return;
    }
    // Stored unclamped: Shown limits it to 0..1 when the frame takes it. A report of (0.4, 1.0)
    // leaves the total at 0.9, so FrameUpdate does not yet see the end.
    m_fileFraction = std::isfinite(fileFraction) ? fileFraction : 0.0f;
    // Only the final report ends the screen.
    m_totalFraction = !std::isfinite(totalFraction) ? 0.0f : totalFraction >= 1.0f ? 0.9f : totalFraction;
}

void LiveUpdateScreen::OnEnter()
{
    GameUpdate* updater = GetGameUpdate();
    updater->SetListener(this);
    if (!updater->IsUpdateAvailable())
    {
        ReturnToMenus();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The screen is a single instance: a 1 left from an earlier download would make
        // FrameUpdate leave at once. The lock ends with this block, before the download starts,
        // since a report takes the same non-recursive mutex.
        m_totalFraction = 0.0f;
    }
    updater->StartDownload();
}

void LiveUpdateScreen::OnLeave()
{
    if (GameUpdate* updater = GetGameUpdateIfAny())
        updater->SetListener(nullptr);
}

void LiveUpdateScreen::FrameUpdate()
{
    using namespace liveupdate_detail;
    if (!started)
    {
        started = true;
        GetSprite(kStatusSprite, false, false);
    }
    {
        // One lock for all four, so a frame never mixes values of two reports.
        std::lock_guard<std::mutex> hold(m_lock);
        shownTotal = Shown(m_totalFraction);
        shownFile = Shown(m_fileFraction);
        megabytesDone = m_bytesDone / kBytesPerMegabyte;
        megabytesTotal = m_bytesTotal / kBytesPerMegabyte;
    }
    if (shownTotal >= 1.0f)
        ReturnToMenus();
}

float LiveUpdateScreen::LoadStep()
{
    started = true;
    GetSprite(liveupdate_detail::kStatusSprite, false, false);
    return 1.0f;
}

std::string LiveUpdateScreen::SizeText() const
{
    char text[64];
    // 5242880 of 10485760 bytes reads "(5.00/10.00 Mb)".
    std::snprintf(text, sizeof(text), "(%.2f/%.2f Mb)", double(megabytesDone), double(megabytesTotal));
    return text;
}

void LiveUpdateScreen::Render()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!started || !lib || !IsSpriteLoaded(liveupdate_detail::kStatusSprite))
        return;
    const float s = SpriteScale;
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    lib->Begin2D();
    lib->FillRect(0.0f, 0.0f, w, h, 0, 0, 0, 255, false);
    DrawLoadingPicture();
    // Half the full bar width, cut to whole pixels: at scale 0.75 it is 225, so a bar grows
    // rightwards from 225 left of the centre to 450 wide.
    const float m = float(int(300.0f * s));
    lib->FillRect(w * 0.5f - m, h - 100.0f * s, 2.0f * m * shownFile, 20.0f * s, 255, 255, 255, 255, false);
    lib->FillRect(w * 0.5f - m, h - 50.0f * s, 2.0f * m * shownTotal, 20.0f * s, 255, 255, 255, 255, false);
    if (CFont* font = LoadFont(1) ? GetFont(1) : nullptr)
    {
        font->DrawString(u"Downloading assets", w * 0.5f, h - 180.0f * s, TEXT_CENTER_X);
        const std::string sizes = SizeText();
        // Widening char by char is enough, as the text is plain ASCII.
        std::u16string wide(sizes.begin(), sizes.end());
        font->DrawString(wide.c_str(), w * 0.5f, h - 140.0f * s, TEXT_CENTER_X);
    }
    lib->End2D();
}
