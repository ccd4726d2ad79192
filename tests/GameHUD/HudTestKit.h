#pragma once
// Shared pieces of the HUD tests: a small sprite sheet with a layout frame of named placements, a HUD object
// that records what it is asked to do, and a report counter for the assertion boxes.
#include "SDK/GameHUD/HudObject.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteWriter.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileBuffer.h"

#include <memory>
#include <string>
#include <vector>

// Frame 1: one 20 x 10 piece at (2, 3). Frame 2, the layout: "panel" = nested frame 1 at (30, 40), "plain"
// = a plain 8 x 8 piece at (5, 6). Frame 3: empty.
inline std::unique_ptr<CSprite> MakeHudTestSprite(bool& loaded)
{
    SpriteSheetData s;
    s.textureWidth = s.textureHeight = 64;
    s.textureName = "hud.png";
    const int big = s.AddModule(0, 0, 20, 10);
    const int small = s.AddModule(20, 0, 8, 8);
    s.AddModuleFrame(small);           // frame 0
    s.AddModuleFrame(big, 2, 3);       // frame 1
    const int first = s.AddPiece(1, 30, 40, SPRITE_NESTED_FRAME);
    s.frameModules.back().name = int16_t(s.AddName("panel"));
    s.AddPiece(small, 5, 6);
    s.frameModules.back().name = int16_t(s.AddName("plain"));
    s.AddFrame(first, 2);              // frame 2
    s.AddFrame(int(s.frameModules.size()), 0); // frame 3
    const std::vector<uint8_t> bytes = WriteSpriteFile(s);
    FileBuffer file("hud", bytes.data(), int(bytes.size()));
    auto sprite = std::make_unique<CSprite>();
    loaded = sprite->Load(&file);
    return sprite;
}

// Records draws and touch downs into a shared log; answers touches as handled when told to.
struct HudProbe : HudObject
{
    HudProbe(std::vector<std::string>* log_, const char* name_, bool handles_ = false)
        : HudObject(nullptr, nullptr), log(log_), handles(handles_)
    {
        SetName(name_);
    }
    void Draw() override { log->push_back(std::string("draw ") + name); }
    bool OnTouchDown(int id, int x, int y) override
    {
        HudObject::OnTouchDown(id, x, y);
        if (touchId == id)
            log->push_back(std::string("down ") + name);
        return handles && touchId == id;
    }
    bool CapturesInput() const override { return captures; }

    std::vector<std::string>* log;
    bool handles = false;
    bool captures = false;
};

inline int& HudTestReports()
{
    static int count = 0;
    return count;
}

inline int HudTestCountReport(const char*, const char*)
{
    ++HudTestReports();
    return ASSERT_ANSWER_CONTINUE;
}
