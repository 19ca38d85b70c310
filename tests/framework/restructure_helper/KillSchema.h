#pragma once
// The table the restructure kill test reshapes, before and after, shared by the test and the
// program it kills.
#include "framework/DBStructureEngine.h"

namespace killtest {

inline TDBStructure PupilBefore() {
  TDBStructure d(QStringLiteral("Pupil"));
  d.AddField(QStringLiteral("Code"), FieldType::String, 10, true);
  d.AddField(QStringLiteral("Name"), FieldType::String, 20);
  d.AddField(QStringLiteral("Age"), FieldType::Smallint);
  d.AddField(QStringLiteral("Fee"), FieldType::Currency);
  d.AddField(QStringLiteral("BDate"), FieldType::Date);
  d.AddField(QStringLiteral("Note"), FieldType::Memo);
  d.AddIndex(QString(), QStringLiteral("Code"), ixPrimary);
  d.AddIndex(QStringLiteral("ByName"), QStringLiteral("Name;Code"));
  return d;
}

// A column added in the middle, a wider name, the memo as text, one more index.
inline TDBTableList SchemaAfter() {
  TDBTableList l;
  TDBStructure& d = l.Add(QStringLiteral("Pupil"));
  d.AddField(QStringLiteral("Code"), FieldType::String, 10, true);
  d.AddField(QStringLiteral("Class"), FieldType::String, 2);
  d.AddField(QStringLiteral("Name"), FieldType::String, 40);
  d.AddField(QStringLiteral("Age"), FieldType::Smallint);
  d.AddField(QStringLiteral("Fee"), FieldType::Currency);
  d.AddField(QStringLiteral("BDate"), FieldType::Date);
  d.AddField(QStringLiteral("Note"), FieldType::String, 60);
  d.AddIndex(QString(), QStringLiteral("Code"), ixPrimary);
  d.AddIndex(QStringLiteral("ByName"), QStringLiteral("Name;Code"));
  d.AddIndex(QStringLiteral("ByAge"), QStringLiteral("Age;Code"), ixDescending);
  return l;
}

}  // namespace killtest
