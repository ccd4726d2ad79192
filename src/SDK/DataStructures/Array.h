#pragma once
// Array<T>: the engine's growable array.
// Contract: allocates nothing until the first element is added; grows to the smallest power of two (at least
// 32) above the count and never shrinks until Free or destruction. Storage is constructed for the whole
// capacity and elements are copied by assignment, so T needs a default constructor and assignment.
// Indexing and Last are not range-checked (callers keep 0..count-1 and call Last on a non-empty array);
// Add/Insert/Remove keep the order of the other elements. Single-threaded: callers lock when they share one.
#include "SDK/utils/Debug.h"

#include <utility>

template <typename T>
class Array
{
public:
    T* items = nullptr;
    int count = 0;
    int capacity = 0;
    // Written by Sort: entry k is the position that the element now at k held before the sort.
    int* sortIndex = nullptr;
    int sortIndexCapacity = 0;

    Array() = default;
    Array(const Array& other) { CopyFrom(other.items, other.count); }
    Array(Array&& other) noexcept { Steal(other); }
    virtual ~Array() { Free(); }

    Array& operator=(const Array& other)
    {
        if (this != &other)
            CopyFrom(other.items, other.count);
        return *this;
    }
    Array& operator=(Array&& other) noexcept
    {
        if (this != &other)
        {
            Free();
            Steal(other);
        }
        return *this;
    }

    // Copies n values from a plain array (storage reallocated only when it must grow).
    void Assign(const T* values, int n) { CopyFrom(values, n); }

    // Sets the count to max(n, 0), keeping the contents; grows (copying) when n exceeds the capacity.
    void SetSize(int n)
    {
        if (n < 0)
            n = 0;
        if (n > capacity)
        {
            int newCapacity = 32;
            while (newCapacity <= n)
                newCapacity *= 2;
            T* grown = new T[newCapacity];
            for (int i = 0; i < count; ++i)
                grown[i] = std::move(items[i]);
            delete[] items;
            items = grown;
            capacity = newCapacity;
            FreeSortIndex();
        }
        count = n;
    }

    // Sets the count to n for a caller that refills every element: when n exceeds the capacity the old
    // contents are dropped (nothing is copied).
    void SetCapacity(int n)
    {
        KV_ASSERT(n >= 0);
        if (n < 0)
            n = 0;
        if (n > capacity)
        {
            Free();
            int newCapacity = 32;
            while (newCapacity < n)
                newCapacity *= 2;
            items = new T[newCapacity];
            capacity = newCapacity;
        }
        count = n;
    }

    void Add(const T& x)
    {
        if (count < capacity)
        {
            items[count++] = x;
            return;
        }
        T copy(x); // x may live in the storage that SetSize is about to replace
        SetSize(count + 1);
        items[count - 1] = std::move(copy);
    }

    // Moves the elements from index on one place up; index must lie in 0..count (reported and clamped).
    void Insert(int index, const T& x)
    {
        KV_ASSERT(index >= 0 && index <= count);
        if (index < 0)
            index = 0;
        if (index > count)
            index = count;
        T copy(x);
        SetSize(count + 1);
        for (int i = count - 1; i > index; --i)
            items[i] = std::move(items[i - 1]);
        items[index] = std::move(copy);
    }

    void PushFront(const T& x) { Insert(0, x); }

    // Removes the first element equal to x; nothing when x is absent.
    void Remove(const T& x)
    {
        int at = IndexOf(x);
        if (at >= 0)
            RemoveAt(at);
    }

    // Nothing for an index outside 0..count-1.
    void RemoveAt(int index)
    {
        if (index < 0 || index >= count)
            return;
        for (int i = index; i < count - 1; ++i)
            items[i] = std::move(items[i + 1]);
        --count;
    }

    int IndexOf(const T& x) const
    {
        for (int i = 0; i < count; ++i)
            if (items[i] == x)
                return i;
        return -1;
    }
    bool Contains(const T& x) const { return IndexOf(x) >= 0; }

    // Returns the former last element; an empty array reports and gives a default value.
    T Pop()
    {
        KV_ASSERT(count > 0);
        if (count <= 0)
            return T();
        --count;
        return items[count];
    }

    // Returns the first element and removes it; an empty array is left unchanged (default value returned).
    T PopFront()
    {
        if (count <= 0)
            return T();
        T first = items[0];
        RemoveAt(0);
        return first;
    }

    void Clear() { count = 0; }

    void Free()
    {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
        FreeSortIndex();
    }

    int Length() const { return count; }
    bool IsEmpty() const { return count == 0; }
    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }
    T& Last() { return items[count - 1]; }
    const T& Last() const { return items[count - 1]; }

    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

    // Quicksort with a middle pivot; compare(const T*, const T*) returns <0, 0 or >0. Equal elements may
    // change order. Fills sortIndex with the former positions.
    template <typename Compare>
    void Sort(Compare compare)
    {
        if (!sortIndex || sortIndexCapacity < count)
        {
            FreeSortIndex();
            sortIndexCapacity = count > 0 ? count : 1;
            sortIndex = new int[sortIndexCapacity];
        }
        for (int i = 0; i < count; ++i)
            sortIndex[i] = i;
        SortRange(0, count - 1, compare);
    }

private:
    void Steal(Array& other)
    {
        items = other.items;
        count = other.count;
        capacity = other.capacity;
        sortIndex = other.sortIndex;
        sortIndexCapacity = other.sortIndexCapacity;
        other.items = nullptr;
        other.sortIndex = nullptr;
        other.count = other.capacity = other.sortIndexCapacity = 0;
    }

    void CopyFrom(const T* values, int n)
    {
        if (n > capacity && values >= items && values < items + capacity)
        {
            Array keep(*this); // copying from our own storage, which is about to be replaced
            CopyFrom(keep.items + (values - items), n);
            return;
        }
        SetCapacity(n);
        for (int i = 0; i < n; ++i)
            items[i] = values[i];
    }

    void FreeSortIndex()
    {
        delete[] sortIndex;
        sortIndex = nullptr;
        sortIndexCapacity = 0;
    }

    void SwapAt(int a, int b)
    {
        if (a == b)
            return;
        std::swap(items[a], items[b]);
        std::swap(sortIndex[a], sortIndex[b]);
    }

    template <typename Compare>
    void SortRange(int low, int high, Compare& compare)
    {
        while (low < high)
        {
            SwapAt((low + high) / 2, low);
            int j = low + 1;
            int i = high;
            for (;;)
            {
                while (j <= high && compare(&items[j], &items[low]) < 1)
                    ++j;
                while (i > low && compare(&items[i], &items[low]) > 0)
                    --i;
                if (j >= i)
                    break;
                SwapAt(j, i);
            }
            SwapAt(low, i);
            // Recurse into the smaller side and loop on the larger one to bound the stack depth.
            if (i - low < high - i)
            {
                SortRange(low, i - 1, compare);
                low = i + 1;
            }
            else
            {
                SortRange(i + 1, high, compare);
                high = i - 1;
            }
        }
    }
};
