/*
 * Keeps unique tokens back to back in one character array, each zero-terminated, with an offset
 * table giving their order. Parse and Add both test for duplicates before AddPiece, which alone
 * checks the limits and stores.
 */
#include "SDK/utils/TokenList.h"

#include "SDK/utils/Debug.h"

#include <cstring>

void TokenList::Parse(const char* source)
{
    Clear();
    if (!source)
        return;
    const char* piece = source;
    for (;;)
    {
        const char* bar = strchr(piece, '|');
        int n = bar ? static_cast<int>(bar - piece) : static_cast<int>(strlen(piece));
        if (n > 0)
        {
            bool present = false;
            // A piece inside the source has no terminator, so Find cannot serve here. The zero
            // test rejects mere prefixes: "track" matches five characters of "tracks", but the
            // next one is 's'.
            for (int i = 0; i < count && !present; ++i)
                present = strncmp(text + offsets[i], piece, static_cast<size_t>(n)) == 0 && text[offsets[i] + n] == 0;
            if (!present)
                AddPiece(piece, n);
        }
        if (!bar)
            break;
        piece = bar + 1;
    }
}

void TokenList::Add(const char* token)
{
    if (!token || !*token || Find(token) >= 0)
        return;
    AddPiece(token, static_cast<int>(strlen(token)));
}

void TokenList::AddPiece(const char* token, int n)
{
    bool fits = count < kMaxTokens && used + n + 1 <= kTextBytes;
    KV_ASSERT_MSG(fits, "Token list full: at most 512 tokens in 8,192 bytes.");
    // A refused token changes nothing, so Parse goes on and a shorter later piece may still fit.
    if (!fits)
        return;
    memcpy(text + used, token, static_cast<size_t>(n));
    text[used + n] = 0;
    offsets[count++] = used;
    used += n + 1;
}

int TokenList::Find(const char* token) const
{
    if (!token)
        return -1;
    for (int i = 0; i < count; ++i)
        if (strcmp(text + offsets[i], token) == 0)
            return i;
    return -1;
}

int TokenList::Join(char* destination, int capacity) const
{
    if (!destination || capacity <= 0)
        return 0;
    int length = 0;
    for (int i = 0; i < count; ++i)
    {
        const char* token = text + offsets[i];
        // One byte stays reserved for the terminator, and a cut can fall inside a token:
        // "tracks|turret" with capacity 9 becomes "tracks|t".
        if (i > 0 && length < capacity - 1)
            destination[length++] = '|';
        for (; *token && length < capacity - 1; ++token)
            destination[length++] = *token;
    }
    destination[length] = 0;
    return length;
}
