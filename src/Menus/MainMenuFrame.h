#pragma once
// The main menu: single player (the single-player page), settings (an alert until its pages exist) and quit
// (the quit overlay).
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
