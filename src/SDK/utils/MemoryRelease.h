#pragma once
// Hands the allocator's free pages back to the system. The loads keep what they free for their next
// buffers (see the allocator settings of the program's start), which spares them fresh pages; once a load
// is wholly over the memory it no longer uses goes back. Main thread.
void ReturnFreeMemoryToSystem();
