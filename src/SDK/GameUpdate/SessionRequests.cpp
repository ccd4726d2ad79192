/*
 * Signs the player in to the game server and refreshes the stored session keys. A posting function
 * hands a job to ServerCommand::PostRequest, and the job fills one ServerRequestParams, sends it
 * and gets the reply in a second one. The login, registration, profile and refresh jobs pass
 * results on through QueueCallback, while the mail and token jobs queue no callback. The login
 * data has to be set before RequestLogin posts, since LoginJob reads it only when it runs.
 */
#include "SDK/GameUpdate/SessionRequests.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerJobSupport.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/utils/CriticalSection.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
constexpr int kSessionCommandLogin = 1;
constexpr int kSessionCommandUserProfile = 11;
constexpr int kSessionCommandCheckKeys = 43;
constexpr int kSessionCommandRegister = 44;
constexpr int kSessionCommandSendMail = 56;
constexpr int kSessionCommandToken = 76;
constexpr size_t kSessionDeviceNameMax = 272;

std::mutex g_storeNameLock;
std::string g_storeDeviceName; // built once per run

// A reply without "error", an empty one included, gives -1; an "error" text without leading digits
// gives 0.
int SessionReplyCode(const ServerRequestParams& reply) { return reply.Find("error") ? reply.GetInt("error") : -1; }

// The session head every request after the first sign-in carries; empty texts before it.
void SessionAddHead(ServerRequestParams& request)
{
    request.AddStringCopy("sessk", GetSessionKey());
    request.AddStringCopy("logk", GetLoginKey());
}

// "ENC", then the login data texts that are set, in the order the server reads them.
void AddLoginData(ServerRequestParams& request)
{
    ServerCommand* client = GetServerCommand();
    request.AddStringCopy("ENC", "YES");
    // The lock covers the copying, so a text cannot change halfway through. It is released on
    // return, before the caller sends the request.
    CriticalSectionLock lock(client->GetDataLock());
    request.AddStringCopy("game_center_id", client->GetGameCenterId());
    request.AddStringCopy("google_games_id", client->GetGoogleGamesId());
    request.AddStringCopy("facebook_id", client->GetFacebookId());
    request.AddStringCopy("email", client->GetEmail());
    request.AddStringCopy("password", client->GetPassword());
    request.AddStringCopy("device_id", client->GetDeviceId());
    request.AddStringCopy("username", client->GetUsername());
}

bool SignInAccepted(const ServerRequestParams& reply)
{
    return reply.GetPairCount() >= 1 && reply.Find("sessk") && reply.Find("logk") && !reply.Find("error");
}

// Login and registration share this path and differ only in the command, the callback slot, the
// error label and the success value.
void SignInJob(bool registration)
{
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(registration ? kSessionCommandRegister : kSessionCommandLogin);
    AddLoginData(request);
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    const int32_t slot = registration ? CONFIG_SLOT_ON_REGISTER : CONFIG_SLOT_ON_LOGIN;
    if (!SignInAccepted(reply))
    {
        // A reply that has no "error" but lacks a pair, "sessk" or "logk" also ends here, with
        // code -1.
        const int code = SessionReplyCode(reply);
        client->QueueCallback(0, code, slot, LISTENER_PART_CONFIG);
        client->SetOfflineMode(true);
        client->ReportError(code, registration ? "register" : "login");
        return;
    }
    if (const char* id = reply.Get("id"))
        client->SetUserIdText(id);
    // The callback data carries the outcome: 1 for a registration or an ordinary login, 2 for a
    // login whose reply holds "addRegObj". The refusal above sends 0.
    const intptr_t data = registration ? 1 : (reply.Find("addRegObj") ? 2 : 1);
    client->QueueCallback(data, 0, slot, LISTENER_PART_CONFIG);
    client->SetLoggedIn(true);
}

void LoginJob(void*) { SignInJob(false); }
void RegisterJob(void*) { SignInJob(true); }

// Turns each byte into one char16_t without decoding. Reading through unsigned char keeps 0xE9 as
// 0x00E9, where a signed char would be extended to 0xFFE9. Null gives an empty string, so optional
// reply fields can be passed straight in.
std::u16string SessionWiden(const char* text)
{
    std::u16string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        out += static_cast<char16_t>(*p);
    return out;
}

