#pragma once
// The main menu: single player, settings and quit. The first two open an alert until their frames
// exist; quit opens the quit overlay.
#include "Menus/BaseMenuFrame.h"

class ResizableButton;

class MainMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kTextSinglePlayer = 158;
    static constexpr int kTextSettings = 156;
    static constexpr int kTextQuit = 159;

    static MainMenuFrame* GetInstance();
    static MenuFrame* GetFrame() { return GetInstance(); }
    void ReleaseInstance() override;

    void OnEnter() override;

    ResizableButton* singlePlayerButton = nullptr;
    ResizableButton* settingsButton = nullptr;
    ResizableButton* quitButton = nullptr;

private:
    MainMenuFrame();
    static void OnSinglePlayer(void* frame);
    static void OnSettings(void* frame);
    static void OnQuit(void* frame);
};
