#pragma once
// MenuNewsCrawler: a one-line ticker along the bottom of the screen. It takes news records from the
// game-update service one per update, shows each as an entry, scrolls the row left at 60 pixels a second and
// moves an entry that has left the screen to the end of the row, so the messages cycle; it can be dragged.
// It keeps at most 11 entries. MenuNotification: a banner that slides down at the top right, shows a
// wrapped text and an optional icon for five seconds, slides back up and closes itself (the manager then
// deletes it). The menu manager owns, updates, draws and routes input to both. Main thread only.
#include "SDK/Menus/MenuContainer.h"

struct NewsEntry;
class SpriteButton;
class SpriteLabel;

class MenuNewsCrawler : public MenuContainer
{
public:
    static constexpr int kMaxEntries = 11;

    class MenuNewsCrawlerEntry : public MenuItem
    {
    public:
        // Takes the record: it is freed with the entry.
        explicit MenuNewsCrawlerEntry(NewsEntry* record);
        ~MenuNewsCrawlerEntry() override;
        void Draw() override;
        bool OnPointerUp(int, int) override { return true; }
        virtual void UpdateSize();

        NewsEntry* message = nullptr;
        char16_t* text = nullptr; // the record's text widened, owned
    };

    MenuNewsCrawler();
    void SetPosition(int ox, int oy) override;
    void Draw() override { MenuContainer::Draw(); }
    void Update() override;
    // Measures again after a screen or language change.
    virtual void LayoutEntries();

private:
    void PlaceOnScreen();
};

class MenuNotification : public MenuContainer
{
public:
    static constexpr float kSlideSpeed = 300.0f; // pixels per second
    static constexpr float kShowTime = 5.0f;     // seconds

    // iconFrame -1: no icon.
    MenuNotification(const char16_t* text, int iconFrame);
    void Draw() override;
    void Update() override;
    virtual void Relayout() { SetPosition(0, 0); }
    virtual void Unused() {}
    virtual void Close()
    {
        visible = 0;
        enabled = 0;
    }

    SpriteLabel* label = nullptr;
    SpriteButton* icon = nullptr;
    int32_t slideState = 1; // 1 sliding in, 3 showing, 2 sliding out
    float showTime = 0.0f;  // seconds
    float slideY = 0.0f;
    int32_t restY = 0;
};
