// Reads the input as an airplane's state record (the checks of DrivenVehicleStateFuzz.h). The record is then
// applied to an airplane driven by network state and followed for a step.
#include "DrivenVehicleStateFuzz.h"
#include "FuzzSupport.h"

#include "Game/GameObjects/AirplaneObject.h"
#include "SDK/GameGeneric/Game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    AirplaneState record;
    if (!fuzz::ReadDrivenVehicleState(data, size, record))
        return 0;

    static AirplaneObject* plane = [] {
        auto* p = new AirplaneObject();
        p->Init();
        p->followRemote = 1;
        p->terrainClamp = 0;
        return p;
    }();
    FrameTime = 1.0f / 24.0f;
    plane->SetTransform(Matrix());
    plane->ApplyAirplaneState(record);
    plane->FollowRemoteState(FrameTime);
    return 0;
}