void UserProfileJob(void*)
{
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(kSessionCommandUserProfile);
    SessionAddHead(request);
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    if (!server_jobs::TestB(reply))
    {
        client->ReportError(SessionReplyCode(reply), "user_profile");
        return;
    }
    const char* id = reply.Get("id");
    const char* name = reply.Get("username");
    if (!id || !name)
    {
        // An accepted reply without id or name still produces a callback, with null data, so the
        // listener on this slot has to expect null.
        client->QueueCallback(0, 0, 1, LISTENER_PART_CONFIG);
        return;
    }
    client->SetUserIdText(id);
    UserInfo* user = new UserInfo();
    user->id = ServerRequestParams::ParseDecimal(id);
    user->idText = SessionWiden(id);
    user->userName = SessionWiden(name);
    // "squadId" decides whether the squad part is filled; without it the user's squad and rank
    // keep their initial values. Other squad fields may be absent: texts become empty and numbers
    // 0.
    if (const char* squad = reply.Get("squadId"))
    {
        user->squad.id = ServerRequestParams::ParseDecimal(squad);
        user->squad.idText = SessionWiden(squad);
        user->squad.name = SessionWiden(reply.Get("squadName"));
        user->squad.tag = SessionWiden(reply.Get("squadTag"));
        user->squad.message = SessionWiden(reply.Get("squadMOTD"));
        user->squad.memberCount = static_cast<int16_t>(reply.GetInt("squadCnt"));
        user->squad.rank = reply.GetInt("squadRnk");
        user->rank = user->squad.rank;
    }
    // The record's address travels as an integer. This job does not free or touch it afterwards,
    // so the receiving side has to take it over.
    client->QueueCallback(reinterpret_cast<intptr_t>(user), 0, 1, LISTENER_PART_CONFIG);
}

void SessionReleaseNothing(void*) {}

void RefreshJob(void*)
{
    ServerCommand* client = GetServerCommand();
    // The owner id is copied out so that the lock is not held during the send. Characters above
    // 127 become spaces, and the loop bound leaves room for the terminator.
    char owner[SESSION_KEY_CAPACITY];
    {
        CriticalSectionLock lock(client->GetDataLock());
        const char16_t* stored = GetSessionParams().ownerId;
        int i = 0;
        for (; i < SESSION_KEY_CAPACITY - 1 && stored[i]; ++i)
            owner[i] = stored[i] <= 127 ? static_cast<char>(stored[i]) : ' ';
        owner[i] = 0;
    }
    ServerRequestParams request;
    request.SetCommand(kSessionCommandCheckKeys);
    request.AddStringCopy("owner_id", owner);
    SessionAddHead(request);
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    const int code = SessionReplyCode(reply);
    // Only an "error" value other than -1 refuses the session. Keys the reply does not carry stay
    // as they are stored.
    if (reply.Find("error") && code != -1)
    {
        client->QueueCallback(0, code, 21, LISTENER_PART_CONFIG);
        return;
    }
    if (const char* session = reply.Get("sessk"))
        client->SetSessionKey(session);
    if (const char* login = reply.Get("logk"))
        client->SetLoginKey(login);
    client->SetLoggedIn(true);
    client->SetUserId(owner[0] ? owner : nullptr);
    // Success is reported as code -1 on this slot, unlike the 0 used by the sign-in jobs.
    client->QueueCallback(0, -1, 21, LISTENER_PART_CONFIG);
}

// Owns the text copied by RequestSendMail and frees it at the end. The reply must pass the same
// test as a sign-in, and then only its id is kept; a failure is not reported.
void MailJob(void* argument)
{
    char* email = static_cast<char*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(kSessionCommandSendMail);
    request.AddStringCopy("email", email);
    SessionAddHead(request);
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    if (reply.GetPairCount() >= 1 && reply.Find("sessk") && reply.Find("logk") && !reply.Find("error"))
        if (const char* id = reply.Get("id"))
            client->SetUserIdText(id);
    delete[] email;
}

