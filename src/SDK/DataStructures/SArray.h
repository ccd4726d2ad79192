#pragma once
// SArray<T>: the serializer's owning array of pointers to described objects (T derives from Serializable).
// Contract: the array owns its items; Clear (and the destructor) deletes every non-null item and frees the
// storage. Capacity grows 16, 32, 64, ... as items are pushed. Get reports an index past the end and then
// answers null. Order of pushes is kept. Single-threaded.
#include "SDK/utils/Debug.h"

class Serializable;

// The type-free face the serializers use to fill and walk an array whose element class they only know by name.
class SArrayBase
{
public:
    virtual void Clear() = 0;
    virtual void Push(Serializable* item) = 0;
    virtual Serializable* Get(int index) = 0;
    // True when item is of the element class (a text file may name any registered class for an element).
    virtual bool Accepts(Serializable* item) const = 0;

    int Length() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }

protected:
    SArrayBase() = default;
    ~SArrayBase() = default;

    int m_size = 0;
    int capacity = 0;
};

template <typename T>
class SArray : public SArrayBase
{
public:
    T** items = nullptr;

    SArray() = default;
    SArray(const SArray&) = delete; // owning: a copy would delete the items twice
    SArray& operator=(const SArray&) = delete;
    virtual ~SArray() { Clear(); }

    void Clear() override
    {
        for (int i = 0; i < m_size; ++i)
            delete items[i];
        delete[] items;
        items = nullptr;
        m_size = 0;
        capacity = 0;
    }

    // Takes ownership of an item created from its class name (the caller made sure it is a T).
    // The casts are guarded so that the container also builds for element types outside the Serializable
    // family (the type-free face then neither takes nor gives items).
    void Push(Serializable* item) override
    {
        if constexpr (requires { static_cast<T*>(item); })
            PushItem(static_cast<T*>(item));
    }

    bool Accepts(Serializable* item) const override
    {
        if constexpr (requires { dynamic_cast<T*>(item); })
            return item && dynamic_cast<T*>(item) != nullptr;
        else
            return false;
    }

    Serializable* Get(int index) override
    {
        if constexpr (requires(T* t) { static_cast<Serializable*>(t); })
            return static_cast<Serializable*>(At(index));
        else
            return nullptr;
    }

    void PushItem(T* item)
    {
        if (m_size >= capacity)
        {
            int newCapacity = capacity < 8 ? 16 : capacity * 2;
            T** grown = new T*[newCapacity];
            for (int i = 0; i < m_size; ++i)
                grown[i] = items[i];
            delete[] items;
            items = grown;
            capacity = newCapacity;
        }
        items[m_size++] = item;
    }

    // The item at index; null (after a report) for an index at or past the end.
    T* At(int index) const
    {
        KV_ASSERT_MSG(index < m_size, "Expression: index < m_size");
        if (index < 0 || index >= m_size)
            return nullptr;
        return items[index];
    }

    int Capacity() const { return capacity; }

    // Deletes the item at index and moves the later ones down one place (order kept).
    void RemoveAt(int index)
    {
        if (index < 0 || index >= m_size)
            return;
        delete items[index];
        for (int i = index; i + 1 < m_size; ++i)
            items[i] = items[i + 1];
        items[--m_size] = nullptr;
    }

    T** begin() { return items; }
    T** end() { return items + m_size; }
    T* const* begin() const { return items; }
    T* const* end() const { return items + m_size; }
};
