/*
 * Checks the BMP writer byte by byte on a tiny picture, then by file size on a large one, and
 * checks how screenshots are numbered. Screenshots land in the current folder, so InFolder moves
 * the process into a temporary one and back. The shot counter outlives a test, so it is reset
 * before and after use.
 */
#include "SDK/utils/PlatformServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes, lowest first. The top byte is widened before the shift because a value of 128
// or more shifted by 24 would not fit a signed int.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Runs the body with the temp folder as the current folder.
class InFolder
{
public:
    explicit InFolder(const std::filesystem::path& folder) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};
}

TEST(WriteBmp, HeadersSizeAndBottomUpBgraRows)
{
    TempDir dir;
    // 2 x 2, top row red then green, bottom row blue then white with alpha 7.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 7};
    std::string path = (dir.Path() / "small.bmp").string();
    ASSERT_TRUE(WriteBmp(path.c_str(), pixels, 2, 2));
    std::vector<uint8_t> b = ReadAll(path);
    // 54 is the 14 byte file header plus the 40 byte info header; 2 x 2 pixels of 4 bytes add 16.
    ASSERT_EQ(b.size(), 54u + 16u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32At(b, 2), 70u);
    EXPECT_EQ(U32At(b, 10), 54u);
    EXPECT_EQ(U32At(b, 14), 40u);
    EXPECT_EQ(U32At(b, 18), 2u);
    EXPECT_EQ(U32At(b, 22), 2u);
    EXPECT_EQ(b[26] | (b[27] << 8), 1);
    EXPECT_EQ(b[28] | (b[29] << 8), 32);
    EXPECT_EQ(U32At(b, 34), 16u);
    // First row in the file is the bottom row: blue, white.
    const uint8_t expected[] = {255, 0, 0, 255, 255, 255, 255, 7, 0, 0, 255, 255, 0, 255, 0, 255};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), b.begin() + 54));
}

TEST(WriteBmp, FullHdShotHasTheExpectedSizeAndBadInputIsRefused)
{
    TempDir dir;
    std::vector<uint8_t> pixels(1280u * 720u * 4u, 9);
    std::string path = (dir.Path() / "big.bmp").string();
    ASSERT_TRUE(WriteBmp(path.c_str(), pixels.data(), 1280, 720));
    // 1280 x 720 x 4 = 3686400 bytes of pixels, plus 54 of headers.
    EXPECT_EQ(std::filesystem::file_size(path), 3686454u);

    EXPECT_FALSE(WriteBmp(path.c_str(), pixels.data(), 0, 720));
    EXPECT_FALSE(WriteBmp(path.c_str(), pixels.data(), -4, 720));
    EXPECT_FALSE(WriteBmp(path.c_str(), nullptr, 2, 2));
    // WriteBmp does not create the folder it is asked to write into.
    EXPECT_FALSE(WriteBmp((dir.Path() / "missing" / "x.bmp").string().c_str(), pixels.data(), 2, 2));
}

TEST(SaveScreenshot, NumbersShotsFromOneInEachRun)
{
    TempDir dir;
    // Declared after dir, so it is destroyed first and the process has left the folder before
    // TempDir goes.
    InFolder in(dir.Path());
    ResetScreenshotCounter();
    std::vector<uint8_t> pixels(1280u * 720u * 4u, 1);
    EXPECT_EQ(SaveScreenshotPixels(pixels.data(), 1280, 720), 1);
    EXPECT_EQ(SaveScreenshotPixels(pixels.data(), 1280, 720), 2);
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "screen_1.bmp"), 3686454u);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "screen_2.bmp"));
    // An empty picture gives 0, which cannot be mistaken for a shot because numbering starts at 1.
    EXPECT_EQ(SaveScreenshotPixels(pixels.data(), 0, 0), 0);
    ResetScreenshotCounter();
}
