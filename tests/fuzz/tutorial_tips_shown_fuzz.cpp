// Feeds the bytes to the tip catalogue as its file of shown tips. Whatever was read, every entry is either
// shown or still pending (never both, never neither), and what is saved reads back to the same shown set.
#include "FuzzSupport.h"
#include "Game/GameHUD/HudTutorialTips.h"
#include "Game/Screens/TutorialTipCatalog.h"
#include "SDK/utils/FileDisk.h"

#include <memory>

namespace
{
bool ShownSetsMatch(const TutorialTipCatalog& a, const TutorialTipCatalog& b)
{
    if (a.GetEntries().Length() != b.GetEntries().Length())
        return false;
    for (int i = 0; i < a.GetEntries().Length(); ++i)
        if (a.GetEntries()[i]->shown != b.GetEntries()[i]->shown)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string input = fuzz::ScratchFolder() + "shown_tips.bin";
    const std::string output = fuzz::ScratchFolder() + "shown_tips_again.bin";
    fuzz::WriteScratchFile(input, data, size);
    TutorialTipCatalog catalog;
    catalog.Build();
    {
        std::unique_ptr<FileDisk> in(FileDisk::OpenRead(input.c_str()));
        if (!in)
            abort();
        catalog.LoadShown(*in);
    }
    for (TutorialTipEntry* entry : catalog.GetEntries())
        if (entry->shown == (catalog.FindPending(entry->id) == entry))
            abort();
    {
        std::unique_ptr<FileDisk> out(FileDisk::OpenWrite(output.c_str()));
        if (!out)
            abort();
        catalog.SaveShown(*out);
    }
    TutorialTipCatalog again;
    again.Build();
    {
        std::unique_ptr<FileDisk> in(FileDisk::OpenRead(output.c_str()));
        if (!in)
            abort();
        again.LoadShown(*in);
    }
    if (!ShownSetsMatch(catalog, again))
        abort();
    DestroyHudTutorialTips();
    return 0;
}
