// Reads a stuck detector's record from the input (bounded), then writes what was read and reads it again:
// the second read must take the whole second record.
#include "FuzzSupport.h"

#include "Game/GameObjects/GameAI/StuckDetector.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    TStuckDetector detector(3.0f, 2.0f, 0.8f, 0.2f);
    DataBuffer in(data, static_cast<int>(size));
    if (!detector.ReadState(in))
        return 0;
    detector.IsStuck();
    detector.AddSample(1.0f / 24.0f, Vector3(), Quaternion());
    DataBufferExpandable out(64);
    detector.WriteState(out);
    TStuckDetector again(1.0f, 1.0f, 1.0f, 1.0f);
    DataBuffer back(out.GetData(), out.GetPos());
    if (!again.ReadState(back) || back.GetPos() != out.GetPos())
        std::abort();
    return 0;
}
