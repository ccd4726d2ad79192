// StackCfg's compact forms: the text form the game server stores, the binary form match messages carry,
// and the length-prefixed DataBuffer envelopes of both. Readers take outside data: every length is checked
// against the bytes at hand, and numbers are read without overflow.
#include "Game/Configs/StackCfg.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/PaintScheme.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace stack_cfg_forms
{
// Splits a private, writable text at any of the separators, the way strtok does (runs of separators count
// as one, leading ones are skipped), but keeps its position in the object so that parses may nest.
class Tokenizer
{
public:
    Tokenizer(char* text, const char* separators) : m_next(text), m_separators(separators) {}

    char* Next()
    {
        if (!m_next)
            return nullptr;
        m_next += strspn(m_next, m_separators);
        if (!*m_next)
        {
            m_next = nullptr;
            return nullptr;
        }
        char* token = m_next;
        m_next += strcspn(m_next, m_separators);
        if (*m_next)
            *m_next++ = 0;
        else
            m_next = nullptr;
        return token;
    }

private:
    char* m_next;
    const char* m_separators;
};

// Leading blanks, an optional sign and the digits that follow; 0 without digits. Saturates at the 32-bit
// range instead of overflowing.
int32_t ReadNumber(const char* text)
{
    if (!text)
        return 0;
    while (isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    while (*text >= '0' && *text <= '9')
    {
        value = value * 10 + (*text++ - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

// Cards the writers put out: a card without a definition has no id to write.
bool Writable(const CardCfg* card) { return card && card->cardData; }

CardCfg* MakeCard(int id, int level, int quality, int seed, bool enabled)
{
    if (!FindCardDataById(id))
        return nullptr;
    auto* card = new CardCfg();
    card->SetCardId(id);
    card->level = level;
    card->quality = quality;
    card->seed = seed;
    card->enabled = enabled;
    return card;
}

// Reads an envelope's 16-bit length; -1 (the rest of a bounded buffer skipped) when it is negative or the
// bytes it announces are not there.
int ReadEnvelopeLength(DataBuffer& buffer, const char* what)
{
    if (buffer.IsBounded() && buffer.Remaining() < 2)
    {
        buffer.Skip(buffer.Remaining());
        return -1;
    }
    const int length = buffer.ReadInt16();
    if (length < 0 || (buffer.IsBounded() && buffer.Remaining() < length))
    {
        DebugLog("\nSTACK %s BLOCK REFUSED: length %d", what, length);
        if (buffer.IsBounded())
            buffer.Skip(buffer.Remaining());
        return -1;
    }
    return length;
}
} // namespace stack_cfg_forms

bool StackCfg::AppendTextForm(std::string& out, bool full) const
{
    int count = 0;
    for (const CardCfg* card : cards)
        count += stack_cfg_forms::Writable(card) ? 1 : 0;
    char field[640];
    snprintf(field, sizeof(field), "%d", count);
    out += field;
    for (const CardCfg* card : cards)
    {
        if (!stack_cfg_forms::Writable(card))
            continue;
        if (full)
            snprintf(field, sizeof(field), ":%d %d %d %d %d", card->cardId, card->level, card->seed,
                     card->quality, card->enabled ? 1 : 0);
        else
            snprintf(field, sizeof(field), ":%d %d %d %d", card->cardId, card->level, card->seed,
                     card->quality);
        out += field;
    }
    // An empty build is the count alone in both forms.
    if (full && count > 0)
    {
        // Room for any metalness values a peer may have sent, not only the usual ones.
        char paint[512];
        if (m_paint->ToText(paint, sizeof(paint)) < 0)
            return false;
        snprintf(field, sizeof(field), ":%d %s %d", 0, paint, static_cast<int32_t>(asmSeed));
        out += field;
    }
    return true;
}

int StackCfg::ToText(char* out, int capacity, bool full)
{
    if (!out || capacity <= 0)
        return -1;
    out[0] = 0;
    std::string text;
    if (!AppendTextForm(text, full))
        return -1;
    const int limit = capacity < STACK_TEXT_SIZE ? capacity : STACK_TEXT_SIZE;
    if (static_cast<int>(text.size()) + 1 > limit)
    {
        DebugLog("\nSTACK TEXT TOO LONG: %d characters, %d cards", static_cast<int>(text.size()), cards.Length());
        return -1;
    }
    memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

void StackCfg::FromText(const char* text)
{
    Clear();
    if (!text || !text[0])
        return;
    std::vector<char> copy(text, text + strlen(text) + 1);
    stack_cfg_forms::Tokenizer pieces(copy.data(), ":");
    const char* countText = pieces.Next();
    if (!countText)
        return;
    const int count = stack_cfg_forms::ReadNumber(countText);
    for (int i = 0; i < count; ++i)
    {
        char* record = pieces.Next();
        if (!record)
            break;
        stack_cfg_forms::Tokenizer fields(record, " ");
        int32_t values[5] = {-1, 1, 0, 0, 1};
        for (int f = 0; f < 5; ++f)
        {
            const char* token = fields.Next();
            if (!token)
                break;
            values[f] = stack_cfg_forms::ReadNumber(token);
        }
        if (CardCfg* card = stack_cfg_forms::MakeCard(values[0], values[1], values[3], values[2], values[4] > 0))
            cards.PushItem(card);
    }
    char* trailer = pieces.Next();
    if (!trailer)
        return;
    stack_cfg_forms::Tokenizer fields(trailer, " ");
    fields.Next(); // a placeholder
    const char* paint = fields.Next();
    const char* seed = fields.Next();
    if (seed)
    {
        const int32_t value = stack_cfg_forms::ReadNumber(seed);
        asmSeed = static_cast<uint32_t>(value);
        m_paint->m_patternSeed = static_cast<uint32_t>(value);
        RebuildAll();
    }
    if (paint)
        m_paint->FromText(paint);
}

bool StackCfg::WriteText(DataBuffer& buffer)
{
    char text[STACK_TEXT_SIZE];
    const int length = ToText(text, sizeof(text), true);
    if (length < 0)
        return false;
    const int block = length + 1;
    if (buffer.IsBounded() && buffer.Remaining() < 2 + block)
        return false;
    buffer.WriteUInt16(static_cast<uint16_t>(block));
    buffer.WriteBytes(text, block);
    return true;
}

bool StackCfg::ReadText(DataBuffer& buffer)
{
    // The derived objects point into the cards, so they go with them.
    Clear();
    const int length = stack_cfg_forms::ReadEnvelopeLength(buffer, "TEXT");
    if (length < 0)
        return false;
    std::vector<char> text(static_cast<size_t>(length) + 1, 0);
    buffer.ReadBytes(text.data(), length);
    FromText(text.data());
    if (cards.Length() > 0)
        RebuildAll();
    return true;
}

int StackCfg::ToBinary(uint8_t* out, int capacity)
{
    int count = 0;
    for (const CardCfg* card : cards)
        count += stack_cfg_forms::Writable(card) ? 1 : 0;
    if (!out || count > STACK_BINARY_MAX_CARDS)
        return -1;
    const int size = STACK_BINARY_FIXED_SIZE + STACK_BINARY_CARD_SIZE * count;
    if (capacity < size)
        return -1;
    DataBuffer writer(out, capacity);
    writer.WriteUInt8(static_cast<uint8_t>(count));
    for (const CardCfg* card : cards)
    {
        if (!stack_cfg_forms::Writable(card))
            continue;
        writer.WriteUInt16(static_cast<uint16_t>(card->cardId));
        writer.WriteUInt16(static_cast<uint16_t>(card->level));
        writer.WriteUInt32(static_cast<uint32_t>(card->seed));
        writer.WriteUInt8(static_cast<uint8_t>(card->quality));
        writer.WriteUInt8(card->enabled ? 1 : 0);
    }
    writer.WriteUInt32(asmSeed);
    m_paint->WriteBinary(writer);
    writer.WriteUInt32(m_dbId);
    return writer.GetPos();
}

int StackCfg::FromBinary(const uint8_t* bytes, int size)
{
    Clear();
    if (!bytes || size < 1)
        return -1;
    DataBuffer reader(bytes, size);
    const int count = reader.ReadUInt8();
    // The count is only as good as the bytes behind it.
    if (size < STACK_BINARY_FIXED_SIZE + STACK_BINARY_CARD_SIZE * count)
        return -1;
    for (int i = 0; i < count; ++i)
    {
        const int id = reader.ReadUInt16();
        const int level = reader.ReadUInt16();
        const int seed = static_cast<int32_t>(reader.ReadUInt32());
        const int quality = reader.ReadInt8();
        const bool enabled = reader.ReadUInt8() != 0;
        if (CardCfg* card = stack_cfg_forms::MakeCard(id, level, quality, seed, enabled))
            cards.PushItem(card);
    }
    asmSeed = reader.ReadUInt32();
    m_paint->ReadBinary(reader);
    m_dbId = reader.ReadUInt32();
    return reader.Failed() ? -1 : 0;
}

bool StackCfg::WriteBinary(DataBuffer& buffer)
{
    std::vector<uint8_t> form(STACK_ENVELOPE_SIZE);
    const int length = ToBinary(form.data(), STACK_ENVELOPE_SIZE);
    if (length < 0)
        return false;
    if (buffer.IsBounded() && buffer.Remaining() < 2 + length)
        return false;
    buffer.WriteUInt16(static_cast<uint16_t>(length));
    buffer.WriteBytes(form.data(), length);
    return true;
}

bool StackCfg::ReadBinary(DataBuffer& buffer)
{
    Clear();
    const int length = stack_cfg_forms::ReadEnvelopeLength(buffer, "BINARY");
    if (length < 0)
        return false;
    std::vector<uint8_t> form(static_cast<size_t>(length));
    buffer.ReadBytes(form.data(), length);
    if (FromBinary(form.data(), length) != 0)
    {
        DebugLog("\nSTACK BINARY BLOCK REFUSED: %d bytes do not hold the build", length);
        Clear();
        return false;
    }
    if (cards.Length() > 0)
        RebuildAll();
    return true;
}
