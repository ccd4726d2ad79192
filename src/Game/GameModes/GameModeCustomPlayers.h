#pragma once
// What a guest sends when it joins a custom match, after the part the network layer reads itself
// (little-endian): the build's binary envelope, the player's name (UTF-16 up to a zero unit), uint64 user
// id, uint64 group id, uint8 rank, uint32 language index, uint32 rating, int32 squad id.
#include "Game/Configs/StackCfg.h"

#include <cstdint>

class DataBuffer;

// Name units a join record carries, the terminator not counted.
constexpr int JOIN_NAME_UNITS = 63;

struct JoinRecord
{
    StackCfg build;
    char16_t name[JOIN_NAME_UNITS + 1] = {};
    uint64_t userId = 0;
    uint64_t groupId = 0;
    uint8_t rank = 0;
    uint32_t languageIndex = 0;
    uint32_t rating = 1500;
    int32_t squadId = 0;
};

void WriteJoinRecord(DataBuffer& buffer, StackCfg& build, const char16_t* name, uint64_t userId, uint64_t groupId,
                     uint8_t rank, uint32_t languageIndex, uint32_t rating, int32_t squadId);
// False for a record that is short or whose build is refused (the record is then not to be used). A longer
// name is cut to JOIN_NAME_UNITS.
bool ReadJoinRecord(DataBuffer& buffer, JoinRecord& record);
