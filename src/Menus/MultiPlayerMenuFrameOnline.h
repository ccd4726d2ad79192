#pragma once
// The online room lobby (frame type 26). So far the frame and its openers only: the state the openers set
// (auto-join, requested game type, the optional room-creation parameters) is kept for the lobby's
// connection step, which is not built yet; the frame shows nothing of its own. One instance, made on
// first use; ReleaseInstance deletes it.
#include "SDK/Menus/MenuFrame.h"

#include <cstdint>

// Bytes of the room-creation parameters an opener may hand over.
constexpr int ROOM_CREATE_PARAMS_SIZE = 200;

class MultiPlayerMenuFrameOnline : public MenuFrame
{
public:
    static constexpr int kFrameType = 26;

    void ReleaseInstance() override;
    // Keeps a copy of the parameters (null: none) and whether they were given.
    void SetRoomCreateParams(const uint8_t* params, uint32_t extra);

    uint8_t autoJoin = 0;
    uint8_t requestedGameType = 0;
    // When present, the connection creates a room with these instead of joining one.
    uint8_t roomCreateParams[ROOM_CREATE_PARAMS_SIZE] = {};
    uint32_t roomCreateExtra = 0;
    uint8_t hasRoomCreateParams = 0;
    // What the online-play actions ask of the lobby: the room mode (OpenOnlinePlay sets 0) and a pending
    // request, raised by the online-play gate, which the lobby clears once it has acted on it.
    int32_t roomMode = 0;
    uint8_t pending = 0;

private:
    friend MultiPlayerMenuFrameOnline* GetMultiPlayerMenuFrameOnline();
    MultiPlayerMenuFrameOnline();
};

// The lobby, made on first use.
MultiPlayerMenuFrameOnline* GetMultiPlayerMenuFrameOnline();
// Gets the lobby, stores the room-creation parameters (ROOM_CREATE_PARAMS_SIZE bytes and the word after
// them, or none) and shows it with the current frame kept in the history (making the menu manager when
// there is none yet).
void OpenMultiPlayerMenuFrameOnline(const uint8_t* roomParams, uint32_t extra);
