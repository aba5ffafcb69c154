// CString: the byte text that carries a box's contents through the program.
//
// A value string of 8-bit bytes in the boxes' narrow encoding (UTF-8 here). It never interprets
// characters. Where it departs from the classic class-library string it stands in for:
//  1. A zero byte is an ordinary byte. Length is kept, never found by searching for a terminator,
//     so "A\0B" is three bytes long everywhere, including towards a box.
//  2. ReleaseBuffer takes the new length explicitly; there is no "find the terminator" default.
//  3. MakeUpper changes only the ASCII letters a-z, byte by byte, whatever the locale.
//  4. No reference counting: copies are deep, moves are free. Appends grow the storage
//     geometrically, so building a text by appends is linear.
//  5. A text is at most INT_MAX bytes long; growing past that throws std::length_error.
//  6. There is no implicit conversion to a C string; GetString() is explicit and the bytes it
//     points at are followed by a zero that is not part of the text.
#pragma once

#include <compare>
#include <cstddef>
#include <memory>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* psz);  // NOLINT(google-explicit-constructor): classic literal conversion
    CString(const char* pch, int nLength);
    explicit CString(std::string_view bytes);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* psz);
    ~CString() = default;

    int GetLength() const { return static_cast<int>(m_nLength); }
    bool IsEmpty() const { return m_nLength == 0; }
    void Empty() { SetLength(0); }

    // Bytes [0, GetLength()) followed by a zero byte; valid until the next change.
    const char* GetString() const { return m_pData ? m_pData.get() : ""; }
    std::string_view View() const { return {GetString(), m_nLength}; }
    char GetAt(int nIndex) const { return m_pData[static_cast<std::size_t>(nIndex)]; }

    // Writable storage for at least nMinBufLength bytes; the current bytes are kept, bytes past
    // them are unspecified. Finish with ReleaseBuffer(n) to say how many are now the text.
    char* GetBuffer(int nMinBufLength);
    char* GetBuffer() { return GetBuffer(GetLength()); }
    // Storage of exactly nNewLength text bytes, contents past the old length unspecified.
    char* GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength);

    // Capacity for nLength bytes, so that appends up to it do not reallocate.
    void Preallocate(int nLength);

    CString& operator+=(char ch);
    CString& operator+=(const char* psz);
    CString& operator+=(const CString& str);
    CString& operator+=(std::string_view bytes);

    // Upper-cases a-z in place; every other byte stays as it is.
    void MakeUpper();

    // Replaces the text with string resource nID; returns false (and leaves the text empty) if
    // there is no such string. Looks in the resource registry (platform/Resources.h).
    bool LoadString(unsigned int nID);

    friend bool operator==(const CString& a, const CString& b) { return a.View() == b.View(); }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) {
        return a.View() <=> b.View();
    }

private:
    void Reserve(std::size_t nCapacity);
    void SetLength(std::size_t nLength);
    void Append(const char* pch, std::size_t nLength);

    std::unique_ptr<char[]> m_pData;  // m_nCapacity + 1 bytes (room for the terminator)
    std::size_t m_nLength = 0;
    std::size_t m_nCapacity = 0;
};
