/*
 * Keeps a queue of text panels and draws the front of it inside the box's rectangle. AddText makes
 * a panel from the box's present fields and appends it, Update runs the panel at the front and
 * drops it when its time is up, and Draw stacks the first visibleCount panels. A panel takes its
 * colour, outline, icon sheet and text scale when it is added, so set these fields first. Draw
 * reads alignment and visibleCount afresh on each call.
 */
#include "SDK/GameHUD/HudTextMessager.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HudMessage.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/Debug.h"

#include <algorithm>

HudTextMessager::HudTextMessager(CSprite* spriteSheet, CFont* textFont) : HudButton(spriteSheet, textFont)
{
    enabled = false;
}

HudTextMessager::~HudTextMessager()
{
    ClearMessages();
    for (int i = 0; i < m_history.Length(); ++i)
        delete[] m_history[i];
}

// The history is left alone: its texts stay readable until the messager is destroyed.
void HudTextMessager::ClearMessages()
{
    while (m_messages.Length() > 0)
    {
        delete m_messages[m_messages.Length() - 1];
        m_messages.RemoveAt(m_messages.Length() - 1);
    }
}

void HudTextMessager::Configure(int32_t alignmentFlags, int32_t shownCount, int32_t a, Color messageColour, int32_t b,
                                CSprite* messageIcons)
{
    alignment = alignmentFlags;
    visibleCount = shownCount;
    settingA = a;
    messageColor = messageColour;
    settingB = b;
    iconSprite = messageIcons;
}

void HudTextMessager::AddTextById(int stringIndex, float duration, bool popIn, int reserved, int iconFramePlusOne)
{
    AddText(StrMgr::GetTextByIndex(stringIndex), duration, popIn, reserved, iconFramePlusOne);
}

void HudTextMessager::AddText(const char16_t* value, float duration, bool popIn, int /*reserved*/, int iconFramePlusOne)
{
    auto* message = new HudMessage();
    message->Setup(value, rectW, iconSprite, sprite, font, messageTextScale);
    message->SetPopIn(popIn);
    message->iconFramePlusOne = iconFramePlusOne;
    message->SetAlignment(alignment);
    message->color = messageColor;
    message->outlined = outlined;
    // A negative duration leaves the message with the time it has after Setup.
    if (duration >= 0.0f)
        message->SetDuration(duration);
    m_messages.Add(message);
    // A null text is recorded as an empty string, so the history still gains one entry per added
    // message.
    if (keepHistory)
        m_history.Add(WStrDup(value ? value : u""));
}

void HudTextMessager::RemoveFirst()
{
    const bool any = m_messages.Length() > 0 && m_messages[0] != nullptr;
    KV_ASSERT_MSG(any, "Expression: messageQueue.Get(0) != NULL");
    if (m_messages.Length() == 0)
        return;
    delete m_messages[0];
    m_messages.RemoveAt(0);
}

void HudTextMessager::Update()
{
    HudObject::Update();
    if (m_messages.Length() == 0)
        return;
    HudMessage* first = m_messages[0];
    first->Update();
    // After a removal the next message gets its first Update on the following call, as nothing
    // more is updated here.
    if (first->timeLeft <= 0.0f && first->totalTime > 0.0f)
    {
        delete first;
        m_messages.RemoveAt(0);
    }
}

void HudTextMessager::Draw()
{
    if (!shown)
        return;
    CLib2D* lib = CLib2D::GetInstance();
    if (lib)
    {
        lib->PushClip();
        // Drawing queued earlier goes out before the clip rectangle changes; otherwise this box
        // would cut it.
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
        float cx = absX + rectX, cy = absY + rectY, cw = static_cast<float>(rectW), ch = static_cast<float>(rectH);
        // A negative size is turned into a positive one from the opposite edge: cx 100 with cw -40
        // becomes cx 60 with cw 40.
        if (cw < 0.0f)
            cx += cw, cw = -cw;
        if (ch < 0.0f)
            cy += ch, ch = -ch;
        lib->SetClipRect(std::max(cx, 0.0f), std::max(cy, 0.0f), cw, ch);
    }
    const float sy = static_cast<float>(ScreenHeight) / 640.0f;
    float x = absX + rectX;
    if (alignment == 5)
        x += rectW / 2;
    float y = absY + rectY + 10.0f * sy;
    const int count = std::min(visibleCount, m_messages.Length());
    for (int i = 0; i < count; ++i)
    {
        HudMessage* message = m_messages[i];
        // The step comes before the drawing, so it uses this message's own height. With
        // SpriteScale 1 and two texts 20 high, the panels land 60 and 120 below the starting y.
        y += 40.0f * SpriteScale + static_cast<float>(message->textHeight);
        message->SetPosition(x, y);
        message->Draw();
    }
    if (lib)
    {
        // The panels must be drawn while the clip is still in force, hence the flush before the
        // pop.
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
        lib->PopClip();
    }
    if (debugPanel)
        DrawPanel();
}
