#pragma once
// PriorityQueue<T>: a binary heap of T pointers (not owned). The instance's ordering function says whether
// a must come out before b; the element that comes out first sits at slot 1 (slot 0 is unused).
// Contract: ties keep a parent in place and a sinking item prefers the left child, so the order of equal
// items is deterministic but not their push order. Pop and Peek of an empty queue report and answer null.
#include "SDK/utils/Debug.h"

template <typename T>
class PriorityQueue
{
public:
    using BeforeFn = bool (*)(const T* a, const T* b);

    explicit PriorityQueue(BeforeFn before) : m_before(before) {}
    PriorityQueue(const PriorityQueue&) = delete;
    PriorityQueue& operator=(const PriorityQueue&) = delete;
    virtual ~PriorityQueue() { delete[] items; }

    void Push(T* item)
    {
        if (capacity < top + 2)
        {
            int newCapacity = capacity == 0 ? 32 : capacity * 2;
            T** grown = new T*[newCapacity];
            for (int i = 1; i <= top; ++i)
                grown[i] = items[i];
            delete[] items;
            items = grown;
            capacity = newCapacity;
        }
        int k = ++top;
        items[k] = item;
        while (k > 1 && m_before(items[k], items[k / 2]))
        {
            T* parent = items[k / 2];
            items[k / 2] = items[k];
            items[k] = parent;
            k /= 2;
        }
    }

    T* Peek() const
    {
        KV_ERROR_MSG(top > 0, "Unable to peek from empty priority queue.");
        return top > 0 ? items[1] : nullptr;
    }

    T* Pop()
    {
        KV_ERROR_MSG(top > 0, "Unable to peek from empty priority queue.");
        if (top <= 0)
            return nullptr;
        T* first = items[1];
        items[1] = items[top];
        --top;
        int k = 1;
        for (;;)
        {
            int chosen = k;
            int left = 2 * k;
            int right = left + 1;
            if (left <= top && m_before(items[left], items[chosen]))
                chosen = left;
            if (right <= top && m_before(items[right], items[chosen]))
                chosen = right;
            if (chosen == k)
                break;
            T* swapped = items[chosen];
            items[chosen] = items[k];
            items[k] = swapped;
            k = chosen;
        }
        return first;
    }

    void Clear() { top = 0; }

    // The queued items in heap order (not pop order).
    T** begin() { return items ? items + 1 : nullptr; }
    T** end() { return items ? items + 1 + top : nullptr; }
    int Length() const { return top; }
    bool IsEmpty() const { return top == 0; }

private:
    T** items = nullptr;
    int capacity = 0;
    int top = 0;
    BeforeFn m_before;
};
