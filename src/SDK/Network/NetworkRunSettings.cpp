/*
 * Hands out one shared, writable settings object, built on first use.
 */
#include "SDK/Network/NetworkRunSettings.h"

NetworkRunSettings& GetNetworkRunSettings()
{
    static NetworkRunSettings settings;
    return settings;
}
