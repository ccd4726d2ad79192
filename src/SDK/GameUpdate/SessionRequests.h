#pragma once
// The requests that make or check the session the game server hands a signed-in player (login key, session
// key, owner id), and the user profile request that follows every sign-in. Each job runs on the game-server
// client's worker and ends in a call of the profile's remote-user part (ServerListeners.h). The posting
// operations return what ServerCommand::PostRequest answers: 0 started, -2 queued, -1 offline.
#include <cstdint>

// Login with the client's login data ("LOGIN"): the profile's login-in-progress flag set, offline mode off,
// the logged-in flag cleared, then posted.
int RequestLogin();
// Registration with the client's login data ("REGISTER"), offline mode off first.
int RequestRegister();
// The signed-in user's record ("GET_PROFILE"). Offline: 1, nothing posted.
int RequestUserProfile();
// Checks the stored keys and owner id ("CHECK_KEYS").
int RefreshSession();
// The store sign-in: the device name made once per run from the machine's user name and the store user id,
// the login data set to the store identity, then RequestLogin.
int LoginWithStoreIdentity(const char* storeUserId, const char* personaName);
// The e-mail login page's mail request ("SEND_MAIL"), posted as a job: the main thread never waits on it.
int RequestSendMail(const char* email);
// The token request (command 76): no caller posts it.
int RequestToken();
// Tests: the store device name is built again on the next store sign-in.
void ResetStoreDeviceNameForTests();
