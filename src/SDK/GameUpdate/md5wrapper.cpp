/*
 * Computes MD5 digests through OpenSSL's EVP interface from memory, a named file or an open File,
 * and returns them as hex text or as 16 raw bytes. Each digest runs init, update and final on its
 * own local context, so calls share no state. The text and named-file forms end in HashBytes. A
 * failure comes back as an empty string, false or null.
 */
#include "SDK/GameUpdate/md5wrapper.h"

#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace
{
// Owns one EVP context, so every early return frees it. Copying is deleted because two owners
// would free it twice. The allocation can fail, so users test context before init.
struct Md5Context
{
    Md5Context() : context(EVP_MD_CTX_new()) {}
    ~Md5Context() { EVP_MD_CTX_free(context); }
    Md5Context(const Md5Context&) = delete;
    Md5Context& operator=(const Md5Context&) = delete;
    EVP_MD_CTX* context;
};

std::string Md5Hex(const unsigned char* digest, unsigned int length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
    {
        // High four bits first: byte 0x4f becomes "4f", and 16 bytes make 32 digits.
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}
}

std::string md5wrapper::HashBytes(const void* bytes, size_t length)
{
    Md5Context md5;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    // The update is skipped for length 0, so bytes may be null then; init and final still give the
    // digest of empty input.
    if (!md5.context || EVP_DigestInit_ex(md5.context, EVP_md5(), nullptr) != 1 ||
        (length && EVP_DigestUpdate(md5.context, bytes, length) != 1) ||
        EVP_DigestFinal_ex(md5.context, digest, &digestLength) != 1)
        return std::string();
    return Md5Hex(digest, digestLength);
}

bool md5wrapper::DigestBytes(const void* bytes, size_t length, unsigned char out[16])
{
    Md5Context md5;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!md5.context || EVP_DigestInit_ex(md5.context, EVP_md5(), nullptr) != 1 ||
        (length && EVP_DigestUpdate(md5.context, bytes, length) != 1) ||
        EVP_DigestFinal_ex(md5.context, digest, &digestLength) != 1 || digestLength != 16)
        return false;
    // Reached only after the whole sequence succeeded, so out is untouched when false is returned.
    for (unsigned int i = 0; i < 16; ++i)
        out[i] = digest[i];
    return true;
}

std::string md5wrapper::getHashFromString(const std::string& text) { return HashBytes(text.data(), text.size()); }

std::string md5wrapper::getHashFromFile(const char* name)
{
    File* file = name ? FileSystem::Open(name) : nullptr;
    if (!file)
        return std::string();
    const int size = file->GetSize();
    std::vector<unsigned char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    const int read = size > 0 ? file->Read(bytes.data(), size) : 0;
    file->Close();
    delete file;
    // A short read gives no digest. An empty file passes, 0 against 0, and gets the digest of
    // empty input.
    if (read != size)
        return std::string();
    return HashBytes(bytes.data(), bytes.size());
}

DataBufferExpandable* md5wrapper::DigestFileBuffer(File* file)
{
    Md5Context md5;
    if (!file || !md5.context || EVP_DigestInit_ex(md5.context, EVP_md5(), nullptr) != 1)
        return nullptr;
    unsigned char block[1024];
    for (;;)
    {
        const int n = file->Read(block, sizeof(block));
        if (n <= 0)
            break;
        // The last block is hashed at the length read: 2500 bytes go in as 1024, 1024 and 452.
        if (EVP_DigestUpdate(md5.context, block, static_cast<size_t>(n)) != 1)
            return nullptr;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_DigestFinal_ex(md5.context, digest, &digestLength) != 1 || digestLength != 16)
        return nullptr;
    DataBufferExpandable* out = new DataBufferExpandable(16);
    out->WriteBytes(digest, 16);
    return out;
}
