// Reads the input as a sample build's assembly record ("data/configs/samples/<name>.cfg", the serializer's
// text form of the part tree) and, when it reads, builds a tank model from it.
#include "FuzzSupport.h"

#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root = fuzz::ScratchDataRoot({"data", "data/configs", "data/configs/samples"});
    fuzz::WriteScratchFile(root + "data/configs/samples/fuzz.cfg", data, size);
    TankAsmConfig record;
    TankAsmModel model;
    if (model.LoadBuildRecord("fuzz", record))
    {
        TankAsmModel built;
        built.Build(&record, 0);
    }
    TankAsmConfig::ClearParts(record.m_root);
    return 0;
}
