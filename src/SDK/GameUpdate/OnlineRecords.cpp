#include "SDK/GameUpdate/OnlineRecords.h"

#include <cstring>

DbObject::~DbObject()
{
    delete[] blob;
    delete[] stat;
    delete[] mag;
    delete[] upgrade;
}

void DbObject::SetText(char*& field, const char* text)
{
    char* copy = nullptr;
    if (text)
    {
        const size_t length = strlen(text);
        copy = new char[length + 1];
        memcpy(copy, text, length + 1);
    }
    delete[] field;
    field = copy;
}

void SessionParams::DescribeXmlFields()
{
    AddXmlWCharArray("loginKey", loginKey, SESSION_KEY_CAPACITY);
    AddXmlWCharArray("sessionKey", sessionKey, SESSION_KEY_CAPACITY);
    AddXmlWCharArray("ownerId", ownerId, SESSION_KEY_CAPACITY);
}

void SessionParams::Clear()
{
    loginKey[0] = 0;
    sessionKey[0] = 0;
    ownerId[0] = 0;
}

SessionParams& GetSessionParams()
{
    static SessionParams session;
    return session;
}

Profile& Profile::Get()
{
    static Profile profile;
    return profile;
}

void Profile::AddInvListener(InvListener* listener)
{
    if (listener && m_invListeners.IndexOf(listener) < 0)
        m_invListeners.Add(listener);
}

void Profile::RemoveInvListener(InvListener* listener) { m_invListeners.Remove(listener); }

void Profile::AddUserListener(UserListener* listener)
{
    if (listener && m_userListeners.IndexOf(listener) < 0)
        m_userListeners.Add(listener);
}

void Profile::RemoveUserListener(UserListener* listener) { m_userListeners.Remove(listener); }

namespace
{
// A listener may unregister itself from inside its call: each pass walks a copy of the list.
template <typename T, typename Call>
void ProfileNotifyAll(const Array<T*>& listeners, Call call)
{
    Array<T*> copy;
    for (int i = 0; i < listeners.Length(); ++i)
        copy.Add(listeners[i]);
    for (int i = 0; i < copy.Length(); ++i)
        if (listeners.IndexOf(copy[i]) >= 0)
            call(copy[i]);
}
}

void Profile::NotifyLogin()
{
    ProfileNotifyAll(m_userListeners, [](UserListener* l) { l->OnLogin(); });
}

void Profile::NotifyLogout()
{
    ProfileNotifyAll(m_userListeners, [](UserListener* l) { l->OnLogout(); });
}

void Profile::NotifyObjects()
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnObjects(); });
}

void Profile::NotifyInventory()
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnInventory(); });
}

void Profile::NotifyOfflineModeChanged()
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnOfflineModeChanged(); });
}

ServerCommand& ServerCommand::Get()
{
    static ServerCommand command;
    return command;
}

ServerCommand::ServerCommand() { m_dataLock.Initialize(); }

ServerCommand::~ServerCommand()
{
    ClearItems();
    ClearObjects();
    m_dataLock.Delete();
}

void ServerCommand::AddItem(DbItem* item)
{
    if (!item)
        return;
    CriticalSectionLock lock(m_dataLock);
    m_items.Add(item);
}

void ServerCommand::AddObject(DbObject* object)
{
    if (object)
        m_objects.Add(object);
}

void ServerCommand::ClearItems()
{
    CriticalSectionLock lock(m_dataLock);
    for (int i = 0; i < m_items.Length(); ++i)
        delete m_items[i];
    m_items.Clear();
}

void ServerCommand::ClearObjects()
{
    for (int i = 0; i < m_objects.Length(); ++i)
        delete m_objects[i];
    m_objects.Clear();
}

void ServerCommand::SetOffline(bool offline)
{
    if (m_offline == offline)
        return;
    m_offline = offline;
    Profile::Get().NotifyOfflineModeChanged();
}
