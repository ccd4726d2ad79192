// Reads the input as the controls' action records, one of each kind in turn from the same bytes; an action
// that reads is written again and must read back to the same record.
#include "FuzzSupport.h"

#include "SDK/Input/GameAction.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstring>
#include <memory>

namespace
{
void RoundTrip(GameAction& action, const uint8_t* data, size_t size, GameAction& again)
{
    DataBuffer in(data, static_cast<int>(size));
    if (!action.ReadFrom(in))
        return;
    DataBufferExpandable out(16);
    if (!action.WriteTo(out))
        abort();
    DataBuffer back(static_cast<const void*>(out.GetData()), out.GetPos());
    if (!again.ReadFrom(back) || back.GetPos() != out.GetPos() || again.id != action.id || again.state != action.state)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    {
        GameAction a(0, 0), b(0, 0);
        RoundTrip(a, data, size, b);
    }
    {
        GameActionInt a(0, 0, 0), b(0, 0, 0);
        RoundTrip(a, data, size, b);
    }
    {
        GameActionFloat a(0, 0, 0.0f, 0), b(0, 0, 0.0f, 0);
        RoundTrip(a, data, size, b);
    }
    {
        GameActionVector a(0, 0, 0.0f, 0.0f, 0.0f, 0), b(0, 0, 0.0f, 0.0f, 0.0f, 0);
        RoundTrip(a, data, size, b);
    }
    {
        GameActionVector2 a(0, 0, 0.0f, 0.0f, 0), b(0, 0, 0.0f, 0.0f, 0);
        RoundTrip(a, data, size, b);
    }
    {
        GameActionPhysState a(0, 0, PhysState()), b(0, 0, PhysState());
        RoundTrip(a, data, size, b);
    }
    return 0;
}
