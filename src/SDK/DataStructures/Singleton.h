#pragma once
// Singleton<T>: gives class T one global instance. The constructor records the object, the destructor forgets
// it; whoever creates the object owns it (creation and teardown order stay with the start-up code).
// The base pointer is kept and cast to T* on access: the base constructor runs before T exists.
template <typename T>
class Singleton
{
public:
    Singleton() { s_instance = this; }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
    virtual ~Singleton()
    {
        if (s_instance == this)
            s_instance = nullptr;
    }

    // The live instance, or null when none exists.
    static T* GetInstance() { return static_cast<T*>(s_instance); }

private:
    inline static Singleton* s_instance = nullptr;
};
