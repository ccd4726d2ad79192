#pragma once
// The menu screen: runs the menu manager. Its loading is stepped by the menu loading screen; the scene
// drawn behind the menus hooks in through OnLoadScene, UpdateScene and RenderScene.
#include "SDK/Menus/IGameScreen.h"

class MenuScreen : public IGameScreen
{
public:
    // The loading steps; the last one shows the main menu.
    static constexpr int kStepStateAnimationConfigs = 2;
    static constexpr int kStepNamePools = 5;
    static constexpr int kStepPreloadSprites = 8;
    static constexpr int kStepMainMenu = 16;

    static MenuScreen* GetInstance();

    float BeginLoading() override;
    float LoadStep() override;
    void OnEnter() override;
    // Effects of the menus' scene do not outlive it.
    void OnLeave() override;
    void Render() override;
    void RenderTransition(float alpha) override;
    void FrameUpdate() override;
    void FixedUpdate(bool remainderStep) override;

    void OnTouchDown(int pointerId, int x, int y) override;
    void OnTouchUp(int pointerId, int x, int y) override;
    void OnTouchMove(int pointerId, int x, int y) override;
    void OnBack() override;
    void OnInputCancel(int value) override;
    void OnInput7(int pointerId, float a, float b) override;

    int GetLoadStep() const { return loadStep; }

    // Hooks for the scene drawn behind the menus: loaded once during the loading steps, updated per
    // fixed step, drawn before the menus.
    void (*loadScene)() = nullptr;
    void (*updateScene)(bool remainderStep) = nullptr;
    void (*renderScene)() = nullptr;

private:
    int loadStep = 0;
};
