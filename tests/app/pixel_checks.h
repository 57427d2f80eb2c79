#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <ostream>

// Colours in test failures as (r, g, b).
inline void PrintTo(const QColor& color, std::ostream* out) {
  *out << "(" << color.red() << ", " << color.green() << ", " << color.blue() << ")";
}

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace segregation::test {

// The smallest rectangle holding every pixel of `image` (within `area`) that has `color`.
inline QRect PixelsOfColor(const QImage& image, QColor color, QRect area) {
  QRect found;
  const QRgb wanted = color.rgb();
  area = area.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((image.pixel(x, y) | 0xFF000000u) == (wanted | 0xFF000000u)) {
        found |= QRect(x, y, 1, 1);
      }
    }
  }
  return found;
}

// The smallest rectangle holding every dark pixel of `image` within `area`: the ink of black text,
// antialiased edges included.
inline QRect DarkPixels(const QImage& image, QRect area, int maxLightness = 160) {
  QRect found;
  area = area.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y).lightness() <= maxLightness) {
        found |= QRect(x, y, 1, 1);
      }
    }
  }
  return found;
}

inline QColor PixelAt(const QImage& image, int x, int y) {
  return image.pixelColor(x, y).toRgb();
}

}  // namespace segregation::test
