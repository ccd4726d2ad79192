// The platoon lobby's readers of room-server packets as the coordinator hands them over: the input is cut into
// packets (a selector byte, a length byte, then that many bytes), each given to one of the frame's readers: the
// player record (176), a player leaving (177), a platoon change (178), a ready mark (186/187), a chat line
// (179, with its text cut to the stated length as the connection cuts it), the challenge list (198) and a
// challenge (199). Peer names and texts are shown as data; nothing reads outside a packet. The frame is made
// once, without sheets or a room server (requests are not sent), and entered afresh for every input.
#include "FuzzSupport.h"

#include "Game/Network/NetworkGameHandler.h"
#include "Menus/MultiPlayerMenuFrameOnlineSquad.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static MultiPlayerMenuFrameOnlineSquad* frame = [] {
        SetScreenSize(960, 640);
        CreateSpriteTables();
        return MultiPlayerMenuFrameOnlineSquad::GetInstance();
    }();
    frame->OnEnter();
    frame->challengeState = MultiPlayerMenuFrameOnlineSquad::CHALLENGE_CHOOSING;
    size_t at = 0;
    while (at + 2 <= size)
    {
        const uint8_t selector = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        std::vector<uint8_t> packet(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        const int n = static_cast<int>(packet.size());
        const uint8_t* bytes = packet.empty() ? nullptr : packet.data();
        switch (selector % 7)
        {
        case 0: frame->OnSquadMemberJoined(bytes, n); break;
        case 1: frame->OnSquadMemberChanged(bytes, n); break;
        case 2: frame->OnSquadMemberLeft(bytes, n); break;
        case 3: frame->OnRequestAnswer(bytes, n, selector & 8 ? 1 : 0); break;
        case 4:
        {
            std::string text;
            if (n >= 21)
            {
                const int stated = packet[2] | packet[3] << 8;
                text.assign(reinterpret_cast<const char*>(bytes + 21), static_cast<size_t>(std::min(stated, n - 21)));
            }
            frame->OnChatMessage(bytes, n, text.c_str());
            break;
        }
        case 5: frame->OnChallengeStatus(bytes, n); break;
        default:
            frame->incomingChallenger = 0;
            frame->OnChallengeInvitation(bytes, n);
            break;
        }
        if (MenuManager* manager = MenuManager::GetInstanceIfAny())
            manager->CloseAlert();
    }
    NetworkGameHandler::GetInstance().Reset();
    return 0;
}
