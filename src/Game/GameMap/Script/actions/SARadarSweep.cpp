/*
 * Runs a reveal from each source that has a stealth component around the position of each target.
 * The targets only supply positions; the component of the source decides what is revealed. All of
 * it happens in one call, and the reveal time is passed on for the component to handle.
 */
#include "Game/GameMap/Script/actions/SARadarSweep.h"

#include "Game/GameMap/Script/actions/DetectionActionHelpers.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"

void SARadarSweep::Reset()
{
    sources.Clear();
    targets.Clear();
    radius = 0.0f;
    value = 0.0f;
}

void SARadarSweep::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &sources.links, "sources");
    AddProperty(SVT_DEFLINKLIST, &targets.links, "targets");
    AddProperty(SVT_FLOAT, &radius, "radius");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &value, "value"))
        v->SetHelp("For how long the target will be visible if detected by the sweep, in seconds.");
}

ActionResult SARadarSweep::Execute(TriggerDef*)
{
    if (targets.Count() == 0)
        return ActionResult::CONTINUE;
    // Not finite: nothing is within the radius; the reveal time falls back to the component's own.
    const float reach = FiniteScriptNumber(radius, 0.0f, GetKeyword(), "radius");
    // Both numbers are checked once before the loops, as they are the same for each pair.
    const float duration = FiniteScriptNumber(value, 0.0f, GetKeyword(), "value");
    for (int s = 0; s < sources.Count(); ++s)
    {
        GameObjectStealth* stealth = detection_actions::StealthAt(sources, s);
        if (!stealth)
            continue;
        // Each usable source goes through the full target list: two sources and three targets make
        // up to six sweeps.
        for (int t = 0; t < targets.Count(); ++t)
            if (GameObject* target = targets.GetObjectDef(t) ? targets.GetObject(t) : nullptr)
                stealth->RevealAround(target->GetPosition(), reach, duration);
    }
    return ActionResult::CONTINUE;
}
