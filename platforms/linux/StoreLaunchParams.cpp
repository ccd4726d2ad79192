// The store's launch parameters on the command line.
#include "SDK/utils/CmdLine.h"
#include "SDK/utils/StoreGlue.h"

void AddStoreLaunchParams(CmdLine& table)
{
    // The help table shows what each one is for.
    table.Add("+connect", "<address>:<port>  join the game server at that address", CmdLine::TAKES_VALUE);
    table.Add("+connect_lobby", "<lobby id>  join that lobby", CmdLine::TAKES_VALUE);
    table.Add("+password", "<password>  the password of the server given with +connect", CmdLine::TAKES_VALUE);
}

void ApplyConnectParam(CmdLine& table)
{
    if (!table.IsSet("+connect"))
        return;
    if (const char* address = table.GetConnectAddress())
        ParseServerAddress(address);
}
