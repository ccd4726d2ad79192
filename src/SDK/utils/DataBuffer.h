#pragma once
// DataBuffer: the engine's binary reader and writer, a cursor over a byte array. Every binary file and
// network message of the game is laid out by it: all multi-byte values little-endian, least significant
// byte first, floats as their IEEE-754 bit pattern, 64-bit values low word first.
//
// Two modes:
// - unbounded (DataBuffer(data)): no length is kept; the caller guarantees the array holds what is read
//   and has room for what is written. Only for data the program made itself.
// - bounded (DataBuffer(data, size)): every read and write is checked against size. A read that would
//   pass the end returns zeros (an empty text for strings), moves the cursor to the end and sets the
//   fail flag; a write that would pass the end writes nothing and sets the flag. Use this mode for every
//   read of outside data (files, peers, replies) and test Failed() once after the fields.
// Well-formed data reads the same in both modes. A buffer is used by one thread at a time.
#include <cstdint>

struct Vector2;
struct Vector3;
struct Vector4;
struct Quaternion;
struct Matrix;
class BoundingBox;

// The check word written where a format wants one: bytes 78 56 34 12.
constexpr uint32_t MAGIC_NUMBER = 0x12345678u;

class DataBuffer
{
public:
    // Unbounded cursor over the caller's array (not owned).
    explicit DataBuffer(void* data);
    // Bounded cursor over size bytes of the caller's array (not owned). A const array may be given for
    // reading only: writes into it are refused.
    DataBuffer(void* data, int size);
    DataBuffer(const void* data, int size);

    // Called before every write with its byte count; false refuses the write (bounded mode at its end).
    virtual bool ReserveWrite(int bytes);
    // Called before every typed read with its byte count; false makes the read return zeros.
    virtual bool CheckRead(int bytes);
    virtual ~DataBuffer();

    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;

    void WriteUInt8(uint8_t v);
    void WriteInt8(int8_t v) { WriteUInt8(static_cast<uint8_t>(v)); }
    void WriteUInt16(uint16_t v);
    void WriteInt16(int16_t v) { WriteUInt16(static_cast<uint16_t>(v)); }
    void WriteUInt32(uint32_t v);
    void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
    void WriteUInt64(uint64_t v);
    void WriteInt64(int64_t v) { WriteUInt64(static_cast<uint64_t>(v)); }
    void WriteFloat(float v);
    void WriteBool(bool v) { WriteUInt8(v ? 1 : 0); }
    void WriteBytes(const void* bytes, int n);
    // The characters and the terminating 0; null writes a single 0.
    void WriteString(const char* s);
    // The characters without terminator; null writes nothing.
    void WriteText(const char* s);
    // printf-formatted text of at most 1,023 characters and its terminating 0.
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // 16-bit units, each little-endian, and a 0 unit; null writes a single 0 unit.
    void WriteWString(const char16_t* s);
    void WriteMagic() { WriteUInt32(MAGIC_NUMBER); }
    // Vectors, quaternions and matrices as their floats in member (storage) order.
    void WriteVector2(const Vector2& v);
    void WriteVector3(const Vector3& v);
    void WriteVector4(const Vector4& v);
    void WriteQuaternion(const Quaternion& q);
    void WriteMatrix(const Matrix& m);
    // Minimum x, y, z, then maximum x, y, z.
    void WriteBoundingBox(const BoundingBox& box);

    uint8_t ReadUInt8();
    int8_t ReadInt8() { return static_cast<int8_t>(ReadUInt8()); }
    uint16_t ReadUInt16();
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    uint32_t ReadUInt32();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint64_t ReadUInt64();
    int64_t ReadInt64() { return static_cast<int64_t>(ReadUInt64()); }
    float ReadFloat();
    // Any non-zero byte reads as true.
    bool ReadBool() { return ReadUInt8() != 0; }
    // Copies n bytes; past the end the destination is zero-filled.
    void ReadBytes(void* destination, int n);
    // Copies the zero-terminated text at the cursor into destination (capacity bytes, always terminated;
    // a longer text is cut but skipped whole). Returns the length stored.
    int ReadString(char* destination, int capacity);
    // The same for a fixed field that must hold the whole text: a text of capacity characters or more is
    // skipped whole, leaves the field empty and returns false (so is a missing terminator).
    bool ReadFieldString(char* destination, int capacity);
    // The text inside the buffer, skipped; "" when no terminator lies before the end (bounded mode).
    const char* ReadStringInPlace();
    // As ReadString, in 16-bit units; capacity counts units.
    int ReadWString(char16_t* destination, int capacity);
    void ReadVector2(Vector2& v);
    Vector3 ReadVector3();
    void ReadVector3(Vector3& v);
    void ReadVector4(Vector4& v);
    void ReadQuaternion(Quaternion& q);
    void ReadMatrix(Matrix& m);
    // Reads minimum and maximum and makes the box from them (valid).
    void ReadBoundingBox(BoundingBox& box);
    // Reads four bytes and reports when they are not MAGIC_NUMBER; the cursor moves by four either way.
    bool CheckMagic();
    // The byte at the cursor without moving it (0 at the end of a bounded buffer).
    uint8_t PeekUInt8();

    // Booleans packed eight to a byte, least significant bit first.
    void ResetBits()
    {
        bitByte = 0;
        bitCount = 0;
    }
    void WriteBit(bool flag);
    void FlushBits();
    bool ReadBit();

    uint8_t* GetData() const { return m_data; }
    int GetPos() const { return m_pos; }
    void SetPos(int pos);
    void Skip(int bytes);
    // Bytes left before the end; -1 for an unbounded buffer.
    int Remaining() const { return m_limit < 0 ? -1 : m_limit - m_pos; }
    bool IsBounded() const { return m_limit >= 0; }
    // True once a read or write passed the end (or a string had no terminator).
    bool Failed() const { return m_failed; }
    void ClearFailed() { m_failed = false; }

protected:
    // Marks the buffer failed and parks the cursor at its end.
    void FailAtEnd();
    // Length of the zero-terminated run of units of the given width at the cursor, or -1 when the bound
    // comes first.
    int ScanTerminated(int unitBytes) const;
    // Reads a terminated text of 1- or 2-byte little-endian units into destination (cut to capacity - 1
    // units, always terminated) and skips the whole text.
    template <typename Unit> int ReadTerminated(Unit* destination, int capacity);

    uint8_t* m_data;
    int m_pos;
    uint8_t bitByte;
    int bitCount;
    int m_limit;     // bytes readable and writable; -1 when unbounded
    bool m_readOnly; // constructed over const bytes
    bool m_failed;
};
