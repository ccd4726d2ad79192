/*
 * Steps a guest's join once per frame: wait for the menu screen, connect, poll the transport and
 * the coordinator, then start the received match or pause and connect again. The attempt count
 * runs across retries, and both end states hold until ResetNetworkRunJoin. Connect fills the
 * client's join data before it opens the connection, and StartJoinedNetworkMatch reads the setup
 * the client received, so it has to follow an accepted join.
 */
#include "Game/Network/NetworkRunJoin.h"

#include "Game/Configs/StackCfg.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Network/NetworkRunSettings.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/StoreGlue.h"

#include <string>
#include <vector>

namespace
{
enum class RunJoin
{
    WaitForMenus,
    Joining,
    Pause, // a refused or silent attempt: the next one after a pause
    Started,
    GivenUp,
};

constexpr int kMaxAttempts = 30;          // a host still loading refuses; it may take a while on a slow machine
constexpr float kPauseBetweenAttempts = 1.0f; // seconds
constexpr int kStackBytes = 4096;

RunJoin g_state = RunJoin::WaitForMenus;
int g_attempts = 0;
float g_pause = 0.0f;

// The build's binary form: the player's selection, else the sample build the data ships (a user folder that
// never went through the hangar has none selected).
std::vector<uint8_t> JoinStackBytes()
{
    // Declared at function level because stack may point at it until ToBinary has run.
    StackCfg sample;
    StackCfg* stack = GetSettings().GetSelectedStack();
    if (!stack || stack->IsEmpty())
    {
        stack = nullptr;
        if (File* file = FileSystem::Open("data/configs/samples/sample_medium.stack"))
        {
            // A size of zero or less gives an empty text, since a negative one cast to size_t
            // would ask for a huge string.
            std::string text(static_cast<size_t>(file->GetSize() > 0 ? file->GetSize() : 0), '\0');
            const int read = text.empty() ? 0 : file->Read(text.data(), static_cast<int>(text.size()));
            file->Close();
            delete file;
            // Cut to the bytes really read: a short read leaves no trailing zeros, and a failed
            // one leaves an empty text and so no build.
            text.resize(static_cast<size_t>(read > 0 ? read : 0));
            // The build is the first line, whichever line ending follows: "abc\r\ndef" becomes
            // "abc".
            const size_t end = text.find_first_of("\r\n");
            if (end != std::string::npos)
                text.resize(end);
            if (!text.empty())
            {
                sample.FromText(text.c_str());
                stack = &sample;
            }
        }
    }
    std::vector<uint8_t> bytes;
    // With neither a usable selection nor a sample, the join carries zero bytes of build.
    if (!stack)
        return bytes;
    bytes.resize(kStackBytes);
    const int length = stack->ToBinary(bytes.data(), kStackBytes);
    bytes.resize(static_cast<size_t>(length > 0 ? length : 0));
    return bytes;
}

void Connect(const NetworkRunSettings& settings)
{
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    NetworkGameClient& client = handler.GetClient();
    // Filled anew for every attempt, so a retry carries the build and name that are current then.
    PrepareGuestJoin();
    const int port = settings.port > 0 ? settings.port : NetTransmitter::DEFAULT_PORT;
    ++g_attempts;
    DebugLog("\nJoining %s:%d (attempt %d)", settings.joinAddress, port, g_attempts);
    client.ConnectToRoomHost(settings.joinAddress, port);
    handler.SetLanJoinState(NetworkGameHandler::JOIN_CONNECTING);
}

// A match that cannot start here goes to GivenUp, not to Pause, so it is not tried again.
void StartReceivedMatch() { g_state = StartJoinedNetworkMatch() ? RunJoin::Started : RunJoin::GivenUp; }
} // namespace

int64_t LocalAccountNumber()
{
    const TestUserInfo& test = GetTestUserInfo();
    if (test.active)
        return static_cast<int64_t>(test.number);
    return static_cast<int64_t>(GetStoreUserId());
}

