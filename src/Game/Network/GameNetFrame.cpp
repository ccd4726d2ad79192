/*
 * Wraps outgoing messages in a compressed frame when that does not lengthen them, and unwraps
 * received ones. Packing and unpacking share one frame buffer, so a result that points into it
 * holds only until the next call of either.
 */
#include "Game/Network/GameNetFrame.h"

#include "SDK/utils/Lz4Block.h"

namespace
{
uint8_t g_sendBuffer[NET_SEND_BUFFER_BYTES];
// Frames are built here and received frames inflate here.
uint8_t g_frameBuffer[NET_FRAME_HEADER_BYTES + NET_FRAME_BODY_BYTES];
} // namespace

uint8_t* GetNetSendBuffer() { return g_sendBuffer; }

bool UseNetFrame(int messageLength, int compressedLength)
{
    // Signed: compared unsigned, a message under 3 bytes would pass for any length and go out as a frame longer
    // than itself.
    return compressedLength > 0 && compressedLength < messageLength - 3;
}

NetBytes PackNetFrame(const uint8_t* message, int length)
{
    NetBytes plain{message, length};
    if (!message || length <= 0)
        return plain;
    int compressed = 0;
    if (!CompressBlockLZ4(message, length, g_frameBuffer + NET_FRAME_HEADER_BYTES, NET_FRAME_BODY_BYTES, &compressed))
        return plain;
    // A 100-byte message is framed at 96 compressed bytes (100 sent) but goes plain at 97.
    if (!UseNetFrame(length, compressed) || compressed > 0xFFFF)
        return plain;
    g_frameBuffer[0] = NET_FRAME_TAG_0;
    g_frameBuffer[1] = NET_FRAME_TAG_1;
    g_frameBuffer[2] = static_cast<uint8_t>(compressed);
    g_frameBuffer[3] = static_cast<uint8_t>(compressed >> 8);
    return NetBytes{g_frameBuffer, compressed + NET_FRAME_HEADER_BYTES};
}

NetBytes UnpackNetFrame(const uint8_t* packet, int length)
{
    if (!packet || length < 1)
        return NetBytes{};
    // Plain packets are told from frames by this byte alone, so no message may use id 0x50 (80).
    if (packet[0] != NET_FRAME_TAG_0)
        return NetBytes{packet, length};
    if (length < NET_FRAME_HEADER_BYTES || packet[1] != NET_FRAME_TAG_1)
        return NetBytes{};
    // Low byte first, as packed: 0x2C, 0x01 is 300.
    const int compressed = packet[2] | (packet[3] << 8);
    if (compressed <= 0 || compressed > length - NET_FRAME_HEADER_BYTES)
        return NetBytes{};
    int inflated = 0;
    if (!DecompressBlockLZ4(packet + NET_FRAME_HEADER_BYTES, compressed, g_frameBuffer, NET_FRAME_BODY_BYTES, &inflated))
        return NetBytes{};
    return NetBytes{g_frameBuffer, inflated};
}
