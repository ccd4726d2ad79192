#include "Menus/SoundTestingMenuFrame.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

SoundTestingMenuFrame::SoundTestingMenuFrame() : BaseMenuFrame("SoundTesting", -1, true)
{
    ShowBackButton();
    const int W = ScreenWidth, H = ScreenHeight;

    MenuPanel* backdrop = new MenuPanel(kMenuSprite, -1, 0, MENU_LAYOUT_COLUMN, W, H);
    backdrop->SetBoxFrameSingle(); // frame 109 as all nine parts
    backdrop->sizeMode = MENU_SIZE_FIXED;
    backdrop->anchorMode = MENU_ANCHOR_FIXED;
    backdrop->baseX = backdrop->baseY = 0;
    AddItem(backdrop);
    // Drawn first, under everything else of the page.
    SendChildToBack(backdrop);
    DeprioritizeChildInput(backdrop);

    listPanel = new MenuPanel(kMenuSprite, -1, 0, MENU_LAYOUT_COLUMN, W, int(float(kListHeight) * SpriteScale));
    listPanel->SetStretchedFrame(kPanelFrame);
    listPanel->anchorMode = MENU_ANCHOR_OFFSET;
    listPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    listPanel->baseX = W / 2;
    listPanel->baseY = H / 2;
    AddItem(listPanel);
    SetPosition(0, 0);
}

SoundTestingMenuFrame::~SoundTestingMenuFrame()
{
    FreeFileNames();
    ReleaseSounds();
}

void SoundTestingMenuFrame::ReleaseInstance() { delete this; }

void SoundTestingMenuFrame::Draw() { MenuFrame::Draw(); }

void SoundTestingMenuFrame::Update() { BaseMenuFrame::Update(); }

void SoundTestingMenuFrame::FreeFileNames()
{
    for (char* name : fileNames)
        delete[] name;
    fileNames.Clear();
}

void SoundTestingMenuFrame::ReleaseSounds()
{
    for (SoundData* sound : sounds)
    {
        if (!sound || borrowedSounds.Contains(sound))
            continue;
        // A sound still playing lets go of the sample before it is deleted.
        for (int i = 0; i < SoundSource::ManagedCount(); ++i)
            if (SoundSourceBuffered* source = dynamic_cast<SoundSourceBuffered*>(SoundSource::ManagedAt(i)))
                if (source->GetSoundData() == sound)
                {
                    source->Stop();
                    source->SetSoundData(nullptr);
                }
        delete sound;
    }
    sounds.Clear();
    borrowedSounds.Clear();
}

void SoundTestingMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    SetPosition(0, 0);
    FreeFileNames();
    // Buttons of an earlier entry would name sounds of a list that is gone.
    listPanel->RemoveAllChildren(true);
    ReleaseSounds();
    ListSoundFiles(fileNames);
    for (const char* name : fileNames)
    {
        DebugLog("\nFILE %s", name);
        File* file = FileSystem::Open(name);
        if (!file)
            continue;
        file->Close();
        delete file;
        SoundData* known = FindSoundData(name);
        SoundData* sound = known ? known : LoadSoundData(name);
        if (known)
            borrowedSounds.Add(known);
        const int index = sounds.Length();
        sounds.Add(sound);

        // The caption keeps what fits the button's text.
        SpriteButton* button = new SpriteButton(CharToWideTemp(name), nullptr);
        button->tag = index;
        button->userData = this;
        button->onClickSender = &PlaySoundButton;
        listPanel->AddItem(button);
    }
    SetPosition(0, 0);
}

void SoundTestingMenuFrame::OnLeave()
{
    FreeFileNames();
    listPanel->RemoveAllChildren(true);
    ReleaseSounds();
}

void SoundTestingMenuFrame::PlaySoundButton(void* context, SpriteButton* button)
{
    SoundTestingMenuFrame* frame = static_cast<SoundTestingMenuFrame*>(context);
    if (!frame || !button)
        return;
    const int index = button->tag;
    if (index >= 0 && index < frame->sounds.Length() && frame->sounds[index])
        PlaySound2D(frame->sounds[index], 1.0f, 1.0f);
}
