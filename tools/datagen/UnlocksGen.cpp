// The unlock events "data/specificinfo/specific_info.cfg", written in the text serializer's scrambled form
// as the game reads it: the start event, one rank event per level to 20, campaign wins, ace points and
// one achievement event whose item is a tank, two game-detection events.
#include "Datagen.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/Unlocks.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Misc.h"

namespace unlocks_gen
{
UnlockEvent* Event(int type, int p1, int p2, const char* messageId)
{
    UnlockEvent* event = new UnlockEvent();
    event->eventType = type;
    event->parameterInt1 = p1;
    event->parameterInt2 = p2;
    event->unlockMessageStringID = messageId ? StrDup(messageId) : nullptr;
    return event;
}

bool WriteSpecificInfo(const DatagenContext& ctx)
{
    RegisterGamePrototypes();
    UnlocksMgr record;
    SValueList fields;
    record.DescribeFields(fields);
    SArrayBase* events = static_cast<SArrayBase*>(fields.Find("events")->address);
    events->Push(Event(ET_START, -1, -1, "unlock_start"));
    for (int level = 1; level <= 20; ++level)
        events->Push(Event(ET_RANK, level, -1, nullptr));
    for (int mission = 0; mission < 3; ++mission)
        events->Push(Event(ET_CAMPAIGN_MISSION_WIN, mission, 2, "unlock_mission"));
    events->Push(Event(ET_ACE_POINTS, 1000, -1, nullptr));
    // What the games-detection list's sample bundle fires, once per action.
    events->Push(Event(ET_GAME_DETECTED, 1, -1, "unlock_game_detected"));
    events->Push(Event(ET_GAME_DETECTED, 2, -1, nullptr));
    UnlockEvent* achievement = Event(ET_ACHIEVEMENT, 9, -1, "unlock_tankdestroyer100");
    UnlockItem* item = new UnlockItem();
    item->itemType = IT_TANK;
    item->parameterString = StrDup("tankdestroyer100");
    achievement->items.PushItem(item);
    events->Push(achievement);
    DataBufferExpandable text(4096);
    SerializatorTXT serializer(SERIALIZE_SCRAMBLE);
    return serializer.Write(&record, &text) &&
           DatagenWriteFile(ctx.dataDir + "specificinfo/specific_info.cfg", text.GetData(), size_t(text.GetPos()));
}
} // namespace unlocks_gen

DATAGEN_STEP(specific_info, 49, unlocks_gen::WriteSpecificInfo);
