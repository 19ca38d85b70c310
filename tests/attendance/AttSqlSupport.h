#pragma once
// Statements and counts on a test school's database, shared by the attendance tests' schools
// (abstest, stafftest): a file that uses both schools' helpers sees one Exec and one Count.
#include <QString>
#include <QVariantList>

#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"

namespace atttest {

inline void Exec(TdmMain& main, const char* sql, const QVariantList& params = {}) {
  main.db->ExecuteNonQuery(QString::fromLatin1(sql), params);
}
inline int Count(TdmMain& main, const char* sql, const QVariantList& params = {}) {
  return main.db->Scalar(QString::fromLatin1(sql), params).toInt();
}

}  // namespace atttest
