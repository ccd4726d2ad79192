// Reads the input as a boat's state record (the checks of DrivenVehicleStateFuzz.h). The record is then
// applied to a boat driven by network state, which follows it for a step.
#include "DrivenVehicleStateFuzz.h"
#include "FuzzSupport.h"

#include "Game/GameObjects/BoatObject.h"
#include "SDK/GameGeneric/Game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    BoatState record;
    if (!fuzz::ReadDrivenVehicleState(data, size, record))
        return 0;

    static BoatObject* boat = [] {
        auto* b = new BoatObject();
        b->Init();
        b->OnActorKindChanged(2, -1);
        return b;
    }();
    FrameTime = 1.0f / 24.0f;
    boat->SetTransform(Matrix());
    boat->ApplyBoatState(record);
    boat->Update();
    if (!std::isfinite(boat->GetPosition().x) || !std::isfinite(boat->GetSpeed()))
        abort();
    return 0;
}
