/*
 * Holds waiting messages in a fixed array in which slot 0 is the one on screen. AddMessage and
 * ShowMessage both go through Enqueue and differ in starting opacity; Update runs the first slot's
 * time and fade, and RemoveAt moves the rest forward. The history is a separate list of owned
 * strings that outlasts the messages and is left alone by Clear. Calls are forwarded to the
 * mirror, so mirrors must not form a ring.
 */
#include "SDK/GameHUD/HudMessageQueue.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cstring>

void HudMessageQueue::Slot::SetIcon(int spriteId, int frame)
{
    iconFrame = frame;
    // Without an icon no sheet is looked up, and Draw skips the icon.
    iconSprite = frame != -1 ? GetSprite(spriteId, false, false) : nullptr;
}

HudMessageQueue::HudMessageQueue(CSprite* spriteSheet, CFont* textFont) : HudObject(spriteSheet, textFont)
{
    std::memset(m_slots, 0, sizeof(m_slots));
    // Zero would count as a real frame, so the cleared slots need an explicit -1.
    for (Slot& slot : m_slots)
        slot.iconFrame = -1;
}

HudMessageQueue::~HudMessageQueue()
{
    ClearHistory();
}

void HudMessageQueue::ClearHistory()
{
    for (int i = 0; i < m_history.Length(); ++i)
        delete[] m_history[i];
    m_history.Clear();
}

void HudMessageQueue::Keep(const char16_t* text)
{
    // Null is stored as an empty text, so WriteHistory and CopyHistoryOut find a string in each
    // entry.
    m_history.Add(WStrDup(text ? text : u""));
}

bool HudMessageQueue::Enqueue(const char16_t* text, float duration, float alpha, bool reportFromShow)
{
    if (m_qlen >= MAX_MESSAGES)
    {
        if (reportFromShow)
            KV_ERROR_MSG(false, "Too many messages");
        else
            KV_ERROR_MSG(false, "Too many messages");
        return false;
    }
    Slot& slot = m_slots[m_qlen];
    // The slot may still hold a message that was removed or cleared, since both only lower the
    // count.
    std::memset(&slot, 0, sizeof(slot));
    slot.font = font;
    slot.sprite = sprite;
    // Wrapping needs a font and a positive width; otherwise the text stays unbroken, cut to the
    // slot's size.
    if (font && rectW > 0)
        font->WrapText(text ? text : u"", static_cast<float>(rectW), slot.text, TEXT_UNITS, false);
    else
        WStrCopyN(slot.text, text, TEXT_UNITS);
    slot.timeLeft = duration;
    slot.x = absX;
    slot.y = absY + static_cast<float>(rectY);
    if (font)
        font->MeasureString(slot.text, &slot.width, &slot.height, false);
    slot.alpha = alpha;
    slot.active = true;
    slot.iconFrame = -1;
    slot.iconSprite = nullptr;
    ++m_qlen;
    return true;
}

void HudMessageQueue::AddMessage(const char16_t* text, float duration, bool keep, int iconSpriteId, int iconFrame)
{
    // A message that finds the queue full reaches neither the history nor the mirror.
    if (!Enqueue(text, duration, 0.0f, false))
        return;
    // Enqueue has already raised the count, so the new message is at m_qlen - 1.
    if (iconFrame != -1)
        m_slots[m_qlen - 1].SetIcon(iconSpriteId, iconFrame);
    if (keep)
        Keep(text);
    if (m_mirror)
        m_mirror->AddMessage(text, duration, keep, iconSpriteId, iconFrame);
}

// Full opacity is visible at once only if the message lands in slot 0; behind others it waits for
// its turn.
void HudMessageQueue::ShowMessage(const char16_t* text, float duration, bool clearFirst, bool keep)
{
    if (clearFirst)
        Clear();
    if (!Enqueue(text, duration, 1.0f, true))
        return;
    if (keep)
        Keep(text);
    // With its time already below 0 the mirror's copy starts to fade out as soon as it is first,
    // from 1 at 2 per second in about half a second. It neither clears again nor enters the
    // mirror's history.
    if (m_mirror)
        m_mirror->ShowMessage(text, -1.0f, false, false);
}

void HudMessageQueue::Clear()
{
    // Only the count is reset; Enqueue wipes a slot when it is used again.
    m_qlen = 0;
    if (m_mirror)
        m_mirror->Clear();
}

const char16_t* HudMessageQueue::GetHistoryText(int index)
{
    return index >= 0 && index < m_history.Length() ? m_history[index] : nullptr;
}

void HudMessageQueue::Update()
{
    HudObject::Update();
    if (m_qlen == 0)
        return;
    Slot& slot = m_slots[0];
    slot.timeLeft -= FrameTime;
    // A message of 3 seconds added with opacity 0 is fully visible after 0.5 s, starts to fade at
    // 3 s and is gone at about 3.5 s.
    if (slot.timeLeft > 0.0f)
        slot.alpha = std::min(1.0f, slot.alpha + FADE_PER_SECOND * FrameTime);
    else
    {
        slot.alpha -= FADE_PER_SECOND * FrameTime;
        if (slot.alpha < 0.0f)
            slot.active = false;
    }
    if (!slot.active)
        RemoveAt(0);
}

