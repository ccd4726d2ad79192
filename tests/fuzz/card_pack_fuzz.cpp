// Feeds arbitrary bytes to a card pack's text reader (as a zero-terminated text) and to its envelope reader
// (through a bounded buffer) over two known card definitions, then writes what was read and checks that the
// text stays within its limit and reads back to itself.
#include "FuzzSupport.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/PackCfg.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Runs its setup once per process, so every later input is read against the same two definitions.
// The files have to be on disk before LoadAll runs.
void LoadPackFuzzCards()
{
    static bool loaded = false;
    if (loaded)
        return;
    const std::string& root = fuzz::ScratchDataRoot({"data", "data/configs", "data/configs/cards"});
    RegisterGamePrototypes();
    const char* list = "e12\ne40\n";
    fuzz::WriteScratchFile(root + "data/configs/cards/cards.lst", reinterpret_cast<const uint8_t*>(list),
                           strlen(list));
    for (int id : {12, 40})
    {
        const std::string text = "CardDataCfg\n{\nname \"e" + std::to_string(id) + "\"\nid " + std::to_string(id) +
                                 "\ntype ENGINE\nsubtype MAT_GEARS\nprob 1\n}\n";
        fuzz::WriteScratchFile(root + "data/configs/cards/e" + std::to_string(id) + ".cfg",
                               reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    CardDataMgr::GetInstance().LoadAll();
    // With any other count the packs would be read against the wrong definitions, so the run stops
    // here.
    if (CardDataMgr::GetInstance().GetCount() != 2)
        abort();
    loaded = true;
}

void CheckWritesBack(PackCfg& pack)
{
    char text[PACK_TEXT_MAX + 1];
    const int length = pack.ToText(text, sizeof(text));
    // A negative length means there is no text to compare, which is an accepted outcome.
    if (length < 0)
        return;
    // The extra byte in the buffer is for the terminator. Comparing with strlen also catches a
    // zero byte inside the text, which would make it shorter than the length reported.
    if (length > PACK_TEXT_MAX || static_cast<int>(strlen(text)) != length)
        abort();
    PackCfg again;
    again.FromText(text);
    char second[PACK_TEXT_MAX + 1];
    if (again.ToText(second, sizeof(second)) != length || strcmp(text, second) != 0)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    LoadPackFuzzCards();
    // The input carries no terminator, so this copy supplies one. Read as a C string it ends at
    // the first zero byte: "e12", 0, "e40" arrives as "e12".
    const std::string text(reinterpret_cast<const char*>(data), size);
    PackCfg pack;
    pack.FromText(text.c_str());
    CheckWritesBack(pack);
    pack.GetUniqueId();
    pack.GetName();

    PackCfg enveloped;
    DataBuffer buffer(static_cast<const void*>(data), static_cast<int>(size));
    // The result is not tested, so the write below also runs on whatever a refused read left in
    // the pack.
    enveloped.ReadText(buffer);
    std::vector<uint8_t> bytes(PACK_TEXT_MAX + 2);
    DataBuffer writer(bytes.data(), static_cast<int>(bytes.size()));
    if (enveloped.WriteText(writer))
    {
        PackCfg reread;
        // Size minus what remains is the number of bytes written. After a 10-byte write the reader
        // gets exactly 10 bytes, so reading past the record's end cannot pick up the unused zeros
        // behind it.
        DataBuffer reader(bytes.data(), static_cast<int>(bytes.size()) - writer.Remaining());
        if (!reread.ReadText(reader) || reread.GetCardCount() != enveloped.GetCardCount())
            abort();
    }
    return 0;
}
