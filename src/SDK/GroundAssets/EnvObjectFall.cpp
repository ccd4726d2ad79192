/*
 * Animates one destroyed prop from its standing pose to a target pose, then shakes and lowers it
 * until the record reports itself finished. The field `time` serves both phases: it counts up to
 * the duration in state 0 and down from kSettleTime in state 1. Step writes the object's transform
 * directly, and without an object only the clock runs. Smash fires once, late in the first phase.
 */
#include "SDK/GroundAssets/EnvObjectFall.h"

#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/effect/particles/EffectsCollection.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>

EnvObjectFall::~EnvObjectFall() { SpawnEffect("env_debris.psc", startPosition, Vector3(0, 1, 0), 1.0f); }

void EnvObjectFall::Smash()
{
    smashed = 1;
    if (!object)
        return;
    EnvModelGeneric* model = object->GetModel();
    const float scale = (model ? model->radius : 1.0f) * 0.15f;
    const Vector3 at = object->GetPosition();
    if (object->GetMaterial() == ENVTYPE_TREE)
        for (int i = 0; i < 5; ++i)
        {
            Random& r = GlobalRandom();
            const Vector3 jitter(r.Range(-2.0f, 2.0f), r.Range(-2.0f, 2.0f), r.Range(-2.0f, 2.0f));
            SpawnEffect("leaves_smash.psc", at + offset + jitter, Vector3(0, 1, 0), scale);
        }
    for (int i = 0; i < 4; ++i)
        SpawnEffect("env_dust.psc", at + offset * (float(i) / 4.0f), Vector3(0, 1, 0), scale);
}

bool EnvObjectFall::Step(float dt)
{
    if (state == 0)
    {
        time += dt;
        if (time >= duration)
        {
            // The last frame of the fall may stop short of the target: the prop settles where it was going.
            if (object)
            {
                Matrix m = Quaternion::ToMatrix(targetRotation);
                m.SetTranslation(targetPosition);
                object->SetTransform(m);
            }
            time = kSettleTime;
            state = 1;
            return false;
        }
        const float t = duration > 0.0f ? std::min(time / duration, 1.0f) : 1.0f;
        // The exponent above one starts the motion slowly and speeds it up: halfway through the
        // time, 0.5 to the power 1.6 is about 0.33, so a third of the way is covered.
        const float f = std::pow(t, 1.6f);
        if (!smashed && t >= 0.8f)
            Smash();
        if (object)
        {
            Matrix m = Quaternion::ToMatrix(Quaternion::Slerp(startRotation, targetRotation, f));
            m.SetTranslation(Vector3::Lerp(startPosition, targetPosition, f));
            object->SetTransform(m);
        }
        return false;
    }
    if (state == 1)
    {
        time -= dt;
        if (time <= 0.0f)
            return true;
        if (object)
        {
            Matrix m = object->GetTransform();
            Vector3 p = m.GetTranslation();
            // The shake fills the first 0.3 of the three seconds; after it the prop drops two
            // units a second, about 5.4 units in total.
            if (time < 2.7f)
                p.y -= 2.0f * dt;
            else
                p.y += std::sin(20.0f * time) * 0.02f * time;
            m.SetTranslation(p);
            object->SetTransform(m);
        }
        return false;
    }
    return true;
}
