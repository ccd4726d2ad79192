// What the process sets up before its entry function runs: the floating-point exception mask, the image
// decoders, the seed of the global random generator, the terrain-surface table and the graphics steps of
// the restart pass, and the input layer's steps of the restart pass and the main loop. The render-state presets make themselves in their own unit
// (RenderStatePresets.cpp), and later subsystems add their registrations here.
#include "platforms/linux/StartupRegistrations.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GeoTerrain/TerrainSurfaces.h"
#include "SDK/Graphics/DebugComponent.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/TextureAsync.h"
#include "SDK/ImgDecoders/ImageDecoder.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/FTFontCfg.h"
#include "SDK/sprite/Lib2D.h"
#include "platforms/linux/GraphicsPass.h"
#include "platforms/linux/InputPumps.h"

#include <cfenv>
#include <cstdlib>
#include <xmmintrin.h>

void SetStartupFloatingPointMask()
{
    // Every exception stays masked, zero-divide and denormal operands included: unmasked, any division
    // by zero in a library (the GL driver among them) would end the process with SIGFPE.
    fedisableexcept(FE_ALL_EXCEPT);
    _mm_setcsr(_mm_getcsr() | _MM_MASK_MASK | 0x0100u /* denormal-operand mask */);
}

void RunStartupRegistrations()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SetStartupFloatingPointMask();
    CreateRenderStatePresets();
    CreateImageDecoders();
    GetGameServiceHooks().pumpTextureLoads = TextureLoaderFrameStep;
    GetGameServiceHooks().initializeGameRendering = InitializeGameRendering2D;
    SeedGlobalRandomFromTime();
    FillTerrainSurfaceTable();
    RegisterGraphicsPassSteps();
    RegisterInputPassSteps();
    RegisterFTFontClasses();
    CreateDebugPanels();
    atexit(DestroyDebugPanels);
}

namespace
{
struct StartupRegistrationsRunner
{
    StartupRegistrationsRunner() { RunStartupRegistrations(); }
} g_startupRegistrationsRunner;
}
