#pragma once
// A def's properties as the map file writes them.
#include "SDK/GameMap/Script/defs/ScriptDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline std::string PrintDef(ScriptDef& def)
{
    std::unique_ptr<char[]> text(new char[32768]);
    ScriptWriter writer(text.get(), 32768);
    EXPECT_TRUE(def.WriteProperties(writer));
    return text.get();
}
