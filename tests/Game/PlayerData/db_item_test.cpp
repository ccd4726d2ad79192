/*
 * Converts server item records to cards and back, checks that an object's texts are private
 * copies, and exercises the item and object caches of the server command. Conversions return new
 * objects that the caller frees, while records added to the caches are handed over to them. The
 * server command and the profile are shared across tests, so the cache test empties the lists
 * first and takes its listener out at the end.
 */
#include "Game/Configs/CardCfg.h"
#include "SDK/GameUpdate/OnlineRecords.h"

#include <gtest/gtest.h>
#include <memory>

TEST(DbItemCards, ItemToCardAndBackKeepsEveryKey)
{
    // The second value is the item id; -1 has to survive the trip like any other id.
    const DbItem items[] = {{17, 4001, 12, 99999, 4, 3}, {1, -1, 1, 0, 0, 1}, {250, 7, 100, -3, 2, 9}};
    for (const DbItem& item : items)
    {
        std::unique_ptr<CardCfg> card(DbItem::ToCardCfg(item));
        EXPECT_EQ(card->itemId, item.itemId);
        EXPECT_EQ(card->cardId, item.cardId);
        EXPECT_EQ(card->level, item.level);
        EXPECT_EQ(card->quality, item.quality);
        EXPECT_EQ(card->seed, item.seed);
        EXPECT_TRUE(card->enabled);
        EXPECT_TRUE(card->secondFlag);
        std::unique_ptr<DbItem> back(DbItem::FromCardCfg(*card));
        EXPECT_EQ(back->cardId, item.cardId);
        EXPECT_EQ(back->itemId, item.itemId);
        EXPECT_EQ(back->level, item.level);
        EXPECT_EQ(back->seed, item.seed);
        EXPECT_EQ(back->quality, item.quality);
        // A card carries no count, so the record made from it says 1 whatever the source record
        // held.
        EXPECT_EQ(back->count, 1);
    }
}

TEST(DbObjectTexts, TextsAreOwnedCopies)
{
    DbObject object;
    char text[] = "blob text";
    DbObject::SetText(object.blob, text);
    text[0] = 'X';
    EXPECT_STREQ(object.blob, "blob text");
    // Null resets the field to null, not to an empty string.
    DbObject::SetText(object.blob, nullptr);
    EXPECT_EQ(object.blob, nullptr);
    DbObject::SetText(object.mag, "1 2 3 4");
    EXPECT_STREQ(object.mag, "1 2 3 4");
}

TEST(ServerCaches, ClearingFreesAndGoingOfflineTellsTheListeners)
{
    struct Counting : InvListener
    {
        int changes = 0;
        void OnOfflineModeChanged() override { ++changes; }
    } listener;
    GetProfile()->AddInvListener(&listener);
    ServerCommand& server = *GetServerCommand();
    server.ClearItems();
    server.ClearObjects();
    server.AddItem(new DbItem{5, 1, 2, 3, 4, 1});
    // A null record is not stored, which is why the count below is 1 and index 1 reads as null.
    server.AddItem(nullptr);
    DbObject* object = new DbObject();
    DbObject::SetText(object->blob, "tank");
    server.AddObject(object);
    EXPECT_EQ(server.GetItemCount(), 1);
    EXPECT_EQ(server.GetObjectCount(), 1);
    EXPECT_EQ(server.GetItem(0)->cardId, 5);
    EXPECT_EQ(server.GetItem(1), nullptr);
    EXPECT_STREQ(server.GetObject(0)->blob, "tank");
    server.ClearItems();
    server.ClearObjects();
    EXPECT_EQ(server.GetItemCount(), 0);
    EXPECT_EQ(server.GetObjectCount(), 0);

    // Starting online, the mode flips at the first, third, fifth and sixth entries, which makes
    // four calls; repeated values tell nobody. The last entry leaves the shared command online.
    const bool states[] = {true, true, false, false, true, false};
    for (bool offline : states)
        server.SetOffline(offline);
    EXPECT_EQ(listener.changes, 4); // only real changes
    EXPECT_FALSE(server.IsOffline());
    // The listener lives on this function's stack, so the profile must let go of it before the
    // test returns.
    GetProfile()->RemoveInvListener(&listener);
}
