/*
 * Keeps a list of menu frames without duplicates, plus one separate pause-frame pointer. Showing a
 * frame lists it and makes it the pause frame; hiding takes it off. Updating and drawing walk the
 * same list from the front, so a later frame is drawn over an earlier one.
 */
#include "SDK/Menus/OverlayFrames.h"

#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/MenuFrame.h"

namespace overlayframes_detail
{
Array<MenuFrame*>& List()
{
    static Array<MenuFrame*> s_frames;
    return s_frames;
}
MenuFrame*& PauseFrame()
{
    static MenuFrame* s_pauseFrame = nullptr;
    return s_pauseFrame;
}
} // namespace overlayframes_detail

void ShowOverlayFrame(MenuFrame* frame)
{
    if (!frame)
        return;
    frame->Show();
    if (!IsOverlayFrameListed(frame))
        overlayframes_detail::List().Add(frame);
    overlayframes_detail::PauseFrame() = frame;
}

void HideOverlayFrame(MenuFrame* frame)
{
    if (!frame)
        return;
    frame->Hide();
    overlayframes_detail::List().Remove(frame);
    // Hiding another frame leaves the pause frame alone. With A shown and then B, hiding A keeps
    // B, while hiding B leaves null and does not fall back to A.
    if (overlayframes_detail::PauseFrame() == frame)
        overlayframes_detail::PauseFrame() = nullptr;
}

bool IsOverlayFrameListed(const MenuFrame* frame)
{
    const Array<MenuFrame*>& list = overlayframes_detail::List();
    for (int i = 0; i < list.Length(); ++i)
        if (list[i] == frame)
            return true;
    return false;
}

int GetOverlayFrameCount() { return overlayframes_detail::List().Length(); }

void UpdateOverlayFrames()
{
    Array<MenuFrame*>& list = overlayframes_detail::List();
    for (int i = 0; i < list.Length(); ++i)
        list[i]->Update();
}

void DrawOverlayFrames()
{
    Array<MenuFrame*>& list = overlayframes_detail::List();
    for (int i = 0; i < list.Length(); ++i)
        list[i]->Draw();
}

void ClearOverlayFrames()
{
    overlayframes_detail::List().Clear();
    overlayframes_detail::PauseFrame() = nullptr;
}

// Changes the pointer only; the frame is neither shown nor listed.
void SetPauseFrame(MenuFrame* frame) { overlayframes_detail::PauseFrame() = frame; }
MenuFrame* GetPauseFrame() { return overlayframes_detail::PauseFrame(); }
