#pragma once
// The school the attendance tests work on, and small helpers over the register module.
//
// Standard 4: 4A (form teacher T01, "Empat Amanah") with A01-A03 on seats 1-3 since 01/01/2016,
// A04 who left on 01/02 (seat 4), A05 of a quit year, A06 registered on 10/03 (seat 7), and Q07,
// the copy the transfer of A07 to 4B on 01/03 left behind (seat 5, OldCode A07); 4B (T02) with
// B01 and A07 (seat 2, transferred in on 01/03). 1A (T05) with C01; 5A is closed. Holidays:
// 07/03/2016 for standard 4, 08/02/2016 for standard 1.
#include <QDate>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>

#include "attendance/kdAbsDm.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/attendance/AttSqlSupport.h"

namespace abstest {

inline const QString SchoolCode = QStringLiteral("SKTD01");

using atttest::Count;
using atttest::Exec;

struct SchoolOptions {
  int secuChk = 0;
  QDate stDate1 = QDate(2016, 1, 4);
  int tesSars = 0;
  int abs2Web = 0;
  int absInit = 1;
};

inline void AddSchool(TdmMain& main, const SchoolOptions& o = {}) {
  for (const char* t : {"SysConfig", "Class", "Student", "Holiday", "Absent", "AbsentD", "UserRights"})
    main.db->ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
  Exec(main, "INSERT INTO SysConfig (StDate1, SecuChk, TESSARS, Abs2Web, AbsInit) VALUES (?, ?, ?, ?, ?)",
       {o.stDate1, o.secuChk, o.tesSars, o.abs2Web, o.absInit});
  const char* cls = "INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, ?, ?)";
  Exec(main, cls, {"1A", "Satu Amanah", "T05", "1", 1, 0});
  Exec(main, cls, {"4A", "Empat Amanah", "T01", "4", 1, 0});
  Exec(main, cls, {"4B", "Empat Bestari", "T02", "4", 2, 0});
  Exec(main, cls, {"5A", "Lima Amanah", "T03", "5", 1, 1});
  const char* stu =
      "INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, RegDate, QDate, TDate, OldCode) "
      "VALUES (?,?,?,?,?,?,?,?,?,?,?)";
  const QVariant none{QMetaType(QMetaType::QDate)};
  const QDate start(2016, 1, 1);
  Exec(main, stu, {"A01", "Aminah", "", "4A", "F", 1, 0, start, none, none, ""});
  Exec(main, stu, {"A02", "Bala", "", "4A", "M", 2, 0, start, none, none, ""});
  Exec(main, stu, {"A03", "Chong", "Zhong", "4A", "M", 3, 0, start, none, none, ""});
  Exec(main, stu, {"A04", "Dollah", "", "4A", "M", 4, 0, start, QDate(2016, 2, 1), none, ""});
  Exec(main, stu, {"A05", "Ean", "", "4A", "M", 6, 2015, start, none, none, ""});
  Exec(main, stu, {"A06", "Faizal", "", "4A", "M", 7, 0, QDate(2016, 3, 10), none, none, ""});
  Exec(main, stu, {"Q07", "Gopal", "", "4A", "M", 5, 0, start, QDate(2016, 3, 1), none, "A07"});
  Exec(main, stu, {"A07", "Gopal", "", "4B", "M", 2, 0, start, none, QDate(2016, 3, 1), ""});
  Exec(main, stu, {"B01", "Hafiz", "", "4B", "M", 1, 0, start, none, none, ""});
  Exec(main, stu, {"C01", "Intan", "", "1A", "F", 1, 0, start, none, none, ""});
  Exec(main, "INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('4', ?, 'Cuti Umum')", {QDate(2016, 3, 7)});
  Exec(main, "INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('1', ?, 'Hari Sukan')", {QDate(2016, 2, 8)});
}

inline void Login(TdmMain& main, const QString& user, bool supervisor) {
  main.Session.UserCode = user;
  main.Session.Supervisor = supervisor;
  main.Session.ServiceUser = false;
  main.Session.WorkDate = QDate(2016, 3, 2);
}

inline TAbsentConfig Config(TdmMain& main) { return TAbsentConfig::Read(*main.db, SchoolCode); }

inline std::unique_ptr<TdmAbsent> Make(TdmMain& main, const TAbsentConfig& config = {},
                                       std::unique_ptr<TAbsentRemote> remote = nullptr, bool quick = false) {
  return std::make_unique<TdmAbsent>(main, config, std::move(remote), quick);
}

// A new register of the class on the day, its roll generated (not saved).
inline void NewRegister(TdmAbsent& dm, const QString& cls, const QDate& day) {
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
  dm.tblM->FieldByName(QStringLiteral("AbsDate")).SetValue(day);
  dm.GenerateDetail();
}

inline void SetMark(TdmAbsent& dm, const QString& stu, const QString& mark) {
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), stu));
  dm.tblD->Edit();
  dm.tblD->FieldByName(QStringLiteral("AbsType")).SetValue(mark);
  dm.tblD->Post();
}

// The lines in memory "ItemNo:StuID:AbsType", in line order.
inline QStringList Lines(TdmAbsent& dm) {
  QStringList out;
  Dataset& d = *dm.tblD;
  for (d.First(); !d.Eof(); d.Next())
    out << QStringLiteral("%1:%2:%3")
               .arg(d.FieldByName(QStringLiteral("ItemNo")).AsInteger())
               .arg(d.FieldByName(QStringLiteral("StuID")).AsString(), d.FieldByName(QStringLiteral("AbsType")).AsString());
  return out;
}

inline QStringList Stored(TdmMain& main, const QString& cls, const QDate& day) {
  QStringList out;
  QSqlQuery q = main.db->Execute(
      QStringLiteral("SELECT ItemNo, StuID, AbsType FROM AbsentD WHERE Class=? AND AbsDate=? ORDER BY ItemNo"), {cls, day});
  while (q.next()) out << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
  return out;
}

// What an action was refused with ("" when it went through).
inline QString Refusal(const std::function<void()>& action) {
  try {
    action();
    return {};
  } catch (const EAbort&) {
    return QStringLiteral("<abort>");
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
}

}  // namespace abstest
