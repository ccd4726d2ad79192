/*
 * Fades a single level in the scene between colour and sepia. Execute is called again while it
 * returns WAIT, adding the frame time to elapsed on each call, and Init sets elapsed back to 0 for
 * a new run. The level lives in the scene, so it stays after the action ends.
 */
#include "Game/GameMap/Script/actions/SAScreenEffect.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/Scene.h"

namespace
{
const ScriptEnumName kScreenEffects[] = {{1, "COLOR"}, {2, "SEPIA"}, {0, nullptr}};
} // namespace

void SAScreenEffect::Reset()
{
    effect = 1;
    time = 0.0f;
}

void SAScreenEffect::DeclareProperties()
{
    if (ScriptValue* v = AddProperty(SVT_INT32, &effect, "effect"))
        v->SetEnum(kScreenEffects);
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &time, "time"))
        v->SetHelp("Effect fade time. If 0 it's instant");
}

float GetScreenEffectLevel()
{
    Scene* scene = GetScene();
    return scene ? scene->world.screenEffectLevel : 0.0f;
}

namespace
{
void SetScreenEffectLevel(float level)
{
    if (Scene* scene = GetScene())
        scene->world.screenEffectLevel = level;
}
} // namespace

ActionResult SAScreenEffect::Execute(TriggerDef*)
{
    if (effect != SCREEN_EFFECT_COLOR && effect != SCREEN_EFFECT_SEPIA)
        return ActionResult::CONTINUE;
    const bool sepia = effect == SCREEN_EFFECT_SEPIA;
    const float duration = FiniteScriptNumber(time, 0.0f, GetKeyword(), "time");
    elapsed += FrameTime;
    // A time of 0 or less ends here on the first call, which also keeps the division below from a
    // zero duration.
    if (elapsed >= duration)
    {
        SetScreenEffectLevel(sepia ? 1.0f : 0.0f);
        return ActionResult::CONTINUE;
    }
    // With a duration of 2 and 0.5 elapsed the share is 0.25: SEPIA sets 0.25, COLOR 0.75. The
    // fade starts from the opposite end, whatever the level was before.
    const float share = elapsed / duration;
    SetScreenEffectLevel(sepia ? share : 1.0f - share);
    return ActionResult::WAIT;
}
