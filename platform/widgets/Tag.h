#pragma once
// The Tag of a control, a dataset or a field: an integer the system's rules give meaning to
// (1 = key, enabled only while inserting; 8 supervisor inserting or service user; 9 service user;
// negative = first focus; 99 = left alone). On widgets it is the dynamic property "Tag", so any
// QObject carries one without a subclass; a missing property reads as 0.
#include <QObject>
#include <QVariant>

namespace qv::widgets {

inline int GetTag(const QObject* o) {
  if (!o) return 0;
  const QVariant v = o->property("Tag");
  return v.isValid() ? v.toInt() : 0;
}
inline void SetTag(QObject* o, int tag) {
  if (o) o->setProperty("Tag", tag);
}
inline bool HasTag(const QObject* o) { return o && o->property("Tag").isValid(); }

}  // namespace qv::widgets
