// Feeds the bytes to the model list parser as the text of "models_list.lst"; every name it gives must stay
// inside the models folder.
#include "FuzzSupport.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/FileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& name : ParseModelList(text))
        if (name.empty() || name.size() > kModelListNameMax || !IsSafeRelativeName(name.c_str()))
            abort();
    return 0;
}
