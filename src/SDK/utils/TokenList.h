#pragma once
// TokenList: a list of unique, non-empty tokens written as one text with '|' between them
// ("tracks|turret|flag"). Contract: insertion order is kept, comparison is exact (case-sensitive), at most
// 512 tokens and 8,192 bytes of token text (each token plus its terminator); a token that does not fit is
// reported and left out. No heap use.
class TokenList
{
public:
    static constexpr int kTextBytes = 8192;
    static constexpr int kMaxTokens = 512;

    TokenList() = default;
    explicit TokenList(const char* text) { Parse(text); }

    // Clears the list, then adds every non-empty '|'-separated token not yet present.
    void Parse(const char* text);
    // Ignored when null, empty or already present.
    void Add(const char* token);
    // Index of the token, or -1.
    int Find(const char* token) const;
    // Writes the tokens separated by '|' (at most capacity - 1 characters and a terminator); returns the length.
    int Join(char* destination, int capacity) const;
    void Clear()
    {
        count = 0;
        used = 0;
    }

    int Count() const { return count; }
    // The i-th token in insertion order, 0 <= i < Count().
    const char* Get(int i) const { return (i >= 0 && i < count) ? text + offsets[i] : ""; }

private:
    // Adds n characters of token without the uniqueness test.
    void AddPiece(const char* token, int n);

    char text[kTextBytes] = {};
    int offsets[kMaxTokens] = {};
    int count = 0;
    int used = 0;
};