// MailJob frees the text itself, so this may run only in place of the job, not after it; both
// together would free the same memory twice.
void SessionReleaseText(void* argument) { delete[] static_cast<char*>(argument); }

void TokenJob(void*)
{
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(kSessionCommandToken);
    {
        CriticalSectionLock lock(client->GetDataLock());
        request.AddStringCopy("token", client->GetLoginToken());
    }
    SessionAddHead(request);
    request.AddInt("lang", 0);
    // SendRequest fills this reply, but the job does not read it.
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
}
}

int RequestLogin()
{
    ServerCommand* client = GetServerCommand();
    GetProfile()->SetLoginInProgress(true);
    // The flags are changed before posting. PostRequest answers -1 while offline, and a job that
    // finishes quickly would have its SetLoggedIn(true) overwritten if the false came later.
    client->SetOfflineMode(false);
    client->SetLoggedIn(false);
    return client->PostRequest(&LoginJob, nullptr, &SessionReleaseNothing);
}

int RequestRegister()
{
    ServerCommand* client = GetServerCommand();
    // Needed before the post for the same reason as in RequestLogin; the logged-in and
    // login-in-progress flags are left alone here.
    client->SetOfflineMode(false);
    return client->PostRequest(&RegisterJob, nullptr, &SessionReleaseNothing);
}

int RequestUserProfile()
{
    ServerCommand* client = GetServerCommand();
    if (client->IsOffline())
        return 1;
    return client->PostRequest(&UserProfileJob, nullptr, &SessionReleaseNothing);
}

int RefreshSession() { return GetServerCommand()->PostRequest(&RefreshJob, nullptr, &SessionReleaseNothing); }

int LoginWithStoreIdentity(const char* storeUserId, const char* personaName)
{
    ServerCommand* client = GetServerCommand();
    if (client->IsOffline())
    {
        // Cleared directly: the listeners are not told of this switch.
        CriticalSectionLock lock(client->GetDataLock());
        client->SetOfflineFlagOnly(false);
    }
    Profile* profile = GetProfile();
    ProfileReactions& reactions = profile->Reactions();
    reactions.EnsureGarageFrame();
    const int loginType = reactions.GetLoginType();
    std::string deviceName;
    {
        std::lock_guard<std::mutex> hold(g_storeNameLock);
        if (loginType != 0 && g_storeDeviceName.empty())
        {
            // Built once per run: a second store sign-in must not append the id again.
            g_storeDeviceName = reactions.GetMachineUserName() + (storeUserId ? storeUserId : "");
            if (g_storeDeviceName.size() > kSessionDeviceNameMax)
                g_storeDeviceName.resize(kSessionDeviceNameMax);
            // Storing the joined name back is what makes a second join wrong: "PC" and "123" give
            // "PC123", and joining again would give "PC123123".
            reactions.SetMachineUserName(g_storeDeviceName);
        }
        // Copied under the lock, so SetLoginData below works on a text no other thread can change.
        // Login type 0 uses the machine's user name without the store id.
        deviceName = loginType != 0 ? g_storeDeviceName : reactions.GetMachineUserName();
    }
    client->SetLoginData(deviceName.c_str(), storeUserId, nullptr, personaName, nullptr, nullptr, nullptr,
                         loginType);
    reactions.EnsureSocialSquadrons();
    const int posted = RequestLogin();
    reactions.SetAuthenticateState(1);
    return posted;
}

int RequestSendMail(const char* email)
{
    // Keeps at most 512 characters and turns null into an empty text. The job gets its own copy
    // because the caller's text may be gone when the worker runs.
    const size_t length = email ? strnlen(email, 512) : 0;
    char* copy = new char[length + 1];
    if (length)
        memcpy(copy, email, length);
    copy[length] = 0;
    return GetServerCommand()->PostRequest(&MailJob, copy, &SessionReleaseText);
}

int RequestToken() { return GetServerCommand()->PostRequest(&TokenJob, nullptr, &SessionReleaseNothing); }

void ResetStoreDeviceNameForTests()
{
    // The same lock guards the name in LoginWithStoreIdentity.
    std::lock_guard<std::mutex> hold(g_storeNameLock);
    g_storeDeviceName.clear();
}
