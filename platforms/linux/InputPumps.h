#pragma once
// The input layer's SDL side: the event hook, the mouse update and the main loop's input steps.
#include <SDL.h>

struct WindowParams;

// Keyboard, text and controller events of SDL's queue (the window events are the event pump's).
void HandleInputEvent(const SDL_Event& event);
// Mouse, game controller and joystick button events into the mouse and pad records, which show each press
// and release for at least one frame; false for any other event.
bool HandleButtonEvent(const SDL_Event& event);
// Takes the pad button events SDL queued since the last pump (the frame end's joystick update makes them)
// out of SDL's queue into the pad records, so that the pad polls right after see them.
void DrainPadButtonEvents();
// Reads the system mouse into the pointer state, posts pointer events, captures and re-centres the
// pointer during gameplay.
void UpdateMouse(WindowParams* params);
// The main loop's input tail: the active-device switch with the snapshot rolls, the joystick update, the
// key copy and the polls of both pads.
void InputFrameEnd();
// Installs the key tables, the mouse update, the input tail and the event hook into the restart pass.
void RegisterInputPassSteps();
// Alt flags, capture and cursor flags back to their start values (tests).
void ResetInputPumpState();
