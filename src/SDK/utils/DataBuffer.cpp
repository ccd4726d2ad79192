/*
 * Reads and writes binary data, low byte first, in memory supplied by the caller, moving one
 * cursor for both directions. Writes reserve their bytes and reads check theirs before touching
 * memory; a refusal sets a failure flag that these methods do not clear again. A failed read also
 * moves the cursor to the end of a bounded buffer, so the number reads after it return zero.
 * Vectors, matrices and boxes are sequences of floats and must be read in the order they were
 * written. Single bits collect in a pending byte that the writer has to flush.
 */
#include "SDK/utils/DataBuffer.h"

#include "SDK/math/BoundingBox.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"
#include "SDK/utils/Debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

DataBuffer::DataBuffer(void* data)
    : m_data(static_cast<uint8_t*>(data)), m_pos(0), bitByte(0), bitCount(0), m_limit(-1), m_readOnly(false),
      m_failed(false)
{
}

DataBuffer::DataBuffer(void* data, int size)
    : m_data(static_cast<uint8_t*>(data)), m_pos(0), bitByte(0), bitCount(0), m_limit(size < 0 ? 0 : size),
      m_readOnly(false), m_failed(false)
{
}

DataBuffer::DataBuffer(const void* data, int size)
    : m_data(static_cast<uint8_t*>(const_cast<void*>(data))), m_pos(0), bitByte(0), bitCount(0),
      m_limit(size < 0 ? 0 : size), m_readOnly(true), m_failed(false)
{
}

DataBuffer::~DataBuffer() = default;

bool DataBuffer::ReserveWrite(int bytes)
{
    // Comparing with the space left avoids the overflow that m_pos + bytes could cause. With limit
    // 10 and position 8, 2 bytes fit and 3 do not. A refused write leaves the cursor where it was,
    // so a smaller one may still succeed.
    if (m_readOnly || bytes < 0 || (m_limit >= 0 && bytes > m_limit - m_pos))
    {
        m_failed = true;
        return false;
    }
    return true;
}

bool DataBuffer::CheckRead(int bytes)
{
    if (bytes < 0 || (m_limit >= 0 && bytes > m_limit - m_pos))
    {
        FailAtEnd();
        return false;
    }
    return true;
}

void DataBuffer::FailAtEnd()
{
    // Parking the cursor at the end stops later reads from picking up misaligned data after a
    // failure. An unbounded buffer has no end, so its cursor stays.
    m_failed = true;
    if (m_limit >= 0)
        m_pos = m_limit;
}

void DataBuffer::SetPos(int pos)
{
    // A position equal to the limit is valid: it is the end, where nothing more can be read.
    if (pos < 0 || (m_limit >= 0 && pos > m_limit))
    {
        FailAtEnd();
        return;
    }
    m_pos = pos;
}

void DataBuffer::Skip(int bytes)
{
    if (CheckRead(bytes))
        m_pos += bytes;
}

void DataBuffer::WriteUInt8(uint8_t v)
{
    if (!ReserveWrite(1))
        return;
    m_data[m_pos++] = v;
}

void DataBuffer::WriteUInt16(uint16_t v)
{
    if (!ReserveWrite(2))
        return;
    // 0x1234 is stored as the bytes 34 12, whatever the byte order of the machine.
    m_data[m_pos] = static_cast<uint8_t>(v);
    m_data[m_pos + 1] = static_cast<uint8_t>(v >> 8);
    m_pos += 2;
}

void DataBuffer::WriteUInt32(uint32_t v)
{
    // All four bytes are reserved before the first is stored, so a failure never leaves part of a
    // value behind.
    if (!ReserveWrite(4))
        return;
    for (int i = 0; i < 4; ++i)
        m_data[m_pos + i] = static_cast<uint8_t>(v >> (8 * i));
    m_pos += 4;
}

void DataBuffer::WriteUInt64(uint64_t v)
{
    if (!ReserveWrite(8))
        return;
    for (int i = 0; i < 8; ++i)
        m_data[m_pos + i] = static_cast<uint8_t>(v >> (8 * i));
    m_pos += 8;
}

void DataBuffer::WriteFloat(float v)
{
    uint32_t bits;
    // Copies the bit pattern without converting the number: 1.0f is 0x3F800000 and is stored as 00
    // 00 80 3F.
    memcpy(&bits, &v, 4);
    WriteUInt32(bits);
}

void DataBuffer::WriteBytes(const void* bytes, int n)
{
    if (n <= 0 || !ReserveWrite(n))
        return;
    memcpy(m_data + m_pos, bytes, static_cast<size_t>(n));
    m_pos += n;
}

