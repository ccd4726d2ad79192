#pragma once
// MenuFrameSingleton: the one helper that gives every menu frame class its single instance; the frames'
// GetInstance, GetInstanceIfAny and ReleaseInstance are one-line calls into it. The one owner that releases
// them all is DestroyAllMenuFrames (MenuFrame.h), which releases listed frames until none is left; frames made
// outside the list (the quit and OK overlays) live until the process ends.
#include "SDK/Menus/MenuFrame.h"

// The one instance of a frame class: made on first use by its getter, deleted by its release (the frame's
// ReleaseInstance), after which the getter builds a new one from the data of that moment. The release works
// on the class's pointer, not on the frame it is called on, and does nothing with an empty pointer, so
// DestroyAllMenuFrames (which releases the first live frame until none is left) ends only when every frame
// class overrides ReleaseInstance with its own class's release. Frames with a private constructor make
// this class their friend. Main thread only.
template <typename Frame> class MenuFrameSingleton
{
public:
    static Frame* Get()
    {
        if (!s_instance)
            s_instance = new Frame();
        return s_instance;
    }
    static Frame* GetIfAny() { return s_instance; }
    // Deletes the class's frame (its destructor takes it off the live list) and clears the pointer.
    static void Release()
    {
        Frame* frame = s_instance;
        s_instance = nullptr;
        delete frame;
    }
    // The frame named does not matter: the class's own frame is released.
    static void Release(Frame*) { Release(); }

private:
    static inline Frame* s_instance = nullptr;
};
