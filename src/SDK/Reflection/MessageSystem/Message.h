#pragma once
// Base of every message sent through a MessageSystemManager. A message is reference counted for the
// duration of each delivery: when the count drops back to 0 its Release runs, where pooled message classes
// return themselves to their pool (see PooledMessage.h). A listener that keeps a message calls AddRef and
// later ReleaseRef.

class MessageSystemManager;

class Message
{
public:
    virtual ~Message() = default;
    // Runs when the reference count drops to 0 at the end of a delivery or a ReleaseRef.
    virtual void Release() {}
    virtual const char* GetCategoryName() const { return "(NONE)"; }
    virtual const char* GetName() const { return "(NONE)"; }
    // "<category name> - <name>".
    virtual const char* GetFullName() const { return "(NONE) - (NONE)"; }
    virtual int GetCategoryId() const { return -1; }
    virtual int GetMessageId() const { return -1; }
    // 10000 * category + id for the message classes.
    virtual int GetUniqueId() const { return -1; }

    void SetManager(MessageSystemManager* manager) { m_manager = manager; }
    MessageSystemManager* GetManager() const { return m_manager; }
    // Delivers the message now through its manager. Without a manager nothing is delivered.
    void Send();
    bool WasSent() const { return m_sent; }

    void AddRef() { ++m_refCount; }
    void ReleaseRef();
    int GetRefCount() const { return m_refCount; }

protected:
    MessageSystemManager* m_manager = nullptr;
    bool m_sent = false;
    int m_refCount = 0;
};
