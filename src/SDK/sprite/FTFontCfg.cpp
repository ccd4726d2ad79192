/*
 * Binds the text fields of a font description to objects: LoadFromFile registers the prototypes,
 * fills a new object through DescribeFields and passes it to the caller, who must delete it.
 */
#include "SDK/sprite/FTFontCfg.h"

#include "SDK/serializer/SerializatorTXT.h"

FTFontFaceCfg::~FTFontFaceCfg()
{
    delete[] path;
}

void FTFontFaceCfg::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &path, "path");
    list.Add(TYPE_INT_S32, &size, "size");
    list.Add(TYPE_FLOAT, &scaleX, "scaleX");
    list.Add(TYPE_FLOAT, &scaleY, "scaleY");
}

void FTFontCfg::DescribeFields(SValueList& list)
{
    list.Add(TYPE_INT_S32, &border, "border");
    list.Add(TYPE_ARRAY, &faces, "faces");
}

FTFontCfg* FTFontCfg::LoadFromFile(const char* fileName)
{
    RegisterFTFontClasses();
    FTFontCfg* cfg = new FTFontCfg();
    if (!LoadSerializableTextFile(cfg, fileName))
    {
        delete cfg; // a half-read description is not handed out
        return nullptr;
    }
    return cfg;
}

void RegisterFTFontClasses()
{
    // If the class name can already be created, both prototypes were registered by an earlier
    // call, so the trial object is only deleted.
    if (Serializable* probe = CreateSerializable("FTFontCfg"))
    {
        delete probe;
        return;
    }
    static FTFontFaceCfg s_face;
    static FTFontCfg s_font;
    RegisterSerializablePrototype(&s_face);
    RegisterSerializablePrototype(&s_font);
}
