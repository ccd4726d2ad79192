/*
 * Carries the profile's reactions into the game: alerts and frame changes go to the menus, player
 * figures and unlocks to the settings, and user names and ids come from the store or device data.
 * Where a menu may be absent the code asks through GetInstanceIfAny and then does nothing, answers
 * false or falls back to the base class. Where a frame is needed regardless, it uses GetInstance.
 */
#include "Game/GameProfileReactions.h"

#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/AuthenticateMenuFrame.h"
#include "Menus/MenuEmailLogin.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/SocialSquadrons.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/DeviceInfo.h"
#include "SDK/utils/StoreGlue.h"

namespace
{
// Holds no fields of its own; what it changes lives in the settings, menus and device data, so one
// instance can serve the whole program.
class GameProfileReactions : public ProfileReactions
{
public:
    void ShowAlert(int textId) override
    {
        // Without a menu manager the alert is left to the base class instead of being dropped.
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            menus->ShowAlertById(textId);
        else
            ProfileReactions::ShowAlert(textId);
    }
    void ShowAlertText(const char* text) override
    {
        // A null text is shown as an empty one here, while the base class gets the pointer as it
        // came.
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            menus->ShowAlertText(CharToWideTemp(text ? text : ""));
        else
            ProfileReactions::ShowAlertText(text);
    }
    // Returned by value, so the caller does not depend on the conversion's temporary text.
    std::string GetText(int id) override { return WideToCharTemp(StrMgr::GetTextByIndex(id)); }
    void SetPlayerName(const std::u16string& name) override
    {
        // The length given is the room with the terminator: the name's last character must not be cut.
        GetSettings().options.SetPlayerName(name.c_str(), static_cast<int>(name.size()) + 1);
    }
    void TakePlayerProfile(const DbPlayerProfile& record) override
    {
        Statistics& statistics = GetSettings().statistics;
        statistics.playerLevel = record.level;
        statistics.xpPoints = record.xp;
        statistics.techPoints = record.currencyA;
        // The main menu is refreshed only if it exists, but the garage frame below is fetched
        // either way.
        if (MainMenuFrame* main = MainMenuFrame::GetInstanceIfAny())
            main->RefreshCurrencyLabels();
        GarageMenuFrame::GetInstance()->RefreshCurrencyLabels();
        // Made now, not when first shown: as an inventory listener it must hear the draws that follow.
        GambleMenuFrame::GetInstance();
    }
    void BuildObjectDone() override { TankAssembleMenuFrame::GetInstance()->OnBuildSucceeded(); }
    void ClearBuild() override { TankAssembleMenuFrame::GetInstance()->ResetToNewMode(); }
    void BuildObjectFailed() override
    {
        // A failure does not bring up an assembly frame that is not there, unlike the two
        // reactions above, which use GetInstance.
        if (TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstanceIfAny())
            assembly->OnBuildFailed();
    }
    bool IsMenuScreen() override { return GetCurrentScreen() == MenuScreen::GetInstance(); }
    void ClearMenuStack() override
    {
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            menus->ClearStack(false);
    }
    void ShowMainMenu(bool history) override
    {
        // The caller chooses the history flag here; the two sign-in frames below are shown with
        // false.
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            menus->ShowFrame(MainMenuFrame::GetInstance(), history);
    }
    bool IsSignInFrameOnTop() override
    {
        MenuManager* menus = MenuManager::GetInstanceIfAny();
        const MenuFrame* top = menus ? menus->GetCurrentFrame() : nullptr;
        // The test of top comes first because, with no current frame and no sign-in frame made,
        // null would equal null and the answer would wrongly be true.
        return top && (top == MenuEmailLogin::GetInstanceIfAny() || top == MenuRegisterMenu::GetInstanceIfAny());
    }
    void ShowEmailLogin() override
    {
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            menus->ShowFrame(GetMenuEmailLogin(), false);
    }
    // The result is not used; the call is made for its effect alone.
    void EnsureSocialSquadrons() override { GetSocialSquadrons(); }
    void SetAuthenticateState(int state) override { AuthenticateMenuFrame::GetInstance()->state = state; }
    void ShowLoginSelection() override
    {
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            menus->ShowFrame(LoginSelection::GetInstance(), false);
    }
    void TellMainMenuOfflineChanged() override
    {
        if (MainMenuFrame* main = MainMenuFrame::GetInstanceIfAny())
            main->OnOfflineModeChanged();
    }
    void EnsureGarageFrame() override { GarageMenuFrame::GetInstance(); }
    void ReturnToMenuScreen() override { ReturnToMenus(); }
    int GetLoginType() override { return GetSettings().loginType; }
    void SetLoginType(int type) override { GetSettings().loginType = type; }
    // An id of zero means that there is no store user.
    bool IsStoreUserValid() override { return GetStoreUserId() != 0; }
    // The leading :: selects the free function; without it the method would call itself endlessly.
    uint32_t GetStoreUserId() override { return ::GetStoreUserId(); }
    std::string GetStorePersonaName() override
    {
        const char* name = ::GetStorePersonaName();
        // A std::string must not be built from a null pointer, so a missing name becomes an empty
        // one.
        return name ? name : "";
    }
    std::string GetMachineUserName() override { return GetDeviceInfo().userName; }
    void SetMachineUserName(const std::string& name) override { GetDeviceInfo().userName = name; }
    void ResetUnlocks() override { GetSettings().unlocks.Reset(false); }
    int32_t GetMissionUnlock(int index) override
    {
        // An index of -1 or UNLOCK_MISSION_COUNT reads as 0, and the setter below ignores it, so
        // neither reaches the array.
        return index >= 0 && index < UNLOCK_MISSION_COUNT ? GetSettings().unlocks.missionUnlocks[index] : 0;
    }
    void SetMissionUnlockEntry(int index, int32_t value) override
    {
        if (index >= 0 && index < UNLOCK_MISSION_COUNT)
            GetSettings().unlocks.missionUnlocks[index] = value;
    }
    void SetMissionUnlock(int32_t position, int32_t value) override
    {
        // Goes through the unlocks' own method, whereas SetMissionUnlockEntry writes the array
        // entry directly; the two are not interchangeable.
        GetSettings().unlocks.SetMissionUnlock(position, value);
    }
    void SetDrillSetStatus(int index, int32_t value) override
    {
        // Drill sets have a count of their own; the mission count would be the wrong bound for
        // this array.
        if (index >= 0 && index < UNLOCK_DRILL_SET_COUNT)
            GetSettings().unlocks.drillsSetsStatus[index] = value;
    }
    void SetDrillStatus(int32_t set, int32_t place, int32_t value) override
    {
        GetSettings().unlocks.SetDrillStatus(set, place, value);
    }
    void SetTutorialStatus(int index, int32_t value) override
    {
        if (index >= 0 && index < UNLOCK_TUTORIAL_COUNT)
            GetSettings().unlocks.tutorialsStatus[index] = value;
    }
    void SetMissionCheckpoint(int index, int32_t value) override
    {
        // Checkpoints are indexed by mission, so they share the mission count.
        if (index >= 0 && index < UNLOCK_MISSION_COUNT)
            GetSettings().unlocks.missionCheckPoint[index] = value;
    }
    void ReportAchievementEvent(int id) override { ::ReportAchievementEvent(id); }
    // The entry setters, SetLoginType and TakePlayerProfile do not call Save themselves, so the
    // caller has to ask for it after such changes.
    void SaveSettings() override { GetSettings().Save(); }
};
}

ProfileReactions* GetGameProfileReactions()
{
    // Built on the first call and kept until the program ends, so the pointer given to the profile
    // stays valid and must not be deleted.
    static GameProfileReactions reactions;
    return &reactions;
}

// Needed before the profile can reach these overrides; a repeated call hands over the same object.
void InstallGameProfileReactions() { GetProfile()->SetReactions(GetGameProfileReactions()); }
