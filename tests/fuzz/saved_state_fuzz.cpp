// Reads the input as a saved state (with two sub-states) and then as a recorder's timeline; what was read
// is written again and must give the same bytes (the recorder's count aside, which the bytes there are bound). A recorder read plays back over its states.
#include "FuzzSupport.h"

#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSavedState.h"
#include "SDK/GameObjects/ObjectRecorder.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
struct Word : SavedSubState
{
    void Write(DataBuffer& b) override { b.WriteUInt32(value); }
    void Read(DataBuffer& b) override { value = b.ReadUInt32(); }
    uint32_t value = 0;
};

struct WordProvider : SavedSubStateProvider
{
    SavedSubState* NewSubState() override { return new Word(); }
};

// Writes what was read and compares with the bytes consumed from skip on (a recorder's count may have been
// bounded by the bytes there were, so its first two bytes can differ).
template <typename T> void CheckRewrite(T& record, const uint8_t* consumed, int length, int skip)
{
    DataBufferExpandable out(16);
    record.Write(out);
    if (out.GetPos() != length ||
        std::memcmp(out.GetData() + skip, consumed + skip, static_cast<size_t>(length - skip)) != 0)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    WordProvider provider;
    GameObjectSavedState state;
    state.AddSubState(&provider);
    state.AddSubState(&provider);
    state.Read(reader);
    if (!reader.Failed())
        CheckRewrite(state, data, reader.GetPos(), 0);

    GameObject object;
    object.RestoreSavedState(state);
    const int start = reader.GetPos();
    ObjectRecorder recorder(&object);
    recorder.Read(reader);
    if (!reader.Failed())
        CheckRewrite(recorder, data + start, reader.GetPos() - start, 2);
    for (float t : {-1.0f, 0.0f, 0.5f, 1e9f})
        recorder.PlayAt(t);
    return 0;
}
