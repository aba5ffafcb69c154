#include "platform/CString.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

CString::CString(const char* psz) : CString(std::string_view(psz ? psz : "")) {}

CString::CString(const char* pch, int nLength)
    : CString(std::string_view(pch, static_cast<std::size_t>(std::max(nLength, 0)))) {}

CString::CString(std::string_view bytes) { Append(bytes.data(), bytes.size()); }

CString::CString(const CString& other) : CString(other.View()) {}

CString::CString(CString&& other) noexcept
    : m_pData(std::move(other.m_pData)),
      m_nLength(std::exchange(other.m_nLength, 0)),
      m_nCapacity(std::exchange(other.m_nCapacity, 0)) {}

CString& CString::operator=(const CString& other) {
    if (this != &other) {
        SetLength(0);
        Append(other.m_pData.get(), other.m_nLength);
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    m_pData = std::move(other.m_pData);
    m_nLength = std::exchange(other.m_nLength, 0);
    m_nCapacity = std::exchange(other.m_nCapacity, 0);
    return *this;
}

CString& CString::operator=(const char* psz) {
    // psz may point into this text, so build the new one before letting the old one go.
    CString copy(psz);
    return *this = std::move(copy);
}

void CString::Reserve(std::size_t nCapacity) {
    if (nCapacity <= m_nCapacity) return;
    // Lengths are ints in the classic interface; a longer text could not report its own length.
    if (nCapacity > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("CString: text too long");
    // Not value-initialised: a buffer that is about to be overwritten should not be touched first.
    std::unique_ptr<char[]> pNew(new char[nCapacity + 1]);
    if (m_nLength) std::memcpy(pNew.get(), m_pData.get(), m_nLength);
    pNew[m_nLength] = '\0';
    m_pData = std::move(pNew);
    m_nCapacity = nCapacity;
}

void CString::SetLength(std::size_t nLength) {
    if (!m_pData) {
        if (nLength == 0) return;
        Reserve(nLength);
    }
    m_nLength = nLength;
    m_pData[m_nLength] = '\0';
}

void CString::Append(const char* pch, std::size_t nLength) {
    if (nLength == 0) return;
    const std::size_t nNew = m_nLength + nLength;
    if (nNew > m_nCapacity) {
        // pch may point into our own text; the copy of it in the new block is read instead.
        const bool bSelf = m_pData && pch >= m_pData.get() && pch < m_pData.get() + m_nLength;
        const std::size_t nOffset = bSelf ? static_cast<std::size_t>(pch - m_pData.get()) : 0;
        constexpr std::size_t kMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
        Reserve(std::max(nNew, std::min(m_nCapacity * 2, kMax)));
        if (bSelf) pch = m_pData.get() + nOffset;
    }
    std::memmove(m_pData.get() + m_nLength, pch, nLength);
    SetLength(nNew);
}

char* CString::GetBuffer(int nMinBufLength) {
    Reserve(std::max<std::size_t>(static_cast<std::size_t>(std::max(nMinBufLength, 0)), 1));
    return m_pData.get();
}

char* CString::GetBufferSetLength(int nNewLength) {
    char* p = GetBuffer(nNewLength);
    SetLength(static_cast<std::size_t>(std::max(nNewLength, 0)));
    return p;
}

void CString::ReleaseBuffer(int nNewLength) {
    SetLength(std::min(static_cast<std::size_t>(std::max(nNewLength, 0)), m_nCapacity));
}

void CString::Preallocate(int nLength) { Reserve(static_cast<std::size_t>(std::max(nLength, 0))); }

CString& CString::operator+=(char ch) {
    Append(&ch, 1);
    return *this;
}

CString& CString::operator+=(const char* psz) {
    if (psz) Append(psz, std::strlen(psz));
    return *this;
}

CString& CString::operator+=(const CString& str) {
    // Appending a text to itself: the length is read before the append changes it.
    Append(str.GetString(), str.m_nLength);
    return *this;
}

CString& CString::operator+=(std::string_view bytes) {
    Append(bytes.data(), bytes.size());
    return *this;
}

void CString::MakeUpper() {
    char* p = m_pData.get();
    for (std::size_t i = 0; i < m_nLength; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        // Branch-free so that the loop vectorises; only 0x61-0x7A move.
        p[i] = static_cast<char>(c - ((static_cast<unsigned>(c - 'a') < 26u) ? 0x20 : 0));
    }
}