void DataBuffer::WriteString(const char* s)
{
    if (!s)
        s = "";
    // The terminator is part of the data: "ab" takes 3 bytes, and null is written like an empty
    // string, as one zero byte.
    WriteBytes(s, static_cast<int>(strlen(s)) + 1);
}

void DataBuffer::WriteText(const char* s)
{
    // Without a terminator ReadString cannot find the end of this text, so the reader has to know
    // its length another way.
    if (s)
        WriteBytes(s, static_cast<int>(strlen(s)));
}

void DataBuffer::WriteFormat(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 1023 characters plus the terminator.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    WriteString(text);
}

void DataBuffer::WriteWString(const char16_t* s)
{
    int n = 0;
    if (s)
        while (s[n])
            ++n;
    // Counts the terminating unit: 3 characters need 2 * (3 + 1) = 8 bytes. A null string writes
    // just the terminator.
    if (!ReserveWrite(2 * (n + 1)))
        return;
    for (int i = 0; i <= n; ++i)
    {
        char16_t unit = i < n ? s[i] : 0;
        m_data[m_pos++] = static_cast<uint8_t>(unit);
        m_data[m_pos++] = static_cast<uint8_t>(unit >> 8);
    }
}

uint8_t DataBuffer::ReadUInt8()
{
    if (!CheckRead(1))
        return 0;
    return m_data[m_pos++];
}

