// The server configuration: defaults, addresses, the next-server cycle and the URL patterns.
#include "ServerTestSupport.h"

#include <string>

using namespace server_test;

namespace
{
// Turns a refused format into an empty string, so "" in the tests below means that no URL was
// made.
std::string CommandsUrl(ServerConfig& config)
{
    char url[SERVER_URL_CAPACITY];
    return config.FormatServerCommandsUrl("", url, sizeof(url)) ? std::string(url) : std::string();
}
}

TEST_F(ServerClientTest, ConfigurationKeepsDefaultsForWhatTheFileLeavesOut)
{
    ServerConfig* config = GetServerConfig();
    // Only address 1 is given, so 0 and 2 must keep the default host. The address already carries
    // its port, and the URL shows it once. useTls 0 is what makes the URLs start with http.
    const std::string text = "ServerConfig\n{\n\tserverAddress1 \"10.1.2.3:99\"\n\tserverPort1 99\n\tgame_id 7\n"
                             "\tuseTls 0\n\tserverCommands ServerConfigEntry\n\t{\n\t\tprotocol_version 3\n\t}\n}\n";
    config->LoadFromText(text.c_str(), static_cast<int>(text.size()));
    EXPECT_STREQ(config->serverAddress[0], kDefaultServerHost);
    EXPECT_STREQ(config->serverAddress[1], "10.1.2.3:99");
    EXPECT_STREQ(config->serverAddress[2], kDefaultServerHost);
    EXPECT_STREQ(config->gameIdText, "7");
    EXPECT_STREQ(config->serverCommands.server_script, "?cmd=");
    EXPECT_STREQ(config->serverCommands.protocolText, "3");
    EXPECT_EQ(CommandsUrl(*config), std::string("http://") + kDefaultServerHost + "/?cmd=");

    // One failed request moves to address 1, three come back to address 0.
    config->NextServer();
    EXPECT_EQ(CommandsUrl(*config), "http://10.1.2.3:99/?cmd=");
    // From address 1 these two steps go to 2 and then wrap to 0.
    config->NextServer();
    config->NextServer();
    EXPECT_EQ(config->GetCurrentServer(), 0);
    EXPECT_EQ(CommandsUrl(*config), std::string("http://") + kDefaultServerHost + "/?cmd=");
}

TEST_F(ServerClientTest, FileTextNeverBecomesAFormatAndLongUrlsAreRefused)
{
    ServerConfig* config = GetServerConfig();
    // The percent signs must come out as they went in. Used as a printf format, %s and %n would
    // read arguments nobody passed, and %n would write through one.
    const std::string text = "ServerConfig\n{\n\trootUrlLive \"a%s%n/\"\n\tserverCommands ServerConfigEntry\n\t{\n"
                             "\t\tserver_script \"g?c=%d\"\n\t}\n}\n";
    config->LoadFromText(text.c_str(), static_cast<int>(text.size()));
    EXPECT_EQ(CommandsUrl(*config), std::string("https://") + kDefaultServerHost + "/a%s%n/g?c=%d");

    // A root of 300 characters does not fit the URL buffer, and the formatter reports failure
    // rather than a cut address.
    const std::string longRoot = "ServerConfig\n{\n\trootUrlLive \"" + std::string(300, 'r') + "\"\n}\n";
    config->LoadFromText(longRoot.c_str(), static_cast<int>(longRoot.size()));
    EXPECT_EQ(CommandsUrl(*config), "") << "a URL that does not fit is not used";
}

TEST_F(ServerClientTest, AddressOverrideReplacesTheThreeAddresses)
{
    // Set before this test first asks for the configuration. With all three entries equal, moving
    // to the next server stays on the same address.
    SetGameServerAddressOverride("127.0.0.1:9999");
    ServerConfig* config = GetServerConfig();
    for (int i = 0; i < SERVER_ADDRESS_COUNT; ++i)
        EXPECT_STREQ(config->serverAddress[i], "127.0.0.1:9999");
}
