// The menu manager's operations on the shared alert and its thread-safe text queue.
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Strings/WString.h"

namespace
{

// Overwrites the context and the callbacks together on each show, so the shared alert can't call
// back with a context left from its previous use.
void SetCallbacks(MenuAlert* alert, void* context, MenuCallback onOk, MenuCallback onCancel, MenuCallback onThird)
{
    alert->context = context;
    alert->onOk = onOk;
    alert->onCancel = onCancel;
    alert->onThird = onThird;
}

// Fits the MenuCallback signature. The context is cast back from void*, so it must have been
// stored as a MenuFrame pointer.
void BackToFrame(void* frame) { static_cast<MenuFrame*>(frame)->Back(); }
} // namespace

const char16_t* MenuManager::TextOfId(int id) { return MenuTextOfId(id); }

// Creates the alert on first use. The show functions all fetch it here, so after DeleteAlert the
// next show simply starts with a new one.
MenuAlert* MenuManager::GetAlert()
{
    if (!alert)
        alert = new MenuAlert();
    return alert;
}

void MenuManager::DeleteAlert()
{
    // The member and the shown flag are cleared before the delete, so anything that asks the
    // manager while the alert is being destroyed finds no alert instead of a half-destroyed one.
    MenuAlert* doomed = alert;
    alert = nullptr;
    alertShown = 0;
    delete doomed;
}

bool MenuManager::IsAlertOpen() { return alert && alert->IsOpen(); }

namespace
{
// Opens the alert once it is filled: the manager shows it from now on.
void OpenAlert(MenuManager* manager, MenuAlert* alert)
{
    alert->OnEnter();
    manager->alertShown = 1;
}
} // namespace

void MenuManager::ShowAlertText(const char16_t* text)
{
    MenuAlert* a = GetAlert();
    a->SetMessageWithCaptions(text, MENU_TEXT_OK, 0);
    SetCallbacks(a, nullptr, nullptr, nullptr, nullptr);
    OpenAlert(this, a);
}

void MenuManager::ShowAlertById(int id)
{
    ShowAlertText(TextOfId(id));
    // Set only by the calls that take a text id. An alert shown by plain text leaves the older id
    // in place.
    lastAlertId = id;
}

void MenuManager::ShowConfirmText(const char16_t* text, void* context, MenuCallback onOk, MenuCallback onCancel)
{
    MenuAlert* a = GetAlert();
    // The OK flag is fixed to true here, so the message is set up with OK even without an onOk
    // callback. ShowConfirmById and ShowAlertTextWithCallbacks derive that flag from onOk instead.
    a->SetMessage(text, true, onCancel != nullptr);
    SetCallbacks(a, context, onOk, onCancel, nullptr);
    OpenAlert(this, a);
}

void MenuManager::ShowConfirmById(int id, void* context, MenuCallback onOk, MenuCallback onCancel)
{
    MenuAlert* a = GetAlert();
    a->SetMessage(TextOfId(id), onOk != nullptr, onCancel != nullptr);
    SetCallbacks(a, context, onOk, onCancel, nullptr);
    OpenAlert(this, a);
    lastAlertId = id;
}

void MenuManager::ShowAlertTextWithCallbacks(const char16_t* text, void* context, MenuCallback onOk,
                                             MenuCallback onCancel)
{
    MenuAlert* a = GetAlert();
    a->SetMessage(text, onOk != nullptr, onCancel != nullptr);
    SetCallbacks(a, context, onOk, onCancel, nullptr);
    OpenAlert(this, a);
}

void MenuManager::ShowAlertTextWithCaptions(const char16_t* text, void* context, MenuCallback onOk,
                                            MenuCallback onCancel, int okTextId, int cancelTextId)
{
    MenuAlert* a = GetAlert();
    a->SetMessageWithCaptions(text, okTextId, cancelTextId);
    SetCallbacks(a, context, onOk, onCancel, nullptr);
    OpenAlert(this, a);
}

void MenuManager::ShowAlertByIdWithCaptions(int id, void* context, MenuCallback onOk, MenuCallback onCancel,
                                            int okTextId, int cancelTextId)
{
    ShowAlertTextWithCaptions(TextOfId(id), context, onOk, onCancel, okTextId, cancelTextId);
    lastAlertId = id;
}

void MenuManager::ShowAlertWithPanel(const char16_t* text, void* context, MenuCallback onOk, MenuCallback onCancel,
                                     MenuCallback onThird, int okTextId, int cancelTextId, int thirdTextId)
{
    MenuAlert* a = GetAlert();
    a->SetMessage3(text, okTextId, cancelTextId, thirdTextId);
    SetCallbacks(a, context, onOk, onCancel, onThird);
    OpenAlert(this, a);
}

void MenuManager::ShowConfirmBack(MenuFrame* frame)
{
    MenuAlert* a = GetAlert();
    a->SetMessage(TextOfId(MENU_TEXT_CONFIRM_BACK), true, true);
    // The frame travels as the context. A null frame gets a null callback, so BackToFrame is never
    // handed a null pointer to call Back on.
    SetCallbacks(a, frame, frame ? &BackToFrame : nullptr, nullptr, nullptr);
    OpenAlert(this, a);
}

void MenuManager::QueueAlertText(const char16_t* text)
{
    // The copy is made before the lock is taken, so the lock covers just the append, and the
    // caller may reuse its buffer once this returns. A null text is queued as an empty string.
    char16_t* copy = WStrDup(text ? text : u"");
    CriticalSectionLock lock(alertLock);
    alertTexts.Add(copy);
}

void MenuManager::QueueAlertById(int id) { QueueAlertText(TextOfId(id)); }

int MenuManager::GetQueuedAlertCount()
{
    // Reading the length needs the lock too, because another thread may be appending. The count
    // can be out of date as soon as it is returned.
    CriticalSectionLock lock(alertLock);
    return alertTexts.Length();
}

void MenuManager::CloseAlert()
{
    // Only marks the alert as closed. The object, its callbacks and alertShown stay as they are
    // here, and a missing or invisible alert is left alone.
    if (alert && alert->visible)
        alert->closed = 1;
}
