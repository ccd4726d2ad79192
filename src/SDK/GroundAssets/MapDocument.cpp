/*
 * Holds one map in memory and moves it to and from a DataBuffer as a run of sections with no
 * index, so Read and Write have to visit the names and records in the same order. Read accepts
 * older layouts by testing the version byte, while Write produces just the current one. The
 * records are created on demand by either path and belong to the document until its destructor.
 * SaveState and LoadState carry a running match's state separately, through the definitions and
 * props that are already present.
 */
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GameMap/MapEditor.h"

#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace
{
}

MapDocument::MapDocument() { SetMapName(""); }

MapDocument::~MapDocument()
{
    delete terrain;
    delete settings;
    delete forest;
    delete water;
    delete props;
    delete definitions;
    definitions = nullptr;
    terrain = nullptr;
    settings = nullptr;
    forest = nullptr;
    water = nullptr;
    props = nullptr;
}

void MapDocument::SetMapName(const char* name)
{
    std::snprintf(mapName, sizeof(mapName), "%s", name ? name : "");
    // The name is cut at 490 characters so that both paths fit 512 bytes: the longer one takes 9 +
    // 490 + 10 = 509 characters plus the terminator.
    std::snprintf(smallVsnFile, sizeof(smallVsnFile), "maps/edt/%.490s.vsn", mapName);
    std::snprintf(largeVsnFile, sizeof(largeVsnFile), "maps/edt/%.490s_large.vsn", mapName);
}

bool MapDocument::Read(DataBuffer& buffer)
{
    version = buffer.ReadUInt8();
    bool ok = buffer.ReadFieldString(title, sizeof(title));
    // The read stands left of && so that it still runs after an earlier name has failed, while ok
    // keeps that failure.
    ok = buffer.ReadFieldString(subtitle, sizeof(subtitle)) && ok;
    ok = buffer.ReadFieldString(navigationFile, sizeof(navigationFile)) && ok;
    ok = buffer.ReadFieldString(extraSettingsName, sizeof(extraSettingsName)) && ok;
    // The tests follow the order of the fields in the file, not of the versions. A version 22 file
    // has the ambient sound, the terrain folder and the two vsn names but no effect texture, and a
    // skipped field keeps its present value.
    if (version > 18)
        ok = buffer.ReadFieldString(ambientSound, sizeof(ambientSound)) && ok;
    if (version > 20)
        ok = buffer.ReadFieldString(terrainFolder, sizeof(terrainFolder)) && ok;
    if (version > 34)
        ok = buffer.ReadFieldString(mapEffectTexture, sizeof(mapEffectTexture)) && ok;
    if (version > 21)
    {
        ok = buffer.ReadFieldString(smallVsnFile, sizeof(smallVsnFile)) && ok;
        ok = buffer.ReadFieldString(largeVsnFile, sizeof(largeVsnFile)) && ok;
    }
    if (!terrain)
        terrain = new MapTerrainRecord();
    // Each section stops the read once a section is refused: what follows would be read out of step.
    ok = ok && terrain->Read(buffer, version);
    if (ok)
    {
        if (!settings)
            settings = new MapEnvironmentRecord();
        ok = settings->Read(buffer, version);
    }
    if (ok)
    {
        buffer.ReadUInt8(); // written as 1
        // Props and definitions are replaced on a repeated read, whereas the other records are
        // reused and read over.
        delete props;
        props = new EnvPropsLayer();
        ok = props->Read(buffer, version);
    }
    if (ok)
    {
        delete definitions;
        definitions = new MapEditor();
        ok = definitions->Load(buffer);
    }
    if (ok)
    {
        if (!forest)
            forest = new ForestSettings();
        ok = forest->Read(buffer, version);
    }
    if (ok)
    {
        if (!water)
            water = new WaterSettings();
        // An old file without a water section keeps the defaults.
        water->Read(buffer, version);
    }
    // Has to come after the terrain folder is read, since the choice depends on it.
    ChooseWindEffects();
    return ok && !buffer.Failed();
}

bool MapDocument::Write(DataBuffer& buffer)
{
    // Missing records are written with their defaults, and kept.
    if (!terrain)
        terrain = new MapTerrainRecord();
    if (!settings)
        settings = new MapEnvironmentRecord();
    if (!props)
        props = new EnvPropsLayer();
    if (!forest)
        forest = new ForestSettings();
    if (!water)
        water = new WaterSettings();
    // The constant goes out, not the version member, because all nine names below are written and
    // Read expects them all only above version 34.
    buffer.WriteUInt8(MAP_FILE_VERSION);
    for (const char* text : {(const char*)title, (const char*)subtitle, (const char*)navigationFile,
                             (const char*)extraSettingsName, (const char*)ambientSound, (const char*)terrainFolder,
                             (const char*)mapEffectTexture, (const char*)smallVsnFile, (const char*)largeVsnFile})
        buffer.WriteString(text);
    terrain->Write(buffer);
    settings->Write(buffer);
    buffer.WriteUInt8(1);
    props->Write(buffer);
    if (!definitions)
        definitions = new MapEditor();
    if (!definitions->Save(buffer))
        return false;
    forest->Write(buffer);
    water->Write(buffer);
    return !buffer.Failed();
}

bool MapDocument::SaveState(DataBuffer& buffer)
{
    // Nothing in the buffer marks an absent part, so loading needs the same records present as
    // saving had.
    if (definitions && !definitions->SaveStates(buffer))
        return false;
    if (props && !props->SaveState(buffer))
        return false;
    return !buffer.Failed();
}

bool MapDocument::LoadState(DataBuffer& buffer)
{
    if (definitions && !definitions->LoadStates(buffer))
        return false;
    // Stops the props from reading on from a buffer that the definitions have already overrun.
    if (buffer.Failed())
        return false;
    if (props && !props->LoadState(buffer))
        return false;
    return !buffer.Failed();
}

std::string MapDocument::GetEffectMapPath() const
{
    if (terrain && terrain->GetEffectMapName()[0])
        return terrain->GetEffectMapName();
    return std::string("terrain/") + terrainFolder + "/fx_map.bit";
}

bool MapDocument::HasState() { return definitions ? definitions->AreStatesReady() : true; }

void MapDocument::ChooseWindEffects()
{
    std::snprintf(dustEffect, sizeof(dustEffect), "%s", "dust_in_wind.psc");
    std::snprintf(sootEffect, sizeof(sootEffect), "%s", "soot_in_wind.psc");
    // The match is a case-sensitive substring: a folder "Syria_2" gets paper but no leaves, and
    // other folders clear the name.
    std::snprintf(paperEffect, sizeof(paperEffect), "%s", std::strstr(terrainFolder, "Syria") ? "paper_in_wind.psc" : "");
    std::snprintf(leavesEffect, sizeof(leavesEffect), "%s",
                  std::strstr(terrainFolder, "Ukraine") ? "leafs_in_wind.psc" : "");
}
