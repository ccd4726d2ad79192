// datagen <build dir> <source dir>: writes the sample data set of the run layout.
#include "Datagen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Runs the registered generator steps to write the sample data under the build directory. Each
// DatagenStep constructor adds a name, an order and a function to the list held by Steps(), and
// main sorts that list and calls the functions one after another with a shared DatagenContext. The
// remaining functions are helpers for the steps: writing files, halving images and filling in page
// texts.
struct StepEntry
{
    const char* name;
    int order;
    DatagenFn fn;
};

std::vector<StepEntry>& Steps()
{
    // A function-local static is built on first use, so DatagenStep objects in other source files
    // can register during static initialization, whatever order those files are initialized in.
    static std::vector<StepEntry> steps;
    return steps;
}

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}
}

DatagenStep::DatagenStep(const char* name, int order, DatagenFn fn) { Steps().push_back({name, order, fn}); }

bool DatagenWriteFile(const std::string& path, const void* bytes, size_t size)
{
    std::error_code ec;
    // The error code is ignored here because a folder that could not be made shows up as a failed
    // open below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

std::vector<uint8_t> DatagenHalveRgba(const std::vector<uint8_t>& rgba, int w, int h, int* outW, int* outH)
{
    const int ow = w > 1 ? w / 2 : 1, oh = h > 1 ? h / 2 : 1;
    std::vector<uint8_t> out(size_t(ow) * oh * 4);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x)
            for (int c = 0; c < 4; ++c)
            {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        // The clamp repeats the only column or row when a side is 1. An odd side
                        // loses its last one: a 5x1 image becomes 2x1, reading columns 0 to 3.
                        const int sx = std::min(x * 2 + dx, w - 1), sy = std::min(y * 2 + dy, h - 1);
                        sum += rgba[(size_t(sy) * w + sx) * 4 + c];
                    }
                out[(size_t(y) * ow + x) * 4 + c] = uint8_t(sum / 4);
            }
    *outW = ow;
    *outH = oh;
    return out;
}

void DatagenWordPlaceholders(const DatagenPageText* texts, size_t count, std::vector<std::u16string>& en,
                             std::vector<std::u16string>& fr)
{
    for (size_t i = 0; i < count; ++i)
    {
        const DatagenPageText& text = texts[i];
        if (text.index < 0 || size_t(text.index) >= en.size() || size_t(text.index) >= fr.size())
            continue;
        const std::string number = std::to_string(text.index);
        const std::u16string placeholder = u"Text " + std::u16string(number.begin(), number.end());
        // Only a slot whose English still reads like "Text 7" for index 7 is filled, so wording
        // already set stays.
        if (en[size_t(text.index)] != placeholder)
            continue;
        en[size_t(text.index)] = text.en;
        fr[size_t(text.index)] = text.fr;
    }
}

bool DatagenWriteText(const std::string& path, const std::string& text)
{
    return DatagenWriteFile(path, text.data(), text.size());
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: datagen <build dir> <source dir>\n");
        return 64;
    }
    DatagenContext ctx;
    ctx.buildDir = WithSlash(argv[1]);
    ctx.sourceDir = WithSlash(argv[2]);
    ctx.dataDir = ctx.buildDir + "data/";
    std::error_code ec;
    std::filesystem::create_directories(ctx.dataDir, ec);
    std::filesystem::create_directories(ctx.buildDir + "paks", ec);
    std::filesystem::create_directories(ctx.buildDir + "save", ec);

    auto steps = Steps();
    // Equal orders fall back to the name, which keeps runs repeatable since registration order
    // across source files is not fixed.
    std::sort(steps.begin(), steps.end(), [](const StepEntry& a, const StepEntry& b) {
        return a.order != b.order ? a.order < b.order : std::string(a.name) < b.name;
    });
    for (const StepEntry& step : steps)
    {
        printf("datagen: %s\n", step.name);
        // The first failure ends the run, as later steps may read files written by earlier ones.
        if (!step.fn(ctx))
        {
            fprintf(stderr, "datagen: step '%s' failed\n", step.name);
            return 1;
        }
    }
    printf("datagen: %zu steps, data in %s\n", steps.size(), ctx.dataDir.c_str());
    return 0;
}
