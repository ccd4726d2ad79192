#include "Game/Screens/PauseScreen.h"

#include "Game/GameModes/GameModeKelvo.h"
#include "Menus/CustomizeUIMenuFrame.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/sprite/Lib2D.h"

PauseScreen* PauseScreen::GetInstance()
{
    static PauseScreen screen;
    return &screen;
}

MenuFrame* PauseScreen::GetShownFrame() const { return GetPauseFrame(); }

void PauseScreen::OnTouchDown(int pointerId, int x, int y)
{
    if (activePointer != 0)
        return;
    activePointer = pointerId;
    MenuManager::GetInstance()->OnPointerDown(x, y);
}

void PauseScreen::OnTouchUp(int pointerId, int x, int y)
{
    if (pointerId != activePointer)
        return;
    activePointer = 0;
    MenuManager::GetInstance()->OnPointerUp(x, y);
}

void PauseScreen::OnTouchMove(int pointerId, int x, int y)
{
    if (pointerId == activePointer)
        MenuManager::GetInstance()->OnPointerMove(x, y);
}

void PauseScreen::OnBack() { MenuManager::GetInstance()->HandleBackKey(); }
void PauseScreen::OnInputCancel(int) { MenuManager::GetInstance()->OnInputCancel(); }
void PauseScreen::OnInput6(int, float a, float b) { MenuManager::GetInstance()->OnInput6(a, b); }
void PauseScreen::OnInput7(int, float a, float b) { MenuManager::GetInstance()->OnInput7(a, b, 0.0f, 0.0f); }

void PauseScreen::Render()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    lib->Begin2D();
    MenuManager::GetInstance()->Draw();
    lib->End2D();
}

void PauseScreen::FrameUpdate()
{
    GetServerCommand()->Update();
    MenuManager::GetInstance()->Update();
}

void PauseScreen::OnEnter()
{
    MenuManager* manager = MenuManager::GetInstance();
    // A match that ended or paused without handing over a frame shows its mode's pause frame: the pause
    // screen takes all input, so without a frame there would be no way on.
    if (!GetPauseFrame())
        if (auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()))
            SetPauseFrame(mode->GetPauseMenuFrame());
    if (MenuFrame* frame = GetPauseFrame())
    {
        // The match's frames stay hidden until a match shows them.
        frame->Show();
        if (manager->GetCurrentFrame() == frame)
            frame->OnEnter();
        else
        {
            manager->ClearStack(true);
            manager->ShowFrame(frame, false);
            // The HUD layout editor, when one was made, is left: what it edited is kept before the match
            // frame takes over. One never made has nothing to keep.
            if (CustomizeUIMenuFrame* editor = CustomizeUIMenuFrame::GetInstanceIfAny())
                editor->OnLeave();
        }
    }
    activePointer = 0;
}

void PauseScreen::OnLeave()
{
    if (Scene* scene = GetScene())
        scene->blendTarget = 0.0f;
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    MenuFrame* frame = GetPauseFrame();
    if (manager && frame && manager->GetCurrentFrame() == frame)
        manager->ClearStack(false);
    if (frame && !IsOverlayFrameListed(frame))
        frame->Hide();
    activePointer = 0;
}

float PauseScreen::LoadStep()
{
    activePointer = 0;
    loaded = true;
    return 1.0f;
}