uint16_t DataBuffer::ReadUInt16()
{
    if (!CheckRead(2))
        return 0;
    uint16_t v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

uint32_t DataBuffer::ReadUInt32()
{
    if (!CheckRead(4))
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += 4;
    return v;
}

uint64_t DataBuffer::ReadUInt64()
{
    if (!CheckRead(8))
        return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += 8;
    return v;
}

float DataBuffer::ReadFloat()
{
    uint32_t bits = ReadUInt32();
    float v;
    memcpy(&v, &bits, 4);
    return v;
}

void DataBuffer::ReadBytes(void* destination, int n)
{
    if (n <= 0)
        return;
    if (!CheckRead(n))
    {
        // Nothing is copied from a short buffer; the destination is zeroed so the caller does not
        // see uninitialised memory.
        memset(destination, 0, static_cast<size_t>(n));
        return;
    }
    memcpy(destination, m_data + m_pos, static_cast<size_t>(n));
    m_pos += n;
}

// Counts the units before the terminator without moving the cursor, or gives -1 when a bounded
// buffer ends first.
int DataBuffer::ScanTerminated(int unitBytes) const
{
    int units = 0;
    for (int at = m_pos;; at += unitBytes, ++units)
    {
        if (m_limit >= 0 && at + unitBytes > m_limit)
            return -1;
        // A two-byte unit ends the string only when both bytes are zero, so 0x0100, stored as 00
        // 01, does not.
        bool zero = m_data[at] == 0 && (unitBytes == 1 || m_data[at + 1] == 0);
        if (zero)
            return units;
    }
}

template <typename Unit> int DataBuffer::ReadTerminated(Unit* destination, int capacity)
{
    constexpr int unitBytes = static_cast<int>(sizeof(Unit));
    int length = ScanTerminated(unitBytes);
    if (length < 0)
    {
        FailAtEnd();
        if (destination && capacity > 0)
            destination[0] = 0;
        return 0;
    }
    int stored = 0;
    if (destination && capacity > 0)
    {
        // One place is kept for the terminator. Reading "abcdef" into a capacity of 4 stores "abc"
        // and returns 3.
        stored = length < capacity - 1 ? length : capacity - 1;
        for (int i = 0; i < stored; ++i)
        {
            const uint8_t* unit = m_data + m_pos + unitBytes * i;
            destination[i] = static_cast<Unit>(unitBytes == 1 ? unit[0] : (unit[0] | (unit[1] << 8)));
        }
        destination[stored] = 0;
    }
    // Moves past the whole string, not just the stored part, so the next field is read from its
    // proper place. In that example the cursor moves 7 bytes.
    m_pos += unitBytes * (length + 1);
    return stored;
}

int DataBuffer::ReadString(char* destination, int capacity) { return ReadTerminated(destination, capacity); }

bool DataBuffer::ReadFieldString(char* destination, int capacity)
{
    const int length = ScanTerminated(1);
    // Takes the string whole or not at all: with capacity 4, length 3 is read and length 4 is
    // refused. A refused string leaves an empty destination and is stepped over without setting
    // the failure flag; only a missing terminator counts as a failure.
    if (length >= 0 && length < capacity)
        return ReadString(destination, capacity) == length;
    if (destination && capacity > 0)
        destination[0] = 0;
    if (length < 0)
        FailAtEnd();
    else
        m_pos += length + 1;
    return false;
}

const char* DataBuffer::ReadStringInPlace()
{
    int length = ScanTerminated(1);
    if (length < 0)
    {
        FailAtEnd();
        return "";
    }
    // The text is not copied, so the pointer is valid only while the caller's memory lives and is
    // not overwritten.
    const char* text = reinterpret_cast<const char*>(m_data + m_pos);
    m_pos += length + 1;
    return text;
}

int DataBuffer::ReadWString(char16_t* destination, int capacity) { return ReadTerminated(destination, capacity); }

bool DataBuffer::CheckMagic()
{
    uint32_t v = ReadUInt32();
    KV_ASSERT(v == MAGIC_NUMBER);
    return v == MAGIC_NUMBER;
}

uint8_t DataBuffer::PeekUInt8()
{
    // At the end this returns 0 without setting the failure flag, so the result looks the same as
    // a stored zero byte.
    if (m_limit >= 0 && m_pos >= m_limit)
        return 0;
    return m_data[m_pos];
}

void DataBuffer::WriteBit(bool flag)
{
    // A full byte goes out only when the next bit arrives, so even exactly eight bits need
    // FlushBits afterwards.
    if (bitCount == 8)
    {
        WriteUInt8(bitByte);
        bitByte = 0;
        bitCount = 0;
    }
    if (flag)
        bitByte = static_cast<uint8_t>(bitByte | (1u << bitCount));
    ++bitCount;
}

void DataBuffer::FlushBits()
{
    // Must run before any other kind of write, or those bytes would land ahead of the pending
    // bits. With nothing pending it writes nothing.
    if (bitCount != 0)
    {
        WriteUInt8(bitByte);
        bitByte = 0;
        bitCount = 0;
    }
}

bool DataBuffer::ReadBit()
{
    // bitCount is the index of the next bit here, and the mask below wraps it from 7 to 0, which
    // fetches a new byte. The cursor has already passed the byte whose bits are being handed out.
    if (bitCount == 0)
        bitByte = ReadUInt8();
    bool bit = (bitByte >> bitCount) & 1;
    bitCount = (bitCount + 1) & 7;
    return bit;
}

void DataBuffer::WriteVector2(const Vector2& v)
{
    WriteFloat(v.x);
    WriteFloat(v.y);
}

void DataBuffer::WriteVector3(const Vector3& v)
{
    WriteFloat(v.x);
    WriteFloat(v.y);
    WriteFloat(v.z);
}

void DataBuffer::WriteVector4(const Vector4& v)
{
    WriteFloat(v.x);
    WriteFloat(v.y);
    WriteFloat(v.z);
    WriteFloat(v.w);
}

void DataBuffer::WriteQuaternion(const Quaternion& q)
{
    WriteFloat(q.x);
    WriteFloat(q.y);
    WriteFloat(q.z);
    WriteFloat(q.w);
}

void DataBuffer::WriteMatrix(const Matrix& m)
{
    // ReadMatrix walks the same array in the same order, so the element layout needs no
    // conversion.
    for (float f : m.m)
        WriteFloat(f);
}

void DataBuffer::ReadVector2(Vector2& v)
{
    v.x = ReadFloat();
    v.y = ReadFloat();
}

Vector3 DataBuffer::ReadVector3()
{
    Vector3 v;
    ReadVector3(v);
    return v;
}

void DataBuffer::ReadVector3(Vector3& v)
{
    v.x = ReadFloat();
    v.y = ReadFloat();
    v.z = ReadFloat();
}

void DataBuffer::ReadVector4(Vector4& v)
{
    v.x = ReadFloat();
    v.y = ReadFloat();
    v.z = ReadFloat();
    v.w = ReadFloat();
}

void DataBuffer::ReadQuaternion(Quaternion& q)
{
    q.x = ReadFloat();
    q.y = ReadFloat();
    q.z = ReadFloat();
    q.w = ReadFloat();
}

void DataBuffer::ReadMatrix(Matrix& m)
{
    for (float& f : m.m)
        f = ReadFloat();
}

void DataBuffer::WriteBoundingBox(const BoundingBox& box)
{
    WriteVector3(box.GetMin());
    WriteVector3(box.GetMax());
}

void DataBuffer::ReadBoundingBox(BoundingBox& box)
{
    // Separate statements fix the order, minimum first; as two constructor arguments the reads
    // could be evaluated in either order.
    Vector3 min = ReadVector3();
    Vector3 max = ReadVector3();
    box = BoundingBox(min, max);
}
