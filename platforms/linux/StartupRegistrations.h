#pragma once
// Start-up registrations, run by a static initialiser before the entry function (and safe to call again).
void RunStartupRegistrations();
// Masks every floating-point exception (x87 and SSE), denormal operands included.
void SetStartupFloatingPointMask();
