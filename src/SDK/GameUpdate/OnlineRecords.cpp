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

GameOnlineSession* GetGameOnlineSession()
{
    static GameOnlineSession* session = new GameOnlineSession();
    return session;
}

SessionParams& GetSessionParams() { return GetGameOnlineSession()->params; }

namespace
{
std::string ServerRequestCut(const char* text)
{
    if (!text)
        return std::string();
    size_t n = 0;
    while (n < static_cast<size_t>(SERVER_REQUEST_TEXT_MAX) && text[n])
        ++n;
    return std::string(text, n);
}

// The session keys are wide; the server takes UTF-8.
std::string ServerRequestUtf8(const char16_t* text, int capacity)
{
    std::string out;
    for (int i = 0; i < capacity && text[i]; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDFFF)
            c = '?'; // keys are plain text; a lone surrogate cannot be sent as it stands
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
}

void ServerRequest::Add(const char* key, const char* value)
{
    if (!key || fields.size() >= static_cast<size_t>(SERVER_REQUEST_MAX_FIELDS))
        return;
    fields.emplace_back(ServerRequestCut(key), ServerRequestCut(value));
}

void ServerRequest::Add(const char* key, int value) { Add(key, std::to_string(value).c_str()); }

void ServerRequest::AddSessionKeys(const SessionParams& session)
{
    if (session.sessionKey[0])
        Add("sessk", ServerRequestUtf8(session.sessionKey, SESSION_KEY_CAPACITY).c_str());
    if (session.loginKey[0])
        Add("logk", ServerRequestUtf8(session.loginKey, SESSION_KEY_CAPACITY).c_str());
    Add("owner_id", ServerRequestUtf8(session.ownerId, SESSION_KEY_CAPACITY).c_str());
}

void ServerRequest::Start()
{
    if (fillOnStart)
    {
        // Moved out first: the filler runs once even if it posts or starts something itself.
        std::function<void(ServerRequest&)> fill = std::move(fillOnStart);
        fillOnStart = nullptr;
        fill(*this);
    }
    readsFrom = nullptr;
}

const char* ServerRequest::Find(const char* key) const
{
    for (const auto& field : fields)
        if (key && field.first == key)
            return field.second.c_str();
    return nullptr;
}
