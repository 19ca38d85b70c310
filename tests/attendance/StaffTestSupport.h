#pragma once
// The staff of the school the sign-in log, absence, note, clock and visitor tests work on.
//
// Teachers: T01 Aminah and T02 Bakar (teachers, session PAGI, clock numbers 101 and 102), T03
// Chong (a guard, session PTG, 103), T04 Devi (a teacher, session PTG, 104) and T09 Ean, a
// teacher of PAGI who quit on 31/01/2016 (109). PAGI starts at 07:30:00 from Monday to Friday
// and has no start on Saturday and Sunday; PTG starts at 00:00 every day. Holidays: 05/03/2016
// and 06/03/2016 (Saturday, Sunday) for the teachers' calendar "7", 10/03/2016 for the staff's
// calendar "8". Reasons LL (other) and CS (Cuti Sakit). Parents 800101-01-1111 (Ali, father,
// 012-3456789) and 810202-02-2222 (Siti, mother); the visitor 900303-03-3333 (Kumar, no parent).
// Visit remarks REM and MJ (Mesyuarat).
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <memory>

#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "tests/attendance/AttSqlSupport.h"
#include "framework/SysMems.h"
#include "shell/FormRegistry.h"

namespace stafftest {

// A window made as its menu item makes it for the supervisor, owned by the test.
template <class W>
std::unique_ptr<W> Open(TdmMain& main, const char* form) {
  main.Session.Supervisor = true;
  if (SysMem) SysMem->Supervisor = true;
  const FormFactory make = FindFormClass(QLatin1String(form), main);
  if (!make) return nullptr;
  std::unique_ptr<W> w(qobject_cast<W*>(make(nullptr)));
  if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
  return w;
}

using atttest::Count;
using atttest::Exec;
inline QDateTime At(int y, int m, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi, s)); }

inline const QDate Friday(2016, 3, 4);
inline const QDate Saturday(2016, 3, 5);
inline const QDate Monday(2016, 3, 7);
inline const QDate Tuesday(2016, 3, 8);
inline const QDate StaffHoliday(2016, 3, 10);

inline void AddStaff(TdmMain& main) {
  const char* tch = "INSERT INTO Teacher (Code, Name, CName, Sex, TchType, Session, BCEnrlNo, QDate) VALUES (?,?,?,?,?,?,?,?)";
  const QVariant none{QMetaType(QMetaType::QDate)};
  Exec(main, tch, {"T01", "Aminah", "", "F", "T", "PAGI", 101, none});
  Exec(main, tch, {"T02", "Bakar", "", "M", "T", "PAGI", 102, none});
  Exec(main, tch, {"T03", "Chong", "Zhong", "M", "G", "PTG", 103, none});
  Exec(main, tch, {"T04", "Devi", "", "F", "T", "PTG", 104, none});
  Exec(main, tch, {"T09", "Ean", "", "M", "T", "PAGI", 109, QDate(2016, 1, 31)});
  // Times of day are stored as time stamps of 30/12/1899.
  const QDateTime start(QDate(1899, 12, 30), QTime(7, 30));
  const QVariant noTime{QMetaType(QMetaType::QDateTime)};
  Exec(main,
       "INSERT INTO TchSess (Code, Description, TimeI_Sun, TimeI_Mon, TimeI_Tue, TimeI_Wed, TimeI_Thu, TimeI_Fri, "
       "TimeI_Sat) VALUES ('PAGI', 'Pagi', ?, ?, ?, ?, ?, ?, ?)",
       {noTime, start, start, start, start, start, noTime});
  const QDateTime midnight(QDate(1899, 12, 30), QTime(0, 0));
  Exec(main,
       "INSERT INTO TchSess (Code, Description, TimeI_Sun, TimeI_Mon, TimeI_Tue, TimeI_Wed, TimeI_Thu, TimeI_Fri, "
       "TimeI_Sat) VALUES ('PTG', 'Petang', ?, ?, ?, ?, ?, ?, ?)",
       {midnight, midnight, midnight, midnight, midnight, midnight, midnight});
  const char* hol = "INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, 'Cuti')";
  Exec(main, hol, {"7", Saturday});
  Exec(main, hol, {"7", QDate(2016, 3, 6)});
  Exec(main, hol, {"8", StaffHoliday});
  Exec(main, "INSERT INTO TchAbr (Code, Description) VALUES ('LL', 'Lain-lain')");
  Exec(main, "INSERT INTO TchAbr (Code, Description) VALUES ('CS', 'Cuti Sakit')");
}

inline void AddVisitors(TdmMain& main) {
  Exec(main, "INSERT INTO Relation (Code, Description) VALUES ('1', 'Bapa')");
  Exec(main, "INSERT INTO Relation (Code, Description) VALUES ('2', 'Ibu')");
  const char* prt = "INSERT INTO Parent (IcNo, Name, Relation, HPhone) VALUES (?, ?, ?, ?)";
  Exec(main, prt, {"800101-01-1111", "Ali", "1", "012-3456789"});
  Exec(main, prt, {"810202-02-2222", "Siti", "2", "013-2222222"});
  Exec(main, "INSERT INTO Visitor (IcNo, Name, Relation, HPhone) VALUES (?, ?, ?, ?)",
       {"900303-03-3333", "Kumar", "Bapa Saudara", "019-3333333"});
  Exec(main, "INSERT INTO VstRem (Code, Description) VALUES ('REM', 'Remark')");
  Exec(main, "INSERT INTO VstRem (Code, Description) VALUES ('MJ', 'Mesyuarat')");
}

// The TCHLOG rows of a teacher "hh:mm:ss type remark", in time order.
inline QStringList LogRows(TdmMain& main, const QString& tch) {
  QStringList out;
  QSqlQuery q = main.db->Execute(
      QStringLiteral("SELECT LogDate, LogType, Remark FROM TchLog WHERE TchID = ? ORDER BY LogDate"), {tch});
  while (q.next())
    out << QStringLiteral("%1 %2 %3")
               .arg(q.value(0).toDateTime().toString(QStringLiteral("dd/MM hh:mm:ss")), q.value(1).toString(),
                    q.value(2).toString())
               .trimmed();
  return out;
}

// The TRXLOG rows "LogType DocType DocNo CardID", in order (two written in one millisecond in the
// order they were written).
inline QStringList Audit(TdmMain& main) {
  QStringList out;
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT LogType, DocType, DocNo, CardID FROM TrxLog ORDER BY LogDate, RDB$DB_KEY"));
  while (q.next())
    out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                             q.value(3).toString().trimmed());
  return out;
}

}  // namespace stafftest
