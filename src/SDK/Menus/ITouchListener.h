#pragma once
// Pointer, key and back input as the screens receive it. Every operation does nothing in the base.
class ITouchListener
{
public:
    virtual ~ITouchListener() = default;
    virtual void OnTouchDown(int /*pointerId*/, int /*x*/, int /*y*/) {}
    virtual void OnTouchUp(int /*pointerId*/, int /*x*/, int /*y*/) {}
    virtual void OnTouchMove(int /*pointerId*/, int /*x*/, int /*y*/) {}
    virtual void OnBack() {}
    virtual void OnInput4() {}
    virtual void OnInputCancel(int /*value*/) {}
    virtual void OnInput6(int /*pointerId*/, float /*a*/, float /*b*/) {}
    virtual void OnInput7(int /*pointerId*/, float /*a*/, float /*b*/) {}
};
