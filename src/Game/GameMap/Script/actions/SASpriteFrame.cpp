/*
 * Puts one frame of a sprite on the HUD for a number of seconds. Execute checks the HUD, then the
 * sprite and frame numbers, picks the position and hands a new item to the HUD's sprite drawer.
 * The position is screenpos unless a HUD item named hudItem is found, whose centre then replaces
 * it.
 */
#include "Game/GameMap/Script/actions/SASpriteFrame.h"

#include "Game/GameMap/Script/actions/MissionActionHelpers.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/GameHUD/HudSpriteDrawer.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

SASpriteFrame::~SASpriteFrame() { mission_actions::ClearActionText(hudItem); }

void SASpriteFrame::Reset()
{
    sprite = 0;
    frame = 0;
    time = 4;
    screenpos = Vector2();
    mission_actions::ClearActionText(hudItem);
}

void SASpriteFrame::DeclareProperties()
{
    AddProperty(SVT_INT32, &sprite, "sprite");
    AddProperty(SVT_INT32, &frame, "frame");
    AddProperty(SVT_INT32, &time, "time");
    if (ScriptValue* v = AddProperty(SVT_VECTOR2, &screenpos, "screenpos"))
        v->SetHelp("Position in 0.0-1.0 screen space coordinates - 0,0 = middle 1,1 = right bottom corner");
    if (ScriptValue* v = AddProperty(SVT_STRING, &hudItem, "hudItem"))
        v->SetHelp("If set it will attach the sprite to an button/item present on the HUD and identified by this "
                   "string");
}

ActionResult SASpriteFrame::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    if (!hud || !hud->spriteDrawer)
        return ActionResult::CONTINUE;
    // The numbers come from map data: a sprite or frame the loaded tables do not hold shows nothing.
    CSprite* sheet = sprite >= 0 && sprite < kSpriteCount ? GetSprite(sprite, false, false) : nullptr;
    // The upper frame limit is tested only on a loaded sheet; for one not loaded yet, any frame of
    // 0 or more passes.
    if (!sheet || frame < 0 || (sheet->IsLoaded() && frame >= sheet->GetFrameCount()))
    {
        // Reset leaves m_reported alone, so an action object logs only its first bad number.
        if (!m_reported)
            DebugLog("\nspriteframe: sprite %d has no frame %d; nothing is shown", sprite, frame);
        m_reported = true;
        return ActionResult::CONTINUE;
    }
    Vector2 at = screenpos;
    // The search needs a group as the HUD root. If that or the name fails, screenpos stays in use.
    if (hudItem && hud->GetRoot() && hud->GetRoot()->IsGroup())
        if (HudObject* item = hud->GetRoot()->FindChild(hudItem))
        {
            const int itemX = static_cast<int>(item->absX) + item->rectX;
            const int itemY = static_cast<int>(item->absY) + item->rectY;
            // Maps the centre in pixels to -1..1: an item at x 1800, 120 wide, on a 1920 screen
            // gives 1860 * 2 / 1920 - 1 = 0.9375. The size test avoids a division by zero.
            if (ScreenWidth > 0 && ScreenHeight > 0)
                at = Vector2(
                    static_cast<float>(itemX + item->rectW / 2) * 2.0f / static_cast<float>(ScreenWidth) - 1.0f,
                    static_cast<float>(itemY + item->rectH / 2) * 2.0f / static_cast<float>(ScreenHeight) - 1.0f);
        }
    hud->spriteDrawer->AddItem(new HudSpriteDrawer::HudSpriteFrameItem(sheet, frame, static_cast<float>(time), at));
    return ActionResult::CONTINUE;
}
