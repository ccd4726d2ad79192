#pragma once
// Sealed blocks: a byte block enciphered with TEA and carrying a check word, for files the game writes
// and must notice when they are damaged or edited outside it. The keys are obfuscation only (see
// ObfuscationKeys.h).
//
// Layout: the first 4 bytes of the block are the check word; the block is padded to a multiple of 8.

// Seals block[0..*length) in place. The first 4 bytes are overwritten with the check word. *length is
// padded up to a multiple of 8, so the caller's array must have room for up to 7 more bytes.
// A length below 4 is refused (returns false, nothing touched).
bool SealBlock(unsigned char* block, int* length);

// Deciphers in place and verifies the check word. Fails at once, leaving the data untouched, when the
// length is not a positive multiple of 8. On a failed check the block is left deciphered: discard it.
bool OpenBlock(unsigned char* block, int length);
