// Drives the bounded DataBuffer reader with a script taken from the input, then hands the same bytes
// to the other binary readers beside it: bit arrays, sealed blocks and LZ4 blocks.
#include "FuzzSupport.h"
#include "SDK/DataStructures/BitArray.h"
#include "SDK/math/Vector3.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/Lz4Block.h"
#include "SDK/utils/SealedBlock.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// The first input byte of each step picks a read, and that read takes its operands from the bytes
// after it, so one input is both script and data. The later readers each start again from the
// first byte, whatever the script consumed. Results are ignored throughout: a run fails only if a
// reader itself crashes or trips a check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    std::vector<uint8_t> bytes(data, data + size);
    const int n = static_cast<int>(bytes.size());

    DataBuffer r(static_cast<const void*>(bytes.data()), n);
    char text[32];
    char16_t wide[16];
    uint8_t raw[40];
    for (int step = 0; step < 256 && r.Remaining() > 0; ++step)
    {
        // A byte of 27 gives 27 % 12 = 3, a float read; 11 falls to the default, a skip.
        switch (r.ReadUInt8() % 12)
        {
        case 0: r.ReadUInt16(); break;
        case 1: r.ReadUInt32(); break;
        case 2: r.ReadUInt64(); break;
        case 3: r.ReadFloat(); break;
        case 4: r.ReadString(text, sizeof(text)); break;
        case 5: r.ReadStringInPlace(); break;
        case 6: r.ReadWString(wide, 16); break;
        // The length byte is read first and reduced to 0..39, so the count fits the 40 bytes of
        // raw.
        case 7: r.ReadBytes(raw, r.ReadUInt8() % 40); break;
        case 8: r.ReadBit(); break;
        case 9: r.CheckMagic(); break;
        case 10: r.ReadVector3(); break;
        default: r.Skip(r.ReadUInt8() % 8); break;
        }
    }

    BitArray2 bits;
    bits.LoadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    FileBuffer file(nullptr, bytes.data(), n);
    BitArray4 fromFile;
    fromFile.Load(&file);

    // OpenBlock gets its own copy, so the LZ4 step below still sees the input unchanged.
    std::vector<unsigned char> block(bytes.begin(), bytes.end());
    OpenBlock(block.data(), static_cast<int>(block.size()));

    std::vector<char> out(4096);
    int outSize = 0;
    DecompressBlockLZ4(bytes.data(), n, out.data(), static_cast<int>(out.size()), &outSize);
    return 0;
}
