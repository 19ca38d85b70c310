/*
 * Fills the reading tables over one connection and flattens a result dataset into strings that a
 * test can compare in one step. Fixture holds only a reference to the caller's TdmMain, so even a
 * const Fixture writes to the database, and that TdmMain must outlive it. The insert helpers don't
 * look for an existing row, so known contents need emptied tables first.
 */
#pragma once
// The small school of the reading-report tests: reading settings, weekly readings, earlier years,
// library books and loans, and award ranges, each written with bound values.
#include <QDateTime>
#include <QMap>
#include <QSqlQuery>
#include <QString>

#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace readrep {

struct Fixture {
  TdmMain& main;
  DbConnection& db() const { return *main.db; }
  void exec(const QString& sql, const QVariantList& params = {}) const { db().ExecuteNonQuery(sql, params); }
  // Also removes the classes, students and SysConfig row that readtest::AddSchool inserts; ReadRk
  // and Activity are left to rder::Records::clear.
  void clear() const {
    for (const char* t : {"ReadBk", "ReadBkH", "BkTrx", "Book", "NilamDef", "NilamRew", "Nilam2020Rew", "Student", "Class", "SysConfig"})
      exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
  }
  void cls(const QString& code, const QString& std, int pos, int closed = 0) const {
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, ?)"),
         {code, QStringLiteral("Kelas ") + code, std, pos, closed});
  }
  // A student; quit gives a quit date, gyear a graduation year.
  void stu(const QString& code, const QString& cls, int seq, const QString& sex = QStringLiteral("M"), bool quit = false,
           int gyear = 0) const {
    // A student who has not quit gets a typed null date, which is stored as NULL.
    exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, QDate, BCert) VALUES (?,?,?,?,?,?,?,?,?)"),
         {code, QStringLiteral("Name ") + code, QString(), cls, sex, seq, gyear,
          quit ? QVariant(QDate(2024, 2, 1)) : QVariant(QMetaType(QMetaType::QDate)), QStringLiteral("BC") + code});
  }
  // With cntPage 1 and pageTot 10, the below-satisfactory test expects 25 Malay and 9 English
  // pages to total 2, as each language is divided apart.
  void def(const QString& std, int cntPage = 0, int pageTot = 0, int impLib = 0, int blwSatfy = 0) const {
    exec(QStringLiteral("INSERT INTO NilamDef (Standard, CntPage, PageTot, ImpLib, BlwSatfy, QlfyMem) VALUES (?,?,?,?,?,0)"),
         {std, cntPage, pageTot, impLib, blwSatfy});
  }
  // A table name can't be a bound parameter, so it is joined into the SQL and must come from the
  // test's own literals.
  void rew(const QString& table, const QString& std, const QString& prize, int from, int to) const {
    exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (Standard, Prize, JFrom, JTo) VALUES (?,?,?,?)"),
         {std, prize, from, to});
  }
  // A weekly reading row: counts by column name (the others 0).
  void read(const QString& cls, const QString& period, const QString& stu, const QMap<QString, int>& counts) const {
    static const QStringList cols{"Chi_Bk",  "Mal_Bk",  "Ing_Bk",  "Oth_Bk",   "Chi_nBk",  "Mal_nBk", "Ing_nBk",
                                  "Oth_nBk", "NonBook", "Digital", "PageCnt", "TotFict", "TotNFict", "TotAct"};
    // Numbering runs per class and period: MAX over no rows is NULL, so COALESCE makes the first
    // item 1, the next 2.
    const int item = db().Scalar(QStringLiteral("SELECT COALESCE(MAX(ItemNo), 0) + 1 FROM ReadBk WHERE Class=? AND YyMmW=?"),
                                 {cls, period}).toInt();
    QVariantList values{cls, period, item, stu};
    // These four marks pair with the four leading values; the loop adds one mark and one value per
    // column, keeping both lists in step.
    QStringList marks{"?", "?", "?", "?"};
    for (const QString& c : cols) {
      int v = 0;
      // Keys match in any case, and a key that names no listed column is ignored.
      for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.key().compare(c, Qt::CaseInsensitive) == 0) v = *it;
      values << v;
      marks << QStringLiteral("?");
    }
    exec(QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, ") + cols.join(u',') + QStringLiteral(") VALUES (") +
             marks.join(u',') + u')',
         values);
  }
  // Unlike read, keys must match these spellings exactly; a missing one gives 0.
  void history(const QString& stu, int year, const QMap<QString, int>& counts) const {
    exec(QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Chi_Bk, Mal_Bk, Ing_Bk, Oth_Bk, Chi_nBk, Mal_nBk, Ing_nBk, Oth_nBk) "
                        "VALUES (?,?,?,?,?,?,?,?,?,?)"),
         {stu, year, counts.value("Chi_Bk"), counts.value("Mal_Bk"), counts.value("Ing_Bk"), counts.value("Oth_Bk"),
          counts.value("Chi_nBk"), counts.value("Mal_nBk"), counts.value("Ing_nBk"), counts.value("Oth_nBk")});
  }
  void book(const QString& code, const QString& language, bool fiction, int pages, int balQty = 1) const {
    exec(QStringLiteral("INSERT INTO Book (Code, ClassNo, Language, PageNo, BalQty, Name) VALUES (?,?,?,?,?,?)"),
         {code, fiction ? QStringLiteral("F00") : QStringLiteral("500"), language, pages, balQty, code});
  }
  // The time of day is kept, so a test can place a loan at 15:00 on a range's last day.
  void loan(const QString& stu, const QString& book, const QDateTime& out, const QString& type = QStringLiteral("S")) const {
    exec(QStringLiteral("INSERT INTO BkTrx (StuID, BookID, DateOut, TrxType) VALUES (?,?,?,?)"), {stu, book, out, type});
  }
};

// The values of some fields of every row of a dataset, "a:b:c", in its order.
inline QStringList FieldRows(Dataset& d, const QStringList& fields) {
  QStringList out;
  // Leaves the dataset at its end, so call First before reading fields afterwards.
  for (d.First(); !d.Eof(); d.Next()) {
    QStringList v;
    for (const QString& f : fields) v << d.FieldByName(f).AsString();
    out << v.join(u':');
  }
  return out;
}

}  // namespace readrep
