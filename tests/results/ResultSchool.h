#pragma once
// A school for the result reports: standard 4 with its settings (pass level 40, pass grades
// "ABC", bands A 80-100, B 60-79, C 40-59, D 0-39, tests 1-3 in semester 1 and 4-6 in semester
// 2), and helpers that add students, marks, stored results and ranks.
#include <QDate>
#include <QSqlQuery>
#include <QTest>
#include <memory>

#include "framework/SysMems.h"
#include "platform/db/Connection.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"

namespace qvtest {

// Tests 1-3 in semester 1, 4-6 in semester 2, all in the year.
constexpr int kResultDefTest = 0x7 | (0x38 << 6) | (0x3F << 12);

class ResultSchool {
 public:
  std::unique_ptr<School> school;
  DbConnection& db() { return *school->main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }

  // Opens the form from its menu item on a school of its own (database `file`): the item is there
  // and gives the window titled `title`. This school's system settings are current again after.
  void OpensFromMenu(const QString& form, const QString& file, const QString& title) {
    School other;
    QVERIFY2(other.Create(file), qPrintable(FbTestDb::SkipReason()));
    MenuWindow menu(other);
    QVERIFY(menu.Available(form));
    QWidget* w = menu.Open(form);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), title);
    SysMem = school->sysMem.get();
  }

  bool Create(School::Messages messages = School::LeaveMessages) {
    school = std::make_unique<School>(messages);
    if (!school->Create(QStringLiteral("results.fdb"))) return false;
    exec("INSERT INTO SysConfig (StDate1, EnDate1, StDate2, EnDate2, StDateNY, SecuChk, CcAsses) "
         "VALUES (?, ?, ?, ?, ?, 0, 0)",
         {QDate(2026, 1, 5), QDate(2026, 5, 29), QDate(2026, 6, 15), QDate(2026, 11, 20), QDate(2027, 1, 4)});
    Standard("4");
    return true;
  }

  // A standard's result settings and grade bands.
  void Standard(const QString& std, int defTest = kResultDefTest, int allTest = 0, int allTestS = 0) {
    exec("INSERT INTO ResultDef (Standard, DefTest, PassLev, PassGrd, AllTest, AllTestS) VALUES (?, ?, 40, 'ABC', ?, ?)",
         {std, defTest, allTest, allTestS});
    const struct {
      const char* grade;
      int from, to;
    } bands[] = {{"A", 80, 100}, {"B", 60, 79}, {"C", 40, 59}, {"D", 0, 39}};
    for (const auto& b : bands)
      exec("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES (?, ?, ?, ?)", {std, b.grade, b.from, b.to});
  }
  void Subject(const QString& std, const QString& subject, const QString& type = "M", int calc = 1, int upsr = 0) {
    exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, UPSRSub) VALUES (?, ?, ?, ?, ?)", {std, subject, type, calc, upsr});
  }
  void Student(const QString& code, const QString& cls, int seq, const QString& oldCode = {}, const QString& sex = "M") {
    exec("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear, OldCode, RegDate) VALUES (?, ?, ?, ?, ?, 0, ?, ?)",
         {code, QStringLiteral("Name ") + code, cls, sex, seq, oldCode, QDate(2026, 1, 5)});
  }
  void Mark(const QString& cls, const QString& stu, const QString& subject, int test, double m, const QString& grade = {}) {
    exec("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?, ?, 2026, ?, ?, ?, ?, ?)",
         {cls, subject, test, db().Scalar("SELECT COUNT(*) FROM MarkShD").toInt() + 1, stu, m, grade});
  }
  // A stored result row: the test texts T1M..T6M / T1G..T6G and the period texts S1M..S3M / S1G..S3G.
  void Stored(const QString& stu, const QString& subject, const QStringList& tm, const QStringList& sm,
              const QStringList& tg = {}, const QStringList& sg = {}, int year = 2026) {
    QVariantList v{stu, subject, year};
    for (int i = 0; i < 6; ++i) v.append(i < tm.size() ? tm[i] : QString(""));
    for (int i = 0; i < 3; ++i) v.append(i < sm.size() ? sm[i] : QString(""));
    for (int i = 0; i < 6; ++i) v.append(i < tg.size() ? tg[i] : QString(""));
    for (int i = 0; i < 3; ++i) v.append(i < sg.size() ? sg[i] : QString(""));
    exec("INSERT INTO Marksheet (StuID, Subject, SmesYear, T1M, T2M, T3M, T4M, T5M, T6M, S1M, S2M, S3M, "
         "T1G, T2G, T3G, T4G, T5G, T6G, S1G, S2G, S3G) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         v);
  }
  void Rank(const QString& table, const QString& stu, const QString& cls, double mark, int clsRank, int stdRank) {
    exec(QStringLiteral("INSERT INTO %1 (StuID, Standard, Class, SeqNo, Mark, ClsRank, StdRank) VALUES (?, ?, ?, 0, ?, ?, ?)").arg(table),
         {stu, cls.left(1), cls, mark, clsRank, stdRank});
  }
  QString StudentText(const QString& code, const QString& column) {
    return db().Scalar(QStringLiteral("SELECT %1 FROM Student WHERE Code = ?").arg(column), {code}).toString();
  }
};

// The value of one line "name=value" of a SubjStr text; "<none>" when the name has no line.
inline QString LineValue(const QString& text, const QString& name) {
  for (const QString& line : text.split(u'\n'))
    if (line.startsWith(name + u'=')) return line.mid(name.size() + 1);
  return QStringLiteral("<none>");
}

}  // namespace qvtest
