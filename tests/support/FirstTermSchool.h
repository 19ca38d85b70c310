#pragma once
// The school of a first term as a new school office builds it, for the figures of the result
// reports and the attendance sheets:
// - standard 4 with Pass Level Mark 40 and no Pass Grade, bands A 80, B 60, C 40, D 0; tests 1
//   to 3 in semester 1 and 4 to 6 in semester 2, ranking of the tests and semesters switched on;
//   tests 1 ("Ujian 1") and 2 (no name) defined; subjects BM, BI and MT of marks, all counted in
//   the totals, none an examination subject;
// - classes 4A (pupils A1 to A6) and 4B (B1 to B4), registered on 5 January 2026;
// - semesters 5 January to 29 May and 15 June to 31 December 2026 (or none), the weekends of
//   December holidays of standard 4;
// - the register of 4A taken on 15 and 16 December, A6 absent ("S") on both;
// - the three mark sheets of 4A for test 1 (A6 unmarked: absent), 4A ranked for test 1; 4B has
//   no marks yet;
// - the work date 16 December 2026.
#include <QDate>
#include <memory>

#include "framework/SysMems.h"
#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "tests/support/School.h"

namespace qvtest {

class FirstTermSchool {
 public:
  std::unique_ptr<School> school;
  TdmMain& main() { return *school->main; }
  DbConnection& db() { return *school->main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }

  static QDate WorkDate() { return {2026, 12, 16}; }
  static QDate RegisterDay1() { return {2026, 12, 15}; }
  static QDate RegisterDay2() { return {2026, 12, 16}; }
  // The marks of test 1 in 4A: BM, BI, MT of A1 to A5.
  static constexpr int kMarks[5][3] = {{45, 60, 100}, {50, 70, 90}, {55, 65, 85}, {80, 75, 95}, {100, 45, 60}};

  // semesterDates: the settings hold the semester dates; absInit: SYSCONFIG.ABSINIT.
  bool Create(bool semesterDates = true, int absInit = 0, School::Messages messages = School::LeaveMessages) {
    school = std::make_unique<School>(messages);
    if (!school->Create(QStringLiteral("firstterm.fdb"))) return false;
    main().Session.WorkDate = WorkDate();
    if (SysMem) SysMem->WorkDate = WorkDate();
    const QVariant none(QMetaType(QMetaType::QDate));
    UpsertSingleRow(db(), QStringLiteral("SysConfig"),
                    {QStringLiteral("StDate1"), QStringLiteral("EnDate1"), QStringLiteral("StDate2"), QStringLiteral("EnDate2"),
                     QStringLiteral("AbsInit"), QStringLiteral("SecuChk"), QStringLiteral("CcAsses")},
                    {semesterDates ? QVariant(QDate(2026, 1, 5)) : none, semesterDates ? QVariant(QDate(2026, 5, 29)) : none,
                     semesterDates ? QVariant(QDate(2026, 6, 15)) : none, semesterDates ? QVariant(QDate(2026, 12, 31)) : none,
                     absInit, 0, 0});
    // Tests 1-3 in semester 1, 4-6 in semester 2, all in the year; every ranking switched on.
    const int defTest = 0x7 | (0x38 << 6) | (0x3F << 12) | (0xFF << 18);
    exec("INSERT INTO ResultDef (Standard, DefTest, PassLev, PassGrd, PassLevTP, AllTest, AllTestS) VALUES ('4', ?, 40, '', 3, 0, 0)",
         {defTest});
    const struct {
      const char* grade;
      int from, to;
    } bands[] = {{"A", 80, 100}, {"B", 60, 79}, {"C", 40, 59}, {"D", 0, 39}};
    for (const auto& b : bands)
      exec("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', ?, ?, ?)", {b.grade, b.from, b.to});
    exec("INSERT INTO TestFile (Standard, TestNo, TDesc) VALUES ('4', 1, 'Ujian 1')");
    exec("INSERT INTO TestFile (Standard, TestNo, TDesc) VALUES ('4', 2, '')");
    for (const char* s : {"BM", "BI", "MT"}) {
      exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, UPSRSub) VALUES ('4', ?, 'M', 1, 0)", {QLatin1String(s)});
      exec("INSERT INTO Subject (Code, Description) VALUES (?, ?)", {QLatin1String(s), QLatin1String(s)});
    }
    for (const char* c : {"4A", "4B"}) exec("INSERT INTO Class (Code, CDesc) VALUES (?, ?)", {QLatin1String(c), QLatin1String(c)});
    for (int i = 1; i <= 6; ++i) Pupil(QStringLiteral("A%1").arg(i), QStringLiteral("4A"), i);
    for (int i = 1; i <= 4; ++i) Pupil(QStringLiteral("B%1").arg(i), QStringLiteral("4B"), i);
    for (QDate d(2026, 12, 1); d.month() == 12; d = d.addDays(1))
      if (d.dayOfWeek() >= 6)
        exec("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('4', ?, ?)", {d, d.dayOfWeek() == 6 ? "Sabtu" : "Ahad"});
    for (const QDate& d : {RegisterDay1(), RegisterDay2()}) {
      exec("INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {d});
      exec("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('4A', ?, 1, 'A6', 'S')", {d});
    }
    int item = 0;
    const char* const subjects[] = {"BM", "BI", "MT"};
    for (int s = 0; s < 3; ++s) {
      exec("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4A', ?, 2026, 1)", {QLatin1String(subjects[s])});
      for (int p = 0; p < 5; ++p)
        exec("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES ('4A', ?, 2026, 1, ?, ?, ?, '')",
             {QLatin1String(subjects[s]), ++item, QStringLiteral("A%1").arg(p + 1), kMarks[p][s]});
      exec("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES ('4A', ?, 2026, 1, ?, 'A6', -1, '')",
           {QLatin1String(subjects[s]), ++item});
    }
    // 4A ranked for test 1 by the averages 68.33, 70, 68.33, 83.33 and 68.33.
    const struct {
      const char* stu;
      double mark;
      int rank;
    } ranks[] = {{"A1", 68.33, 3}, {"A2", 70, 2}, {"A3", 68.33, 3}, {"A4", 83.33, 1}, {"A5", 68.33, 3}};
    for (const auto& r : ranks)
      exec("INSERT INTO StuTsRnk1 (StuID, Standard, Class, SeqNo, Mark, ClsRank, StdRank) VALUES (?, '4', '4A', 0, ?, ?, ?)",
           {QLatin1String(r.stu), r.mark, r.rank, r.rank});
    return true;
  }

 private:
  void Pupil(const QString& code, const QString& cls, int seq) {
    exec("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear, RegDate) VALUES (?, ?, ?, ?, ?, 0, ?)",
         {code, QStringLiteral("Murid ") + code, cls, seq % 2 ? "M" : "F", seq, QDate(2026, 1, 5)});
  }
};

}  // namespace qvtest
