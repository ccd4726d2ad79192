#pragma once
// Device account pair written into the machine description's first account slot. It is a setting:
// KORVANE_DEVICE_ACCOUNT_ID and KORVANE_DEVICE_ACCOUNT_NAME replace it; the defaults below are the
// values the game has always sent. They identify a shared demo account, not a secret of any player.
constexpr const char* kDefaultDeviceAccountId = "587089809USV10IQTSSF";
constexpr const char* kDefaultDeviceAccountName = "OFUserName";
