#pragma once
// The menu widgets that show cards, under Xvfb: the menu screen test's window and sheets with the English
// texts, the game's prototypes, components and card data of the generated data; the cards' lighting textures
// and the models are let go afterwards (they live in this test's context only).
#include "Menus/MenuScreenKit.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/Graphics/Model/Model.h"

class CardScreenTest : public MenuScreenTest
{
protected:
    void SetUp() override
    {
        ResetModels();
        MenuScreenTest::SetUp();
        if (IsSkipped())
            return;
        StrMgr::SetLanguage(LANG_EN);
        // The main table first: the card data loads tables of its own.
        ASSERT_NE(StrMgr::GetStringsTable(), nullptr);
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            ReleaseCardLightingTextures();
            CardDataMgr::GetInstance().Clear();
            ComponentMgr::GetInstance().Clear();
        }
        MenuScreenTest::TearDown();
        ResetModels();
    }
    // The pixel at (x, y) from the top.
    const uint8_t* Pixel(const std::vector<uint8_t>& rgba, int x, int y)
    {
        return &rgba[(size_t(height - 1 - y) * width + x) * 4];
    }
    // The item drawn alone on a cleared window.
    void DrawItem(MenuItem& item)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        item.Draw();
        lib->End2D();
    }
};
