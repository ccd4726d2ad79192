#pragma once
// Queue<T>: a first-in first-out ring buffer.
// Contract: starts with 32 slots; one slot always stays unused, so a queue of capacity c holds c - 1 elements
// and doubles when one more is pushed, keeping the order. Pop and Peek of an empty queue report and answer the
// stale slot at the head; Get outside 0..Length()-1 reports and answers a default value. Single-threaded.
#include "SDK/utils/Debug.h"

#include <utility>

template <typename T>
class Queue
{
public:
    Queue() { Grow(32); }
    Queue(const Queue& other) { *this = other; }
    Queue& operator=(const Queue& other)
    {
        if (this == &other)
            return *this;
        delete[] items;
        items = nullptr;
        capacity = head = tail = length = 0;
        Grow(other.capacity);
        for (int i = 0; i < other.length; ++i)
            Push(other.Get(i));
        return *this;
    }
    virtual ~Queue() { delete[] items; }

    void Push(const T& value)
    {
        T copy(value); // value may live in the storage that Grow replaces
        int next = (tail + 1) % capacity;
        if (next == head)
        {
            Grow(capacity * 2);
            next = (tail + 1) % capacity;
        }
        items[tail] = std::move(copy);
        ++length;
        tail = next;
    }

    T Pop()
    {
        KV_ERROR_MSG(head != tail, "Unable to pop from empty queue.");
        if (head == tail)
            return items[head];
        T value = std::move(items[head]);
        head = (head + 1) % capacity;
        --length;
        return value;
    }

    T Peek() const
    {
        KV_ERROR_MSG(head != tail, "Unable to peek from empty queue.");
        return items[head];
    }

    // The i-th oldest element.
    T Get(int i) const
    {
        KV_ASSERT_MSG((0 <= i) && (i < Length()), "Expression: (0 <= i) && (i < Length())");
        if (i < 0 || i >= Length())
            return T();
        return items[(i + head) % capacity];
    }

    int Length() const { return length; }
    bool IsEmpty() const { return head == tail; }
    int Capacity() const { return capacity; }

    // Walks the elements from the oldest to the newest.
    class ConstIterator
    {
    public:
        ConstIterator(const Queue* queue, int i) : m_queue(queue), m_i(i) {}
        const T& operator*() const { return m_queue->items[(m_i + m_queue->head) % m_queue->capacity]; }
        ConstIterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const ConstIterator& other) const { return m_i != other.m_i; }
        bool operator==(const ConstIterator& other) const { return m_i == other.m_i; }

    private:
        const Queue* m_queue;
        int m_i;
    };
    ConstIterator begin() const { return ConstIterator(this, 0); }
    ConstIterator end() const { return ConstIterator(this, length); }

    // Drops every element and starts again with 32 slots.
    void Reset()
    {
        delete[] items;
        items = nullptr;
        capacity = head = tail = length = 0;
        Grow(32);
    }

private:
    void Grow(int newCapacity)
    {
        if (newCapacity <= 0)
            newCapacity = 32;
        T* grown = new T[newCapacity];
        int copied = 0;
        if (items)
        {
            for (int i = head; i != tail; i = (i + 1) % capacity)
                grown[copied++] = std::move(items[i]);
            delete[] items;
        }
        items = grown;
        capacity = newCapacity;
        head = 0;
        tail = copied;
    }

    T* items = nullptr;
    int capacity = 0;
    int head = 0;
    int tail = 0;
    int length = 0;
};
