// The sound test page over real files in a temp user folder and the headless audio engine: one "FILE" log
// line per listed file in listing order, a button per file that opens, each playing its own file's sound,
// buttons built anew on every entry, and the sounds freed on leaving.
#include "Menus/MenuTestKit.h"

#include "Menus/SoundTestingMenuFrame.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/Sound/SoundSystem.h"
#include "SDK/Strings/WString.h"
#include "sound/SoundTestUtil.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class SoundTestFrameTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(InitSoundEngineOnly());
        fs::create_directories(Sounds());
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        DestroyAllSoundSources();
        DestroyAllSoundData();
        ShutdownSoundSystem();
    }
    fs::path Sounds() const { return folders.user.Path() / "sounds"; }
    void WriteFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(Sounds() / name, std::ios::binary) << bytes;
    }
    // "sounds/<name>" of every entry, in the order the folder lists them.
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Sounds()))
            names.push_back("sounds/" + entry.path().filename().string());
        return names;
    }
    // Enters the frame and returns what it logged.
    std::string Enter(SoundTestingMenuFrame* frame)
    {
        testing::internal::CaptureStderr();
        frame->OnEnter();
        return testing::internal::GetCapturedStderr();
    }
    static std::vector<SpriteButton*> Buttons(SoundTestingMenuFrame* frame)
    {
        std::vector<SpriteButton*> out;
        for (int i = 0; i < frame->listPanel->GetChildCount(); ++i)
            if (SpriteButton* button = dynamic_cast<SpriteButton*>(frame->listPanel->GetChild(i)))
                out.push_back(button);
        return out;
    }
    // The name of the sound each buffered source made after `before` sources plays (null data: "").
    static std::vector<std::string> PlayedSince(int before)
    {
        std::vector<std::string> out;
        for (int i = before; i < SoundSource::ManagedCount(); ++i)
            if (SoundSourceBuffered* source = dynamic_cast<SoundSourceBuffered*>(SoundSource::ManagedAt(i)))
                out.push_back(source->GetSoundData() ? source->GetSoundData()->GetName() : "");
        return out;
    }
    static std::vector<std::string> Press(SpriteButton* button)
    {
        const int before = SoundSource::ManagedCount();
        button->Click();
        return PlayedSince(before);
    }
};

std::string Utf8(const char16_t* text) { return text ? WideToCharTemp(text) : std::string(); }
} // namespace

TEST_F(SoundTestFrameTest, EachOpenedFileGetsAButtonThatPlaysItsOwnSound)
{
    struct Case
    {
        const char* what;
        // What the first listed file becomes: 0 a sound, 1 a link to nothing (does not open), 2 not a sound.
        int firstKind;
        int buttons;
    };
    for (const Case c : {Case{"two sounds", 0, 2}, Case{"first does not open", 1, 1}, Case{"first not a sound", 2, 2}})
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(Sounds());
        fs::create_directories(Sounds());
        WriteFile("a.wav", soundtest::SineWav(0.1, 440.0));
        WriteFile("b.wav", soundtest::SineWav(0.1, 880.0));
        std::vector<std::string> order = Listing();
        ASSERT_EQ(order.size(), 2u);
        const fs::path first = folders.user.Path() / order[0];
        if (c.firstKind == 1)
        {
            // Renamed over the entry, which keeps its place in the listing.
            fs::create_symlink(Sounds() / "missing.wav", Sounds() / "link.tmp");
            fs::rename(Sounds() / "link.tmp", first);
        }
        else if (c.firstKind == 2)
            std::ofstream(first, std::ios::binary | std::ios::trunc) << "not a sound at all";
        order = Listing();
        ASSERT_EQ(order.size(), 2u);
        const std::string good = folders.user.Path() / order[0] == first ? order[1] : order[0];
        EXPECT_EQ(folders.user.Path() / order[0], first) << "the odd file is listed first";

        SoundTestingMenuFrame* frame = new SoundTestingMenuFrame();
        const std::string log = Enter(frame);
        const size_t at0 = log.find("FILE " + order[0]), at1 = log.find("FILE " + order[1]);
        ASSERT_NE(at0, std::string::npos) << log;
        ASSERT_NE(at1, std::string::npos) << log;
        EXPECT_LT(at0, at1) << "logged in listing order";

        const std::vector<SpriteButton*> buttons = Buttons(frame);
        ASSERT_EQ(int(buttons.size()), c.buttons);
        SpriteButton* last = buttons.back();
        EXPECT_EQ(Utf8(last->GetShownText()), good);
        EXPECT_EQ(Press(last), std::vector<std::string>{good}) << "the last button plays its own file";
        if (c.buttons == 2)
        {
            EXPECT_EQ(Utf8(buttons[0]->GetShownText()), order[0]);
            const std::vector<std::string> expected =
                c.firstKind == 2 ? std::vector<std::string>{} : std::vector<std::string>{order[0]};
            EXPECT_EQ(Press(buttons[0]), expected) << "a file the engine cannot load plays nothing";
        }
        frame->OnLeave();
        EXPECT_EQ(FindSoundData(good.c_str()), nullptr) << "leaving frees the sounds the page loaded";
        EXPECT_TRUE(Buttons(frame).empty());
        DestroyAllSoundSources();
        frame->ReleaseInstance();
    }
}

TEST_F(SoundTestFrameTest, EveryEntryBuildsTheButtonsOfThatEntrysFilesWithCaptionsCutToTheButton)
{
    WriteFile("one.wav", soundtest::SineWav(0.1, 440.0));
    SoundTestingMenuFrame* frame = new SoundTestingMenuFrame();
    Enter(frame);
    ASSERT_EQ(Buttons(frame).size(), 1u);

    // Entered again (here without leaving in between) with more files: as many buttons as files, none left
    // from the first entry.
    const std::string longName(80, 'l');
    WriteFile(longName + ".wav", soundtest::SineWav(0.1, 660.0));
    WriteFile("two.wav", soundtest::SineWav(0.1, 550.0));
    Enter(frame);
    const std::vector<std::string> order = Listing();
    const std::vector<SpriteButton*> buttons = Buttons(frame);
    ASSERT_EQ(buttons.size(), order.size());
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        SCOPED_TRACE(order[i]);
        const std::string caption = Utf8(buttons[i]->GetShownText());
        EXPECT_EQ(caption, order[i].substr(0, SpriteButton::kCaptionCapacity - 1)) << "the caption keeps what fits";
        EXPECT_EQ(Press(buttons[i]), std::vector<std::string>{order[i]}) << "each button plays its own file";
    }

    // A sound someone else loaded first stays loaded when the page is left.
    frame->OnLeave();
    SoundData* kept = LoadSoundData("sounds/one.wav");
    ASSERT_NE(kept, nullptr);
    Enter(frame);
    frame->OnLeave();
    EXPECT_EQ(FindSoundData("sounds/one.wav"), kept);
    frame->ReleaseInstance();
}
