/*
 * Shows one tutorial tip at a time over the whole screen and keeps further ones waiting behind a
 * touch button. ShowTip prepares the text, picture and texture part; Update then moves the opacity
 * up, or down once closing is set, and Draw paints the result. A press claims one finger, and its
 * release either starts closing the tip or opens the first pending one. The end of a tip starts a
 * cooldown that blocks the button until it runs out or QueueTip clears it. The functions at the
 * end manage the single shared instance.
 */
#include "Game/GameHUD/HudTutorialTips.h"

#include "Game/Screens/TutorialTipCatalog.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/StringTable.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <cstdio>
#include <cstring>

namespace
{
HudTutorialTips* g_hudTutorialTips = nullptr;
constexpr int kTipsSheet = 14; // the menu sheet
constexpr int kTipsFont = 0;
constexpr int kTipsTextFont = 1; // the big font
} // namespace

HudTutorialTips::HudTutorialTips(CSprite* sheet, CFont* font) : HudObject(sheet, font)
{
    enabled = true;
    const float s = SpriteScale > 0.0f ? SpriteScale : 1.0f;
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    const float cx = float(ScreenWidth / 2), cy = float(ScreenHeight / 2);
    // At scale 1 on a 1920 by 1080 screen the button spans x 835 to 1085 and y 950 to 1030, which
    // leaves 50 pixels below it.
    buttonRect[0] = (w - 250.0f * s) / 2.0f;
    buttonRect[1] = h - 130.0f * s;
    buttonRect[2] = 250.0f * s;
    buttonRect[3] = 80.0f * s;
    panelRect[2] = 900.0f * s;
    panelRect[3] = 900.0f * s / 1.618034f * 1.1f;
    panelRect[0] = cx - 450.0f * s;
    panelRect[1] = cy - panelRect[3] / 2.0f;
    pictureOffset[0] = pictureOffset[1] = 40.0f * s;
    // The 820 width leaves the 40 offset free on both sides of the 900 panel. DrawTip fills in the
    // position from panelRect on each draw.
    pictureRect[2] = 820.0f * s;
    pictureRect[3] = 410.0f * s;
    if (!GetFont(kTipsTextFont))
        LoadFont(kTipsTextFont);
    textFont = GetFont(kTipsTextFont);
}

HudTutorialTips::~HudTutorialTips() { ReleasePicture(); }

void HudTutorialTips::ReleasePicture()
{
    if (!picture)
        return;
    // The texture pool keeps the object by name: only its GPU side goes.
    picture->Release();
    picture = nullptr;
}

void HudTutorialTips::ShowTip(TutorialTipEntry* entry)
{
    if (!entry)
        return;
    // A tip may be shown while the last one is fading out; left set, this flag would make Update
    // fade the new one away.
    closing = false;
    pending.Remove(entry);
    StringTable* table = StrMgr::FindOrLoadTable("strings_tutorial_desktop");
    const char16_t* source = table && entry->textId >= 0 && entry->textId < table->GetTextCount()
                                 ? table->GetText(entry->textId)
                                 : u"DUMMY";
    const float s = SpriteScale > 0.0f ? SpriteScale : 1.0f;
    // The text box is 800 by 120 at scale 1, cut to whole pixels.
    const float boxW = float(int(panelRect[2] - 100.0f * s));
    const float boxH = float(int(120.0f * s));
    textScale = 1.0f;
    if (textFont)
    {
        textFont->FitTextScale(source, boxW, boxH, text, TEXT_UNITS, &textScale, 1.0f);
        int tw = 0, th = 0;
        // The scale lives in the font object, so it is set for measuring and put back to 1 before
        // other text uses the font.
        textFont->scaleX = textFont->scaleY = textScale;
        textFont->MeasureString(text, &tw, &th, false);
        if (float(tw) > boxW || float(th) > boxH)
            DebugLog("\nFAULT");
        textFont->scaleX = textFont->scaleY = 1.0f;
    }
    else
    {
        int n = 0;
        // Stops at 1023 characters to leave room for the terminator.
        for (; source[n] && n < TEXT_UNITS - 1; ++n)
            text[n] = source[n];
        text[n] = 0;
    }
    if (textScale > 1.0f)
        textScale = 1.0f;
    // Must come before the load below, which overwrites the pointer. It also leaves no old picture
    // behind when the new tip has none.
    ReleasePicture();
    // A picture name from the tip table stays inside the tutorials folder: one that climbs out or starts at
    // the root is refused, and the tip shows without a picture.
    const bool badName = entry->image && (std::strstr(entry->image, "..") || entry->image[0] == '/');
    if (badName)
        DebugLog("\nTUTORIAL TIP PICTURE REFUSED %s", entry->image);
    if (entry->image && !badName)
    {
        char path[256];
        std::snprintf(path, sizeof(path), "data/sprites/tutorials/%s", entry->image);
        picture = LoadTexture(path, FilterState::Linear, WrapState::Clamp, false);
    }
    entry->shown = true;
    // Parts 1 and 2 share one texture: v runs from 0 to 0.5 for the first and from 0.5 to 1 for
    // the second.
    switch (entry->part)
    {
    case 0: pictureUV[0] = 0.0f, pictureUV[1] = 0.0f, pictureUV[2] = 1.0f, pictureUV[3] = 1.0f; break;
    case 1: pictureUV[0] = 0.0f, pictureUV[1] = 0.0f, pictureUV[2] = 1.0f, pictureUV[3] = 0.5f; break;
    case 2: pictureUV[0] = 0.0f, pictureUV[1] = 0.5f, pictureUV[2] = 1.0f, pictureUV[3] = 1.0f; break;
    default: break;
    }
    showing = true;
    opacity = 0.0f;
    shown = true;
}

