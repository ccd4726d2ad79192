#pragma once
// Singleton<T>: gives class T one global instance. The constructor records the object, the destructor forgets
// it; whoever creates the object owns it (creation and teardown order stay with the start-up code).
template <typename T>
class Singleton
{
public:
    Singleton() { s_instance = static_cast<T*>(this); }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
    virtual ~Singleton()
    {
        if (s_instance == static_cast<T*>(this))
            s_instance = nullptr;
    }

    // The live instance, or null when none exists.
    static T* GetInstance() { return s_instance; }

private:
    inline static T* s_instance = nullptr;
};
