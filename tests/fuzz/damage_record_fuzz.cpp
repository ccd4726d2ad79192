// Reads 12-byte damage records back to back from the input against a game mode that knows a few objects,
// writes every record read and reads it again: the second read must give the same record.
#include "SDK/GameMode/DamageRecord.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
int DamageFuzzAnswer(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

struct DamageFuzzScene
{
    DamageFuzzScene()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        for (int i = 0; i < 3; ++i)
        {
            objects[i].SetId(i == 2 ? 0x7FFF : i + 1);
            mode->AddObject(&objects[i]);
        }
    }
    GameMode* mode;
    GameObject objects[3];
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DamageFuzzScene* scene = nullptr;
    if (!scene)
    {
        setenv("KORVANE_HEADLESS", "1", 1);
        SetAssertAnswerOverride(&DamageFuzzAnswer);
        scene = new DamageFuzzScene();
    }
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    for (int i = 0; i < 64 && reader.Remaining() > 0; ++i)
    {
        DamageRecord record;
        if (!scene->mode->ReadDamageRecord(record, reader))
            break;
        if (!std::isfinite(record.amount))
            abort();
        DataBufferExpandable out(16);
        scene->mode->WriteDamageRecord(record, out);
        DataBuffer back(static_cast<const void*>(out.GetData()), out.GetPos());
        DamageRecord again;
        if (!scene->mode->ReadDamageRecord(again, back) || again.attacker != record.attacker ||
            again.secondAttacker != record.secondAttacker || again.kind != record.kind)
            abort();
    }
    return 0;
}
