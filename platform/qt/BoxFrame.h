// BoxFrame: the frame around an edit box and the look of its scroll bars, whole at any device
// pixel ratio.
//
// A style draws a box's frame under the box's viewport and scroll bars, one unit wide. At a ratio
// of 1.5 that unit is a pixel and a half, and the children's rounded edges paint over what is
// left of the right and bottom edges. So the frame is drawn over the children instead, on the
// device pixels that surely are the box's (see DevicePixels), in the focus colour while the box
// has the focus; and the scroll bars draw their own grooves in the same way.
#pragma once

class QAbstractScrollArea;

namespace platform {

// Gives area its frame and scroll bars; before anything connects to the area's scroll bars, which
// this replaces.
void InstallBoxFrame(QAbstractScrollArea& area);

}  // namespace platform
