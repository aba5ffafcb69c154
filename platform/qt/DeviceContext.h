// DeviceContext: the surface behind an HDC, which CPaintDC, DrawIcon and the default erasing of
// a dialog paint on.
#pragma once

class QPainter;

namespace platform {

// A painter borrowed for one paint: the widget's during a real paint, an image's otherwise.
class DeviceContext {
public:
    QPainter* painter = nullptr;
};

}  // namespace platform