void HudMessageQueue::Draw()
{
    // A panel hidden by the HUD's element mask stays hidden (its group draws every child it holds).
    if (m_qlen == 0 || !shown)
        return;
    const Slot& slot = m_slots[0];
    const float sx = static_cast<float>(ScreenWidth) / 960.0f;
    const float sy = static_cast<float>(ScreenHeight) / 640.0f;
    const float u = SpriteScale;
    // Clamped first because converting a float outside the range of uint8_t is undefined.
    const uint8_t a = static_cast<uint8_t>(std::clamp(slot.alpha, 0.0f, 1.0f) * 255.0f);
    int panelW = 0, panelH = 0;
    if (slot.sprite)
        slot.sprite->GetFrameSize(PANEL_FRAME, &panelW, &panelH);
    // A text 200 wide on a 960 pixel screen needs 200 + 2 * 16 = 232; the panel frame's own size
    // is the lower limit.
    const int w = std::max(slot.width + 2 * static_cast<int>(16.0f * sx), panelW);
    const int h = std::max(slot.height + 2 * static_cast<int>(16.0f * sy), panelH);
    if (slot.sprite)
    {
        // The fade scales all four channels, not just alpha.
        const uint8_t rgba[4] = {a, a, a, a};
        slot.sprite->SetColor(rgba);
        slot.sprite->DrawNineSliceTiled(static_cast<int>(slot.x - w / 2 - 20.0f * u),
                                        static_cast<int>(slot.y - 7.0f * u), static_cast<int>(w + 40.0f * u),
                                        static_cast<int>(h + 10.0f * u));
        // The colour is state of the borrowed sheet and would tint whatever is drawn with it next.
        const uint8_t white[4] = {255, 255, 255, 255};
        slot.sprite->SetColor(white);
    }
    if (slot.font)
    {
        const uint8_t rgba[4] = {a, a, a, a};
        slot.font->SetColor(rgba);
        slot.font->DrawString(slot.text, slot.x, slot.y + static_cast<int>(16.0f * sy), TEXT_CENTER_X);
        const uint8_t white[4] = {255, 255, 255, 255};
        slot.font->SetColor(white);
    }
    if (slot.iconFrame != -1 && slot.iconSprite)
        slot.iconSprite->DrawFrame(slot.x, slot.y + h + 20.0f * u, slot.iconFrame, 0.0f, 0, true, true, true);
}

void HudMessageQueue::UpdateLayout()
{
    HudObject::UpdateLayout();
    // Moves the message on screen along with the panel, cut to whole pixels. With an empty queue
    // the write is lost, as Enqueue sets the slot anew.
    m_slots[0].x = static_cast<float>(static_cast<int>(absX));
    m_slots[0].y = static_cast<float>(static_cast<int>(absY + static_cast<float>(rectY)));
}

void HudMessageQueue::RemoveAt(int index)
{
    const bool valid = index >= 0 && index < m_qlen;
    KV_ASSERT_MSG(valid, "Expression: index < m_qlen");
    if (!valid)
        return;
    // Slots are copied whole, with their text buffers, so no pointer into m_slots keeps naming the
    // same message after a removal.
    for (int i = index; i + 1 < m_qlen; ++i)
        m_slots[i] = m_slots[i + 1];
    --m_qlen;
}

bool HudMessageQueue::WriteHistory(DataBuffer& buffer)
{
    // ReadHistory relies on this order: the count first, then the texts.
    buffer.WriteUInt32(static_cast<uint32_t>(m_history.Length()));
    for (int i = 0; i < m_history.Length(); ++i)
        buffer.WriteWString(m_history[i]);
    return true;
}

bool HudMessageQueue::ReadHistory(DataBuffer& buffer)
{
    const uint32_t count = buffer.ReadUInt32();
    if (count & 0x80000000u)
        return true;
    // Every text takes at least its terminator (2 bytes): a larger count than the bytes left allow is cut.
    uint32_t limit = count;
    // With 10 bytes left at most 5 texts can follow, whatever the count says.
    if (buffer.IsBounded())
        limit = std::min<uint32_t>(limit, static_cast<uint32_t>(buffer.Remaining() / 2));
    char16_t text[TEXT_UNITS];
    for (uint32_t i = 0; i < limit; ++i)
    {
        buffer.ReadWString(text, TEXT_UNITS);
        if (buffer.Failed())
            break; // a text without terminator before the end
        Keep(text);
        // Goes straight to the mirror's history and is not passed on to a mirror of the mirror.
        if (m_mirror)
            m_mirror->Keep(text);
    }
    return true;
}

int HudMessageQueue::CopySlotsOut(Slot* out) const
{
    for (int i = 0; i < m_qlen; ++i)
        out[i] = m_slots[i];
    return m_qlen;
}

void HudMessageQueue::CopySlotsIn(const Slot* in, int count)
{
    // A count of 20 takes the first 16 slots. Font and sprite pointers come over as they are, so
    // they must still be valid when the slots are drawn.
    m_qlen = std::clamp(count, 0, static_cast<int>(MAX_MESSAGES));
    for (int i = 0; i < m_qlen; ++i)
        m_slots[i] = in[i];
}

void HudMessageQueue::CopyHistoryOut(Array<char16_t*>& out) const
{
    // Appends to what the array already holds; the caller frees the copies with delete[].
    for (int i = 0; i < m_history.Length(); ++i)
        out.Add(WStrDup(m_history[i]));
}

void HudMessageQueue::CopyHistoryIn(const Array<char16_t*>& in)
{
    // Replaces the history with fresh copies, so the strings in the given array stay the caller's.
    ClearHistory();
    for (int i = 0; i < in.Length(); ++i)
        Keep(in[i]);
}
