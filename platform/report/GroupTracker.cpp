/*
 * Compares each row's group keys with those of the row before, outermost first, and reports the
 * first level that differs.
 */
#include "platform/report/GroupTracker.h"

namespace qv::report {

bool GroupTracker::sameKey(const QVariant& a, const QVariant& b) {
  // A null key and an empty text count as one group.
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() || a.toString().isEmpty() == b.toString().isEmpty();
  if (a.typeId() == b.typeId()) return a == b;
  return a.toString() == b.toString();
}

int GroupTracker::feed(const QVector<QVariant>& keys) {
  if (!started_) {
    started_ = true;
    keys_ = keys;
    return 0;
  }
  int level = levels_;
  for (int i = 0; i < levels_ && i < keys.size(); ++i)
    if (i >= keys_.size() || !sameKey(keys_[i], keys[i])) {
      level = i;
      break;
    }
  keys_ = keys;
  return level;
}

}  // namespace qv::report