void PrepareGuestJoin()
{
    NetworkGameClient::JoinData& join = NetworkGameHandler::GetInstance().GetClient().GetJoinData();
    join.stack = JoinStackBytes();
    // Starts from a fresh message, so a field not set below holds its default and nothing from an
    // earlier attempt.
    join.message = NetJoin{};
    const char16_t* name = GetSettings().options.GetPlayerDisplayName();
    join.message.displayName = name ? name : u"";
    join.message.accountNumber = LocalAccountNumber();
    join.message.controlOptions = static_cast<uint32_t>(GetSettings().options.controlFlags);
}

bool StartJoinedNetworkMatch()
{
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    NetworkGameClient& client = handler.GetClient();
    // The lobby's part ends here: the game screen's last loading step reads the host's next messages.
    handler.SetLanJoinState(NetworkGameHandler::JOIN_IDLE);
    // A local copy: StartGame gets a pointer to this one, not to the client's own setup.
    GameSetupSettings setup = client.GetSetup();
    GameScreen* screen = GameScreen::GetInstance();
    screen->mapIndex = setup.mapID;
    DebugLog("\nJoined as cid %d: match kind %d on map %d", client.GetCid(), setup.gameType, setup.mapID);
    if (!screen->StartGame(setup.gameType, true, &setup))
    {
        DebugLog("\nThe host's match cannot start here: the join ends");
        handler.Reset();
        return false;
    }
    // Attached after StartGame has succeeded, because the listener belongs on the mode that is
    // current from then on.
    if (GameMode* mode = GetCurrentGameMode())
        mode->SetGameListener(&client);
    return true;
}

void ResetNetworkRunJoin()
{
    g_state = RunJoin::WaitForMenus;
    g_attempts = 0;
    g_pause = 0.0f;
}

void UpdateNetworkRunJoin(float frameTime)
{
    const NetworkRunSettings& settings = GetNetworkRunSettings();
    if (!settings.joinAddress[0])
        return;
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    switch (g_state)
    {
    case RunJoin::WaitForMenus:
        if (GetCurrentScreen() == MenuScreen::GetInstance())
        {
            Connect(settings);
            g_state = RunJoin::Joining;
        }
        return;
    case RunJoin::Joining:
    {
        // The transport's news first: the coordinator asks it whether it is connected.
        NetTransmitter* transmitter = GetNetTransmitter();
        if (transmitter)
            transmitter->Update();
        handler.Update(frameTime);
        // Tested before the failure check, so an accepted join is started even if the connection
        // has dropped in the same frame.
        if (handler.GetClient().IsJoined())
        {
            StartReceivedMatch();
            return;
        }
        // Refused (the host is not open yet), lost, or ten seconds without progress.
        const bool dropped = !transmitter || (transmitter->GetMode() != NetTransmitter::MODE_CONNECTING &&
                                              !transmitter->IsConnected());
        if (handler.GetLanJoinState() == NetworkGameHandler::JOIN_FAILED || dropped)
        {
            handler.Reset();
            // Connect has already counted the attempt that just failed, so the 30th failure ends
            // the join, after 29 pauses.
            if (g_attempts >= kMaxAttempts)
            {
                DebugLog("\nNo answer from %s after %d attempts: the join ends", settings.joinAddress, g_attempts);
                g_state = RunJoin::GivenUp;
                return;
            }
            g_pause = kPauseBetweenAttempts;
            g_state = RunJoin::Pause;
        }
        return;
    }
    case RunJoin::Pause:
        g_pause -= frameTime;
        // The pause may run below zero while another screen is up; the next attempt then starts on
        // the first frame back in the menu. With frames of 0.4 s the pause goes 1.0, 0.6, 0.2,
        // -0.2 and ends on the third.
        if (g_pause <= 0.0f && GetCurrentScreen() == MenuScreen::GetInstance())
        {
            Connect(settings);
            g_state = RunJoin::Joining;
        }
        return;
    case RunJoin::Started:
    case RunJoin::GivenUp: return;
    }
}
