#pragma once
// The XML serializer slot of the Serializator family. Described objects are stored as XML through
// XmlSerializable instead; this class touches nothing and reports success. Its file operations are the
// shared text-form helpers of SerializatorTXT.h.
#include "SDK/serializer/Serializator.h"

class SerializatorXML : public Serializator
{
public:
    explicit SerializatorXML(int flags_) : Serializator(flags_) {}
    bool Write(Serializable*, DataBuffer*) override { return true; }
    bool Read(Serializable*, DataBuffer*) override { return true; }
};
