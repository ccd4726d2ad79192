/*
 * Builds the text dump of a named attribute block and sends it to a log file or to the debug
 * output. Both go through Dump, which writes the name line and lets the base class fill the rest
 * of the buffer. The name string is owned here: SetName replaces it, the destructor frees it, and
 * DumpToLogFile also uses it as a file name.
 */
#include "Game/Configs/GameCardParams.h"

#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"

#include <cstdio>
#include <cstring>
#include <vector>

GameCardParams::GameCardParams() { SetZero(); }

GameCardParams::~GameCardParams()
{
    delete[] m_name;
    m_name = nullptr;
}

int GameCardParams::Dump(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    int length = snprintf(buffer, static_cast<size_t>(size), "Name:%s\n", m_name ? m_name : "(null)");
    if (length < 0)
        length = 0;
    // snprintf returns the length the line needed, not what it stored. With size 8 and the name
    // "Tank" the line needs 10 characters, 7 are stored and 7 is returned.
    if (length >= size)
        return size - 1;
    return length + CardDataParams::Dump(buffer + length, size - length);
}

int GameCardParams::DumpToLogFile() const
{
    // The name becomes a file name: one that climbs or names a folder would write outside the data root.
    if (!m_name || !m_name[0] || strchr(m_name, '/') || strstr(m_name, ".."))
        return 0;
    char path[1024];
    const int n = snprintf(path, sizeof(path), "%s/%s.log", GetDataRoot(), m_name);
    if (n < 0 || n >= static_cast<int>(sizeof(path)))
        return 0;
    FILE* file = fopen(path, "a+");
    if (!file)
        return 0;
    std::vector<char> text(GAME_CARD_PARAMS_DUMP_SIZE);
    const int length = Dump(text.data(), static_cast<int>(text.size()));
    fwrite(text.data(), 1, static_cast<size_t>(length), file);
    fclose(file);
    return length;
}

void GameCardParams::DebugPrint() const
{
    std::vector<char> text(GAME_CARD_PARAMS_DUMP_SIZE);
    const int length = Dump(text.data(), static_cast<int>(text.size()));
    DebugLog("\n%.*s", length < 30719 ? length : 30719, text.data());
}

void GameCardParams::SetName(const char* text)
{
    delete[] m_name;
    m_name = nullptr;
    if (!text)
        return;
    const size_t length = strlen(text);
    m_name = new char[length + 1];
    // length + 1 takes the terminating zero along.
    memcpy(m_name, text, length + 1);
}