void HudTutorialTips::QueueTip(TutorialTipEntry* entry)
{
    if (!entry)
        return;
    // Entries are compared by pointer. A duplicate returns early and leaves the running cooldown
    // alone.
    for (int i = 0; i < pending.Length(); ++i)
        if (pending[i] == entry)
            return;
    // A newly queued tip makes the button answer at once.
    cooldown = 0.0f;
    pending.Insert(0, entry);
}

// Skips the fade that closing would run. Pending entries stay queued, and the opacity is left as
// it is because ShowTip resets it.
void HudTutorialTips::HideNow()
{
    cooldown = COOLDOWN;
    closing = false;
    showing = false;
    ReleasePicture();
}

void HudTutorialTips::Update()
{
    const float dt = FrameTime;
    if (cooldown > 0.0f)
        cooldown -= dt;
    if (!showing)
        return;
    if (closing)
    {
        // The opacity changes by 1 per second, so a tip closed at 0.4 is gone after 0.4 seconds.
        opacity -= dt;
        if (opacity <= 0.0f)
        {
            opacity = 0.0f;
            cooldown = COOLDOWN;
            closing = false;
            showing = false;
            ReleasePicture();
        }
    }
    else if (opacity < 1.0f)
    {
        opacity += dt;
        if (opacity > 1.0f)
            opacity = 1.0f;
    }
}

void HudTutorialTips::Draw()
{
    if (!visible || !shown)
        return;
    if (showing)
        DrawTip();
    if (debugPanel)
        DrawPanel();
}

void HudTutorialTips::DrawTip()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    const float s = SpriteScale > 0.0f ? SpriteScale : 1.0f;
    lib->SetColorMulAll(opacity);
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    lib->FillRect(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight), 0, 0, 0, 155, true);
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    if (sprite)
        sprite->DrawFrameStretched(PANEL_FRAME, int(panelRect[0]), int(panelRect[1]), int(panelRect[2]),
                                   int(panelRect[3]));
    pictureRect[0] = panelRect[0] + pictureOffset[0];
    pictureRect[1] = panelRect[1] + pictureOffset[1];
    if (picture)
    {
        // A texture without a handle is skipped for this frame and asked to load, so the picture
        // can appear in a later one.
        if (picture->GetHandle() != 0)
        {
            CLib2D::TQuad quad = {pictureRect[0], pictureRect[1], pictureRect[2], pictureRect[3],
                                  pictureUV[0],   pictureUV[1],   pictureUV[2],   pictureUV[3],
                                  {255, 255, 255, 255}};
            lib->DrawTexturedQuad(picture, quad, false);
            lib->Flush(CLib2D::DRAW_COLOR_TEX);
        }
        else
            picture->EnsureLoaded();
    }
    if (textFont)
    {
        textFont->scaleX = textFont->scaleY = textScale;
        textFont->DrawString(text, float(int(panelRect[0] + panelRect[2] / 2.0f)),
                             float(int(pictureRect[1] + pictureRect[3] + 20.0f * s)), 1);
        textFont->scaleX = textFont->scaleY = 1.0f;
    }
    // The tip is flushed before the multiplier returns to 1. An early return between setting and
    // resetting it would leave later drawing faded.
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    lib->SetColorMulAll(1.0f);
}

bool HudTutorialTips::Refuses() const
{
    // The cooldown does not count while a tip is up, since the player must still be able to close
    // it.
    return (cooldown > 0.0f && !showing) || !enabled || !visible || !shown;
}

bool HudTutorialTips::OnTouchDown(int id, int x, int y)
{
    if (Refuses() || touchId != -1 || !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    touchId = id;
    return true;
}

bool HudTutorialTips::OnTouchUp(int id, int /*x*/, int /*y*/)
{
    if (Refuses() || touchId == -1 || id != touchId)
        return false;
    touchId = -1;
    // The release position is not checked: a press on the button that lifts elsewhere still
    // counts. Setting closing only starts the fade, which Update finishes.
    if (showing)
        closing = true;
    else if (tipsEnabled && pending.Length() > 0)
    {
        TutorialTipEntry* first = pending[0];
        pending.RemoveAt(0);
        ShowTip(first);
    }
    return true;
}

bool HudTutorialTips::HitTest(float x, float y)
{
    if (showing)
        return true;
    return tipsEnabled && pending.Length() > 0 && x > buttonRect[0] && x < buttonRect[0] + buttonRect[2] &&
           y > buttonRect[1] && y < buttonRect[1] + buttonRect[3];
}

// The constructor computes the layout once from the current screen size and sprite scale, so both
// must be set before the first call.
HudTutorialTips* GetHudTutorialTips()
{
    if (!g_hudTutorialTips)
    {
        if (!GetFont(kTipsFont))
            LoadFont(kTipsFont);
        g_hudTutorialTips = new HudTutorialTips(GetSprite(kTipsSheet, false, false), GetFont(kTipsFont));
    }
    return g_hudTutorialTips;
}

HudTutorialTips* FindHudTutorialTips() { return g_hudTutorialTips; }

void DestroyHudTutorialTips()
{
    // The destructor releases the picture, and clearing the pointer lets a later
    // GetHudTutorialTips build a new panel.
    delete g_hudTutorialTips;
    g_hudTutorialTips = nullptr;
}
