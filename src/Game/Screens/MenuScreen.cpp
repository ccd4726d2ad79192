#include "Game/Screens/MenuScreen.h"

#include "SDK/Graphics/Model/StateAnimationCfg.h"

#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardSetMgr.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/NamePools.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/PlayerData/PlayerDataStartup.h"
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/SoundServices.h"

MenuScreen* MenuScreen::GetInstance()
{
    static MenuScreen screen;
    return &screen;
}

float MenuScreen::BeginLoading()
{
    loadStep = 0;
    CreateParticlePool();
    PlanesMgr::GetInstance().LoadAll();
    if (Graphics::GetInstance())
        ParticleRenderer::LoadTextures();
    // The sound system starts silent so nothing is heard until the menus are shown.
    GetSoundServices().InitSoundSystem();
    GetSoundServices().SetMasterVolume(0.0f);
    return 0.0f;
}

void MenuScreen::OnLeave()
{
    DeleteAllEffects();
}

float MenuScreen::LoadStep()
{
    if (loadStep == 0)
        BeginLoading();
    ++loadStep;
    switch (loadStep)
    {
    case kStepStateAnimationConfigs:
        if (loadScene)
            loadScene();
        // Vehicle records first; a later visit of this screen loads only names not loaded yet.
        CarMgr::GetInstance().LoadAll();
        BoatMgr::GetInstance().LoadAll();
        WeaponMgr::GetInstance().LoadAll();
        // The walking humans' and animals' clips by state, after the weapons (loaded once).
        if (GetStateAnimationsMgr().GetCount() == 0)
            LoadStateAnimationConfigs();
        // Components before cards: a card whose component is missing is dropped. Part trees keep pointers
        // to components, so a later visit of this screen keeps the components it loaded.
        if (ComponentMgr::GetInstance().GetCount() == 0)
            ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        // Sets name cards by their definitions, so they follow the card data.
        CardSetMgr::LoadAll();
        break;
    case kStepNamePools:
        // Crew names are texts of the chosen language.
        NamePools::Fill();
        // A weapon name already loaded is skipped, so this adds only records not loaded yet.
        WeaponMgr::GetInstance().LoadAll();
        // The inventory's builds are made of the cards loaded above.
        InitPlayerData();
        break;
    case kStepPreloadSprites: PreloadSprites(); break;
    case kStepMainMenu:
    {
        BaseMenuFrame::RegisterFrameGetters();
        MenuManager* manager = MenuManager::GetInstance();
        manager->ClearStack(true);
        MenuFrame* mainMenu = CreateMenuFrame(MenuFrame::FRAME_TYPE_MAIN_MENU);
        manager->SetHistoryRoot(mainMenu);
        manager->ShowFrame(mainMenu, false);
        break;
    }
    default: break;
    }
    return loadStep >= kStepMainMenu ? 1.0f : float(loadStep) / float(kStepMainMenu);
}

void MenuScreen::OnEnter() { GetSoundServices().SetMasterVolume(1.0f); }

void MenuScreen::Render()
{
    if (renderScene)
        renderScene();
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    lib->Begin2D();
    MenuManager::GetInstance()->Draw();
    lib->End2D();
}

void MenuScreen::RenderTransition(float /*alpha*/) { Render(); }

void MenuScreen::FrameUpdate() { MenuManager::GetInstance()->Update(); }

void MenuScreen::FixedUpdate(bool remainderStep)
{
    if (updateScene)
        updateScene(remainderStep);
}

void MenuScreen::OnTouchDown(int, int x, int y) { MenuManager::GetInstance()->OnPointerDown(x, y); }
void MenuScreen::OnTouchUp(int, int x, int y) { MenuManager::GetInstance()->OnPointerUp(x, y); }
void MenuScreen::OnTouchMove(int, int x, int y) { MenuManager::GetInstance()->OnPointerMove(x, y); }
void MenuScreen::OnInputCancel(int) { MenuManager::GetInstance()->OnInputCancel(); }
void MenuScreen::OnInput7(int, float a, float b) { MenuManager::GetInstance()->OnInput7(a, b, 0.0f, 0.0f); }

void MenuScreen::OnBack()
{
    // Escape at the root frames with nothing above asks to quit; anywhere else it goes back.
    MenuManager* manager = MenuManager::GetInstance();
    MenuFrame* frame = manager->GetCurrentFrame();
    const bool onRoot = frame && (frame->frameType == MenuFrame::FRAME_TYPE_MAIN_MENU ||
                                  frame->frameType == MenuFrame::FRAME_TYPE_LOGIN_SELECTION);
    if (onRoot && !manager->GetOverlayFrame() && !manager->IsAlertOpen())
        QuitGameOverlay::GetInstance()->Show();
    else
        manager->HandleBackKey();
}
