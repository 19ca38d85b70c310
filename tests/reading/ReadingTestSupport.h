#pragma once
// The school of the reading tests: standard 3 with class 3A (form teacher T01, reading teacher
// T02) of three current students seated 1-3, one who left and one graduated, and class 3B (form
// teacher T03) with one student; the work date 31 March 2025 (week 1 of April's weeks).
#include <QDate>
#include <QSqlQuery>
#include <QTest>
#include <functional>

#include "framework/kvBatchDoc.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"

namespace readtest {

inline void Exec(TdmMain& main, const QString& sql, const QVariantList& params = {}) {
  main.db->ExecuteNonQuery(sql, params);
}
inline int Count(TdmMain& main, const QString& sql, const QVariantList& params = {}) {
  return main.db->Scalar(sql, params).toInt();
}

inline void Login(TdmMain& main, const QString& user, bool supervisor, QDate work = QDate(2025, 3, 31)) {
  main.Session.UserCode = user;
  main.Session.Supervisor = supervisor;
  main.Session.ServiceUser = false;
  main.Session.WorkDate = work;
}

inline void AddSchool(TdmMain& main, int secuChk = 0) {
  for (const char* t : {"SysConfig", "Class", "ClassD", "Student", "ReadBk", "ReadNm"})
    Exec(main, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  Exec(main, QStringLiteral("INSERT INTO SysConfig (StDate1, SecuChk) VALUES (?, ?)"), {QDate(2025, 1, 6), secuChk});
  const QString cls = QStringLiteral(
      "INSERT INTO Class (Code, CDesc, FormTch, NlamTch, HealTch, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
  Exec(main, cls, {"3A", "Tiga Amanah", "T01", "T02", "T02", "3", 1});
  Exec(main, cls, {"3B", "Tiga Bestari", "T03", "", "", "3", 2});
  const QString ins = QStringLiteral(
      "INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, QDate) VALUES (?,?,?,?,?,?,?,?)");
  const QVariant noDate{QMetaType(QMetaType::QDate)};
  Exec(main, ins, {"S03", "Chong", "Zhong", "3A", "M", 3, 0, noDate});
  Exec(main, ins, {"S01", "Aminah", "", "3A", "F", 1, 0, noDate});
  Exec(main, ins, {"S02", "Bala", "", "3A", "M", 2, 0, noDate});
  Exec(main, ins, {"S04", "Dollah", "", "3A", "M", 4, 0, QDate(2025, 2, 1)});  // left
  Exec(main, ins, {"S05", "Ean", "", "3A", "M", 5, 2024, noDate});            // graduated
  Exec(main, ins, {"S11", "Farid", "", "3B", "M", 1, 0, noDate});
}

// Loads the stored document whose key fields have the values given (in key order).
inline bool Open(TdmBatchDoc& dm, const QVariantList& key) {
  dm.sqlLookup->Refresh();
  const QStringList fields = dm.Def().KeyFields;
  for (dm.sqlLookup->First(); !dm.sqlLookup->Eof(); dm.sqlLookup->Next()) {
    bool match = true;
    for (int i = 0; i < fields.size(); ++i)
      match = match && dm.sqlLookup->FieldValue(fields[i]).toString() == key[i].toString();
    if (match) {
      dm.RetrieveDocument();
      return true;
    }
  }
  return false;
}

// The rows in memory "ItemNo:StuID" followed by the values of the fields named, in row order.
inline QStringList Rows(Dataset& d, const QStringList& fields = {}) {
  QStringList out;
  for (d.First(); !d.Eof(); d.Next()) {
    QString s = d.FieldByName(QStringLiteral("ItemNo")).AsString() + u':' + d.FieldByName(QStringLiteral("StuID")).AsString();
    for (const QString& f : fields) s += u':' + d.FieldByName(f).AsString();
    out << s;
  }
  return out;
}

// The stored rows of a table "ItemNo:StuID[:fields]" for a WHERE text with bound values.
inline QStringList Stored(TdmMain& main, const QString& table, const QString& where, const QVariantList& params,
                          const QStringList& fields = {}) {
  QStringList out;
  QString cols = QStringLiteral("ItemNo, StuID");
  for (const QString& f : fields) cols += QStringLiteral(", ") + f;
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM ") + table +
                                     QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ItemNo"),
                                 params);
  while (q.next()) {
    QString s = q.value(0).toString() + u':' + q.value(1).toString();
    for (int i = 0; i < fields.size(); ++i) s += u':' + q.value(i + 2).toString();
    out << s;
  }
  return out;
}

inline void SetRow(TdmBatchDoc& dm, const QString& stu, const QString& field, const QVariant& value) {
  QVERIFY2(dm.tblD->Locate(QStringLiteral("StuID"), stu), qPrintable(stu));
  dm.tblD->Edit();
  dm.tblD->FieldByName(field).SetValue(value);
  dm.tblD->Post();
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

}  // namespace readtest

// An embedded school of its own with the reading school, the supervisor logged in.
#define READ_SCHOOL(var, file)                                                                  \
  qvtest::School var(qvtest::School::RecordMessages);                                           \
  QVERIFY2(var.Create(QStringLiteral(file)), qPrintable(qvtest::FbTestDb::SkipReason()));      \
  readtest::AddSchool(*var.main);                                                               \
  readtest::Login(*var.main, QStringLiteral("SUP"), true);                                      \
  TdmMain& main = *var.main
