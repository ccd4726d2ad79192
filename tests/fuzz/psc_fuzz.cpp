// Feeds the bytes to the particle configuration reader as a ".psc" file; what it accepts runs as a particle
// system for 100 updates and is written into a particle batch, so every group link, track and count the
// reader let through is exercised.
#include "FuzzSupport.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/effect/particles/ParticleRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size > (1u << 20))
        return 0;
    PConfig config;
    config.name = "fuzz.psc";
    config.LoadFromText(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ParticleRenderer renderer;
    renderer.sheetLookedUp = true;
    {
        PSystem system(&config, Vector3{0.0f, 1.0f, 0.0f});
        for (int i = 0; i < 100; ++i)
        {
            system.Update(0.05f);
            renderer.Begin(system.CountParticles());
            for (Particle* p = system.FirstParticle(); p; p = p->next)
                if (p->alive)
                    PrepareParticle(*p, renderer);
        }
    }
    if (ParticlePool::Get()->InUse() != 0)
        abort();
    return 0;
}
