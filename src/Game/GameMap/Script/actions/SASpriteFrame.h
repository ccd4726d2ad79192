#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/math/Vector2.h"

// Shows frame of sprite for time seconds at screenpos (-1..1; 0, 0 the middle), or at the centre of the HUD
// item named hudItem when the HUD has one. A sprite or frame outside the loaded tables shows nothing.
class SASpriteFrame : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASpriteFrame, "spriteframe")
    ~SASpriteFrame() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    int32_t sprite = 0;
    int32_t frame = 0;
    int32_t time = 4; // seconds
    Vector2 screenpos;
    char* hudItem = nullptr; // new[] owned

private:
    bool m_reported = false; // a bad sprite or frame is reported once per action
};
