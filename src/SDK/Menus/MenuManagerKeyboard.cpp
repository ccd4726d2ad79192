// The manager's shared on-screen keyboard, news crawler and notification.
#include "SDK/Menus/MenuManager.h"

#include "SDK/Menus/menu_controls/MenuNewsCrawler.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/Strings/WString.h"

SpriteKeyboard* MenuManager::GetKeyboard()
{
    // The new keyboard starts hidden with no close request pending, ready for ShowKeyboard to open
    // it. keyboardRef points to the same object, so the two must be cleared together, as
    // DeleteChrome does.
    if (!keyboard)
    {
        keyboard = new SpriteKeyboard();
        keyboard->Hide();
        keyboard->closeRequested = false;
        keyboard->visible = 0;
        keyboard->enabled = 1;
        keyboardRef = keyboard;
    }
    return keyboard;
}

bool MenuManager::IsKeyboardVisible() const { return keyboard && keyboard->visible; }

void MenuManager::ShowKeyboard(const char16_t* initialText, IKeyboardListener* listener, const char16_t* title,
                               float alpha, float offset)
{
    SpriteKeyboard* k = GetKeyboard();
    // Must be read before Open, which would change the answer.
    const bool wasOpen = k->IsOpen();
    k->SetTitle(title ? title : u" ");
    k->listener = listener;
    k->alpha = alpha;
    k->Open(static_cast<int>(offset));
    // Text is loaded only when the keyboard was closed. Showing it again while open changes the
    // title, listener and alpha but keeps what has been typed. The backup takes the filtered text,
    // not the raw initial one, and the caret goes to the end: after filtering to "abc" it stands
    // at 3.
    if (!wasOpen && k->enabled)
    {
        k->FilterText(k->text, initialText);
        WStrCopyN(k->backup, k->text, SpriteKeyboard::kTextCapacity);
        k->SetCaret(WStrLen(k->text));
    }
    keyboardShown = 1;
}

void MenuManager::ForgetKeyboardListener(IKeyboardListener* listener)
{
    // The comparison matters: an owner that goes away late must not cut off a newer listener that
    // has since taken over the keyboard.
    if (keyboard && keyboard->listener == listener)
        keyboard->listener = nullptr;
}

void MenuManager::HideKeyboardForClear()
{
    if (keyboard)
    {
        // The close request is raised just for the Hide call and lowered again afterwards, so it
        // isn't still pending at the next open.
        keyboard->closeRequested = true;
        keyboard->Hide();
        keyboard->closeRequested = false;
        keyboard->visible = 0;
    }
    keyboardShown = 0;
}

bool MenuManager::UpdateShownKeyboard()
{
    if (!keyboardShown || !keyboard)
        return false;
    keyboard->Update();
    // A keyboard that hid itself during its update clears the flag here. This call still returns
    // true, so the closing update counts as taken by the keyboard, and the next call returns
    // false.
    if (!keyboard->visible)
        keyboardShown = 0;
    return true;
}

void MenuManager::UpdateKeyboardAndNotification()
{
    // 4-5. The back binding and Enter while the keyboard is up.
    if (keyboard && keyboard->visible)
    {
        if (GetMenuHooks().padBindingPressed && GetMenuHooks().padBindingPressed(MENU_BINDING_BACK))
            HandleBackKey();
    }
    // 6. The notification runs until it has closed itself.
    if (notificationShown && !notificationPaused && notification)
    {
        notification->Update();
        // The notification signals its end by clearing enabled. It is deleted only after its
        // Update has returned, never from inside its own method. While paused it isn't updated, so
        // its removal waits as well.
        if (!notification->enabled)
        {
            delete notification;
            notification = nullptr;
            notificationShown = 0;
        }
    }
}

void MenuManager::ShowNewsCrawler()
{
    newsCrawlerShown = 1;
    if (!newsCrawler)
        newsCrawler = new MenuNewsCrawler();
}

void MenuManager::SetNewsCrawlerRect(int nx, int ny, int w)
{
    // Creates the crawler without marking it shown, so the rectangle can be set before
    // ShowNewsCrawler. Hiding only clears the flag, so the position survives until the next show.
    if (!newsCrawler)
        newsCrawler = new MenuNewsCrawler();
    newsCrawler->baseX = nx;
    newsCrawler->baseY = ny;
    newsCrawler->SetRawPosition(nx, ny);
    newsCrawler->width = w;
}

void MenuManager::ShowNotification(const char16_t* text, int iconFrame)
{
    // A notification still running is replaced at once, not queued behind.
    delete notification;
    notification = new MenuNotification(text, iconFrame);
    notificationShown = 1;
}

void MenuManager::ShowNotificationOnce(const char16_t* text, int iconFrame)
{
    // While one is up, the new text is dropped.
    if (!notificationShown)
        ShowNotification(text, iconFrame);
}

// Pointers and shown flags are reset together, so the update steps skip the deleted objects and
// the next use builds new ones.
void MenuManager::DeleteChrome()
{
    delete keyboard;
    keyboard = keyboardRef = nullptr;
    keyboardShown = 0;
    delete newsCrawler;
    newsCrawler = nullptr;
    newsCrawlerShown = 0;
    delete notification;
    notification = nullptr;
    notificationShown = 0;
}
