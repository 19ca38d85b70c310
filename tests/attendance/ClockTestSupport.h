#pragma once
// The student clock school and the register rows the student clock tests compare: 4A a morning
// class and 4B an afternoon class of the attendance school, with clock numbers (A01 1, A02 2,
// A03 3, A04 4, A06 6, A07 7, B01 11, C01 21).
#include <QSqlQuery>
#include <QStringList>
#include <utility>

#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "tests/attendance/AbsTestSupport.h"

namespace clocktest {

// The attendance school with clock numbers, 4A a morning class and 4B an afternoon class.
inline void AddClockSchool(TdmMain& main) {
  abstest::AddSchool(main);
  abstest::Exec(main, "UPDATE Class SET Session = 'M' WHERE Code = '4A'");
  abstest::Exec(main, "UPDATE Class SET Session = 'P' WHERE Code IN ('4B', '1A')");
  const char* enrol = "UPDATE Student SET BCEnrlNo = ? WHERE Code = ?";
  for (const auto& [n, code] : std::initializer_list<std::pair<int, const char*>>{
           {1, "A01"}, {2, "A02"}, {3, "A03"}, {4, "A04"}, {6, "A06"}, {7, "A07"}, {11, "B01"}, {21, "C01"}})
    abstest::Exec(main, enrol, {n, code});
}

// Every stored line "dd/MM Class ItemNo:StuID:AbsType", by date, class and item.
inline QStringList Lines(TdmMain& main) {
  QStringList out;
  QSqlQuery q = main.db->Execute(
      QStringLiteral("SELECT AbsDate, Class, ItemNo, StuID, AbsType FROM AbsentD ORDER BY AbsDate, Class, ItemNo"));
  while (q.next())
    out << QStringLiteral("%1 %2 %3:%4:%5")
               .arg(q.value(0).toDate().toString(QStringLiteral("dd/MM")), q.value(1).toString().trimmed())
               .arg(q.value(2).toInt())
               .arg(q.value(3).toString().trimmed(), q.value(4).toString());
  return out;
}
inline QStringList Registers(TdmMain& main) {
  QStringList out;
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT AbsDate, Class FROM Absent ORDER BY AbsDate, Class"));
  while (q.next()) out << q.value(0).toDate().toString(QStringLiteral("dd/MM ")) + q.value(1).toString().trimmed();
  return out;
}

}  // namespace clocktest
