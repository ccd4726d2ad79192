/*
 * Drives a message manager with recording listeners and checks who is called, in what order, and
 * when registrations are freed. A message carries a category and an id; the manager matches them
 * against its lists and calls the listeners found there. Each listener appends its name to a
 * shared log and may then run an action that removes, adds, deletes or sends again in the middle
 * of the delivery. The tests compare the log with the live entry count, the send depth and the
 * release counts. Listeners keep a plain pointer to the log, so the log has to outlive them.
 */
#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"
#include "SDK/Reflection/MessageSystem/Message.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/Reflection/MessageSystem/PooledMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
class MsgTestMessage : public Message
{
public:
    MsgTestMessage(int category, int id) : m_category(category), m_id(id) {}
    int GetCategoryId() const override { return m_category; }
    int GetMessageId() const override { return m_id; }
    // These messages live on the stack, so Release only counts its calls and frees nothing.
    void Release() override { ++releases; }
    int releases = 0;

private:
    int m_category;
    int m_id;
};

class MsgPooledHit : public PooledMessage<MsgPooledHit>
{
public:
    int GetCategoryId() const override { return 1; }
    int GetMessageId() const override { return 5; }
    // Rises in the constructor and falls in the destructor, so the pool test can tell a returned
    // message from one still held.
    static int s_live;
    MsgPooledHit() { ++s_live; }
    ~MsgPooledHit() override { --s_live; }
};
int MsgPooledHit::s_live = 0;

