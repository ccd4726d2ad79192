#pragma once
// Serializator: the base of the serializers (text here; binary and XML beside it). flags bit 0 asks the
// text writer to scramble its output.
class Serializable;
class DataBuffer;

class Serializator
{
public:
    explicit Serializator(int flags_) : flags(flags_) {}
    virtual bool Write(Serializable* object, DataBuffer* buffer) = 0;
    virtual bool Read(Serializable* object, DataBuffer* buffer) = 0;
    virtual ~Serializator() = default;

    int GetFlags() const { return flags; }

protected:
    int flags;
};

// flags bit 0 of the text serializer: scramble the written text.
constexpr int SERIALIZE_SCRAMBLE = 1;
