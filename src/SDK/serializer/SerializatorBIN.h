#pragma once
// The binary serializer slot of the Serializator family. Described objects are stored in binary through
// XmlSerializable::WriteBinary / ReadBinary instead; this class touches nothing and reports success.
// Its file operations are the shared text-form helpers of SerializatorTXT.h.
#include "SDK/serializer/Serializator.h"

class SerializatorBIN : public Serializator
{
public:
    explicit SerializatorBIN(int flags_) : Serializator(flags_) {}
    bool Write(Serializable*, DataBuffer*) override { return true; }
    bool Read(Serializable*, DataBuffer*) override { return true; }
};
