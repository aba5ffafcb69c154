"""Where a dialog's controls are on the screen, worked out from its template and window size.

The program lays its dialogs out in dialog units and draws its own frame: a 3 px border all round
and a caption bar as tall as the taller of the 16 px icon and a text line, plus 3 px above and
below. A dialog unit is a quarter of the average character width across and an eighth of the text
line height down. So the window's outer size alone gives both scales, and the test clicks where a
person would see the control, whatever font the machine resolved.
"""

BORDER = 3
ICON = 16
CAPTION_PAD = 3
ICON_LEFT = CAPTION_PAD + 1


class DialogLayout:
    def __init__(self, geometry, units_wide, units_high):
        self.x, self.y, self.width, self.height = geometry[:4]
        inner_height = self.height - 2 * BORDER
        self.scale_x = (self.width - 2 * BORDER) / units_wide
        self.caption = ICON + 2 * CAPTION_PAD
        self.scale_y = (inner_height - self.caption) / units_high
        if 8 * self.scale_y > ICON:
            # The text line, not the icon, sets the caption's height.
            self.scale_y = (inner_height - 2 * CAPTION_PAD) / (units_high + 8)
            self.caption = round(8 * self.scale_y) + 2 * CAPTION_PAD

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


# The templates' numbers (resources/ConverterDialog.cpp, resources/AboutBox.cpp).
CONVERTER_SIZE = (307, 211)
PLAIN_BOX = (7, 7, 293, 88)
ENCODE_BUTTON = (7, 98, 146, 13)
DECODE_BUTTON = (154, 98, 146, 13)
ENCODED_BOX = (7, 113, 293, 91)

ABOUT_SIZE = (217, 55)
ABOUT_OK = (178, 7, 32, 14)
