/*
 * Turns a text configuration into ready-to-format URLs for three services on one of three
 * interchangeable server addresses. Loading runs in a fixed order: defaults, then the file or
 * given bytes, then a finishing step that applies the address override, repairs unusable values
 * and builds one URL pattern per service. Requests later fill a pattern with their own text, and
 * moving to another server rebuilds all three patterns. One lock per configuration covers the
 * address index and patterns, while a separate global lock covers the shared instance and the
 * override.
 */
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/ServerCommand.h"

#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/serializer/SValueList.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Guards the three variables below. Finish takes it while holding a configuration's m_lock, so
// code that holds this one must not then wait for an m_lock.
std::mutex g_configLock;
ServerConfig* g_config = nullptr;
std::string g_addressOverride;
bool g_hasOverride = false;

// The copy is made before the old text is freed, so text may point into field itself. The field
// must be null or come from new[].
void ConfigReplaceText(char*& field, const char* text)
{
    char* copy = StrDup(text);
    delete[] field;
    field = copy;
}

// Doubles every '%' so that the piece stays literal in the URL pattern.
void ConfigAppendEscaped(std::string& out, const char* text)
{
    for (; text && *text; ++text)
    {
        // "a%20b" becomes "a%%20b" here, and snprintf in FormatUrl turns it back into "a%20b". A
        // null text appends nothing.
        out += *text;
        if (*text == '%')
            out += '%';
    }
}
}

ServerConfigEntry::~ServerConfigEntry() { delete[] server_script; }

void ServerConfigEntry::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &server_script, "server_script");
    list.Add(TYPE_INT_S32, &protocol_version, "protocol_version");
}

bool ServerConfigEntry::BuildUrl(const char* scheme, const char* address, const char* root)
{
    std::string pattern;
    ConfigAppendEscaped(pattern, scheme);
    pattern += "://";
    ConfigAppendEscaped(pattern, address);
    pattern += '/';
    ConfigAppendEscaped(pattern, root);
    ConfigAppendEscaped(pattern, server_script);
    pattern += "%s";
    // The terminator needs a place too: 255 characters fit, 256 do not. Doubled '%' and the final
    // "%s" count towards the length.
    if (pattern.size() >= sizeof(url))
    {
        DebugLog("\nserver configuration: a service URL on %s passes %d characters; it is not used", address,
                 SERVER_URL_CAPACITY - 1);
        url[0] = 0;
        return false;
    }
    memcpy(url, pattern.c_str(), pattern.size() + 1);
    return true;
}

ServerConfig::ServerConfig() : ServerConfig(true) {}

// Without load, Finish does not run and the URL patterns stay empty, so FormatUrl returns false
// until Load, LoadFromText or NextServer builds them.
ServerConfig::ServerConfig(bool load)
{
    SetDefaults();
    if (load)
        Load();
}

// Strings stored through DescribeFields are freed here as well, so they must come from new[]. The
// three entries free their own scripts.
ServerConfig::~ServerConfig()
{
    delete[] rootUrlLive;
    delete[] rootUrlStage;
    delete[] caFile;
    for (char*& address : serverAddress)
        delete[] address;
}

// serverPort does not enter the URLs; the port used there is the one inside the address text.
void ServerConfig::SetDefaults()
{
    for (int i = 0; i < SERVER_ADDRESS_COUNT; ++i)
    {
        ConfigReplaceText(serverAddress[i], kDefaultServerHost);
        serverPort[i] = 80;
    }
    currentServer = 0;
}

// Ties each key of the text form to the address of a member, so these names are the file format
// and must match existing files.
void ServerConfig::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &serverAddress[0], "serverAddress0");
    list.Add(TYPE_INT_S32, &serverPort[0], "serverPort0");
    list.Add(TYPE_STRING, &serverAddress[1], "serverAddress1");
    list.Add(TYPE_INT_S32, &serverPort[1], "serverPort1");
    list.Add(TYPE_STRING, &serverAddress[2], "serverAddress2");
    list.Add(TYPE_INT_S32, &serverPort[2], "serverPort2");
    list.Add(TYPE_STRING, &rootUrlLive, "rootUrlLive");
    list.Add(TYPE_STRING, &rootUrlStage, "rootUrlStage");
    list.Add(TYPE_OBJECT, &serverCommands, "serverCommands");
    list.Add(TYPE_OBJECT, &liveUpdate, "liveUpdate");
    list.Add(TYPE_OBJECT, &cardsUpdate, "cardsUpdate");
    list.Add(TYPE_INT_S32, &game_id, "game_id");
    list.Add(TYPE_INT_S32, &game_version, "game_version");
    list.Add(TYPE_INT_S32, &useTls, "useTls")->SetOptional(true);
    list.Add(TYPE_INT_S32, &connectTimeout, "connectTimeout")->SetOptional(true);
    list.Add(TYPE_INT_S32, &requestTimeout, "requestTimeout")->SetOptional(true);
    list.Add(TYPE_INT_S32, &lowSpeedTime, "lowSpeedTime")->SetOptional(true);
    list.Add(TYPE_STRING, &caFile, "caFile")->SetOptional(true);
}

void ServerConfig::Load()
{
    File* file = FileSystem::Open("data/gu/serverconfig.cfg");
    DebugLog("\n f = %p ", static_cast<void*>(file));
    if (file)
    {
        LoadSerializableText(this, file, 0);
        file->Close();
        delete file;
    }
    else
    {
        // Needed when Load runs again on an object that already holds other values. Finish still
        // follows, so a missing file also ends with built URLs.
        game_id = 101;
        game_version = 1;
    }
    Finish();
}

void ServerConfig::LoadFromText(const char* text, int length)
{
    LoadSerializableTextBytes(this, text, length, nullptr);
    Finish();
}

