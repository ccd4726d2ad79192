#pragma once
// IShiny: an item that can play a timed shine sweep. The menu frames keep a list of them and start one now
// and then (BaseMenuFrame::UpdateShine).

class IShiny
{
public:
    virtual ~IShiny() = default;
    // Starts a sweep that waits delay seconds, then runs for duration seconds.
    virtual void StartShine(float delay, float duration) = 0;
    // True from StartShine until delay + duration have passed.
    virtual bool IsShining() = 0;
};
