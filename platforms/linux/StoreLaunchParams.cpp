// The store's launch parameters on the command line.
#include "SDK/utils/CmdLine.h"
#include "SDK/utils/StoreGlue.h"

void AddStoreLaunchParams(CmdLine& table)
{
    table.Add("+connect", "", CmdLine::TAKES_VALUE);
    table.Add("+connect_lobby", "", CmdLine::TAKES_VALUE);
    table.Add("+password", "", CmdLine::TAKES_VALUE);
}

void ApplyConnectParam(CmdLine& table)
{
    if (!table.IsSet("+connect"))
        return;
    if (const char* address = table.GetConnectAddress())
        ParseServerAddress(address);
}
