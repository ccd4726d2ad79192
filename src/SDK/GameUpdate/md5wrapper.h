#pragma once
// MD5 digests as 32 lowercase hex digits, over OpenSSL's EVP interface: the password digest of the e-mail
// sign-in and the card files' digests of the card-data update. A digest of data, not a protection: MD5 is
// what the game server expects for these two uses and nothing else relies on it.
#include <cstddef>
#include <string>

class DataBufferExpandable;
class File;

class md5wrapper
{
public:
    // The digest of the text's bytes.
    std::string getHashFromString(const std::string& text);
    // The digest of a file found through FileSystem::Open; empty when the file cannot be read.
    std::string getHashFromFile(const char* name);
    // The digest of a block of bytes; empty when the digest cannot be made.
    static std::string HashBytes(const void* bytes, size_t length);
    // The 16 digest bytes of a block; false when the digest cannot be made.
    static bool DigestBytes(const void* bytes, size_t length, unsigned char out[16]);
    // The 16 digest bytes of the file's bytes from its current position to its end, read in blocks of 1024
    // bytes, in a new buffer the caller deletes; null when the digest cannot be made.
    static DataBufferExpandable* DigestFileBuffer(File* file);
};
