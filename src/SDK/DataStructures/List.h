#pragma once
// List<T>: a circular doubly linked list with a sentinel node, for small values (usually pointers).
// Contract: PushBack/PushFront/Remove are O(1) after the search; InsertAt and RemoveAt count from 1, GetAt,
// IndexOf and Swap from 0. "Nothing there" answers are T() (null for pointers). The list owns its nodes,
// not what the values point to. The built-in cursor (ResetCursor/Next) serves one walk at a time;
// begin()/end() give independent walks. Single-threaded.
template <typename T>
class List
{
public:
    struct Node
    {
        T value{};
        Node* next = nullptr;
        Node* prev = nullptr;
    };

    class Iterator
    {
    public:
        explicit Iterator(Node* node) : m_node(node) {}
        T& operator*() const { return m_node->value; }
        Iterator& operator++()
        {
            m_node = m_node->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_node != other.m_node; }
        bool operator==(const Iterator& other) const { return m_node == other.m_node; }

    private:
        Node* m_node;
    };

    List()
    {
        m_sentinel.next = &m_sentinel;
        m_sentinel.prev = &m_sentinel;
        m_cursor = &m_sentinel;
    }
    List(const List& other) : List() { *this = other; }
    List& operator=(const List& other)
    {
        if (this == &other)
            return *this;
        Clear();
        for (const Node* n = other.m_sentinel.next; n != &other.m_sentinel; n = n->next)
            PushBack(n->value);
        return *this;
    }
    ~List() { Clear(); }

    void PushBack(const T& value) { LinkAfter(m_sentinel.prev, value); }
    void PushFront(const T& value) { LinkAfter(&m_sentinel, value); }

    // The new value becomes the n-th, counting from 1 (n <= 1 puts it first, n past the end puts it last).
    void InsertAt(const T& value, int n)
    {
        Node* at = &m_sentinel;
        for (int i = 1; i < n && at->next != &m_sentinel; ++i)
            at = at->next;
        LinkAfter(at, value);
    }

    // Removes the first node holding value; returns whether one was found.
    bool Remove(const T& value)
    {
        for (Node* n = m_sentinel.next; n != &m_sentinel; n = n->next)
        {
            if (n->value == value)
            {
                Unlink(n);
                return true;
            }
        }
        return false;
    }

    // Removes the n-th node, counting from 1; nothing when n is outside 1..Count().
    void RemoveAt(int n)
    {
        if (m_count == 0 || m_count < n || n < 1)
            return;
        Node* at = &m_sentinel;
        for (int i = 0; i < n; ++i)
            at = at->next;
        if (at != &m_sentinel)
            Unlink(at);
    }

    T PopFront()
    {
        if (m_count == 0)
            return T();
        T value = m_sentinel.next->value;
        Unlink(m_sentinel.next);
        return value;
    }

    // The value at index n, counting from 0; T() outside 0..Count()-1.
    T GetAt(int n) const
    {
        Node* at = NodeAt(n);
        return at ? at->value : T();
    }

    bool Contains(const T& value) const { return IndexOf(value) >= 0; }
    int IndexOf(const T& value) const
    {
        int i = 0;
        for (const Node* n = m_sentinel.next; n != &m_sentinel; n = n->next, ++i)
            if (n->value == value)
                return i;
        return -1;
    }

    // Exchanges the places of the n-th and the m-th node (counting from 0); nothing when either is missing.
    void Swap(int n, int m)
    {
        Node* a = NodeAt(n);
        Node* b = NodeAt(m);
        if (!a || !b || a == b)
            return;
        if (a->next == b)
            MoveAfter(a, b);
        else if (b->next == a)
            MoveAfter(b, a);
        else
        {
            Node* afterB = b->prev;
            MoveAfter(b, a->prev);
            MoveAfter(a, afterB);
        }
    }

    void Clear()
    {
        Node* n = m_sentinel.next;
        while (n != &m_sentinel)
        {
            Node* next = n->next;
            delete n;
            n = next;
        }
        m_sentinel.next = &m_sentinel;
        m_sentinel.prev = &m_sentinel;
        m_cursor = &m_sentinel;
        m_count = 0;
    }

    bool IsEmpty() const { return m_count == 0; }
    int Count() const { return m_count; }

    void ResetCursor() { m_cursor = m_sentinel.next; }
    // The value under the cursor, moving it on; at the end answers T() and puts the cursor back on the first.
    T Next()
    {
        if (m_cursor == &m_sentinel)
        {
            m_cursor = m_sentinel.next;
            return T();
        }
        T value = m_cursor->value;
        m_cursor = m_cursor->next;
        return value;
    }

    Iterator begin() { return Iterator(m_sentinel.next); }
    Iterator end() { return Iterator(&m_sentinel); }

private:
    Node* NodeAt(int n) const
    {
        if (n < 0 || n >= m_count)
            return nullptr;
        Node* at = m_sentinel.next;
        for (int i = 0; i < n; ++i)
            at = at->next;
        return at;
    }

    void LinkAfter(Node* at, const T& value)
    {
        Node* node = new Node;
        node->value = value;
        node->prev = at;
        node->next = at->next;
        at->next->prev = node;
        at->next = node;
        ++m_count;
    }

    // Takes node out of the ring (without freeing it) and links it after 'at'.
    static void MoveAfter(Node* node, Node* at)
    {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        node->prev = at;
        node->next = at->next;
        at->next->prev = node;
        at->next = node;
    }

    void Unlink(Node* node)
    {
        if (m_cursor == node)
            m_cursor = node->next;
        node->prev->next = node->next;
        node->next->prev = node->prev;
        delete node;
        --m_count;
    }

    Node m_sentinel;
    Node* m_cursor;
    int m_count = 0;
};
