#pragma once
// A developer page that nothing opens: every file of the user folder's "sounds" folder as a button that plays
// the file's sound. Each entry lists the folder again, logs one "FILE <path>" line per file, loads the sounds
// and builds the buttons anew (a button never outlives the list whose sound it names); leaving frees the
// names and the sounds this page loaded. A file that does not open gets no button; one the audio engine
// cannot load gets a button that plays nothing. Main thread only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/DataStructures/Array.h"

class MenuPanel;
class SoundData;
class SpriteButton;

class SoundTestingMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kMenuSprite = 14;
    static constexpr int kPanelFrame = 109;
    static constexpr int kListHeight = 400;

    SoundTestingMenuFrame();
    ~SoundTestingMenuFrame() override;

    // Deletes this frame (nothing keeps a pointer to it: no getter makes it).
    void ReleaseInstance() override;
    void Draw() override;
    void Update() override;
    void OnEnter() override;
    void OnLeave() override;

    // Plays the sound the button's tag names, when it was loaded.
    static void PlaySoundButton(void* frame, SpriteButton* button);

    Array<char*> fileNames;   // "sounds/<file>", owned
    Array<SoundData*> sounds; // this entry's sounds, by button tag; null where a file did not load
    MenuPanel* listPanel = nullptr;

private:
    void FreeFileNames();
    void ReleaseSounds();
    // Sounds that were already loaded before this page asked for them belong to someone else.
    Array<SoundData*> borrowedSounds;
};
