#pragma once
// The widths of the texts measured in one font, kept: the figures, grades and headings a report
// repeats on every page are measured once. Emptied when it holds 20,000 texts.
#include <QFontMetricsF>
#include <QHash>
#include <QString>

namespace qv::report {

class TextWidths {
 public:
  double of(const QString& text, const QFontMetricsF& metrics) {
    if (const auto it = known_.constFind(text); it != known_.cend()) return *it;
    if (known_.size() >= kMost) known_.clear();
    return *known_.insert(text, metrics.horizontalAdvance(text));
  }

 private:
  static constexpr qsizetype kMost = 20000;
  QHash<QString, double> known_;
};

}  // namespace qv::report
