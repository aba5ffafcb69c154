"""Where a dialog's controls are on the screen, worked out from its template and window size.

The program lays its dialogs out in dialog units and draws its own frame: a 3 px border all round
and a caption bar as tall as the taller of the 16 px icon and a line of the desktop's title font,
plus 3 px above and below, the last of them a hairline. A dialog unit is a quarter of the average character width across and an
eighth of the dialog font's line height down. The caption's height is read off a screenshot
(caption_height), and with it the window's outer size gives both scales, so the test clicks where
a person would see the control, whatever fonts the machine resolved.
"""

BORDER = 3
ICON = 16
CAPTION_PAD = 3
ICON_LEFT = CAPTION_PAD + 1


class DialogLayout:
    def __init__(self, geometry, units_wide, units_high, caption):
        self.x, self.y, self.width, self.height = geometry[:4]
        inner_height = self.height - 2 * BORDER
        self.scale_x = (self.width - 2 * BORDER) / units_wide
        self.caption = caption
        self.scale_y = (inner_height - self.caption) / units_high

    def rect(self, left, top, width, height):
        """A control's rectangle in dialog units, as (x, y, w, h) on the screen."""
        return (self.x + BORDER + left * self.scale_x,
                self.y + BORDER + self.caption + top * self.scale_y,
                width * self.scale_x, height * self.scale_y)

    def centre(self, left, top, width, height):
        x, y, w, h = self.rect(left, top, width, height)
        return x + w / 2, y + h / 2

    def relative(self, rect):
        """A screen rectangle relative to the window's top-left corner."""
        x, y, w, h = rect
        return x - self.x, y - self.y, w, h

    def caption_icon(self):
        return (self.x + BORDER + ICON_LEFT + ICON / 2, self.y + BORDER + self.caption / 2)


def caption_height(column):
    """The caption bar's height, from the colours of one column of a window's screenshot.

    The column runs through the gap between the caption icon and the caption text, where the caption
    shows nothing but its background down to the hairline in its last row; the client area below
    has another colour again."""
    background = column[BORDER]
    for y in range(BORDER, len(column) - 1):
        if column[y] != background:
            if column[y + 1] == column[y]:
                raise ValueError("no hairline under the caption")
            return y + 1 - BORDER
    raise ValueError("no client area below the caption")


# Where caption_height's column is, from the window's left edge.
CAPTION_GAP_X = BORDER + ICON_LEFT + ICON + 2


def measure(x, window, size, path, wait_for):
    """The layout of a shown window of template size `size`, its caption measured off a screenshot
    saved at `path` (x: an XSession; wait_for: xsession's, to wait until the caption is painted)."""

    def measured():
        x.snapshot(window, path)
        try:
            return caption_height(x.column(path, CAPTION_GAP_X))
        except ValueError:
            return None

    caption = wait_for("the caption to be painted", measured)
    return DialogLayout(x.geometry(window), *size, caption)


# The templates' numbers (resources/ConverterDialog.cpp, resources/AboutBox.cpp).
CONVERTER_SIZE = (307, 211)
PLAIN_BOX = (7, 7, 293, 88)
ENCODE_BUTTON = (7, 98, 146, 13)
DECODE_BUTTON = (154, 98, 146, 13)
ENCODED_BOX = (7, 113, 293, 91)

ABOUT_SIZE = (217, 55)
ABOUT_OK = (178, 7, 32, 14)
