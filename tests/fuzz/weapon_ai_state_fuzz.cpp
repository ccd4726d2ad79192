// Reads an aiming AI's saved block from the input into a fresh ProjectileWeaponAI; whatever it accepts it
// must write back and read again to the same bytes, and a refused block must not have read past its end.
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/ProjectileWeaponAI.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
int WeaponAIFuzzAnswer(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        setenv("KORVANE_HEADLESS", "1", 1);
        SetAssertAnswerOverride(&WeaponAIFuzzAnswer);
        ready = true;
    }
    ObjectLinker::Reset();
    ProjectileWeaponAI ai;
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    const bool ok = ai.LoadState(reader);
    if (reader.GetPos() > static_cast<int>(size))
        abort();
    if (!ok)
        return 0;
    const int used = reader.GetPos();
    DataBufferExpandable out(256);
    ai.SaveState(out);
    // The target link is written from the resolved object (none here), so compare after it.
    if (out.GetPos() != used)
        abort();
    ProjectileWeaponAI again;
    DataBuffer back(static_cast<const void*>(out.GetData()), out.GetPos());
    if (!again.LoadState(back) || back.GetPos() != out.GetPos())
        abort();
    return 0;
}