void ServerConfig::Finish()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    {
        std::lock_guard<std::mutex> global(g_configLock);
        // Applied after the file has been read, so the override wins over its addresses. All three
        // become equal, and NextServer then rotates between identical hosts.
        if (g_hasOverride)
            for (char*& address : serverAddress)
                ConfigReplaceText(address, g_addressOverride.c_str());
    }
    // An address the file leaves empty keeps the default host.
    for (char*& address : serverAddress)
        if (!address || !address[0])
            ConfigReplaceText(address, kDefaultServerHost);
    // Zero and negative timeouts from the file fall back to the same values as the member
    // initializers.
    if (connectTimeout <= 0)
        connectTimeout = 10;
    if (requestTimeout <= 0)
        requestTimeout = 30;
    if (lowSpeedTime <= 0)
        lowSpeedTime = 30;
    for (ServerConfigEntry* entry : {&serverCommands, &liveUpdate, &cardsUpdate})
    {
        // Only a null script gets the default; an empty one is kept, and the request text then
        // follows the root directly.
        if (!entry->server_script)
            ConfigReplaceText(entry->server_script, "?cmd=");
        snprintf(entry->protocolText, sizeof(entry->protocolText), "%d", entry->protocol_version);
    }
    // Must come before RebuildUrls, which uses it as the index of the address to build from.
    currentServer = 0;
    RebuildUrls();
    snprintf(gameIdText, sizeof(gameIdText), "%d", game_id);
    snprintf(gameVersionText, sizeof(gameVersionText), "%d", game_version);
}

// Takes no lock itself, so the caller must hold m_lock. A pattern that is too long leaves only its
// own service without a URL; the other two are still built.
void ServerConfig::RebuildUrls()
{
    const char* scheme = useTls ? "https" : "http";
    const char* root = rootUrlLive ? rootUrlLive : "";
    for (ServerConfigEntry* entry : {&serverCommands, &liveUpdate, &cardsUpdate})
        entry->BuildUrl(scheme, serverAddress[currentServer], root);
}

void ServerConfig::NextServer()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Goes 0, 1, 2 and back to 0. The address is baked into the patterns, so they have to be
    // rebuilt with each move.
    currentServer = (currentServer + 1) % SERVER_ADDRESS_COUNT;
    RebuildUrls();
}

int ServerConfig::GetCurrentServer()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return currentServer;
}

void ServerConfig::GetCurrentAddress(char* out, int capacity)
{
    if (!out || capacity <= 0)
        return;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // An address longer than the buffer is cut to capacity - 1 characters and still terminated.
    snprintf(out, static_cast<size_t>(capacity), "%s", serverAddress[currentServer]);
}

// The lock is held through the formatting, so NextServer cannot rewrite the pattern halfway. The
// text is an argument and not part of the format: its '%' characters are copied as they are, with
// no URL encoding added.
bool ServerConfig::FormatUrl(ServerConfigEntry& entry, const char* text, char* out, int capacity)
{
    if (!out || capacity <= 0)
        return false;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    out[0] = 0;
    if (!entry.url[0])
        return false;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The pattern holds one "%s" and doubled '%' only (BuildUrl).
    const int written = snprintf(out, static_cast<size_t>(capacity), entry.url, text ? text : "");
#pragma GCC diagnostic pop
    // snprintf returns the full length without the terminator, so a 10-character URL with capacity
    // 10 has lost its last character and is refused. Emptying out keeps a cut URL from being used.
    if (written < 0 || written >= capacity)
    {
        DebugLog("\nserver configuration: a URL does not fit in %d characters; the request is not sent", capacity - 1);
        out[0] = 0;
        return false;
    }
    return true;
}

bool ServerConfig::FormatServerCommandsUrl(const char* text, char* out, int capacity)
{
    return FormatUrl(serverCommands, text, out, capacity);
}

bool ServerConfig::FormatLiveUpdateUrl(const char* text, char* out, int capacity)
{
    return FormatUrl(liveUpdate, text, out, capacity);
}

bool ServerConfig::FormatCardsUpdateUrl(const char* text, char* out, int capacity)
{
    return FormatUrl(cardsUpdate, text, out, capacity);
}

// Checks the pointer twice: once as the quick path, and again under the building lock for a thread
// that waited while another one built. Only the thread that made the configuration goes on to load
// the reply cache, after both locks are released.
ServerConfig* GetServerConfig()
{
    {
        std::lock_guard<std::mutex> hold(g_configLock);
        if (g_config)
            return g_config;
    }
    ServerConfig* config = nullptr;
    {
        // Built outside the global lock (Finish reads the override under it); one builder wins.
        static std::mutex building;
        std::lock_guard<std::mutex> build(building);
        {
            std::lock_guard<std::mutex> hold(g_configLock);
            if (g_config)
                return g_config;
        }
        config = new ServerConfig();
        std::lock_guard<std::mutex> hold(g_configLock);
        g_config = config;
    }
    // The first server work of a run (a request, a card or data update) brings the reply cache in; once only,
    // whoever asks first.
    GetServerCommand()->LoadCacheOnce();
    return config;
}

void SetGameServerAddressOverride(const char* address)
{
    std::lock_guard<std::mutex> hold(g_configLock);
    // A null or empty address clears an earlier override. The flag is set first because the next
    // line depends on it.
    g_hasOverride = address && address[0];
    g_addressOverride = g_hasOverride ? address : "";
}

// Pointers returned earlier by GetServerConfig dangle after this, so nothing may still be using
// one. The address override stays in force for the next configuration.
void ResetServerConfigForTests()
{
    std::lock_guard<std::mutex> hold(g_configLock);
    delete g_config;
    g_config = nullptr;
}
