#pragma once
// SerializatorTXT: the text form of a described object, as every .cfg, .lst-listed record, .psc and
// text save file of the game is written:
//
//   ClassName
//   {
//   <tab>key value
//   <tab>sub Other          (an embedded object continues its field's line)
//   <tab>{ ... }
//   <tab>items              (an array: a line break, then a block with "length n" and the elements)
//   <tab>{
//   <tab><tab>length 2
//   ...
//   }
//
// Reading is bounded and never trusts the file: unknown keys are reported and skipped, a value that
// does not parse fails the read, an array element whose class is not registered (or not of the
// array's element class) fails the read. A failed read leaves the fields read before it changed.
#include "SDK/serializer/Serializator.h"

class File;

// What a text read met besides values: keys the object does not have (skipped) and written fields the
// file left out (they keep their defaults). Data files may leave fields out; a fixed record (a save) that
// does either did not read whole. Fields marked optional (added to a record later) are not counted.
struct TextReadReport
{
    int unknownKeys = 0;
    int missingKeys = 0;
    bool Whole() const { return unknownKeys == 0 && missingKeys == 0; }
};

class SerializatorTXT : public Serializator
{
public:
    explicit SerializatorTXT(int flags_, TextReadReport* report = nullptr) : Serializator(flags_), m_report(report) {}
    bool Write(Serializable* object, DataBuffer* buffer) override;
    // Reads the class name (not checked against the object's class) and the block; what follows the
    // closing "}" is not read. Give it a bounded buffer.
    bool Read(Serializable* object, DataBuffer* buffer) override;

private:
    TextReadReport* m_report;
};

// Writes the text form into the user folder followed by name (written to a temporary file, then
// renamed over the old one). False when the file cannot be created or written.
bool SaveSerializableText(Serializable* object, const char* name, int flags);
// Writes the text form into an open file (the caller closes it).
bool WriteSerializableText(Serializable* object, File* file, int flags);
// Reads the whole file from its start, parses it, calls OnLoaded(result); on failure writes
// "\nerror deserialize <name>" to the log. The flags do not matter when reading.
bool LoadSerializableText(Serializable* object, File* file, int flags);
// Parses bytes already read (a user-folder file read whole), calls OnLoaded(result); report (may be null)
// gets the unknown and missing keys. False when the text does not parse.
bool LoadSerializableTextBytes(Serializable* object, const void* bytes, int size, TextReadReport* report);
// Opens name through FileSystem::Open: false when not found, else as LoadSerializableText.
bool LoadSerializableTextFile(Serializable* object, const char* name);
