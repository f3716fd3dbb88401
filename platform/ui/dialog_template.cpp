#include "platform/ui/dialog_template.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace platform::ui {
namespace {

// a * b / c rounded to the nearest integer, as the host's MulDiv.
int MulDiv(int a, int b, int c) {
  long long product = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

QFont DialogFont(const std::string& family, int points) {
  QString name = QString::fromStdString(family);
  QFont font;
  if (QFontDatabase::families().contains(name)) {
    font.setFamily(name);
  } else {
    font.setFamily(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
  }
  font.setPointSize(points > 0 ? points : 8);
  return font;
}

BaseUnits UnitsForFont(const QFont& font) {
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  QFontMetrics metrics(font);
  int width = metrics.horizontalAdvance(kLetters);
  // The host averages over 52 letters and rounds half up: (w / 26 + 1) / 2.
  return {(width / 26 + 1) / 2, metrics.height()};
}

QRect ToPixels(const BaseUnits& units, int x, int y, int cx, int cy) {
  return QRect(MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4),
               MulDiv(cy, units.y, 8));
}

}  // namespace platform::ui
