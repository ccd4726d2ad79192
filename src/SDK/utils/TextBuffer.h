#pragma once
// TextBuffer: a fixed 4,096-byte text for building reports piece by piece. Contract: always zero-terminated,
// at most 4,095 characters; what does not fit is cut. No heap use.
class TextBuffer
{
public:
    static constexpr int kCapacity = 4096;

    void Clear()
    {
        length = 0;
        text[0] = 0;
    }
    // printf-style; appends what fits.
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* Text() const { return text; }
    int Length() const { return length; }

private:
    char text[kCapacity] = {};
    int length = 0;
};
