#pragma once
// The match messages' send buffer and their optional LZ4 compression frame.
//
// Frame: 'P' (0x50), '4' (0x34), uint16 compressed length, then the LZ4 block of the whole message (id
// included); 4 + compressed length bytes. It is used only when the compressed length is not zero and smaller
// than the message length minus 3, so a frame is always shorter than the message it replaces. A receiver
// inflates a frame into the frame buffer (at most NET_FRAME_BODY_BYTES) and handles the message found there.
//
// Both buffers are the main thread's alone: a message is built, offered to the frame and handed to the
// transport (which copies it) before the next one is built.
#include "Game/Network/GameNetMessages.h"

#include <cstdint>

constexpr int NET_SEND_BUFFER_BYTES = 10240;
constexpr int NET_FRAME_HEADER_BYTES = 4;
constexpr int NET_FRAME_BODY_BYTES = 10236;
constexpr uint8_t NET_FRAME_TAG_0 = 'P';
constexpr uint8_t NET_FRAME_TAG_1 = '4';

// The one send buffer every message is built in (the id at offset 0).
uint8_t* GetNetSendBuffer();

// True when a message of messageLength bytes that compressed to compressedLength goes as a frame.
bool UseNetFrame(int messageLength, int compressedLength);

// Offers a finished message to the compressor: the bytes to send, either the frame (in the frame buffer) or the
// message itself.
NetBytes PackNetFrame(const uint8_t* message, int length);

// The message a received packet carries: the packet itself, or its frame inflated into the frame buffer. Data
// null (drop the packet) for a frame whose second byte is not '4', whose length runs past the packet, or whose
// block does not inflate to 1..NET_FRAME_BODY_BYTES bytes.
NetBytes UnpackNetFrame(const uint8_t* packet, int length);