// Records "<name>" into a shared log on every message and runs an optional action.
class MsgRecorder : public MessageSystemListener
{
public:
    MsgRecorder(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void OnMessage(Message* message) override
    {
        m_log->push_back(m_name);
        // The name is logged before the action runs, so in a nested send the outer call comes
        // first in the log.
        if (onMessage)
            onMessage(message);
    }
    std::function<void(Message*)> onMessage;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

using Log = std::vector<std::string>;
}

TEST(MessageSystem, DeliveryOrderAllThenCategoryThenId)
{
    MessageSystemManager mgr;
    Log log;
    MsgRecorder idL("id", &log), catL("cat", &log), allL("all", &log), both("both", &log), other("other", &log);
    // The id list is filled first and the all list last, the reverse of the expected delivery, so
    // registration time cannot explain the order.
    EXPECT_TRUE(mgr.AddListenerFor(&idL, 2, 7));
    EXPECT_TRUE(mgr.AddListenerForCategory(&catL, 2));
    EXPECT_TRUE(mgr.AddListener(&allL));
    EXPECT_TRUE(mgr.AddListenerForCategory(&both, 2));
    EXPECT_TRUE(mgr.AddListener(&both));
    EXPECT_TRUE(mgr.AddListenerFor(&other, 2, 8));
    EXPECT_TRUE(mgr.AddListenerForCategory(&other, 3));
    EXPECT_TRUE(mgr.AddListenerFor(&idL, 2, 8)); // one listener, two ids of one category
    EXPECT_FALSE(mgr.AddListenerFor(&idL, 2, 7));
    EXPECT_FALSE(mgr.AddListener(&both)); // already there
    // Registering for a negative category is refused, while sending a message with negative
    // numbers works, as two of the cases below show.
    EXPECT_FALSE(mgr.AddListenerForCategory(&other, -1));

    MsgTestMessage msg(2, 7);
    msg.SetManager(&mgr);
    msg.Send();
    EXPECT_TRUE(msg.WasSent());
    // For category 2 and id 7 the all list gives all and both, the category list cat and both, the
    // id list id. A listener in two lists is called twice.
    EXPECT_EQ(log, (Log{"all", "both", "cat", "both", "id"}));
    EXPECT_EQ(msg.releases, 1);
    EXPECT_EQ(msg.GetRefCount(), 0);

    // Categories and ids without a list of their own reach only the lists that exist.
    struct Case
    {
        int category, id;
        Log expected;
    };
    // In {3, 8} other is reached through category 3 alone, since its id 8 belongs to category 2.
    // In {2, 8} it comes before id because it was registered for that id first.
    const Case cases[] = {{9, 7, {"all", "both"}},
                          {-1, -1, {"all", "both"}},
                          {2, 99, {"all", "both", "cat", "both"}},
                          {2, -3, {"all", "both", "cat", "both"}},
                          {3, 8, {"all", "both", "other"}},
                          {2, 8, {"all", "both", "cat", "both", "other", "id"}}};
    for (const Case& c : cases)
    {
        log.clear();
        MsgTestMessage far(c.category, c.id);
        mgr.SendMessage(&far);
        EXPECT_EQ(log, c.expected) << c.category << "/" << c.id;
    }
}

TEST(MessageSystem, RemovalDuringDeliveryTakesEffectAtOnceAndFreesAfter)
{
    MessageSystemManager mgr;
    Log log;
    MsgRecorder a("a", &log), b("b", &log), c("c", &log);
    mgr.AddListener(&a);
    mgr.AddListener(&b);
    mgr.AddListener(&c);
    // Removes c, which has not been reached yet, and then the running listener itself. Entries are
    // only marked during a send, so the count stays 3, yet c is already skipped and b still gets
    // its turn.
    a.onMessage = [&](Message*) {
        mgr.RemoveListener(&c);
        mgr.RemoveListener(&c); // a second removal must not queue the entry twice
        mgr.RemoveListener(&a);
        EXPECT_EQ(mgr.GetLiveEntryCount(), 3); // marked, not yet freed
    };
    MsgTestMessage msg(0, 0);
    mgr.SendMessage(&msg);
    EXPECT_EQ(log, (Log{"a", "b"}));
    // The two marked entries were freed when the send ended: 3 - 2 = 1.
    EXPECT_EQ(mgr.GetLiveEntryCount(), 1);
    EXPECT_EQ(a.GetRegistrationCount(), 0);
    EXPECT_EQ(c.GetRegistrationCount(), 0);

    log.clear();
    mgr.SendMessage(&msg);
    EXPECT_EQ(log, (Log{"b"}));
}

TEST(MessageSystem, ListenerRemovedAndAddedAgainInOneDeliveryStaysRegistered)
{
    MessageSystemManager mgr;
    Log log;
    MsgRecorder a("a", &log), b("b", &log);
    mgr.AddListenerForCategory(&a, 4);
    mgr.AddListenerForCategory(&b, 4);
    b.onMessage = [&](Message*) {
        mgr.RemoveListenerForCategory(&a, 4);
        // The add has to succeed although the marked entry of the same listener has not been freed
        // yet.
        EXPECT_TRUE(mgr.AddListenerForCategory(&a, 4));
        b.onMessage = nullptr;
    };
    MsgTestMessage msg(4, 0);
    mgr.SendMessage(&msg);
    // The new registration is appended to the list being delivered, so it also receives this message.
    EXPECT_EQ(log, (Log{"a", "b", "a"}));
    EXPECT_EQ(mgr.GetLiveEntryCount(), 2);
    EXPECT_EQ(a.GetRegistrationCount(), 1);

    log.clear();
    mgr.SendMessage(&msg);
    EXPECT_EQ(log, (Log{"b", "a"}));
}

TEST(MessageSystem, NestedSendsFlushWhenTheOutermostReturns)
{
    MessageSystemManager mgr;
    Log log;
    MsgRecorder a("a", &log), b("b", &log);
    mgr.AddListener(&a);
    mgr.AddListenerFor(&b, 1, 1);
    MsgTestMessage inner(1, 1);
    a.onMessage = [&](Message* m) {
        // Only the outer message triggers the nested send; sending again for the inner one would
        // never end.
        if (m != &inner)
        {
            mgr.SendMessage(&inner);
            // The inner send is over but the outer one still runs, so this entry is only marked
            // here and freed once the depth is back at 0.
            mgr.RemoveListenerFor(&b, 1, 1);
        }
        else
        {
            EXPECT_EQ(mgr.GetSendDepth(), 2);
        }
    };
    MsgTestMessage outer(0, 0);
    mgr.SendMessage(&outer);
    EXPECT_EQ(log, (Log{"a", "a", "b"}));
    EXPECT_EQ(mgr.GetSendDepth(), 0);
    EXPECT_EQ(mgr.GetLiveEntryCount(), 1);
    EXPECT_EQ(inner.releases, 1);
}

TEST(MessageSystem, ListenerDestructorUnregistersAndManagerEmpties)
{
    MessageSystemManager mgr;
    Log log;
    {
        MsgRecorder a("a", &log);
        mgr.AddListener(&a);
        mgr.AddListenerForCategory(&a, 5);
        mgr.AddListenerFor(&a, 5, 40);
        EXPECT_FALSE(mgr.IsEmpty());
        // One listener holds three registrations in three different lists, and its destructor has
        // to remove them all.
        EXPECT_EQ(a.GetRegistrationCount(), 3);
    }
    EXPECT_TRUE(mgr.IsEmpty());
    EXPECT_EQ(mgr.GetLiveEntryCount(), 0);

    // A listener deleted by another listener during a delivery is skipped, never called.
    MsgRecorder killer("killer", &log);
    // Lives on the heap so that killer can delete it while the list holding it is being walked.
    auto* victim = new MsgRecorder("victim", &log);
    mgr.AddListener(&killer);
    mgr.AddListener(victim);
    killer.onMessage = [&](Message*) {
        delete victim;
        victim = nullptr;
    };
    log.clear();
    MsgTestMessage msg(0, 0);
    mgr.SendMessage(&msg);
    EXPECT_EQ(log, (Log{"killer"}));
    EXPECT_EQ(mgr.GetLiveEntryCount(), 1);
    mgr.RemoveListener(&killer);
}

TEST(MessageSystem, ManagerDestroyedBeforeItsListenersDetachesThem)
{
    Log log;
    MsgRecorder a("a", &log);
    {
        MessageSystemManager mgr;
        mgr.AddListener(&a);
        mgr.AddListenerFor(&a, 0, 0);
    }
    // The listener outlives the manager here. Its count must be 0, or its destructor would try to
    // unregister from a manager that is gone.
    EXPECT_EQ(a.GetRegistrationCount(), 0);
}

TEST(MessageSystem, PooledMessagesReturnToTheirPool)
{
    MessageSystemManager mgr;
    Log log;
    MsgRecorder keeper("keeper", &log);
    Message* kept = nullptr;
    keeper.onMessage = [&](Message* m) {
        // Takes an extra reference on the first message only, so that one survives its own send
        // and the later ones do not.
        if (!kept)
        {
            kept = m;
            m->AddRef();
        }
    };
    mgr.AddListenerFor(&keeper, 1, 5);

    const int before = MsgPooledHit::s_live;
    MsgPooledHit* first = MsgPooledHit::Create();
    first->SetManager(&mgr);
    EXPECT_EQ(MsgPooledHit::s_live, before + 1);
    first->Send(); // kept by the listener
    EXPECT_EQ(MsgPooledHit::s_live, before + 1);
    // Each of these messages goes back when its send returns, so the live count stays at the
    // single kept one.
    for (int i = 0; i < 100; ++i)
    {
        MsgPooledHit* m = MsgPooledHit::Create();
        m->SetManager(&mgr);
        m->Send();
    }
    EXPECT_EQ(MsgPooledHit::s_live, before + 1);
    kept->ReleaseRef();
    EXPECT_EQ(MsgPooledHit::s_live, before);
    // The kept message and the 100 from the loop each reached the listener once.
    EXPECT_EQ(log.size(), 101u);

    // No delivery will ever release an unsent message, so its creator hands it back with Discard.
    MsgPooledHit* unsent = MsgPooledHit::Create();
    unsent->Discard();
    EXPECT_EQ(MsgPooledHit::s_live, before);
    mgr.RemoveListenerFor(&keeper, 1, 5);
}
