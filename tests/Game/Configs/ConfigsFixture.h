#pragma once
// A data root in a temp folder with the game's prototypes registered and the component and card managers
// empty before and after each test; helpers write component and card files into it.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "SDK/utils/Debug.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class ConfigsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().Clear();
        s_asserts.clear();
        SetAssertAnswerOverride([](const char* text, const char*) {
            s_asserts.push_back(text);
            return static_cast<int>(ASSERT_ANSWER_CONTINUE);
        });
    }
    void TearDown() override
    {
        SetAssertAnswerOverride(nullptr);
        ComponentMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().SetPreferredPrefix(nullptr);
    }

    // A component file with the given body lines (tab-indented keys) and its line in components.lst.
    void Component(const std::string& name, const std::string& body)
    {
        folders.root.Write("data/configs/components/" + name + ".cfg", "ComponentCfg\n{\n" + body + "}\n");
        componentList += name + "\n";
        folders.root.Write("data/configs/components/components.lst", componentList);
    }
    void Card(const std::string& file, const std::string& body)
    {
        folders.root.Write("data/configs/cards/" + file + ".cfg", "CardDataCfg\n{\n" + body + "}\n");
        cardList += file + "\n";
        folders.root.Write("data/configs/cards/cards.lst", cardList);
    }
    static std::string Slot(const std::string& name, const std::string& pos, const std::string& accepts,
                            const std::string& mount = "BODY")
    {
        return "SlotCfg\n{\nname \"" + name + "\"\npos " + pos + "\naccepts \"" + accepts + "\"\ntype " + mount + "\n}\n";
    }
    static std::string List(const std::string& key, const std::vector<std::string>& items)
    {
        std::string text = key + "\n{\nlength " + std::to_string(items.size()) + "\n";
        for (const std::string& item : items)
            text += item;
        return text + "}\n";
    }

    ScopedDataFolders folders;
    std::string componentList, cardList;
    static inline std::vector<std::string> s_asserts;
};
