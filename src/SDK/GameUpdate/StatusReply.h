#pragma once
// The text of the last status reply (the "get_status" request), kept by the profile before it tells its
// listeners, which hear only the number it reads as. "" before any reply. Main thread only.
const char* GetLastStatusReply();
