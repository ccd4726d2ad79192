// "data/gamesdetection/list.lst" and its one bundle: a game the detection names and the two actions its
// presence grants (the menus' loading fires the type-8 unlocks once per action).
#include "Datagen.h"

#include "SDK/GameUpdate/GameDetection.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Misc.h"

#include <cstring>

namespace
{
// Builds a bundle of one game and two actions in memory, serializes it to text, then writes that
// text and the list naming it under the data folder; a failure at any stage makes the step return
// false.
bool GenerateGamesDetection(const DatagenContext& ctx)
{
    GamesDetectionActionBundle bundle;
    GameDetectionEntry* game = new GameDetectionEntry();
    game->titleStr = StrDup("Korvane Sample Game");
    game->fullTitleStr = StrDup("Korvane Sample Game: Placeholder Edition");
    game->titleScheme = StrDup("korvanesample://");
    bundle.games.PushItem(game);
    for (int i = 0; i < 2; ++i)
    {
        GameDetectionActionEntry* action = new GameDetectionActionEntry();
        action->actionString = StrDup("unlock");
        action->parameterString = StrDup(i == 0 ? "sample_paint" : "sample_badge");
        // Numbered from 1: sample_paint carries 1 and sample_badge carries 2.
        action->parameterInt = i + 1;
        bundle.actions.PushItem(action);
    }
    DataBufferExpandable buffer(1024);
    SerializatorTXT serializer(0);
    // Serializing to memory first means a failure here leaves both output files untouched.
    if (!serializer.Write(&bundle, &buffer))
        return false;
    const char* list = "data/gamesdetection/\nsample_bundle.cfg\n";
    // GetPos gives the length written, not the buffer's capacity; the list follows only if the
    // bundle was saved, so a failed bundle write never produces a new list.
    return DatagenWriteFile(ctx.dataDir + "gamesdetection/sample_bundle.cfg", buffer.GetData(),
                            static_cast<size_t>(buffer.GetPos())) &&
           DatagenWriteFile(ctx.dataDir + "gamesdetection/list.lst", list, strlen(list));
}
}

DATAGEN_STEP(games_detection, 121, GenerateGamesDetection);
