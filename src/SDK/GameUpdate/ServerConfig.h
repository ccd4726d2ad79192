#pragma once
// Where the game server and the update services are: three server addresses ("host:port"), the root path
// and the three services (game-server commands, live data update, card data update), each with its script
// path and the URL built from them. Read once, from "data/gu/serverconfig.cfg" (text serializer form), by
// the first caller of GetServerConfig on any thread; KORVANE_GAME_SERVER (through
// SetGameServerAddressOverride, before that first call) replaces the three addresses.
//
// A URL pattern is "<scheme>://<address>/<root><script>%s" with every '%' of the pieces doubled, so that the
// one "%s" left is the only conversion (a file's text never becomes a format). The scheme is https unless
// "useTls" is 0; the HTTP layer allows plain http only to a loopback host. NextServer (after a request
// without a reply) moves to the next address; it and the URL readers take the configuration's lock.
// The extra keys "connectTimeout", "requestTimeout", "lowSpeedTime" (seconds) and "caFile" (a PEM authority
// for the server's certificate) tune the transfers.
#include "SDK/serializer/Serializable.h"

#include <mutex>

constexpr int SERVER_URL_CAPACITY = 256;
constexpr int SERVER_ADDRESS_COUNT = 3;
// The host used where the file gives none: our own server on this machine.
inline constexpr const char* kDefaultServerHost = "127.0.0.1:8620";

class ServerConfigEntry : public Serializable
{
public:
    ServerConfigEntry() = default;
    ~ServerConfigEntry() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "ServerConfigEntry"; }
    Serializable* CreateInstance() override { return new ServerConfigEntry(); }
    // Rebuilds the URL pattern; false (URL emptied, logged) when it would not fit in SERVER_URL_CAPACITY.
    bool BuildUrl(const char* scheme, const char* address, const char* root);

    int32_t protocol_version = 0;
    char protocolText[16] = {};
    char* server_script = nullptr; // owned
    char url[SERVER_URL_CAPACITY] = {};
};

class ServerConfig : public Serializable
{
public:
    ServerConfig();
    ~ServerConfig() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "ServerConfig"; }
    Serializable* CreateInstance() override { return new ServerConfig(false); }

    // A configuration with the defaults only, nothing read (the data generator writes the file from one).
    static ServerConfig* CreateUnloaded() { return new ServerConfig(false); }
    // Reads the file (or the bytes, for tests) over the defaults, then builds the URLs.
    void Load();
    void LoadFromText(const char* text, int length);
    void NextServer();
    int GetCurrentServer();
    // Formats the service's URL with the text into out; false when it does not fit or the URL is empty.
    bool FormatServerCommandsUrl(const char* text, char* out, int capacity);
    bool FormatLiveUpdateUrl(const char* text, char* out, int capacity);
    bool FormatCardsUpdateUrl(const char* text, char* out, int capacity);
    // The address in use ("host:port"), copied under the lock.
    void GetCurrentAddress(char* out, int capacity);

    char* rootUrlLive = nullptr;
    char* rootUrlStage = nullptr;
    char* serverAddress[SERVER_ADDRESS_COUNT] = {};
    int32_t serverPort[SERVER_ADDRESS_COUNT] = {80, 80, 80};
    ServerConfigEntry serverCommands;
    ServerConfigEntry liveUpdate;
    ServerConfigEntry cardsUpdate;
    int32_t game_id = 101;
    int32_t game_version = 1;
    char gameIdText[16] = {};
    char gameVersionText[16] = {};
    int32_t currentServer = 0;
    int32_t useTls = 1;
    int32_t connectTimeout = 10;
    int32_t requestTimeout = 30;
    int32_t lowSpeedTime = 30;
    char* caFile = nullptr;

private:
    explicit ServerConfig(bool load);
    void SetDefaults();
    void Finish();
    void RebuildUrls();
    bool FormatUrl(ServerConfigEntry& entry, const char* text, char* out, int capacity);

    std::recursive_mutex m_lock;
};

// The configuration, made and read on first use (thread-safe) and kept until exit.
ServerConfig* GetServerConfig();
// Replaces the three addresses of the configuration made after this call ("host:port"; null: no override).
void SetGameServerAddressOverride(const char* address);
// Tests: forgets the configuration so that the next GetServerConfig reads the file again.
void ResetServerConfigForTests();
