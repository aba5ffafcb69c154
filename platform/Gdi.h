// Painting and icons: device contexts, icon loading and drawing, and the system's metrics.
//
// A CPaintDC paints on whatever surface the window is being painted on: the widget during a real
// paint, or an offscreen image when a test asks for one. Departs from the classic API in that
// LoadIconA takes the numeric identifier directly.
#pragma once

#include <memory>

#include "platform/Types.h"

class CWnd;

namespace platform {
struct PaintScratch;  // a surface of a CPaintDC of its own
}  // namespace platform

class CDC {
public:
    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

private:
    // A surface of its own for when the window is not being painted just now.
    std::unique_ptr<platform::PaintScratch> m_pScratch;
};

// The icon resource nID of hInstance at the standard icon size, or null. The handle is the
// platform's shared copy: every call gives the same one, and it is never released.
HICON LoadIconA(HINSTANCE hInstance, UINT nID);

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);
int GetSystemMetrics(int nIndex);
