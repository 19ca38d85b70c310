#pragma once
// The group logic of the renderer: given the key values of the groups (outermost first) for each
// row in turn, tells which groups close before the row and which open with it.
#include <QVariant>
#include <QVector>

namespace qv::report {

class GroupTracker {
 public:
  explicit GroupTracker(int levels = 0) : levels_(levels) {}
  void reset() {
    keys_.clear();
    started_ = false;
  }
  int levels() const { return levels_; }
  bool started() const { return started_; }

  // Feeds the keys of the next row. Returns the outermost level that changes: 0 for the first
  // row (every group opens), levels() when no group changes. Groups from that level inward close
  // (except before the first row) and open again.
  int feed(const QVector<QVariant>& keys);

  // Two keys are the same group when they compare equal as values, or as text when of
  // different types (a number 5 and the text "5" are one group).
  static bool sameKey(const QVariant& a, const QVariant& b);

 private:
  int levels_;
  QVector<QVariant> keys_;
  bool started_ = false;
};

}  // namespace qv::report
