/*
 * Keeps a build's four texts owned and freed in one place, maps the session's three keys to XML
 * fields, and hands out the single session that holds them.
 */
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
    // The copy is made before the old text is freed, so text may point into field itself. "abc"
    // takes 4 bytes, terminator included.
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

GameOnlineSession* GetGameOnlineSession()
{
    static GameOnlineSession* session = new GameOnlineSession();
    return session;
}

SessionParams& GetSessionParams() { return GetGameOnlineSession()->params; }

