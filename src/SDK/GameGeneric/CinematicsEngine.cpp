/*
 * Ends a cinematic by clearing `running` before the callback, so a listener may set it again.
 */
#include "SDK/GameGeneric/CinematicsEngine.h"

void CinematicsEngine::Stop()
{
    running = 0;
    if (listener)
        listener->OnCinematicEnd();
}
