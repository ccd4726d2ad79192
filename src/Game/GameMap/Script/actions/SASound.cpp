/*
 * Plays one sound file named by the script. Execute checks the name, builds the path under
 * data/sounds, then starts a music stream or a 2D sound; a failure at any step skips the sound and
 * lets the script go on.
 */
#include "Game/GameMap/Script/actions/SASound.h"

#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundSource.h"

#include <cstdio>

void SASound::Reset()
{
    // The destructor calls Reset too, so the pointer must be null after the release.
    delete[] file;
    file = nullptr;
    ismusic = false;
}

void SASound::DeclareProperties()
{
    AddProperty(SVT_STRING, &file, "file");
    AddProperty(SVT_BOOL, &ismusic, "ismusic");
}

ActionResult SASound::Execute(TriggerDef*)
{
    if (!IsScriptFileNameSafe(file, GetKeyword()))
        return ActionResult::CONTINUE;
    char path[512];
    const int length = std::snprintf(path, sizeof(path), ismusic ? "data/sounds/music/%s" : "data/sounds/%s", file);
    // snprintf returns the full length it needed, so 512 or more means the path was cut short.
    if (length <= 0 || length >= int(sizeof(path)))
        return ActionResult::CONTINUE;
    if (ismusic)
    {
        // The source deletes itself when it ends; nothing here keeps it.
        CreateStreamedSound(path, 1.0f);
    }
    else if (SoundData* data = LoadSoundData(path))
        PlaySound2D(data, 1.0f, 1.0f);
    return ActionResult::CONTINUE;
}
