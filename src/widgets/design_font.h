#pragma once

// The fonts of the document window's controls, named as the window's design
// names them: a face ("System" for the interface font, "SmallSystem" for its
// small variant, or a family name), a size (0: the face's standard size) and
// bold. The window's design measures everything in units of one logical
// pixel, its font sizes too: a size of 12 is a font 12 pixels high, which is
// what keeps a text inside the box the design gives it.

#include <QFont>
#include <QString>

namespace designfont {

inline constexpr const char *kSystem = "System";
inline constexpr const char *kSmallSystem = "SmallSystem";

// The font for the face, size and weight, built on QApplication::font().
// The small system font's standard size is one point below the interface
// font's.
QFont font(const QString &face, int size = 0, bool bold = false);

// The monospaced face of the console and the details pane at the size: the
// desktop's fixed-width font, or, when that one turns out not to be
// monospaced, the first monospaced face installed of a few common ones.
QFont fixedFont(int size);
// The same, starting from the given candidate instead of the desktop's font.
QFont fixedFontFrom(const QFont &candidate, int size);

// Whether the font gives "i" and "W" the same advance.
bool isMonospaced(const QFont &font);

} // namespace designfont
