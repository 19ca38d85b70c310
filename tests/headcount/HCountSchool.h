#pragma once
// The school year 2016 of the head-count tests: standard 4 with class 4A (form teacher T01,
// students S01.. seated 1..), class 4B (form teacher O'NEIL); subjects MATH (UPSR, paper M at
// "ETR %" 10), AGAMA and HADIR; tests 1-3 count in semester 1, 4-6 in semester 2; the head-count
// settings of standard 4 read test 2 of the year. Grade bands A 80-100, B 60-79, C 40-59,
// D 20-39, E 0-19.
#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>

#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"

namespace hctest {

inline void Exec(TdmMain& main, const QString& sql, const QVariantList& params = {}) { main.db->ExecuteNonQuery(sql, params); }
inline int Count(TdmMain& main, const QString& sql, const QVariantList& params = {}) { return main.db->Scalar(sql, params).toInt(); }

inline void AddStudent(TdmMain& main, const QString& code, const QString& cls, int seat, const QString& sex = QStringLiteral("M")) {
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, ResultGrp, UPSRM) "
                            "VALUES (?, ?, ?, ?, ?, ?, 0, 'Cemerlang', 'B+')"),
       {code, QStringLiteral("Name ") + code, QStringLiteral("C") + code, cls, sex, seat});
}
// A mark of the year 2016 (the mark sheet's line).
inline void AddMark(TdmMain& main, const QString& stu, const QString& cls, const QString& subject, int test, double mark) {
  if (Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkSh WHERE Class=? AND Subject=? AND TestYear=2016 AND TestNo=?"),
            {cls, subject, test}) == 0)
    Exec(main, QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, 2016, ?)"), {cls, subject, test});
  const int item = Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkShD WHERE Class=? AND Subject=? AND TestYear=2016 AND TestNo=?"),
                         {cls, subject, test}) + 1;
  Exec(main, QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark) VALUES (?,?,2016,?,?,?,?)"),
       {cls, subject, test, item, stu, mark});
}

// S01's MATH marks of the second semester's tests 4 to 6: 50, 51 and 51.5, an average of 50.83.
inline void AddSecondSemesterMarks(TdmMain& main) {
  for (const auto& [test, mark] : {std::pair{4, 50.0}, {5, 51.0}, {6, 51.5}})
    AddMark(main, QStringLiteral("S01"), QStringLiteral("4A"), QStringLiteral("MATH"), test, mark);
}

inline void Login(TdmMain& main, const QString& user, bool supervisor) {
  main.Session.UserCode = user;
  main.Session.Supervisor = supervisor;
  main.Session.ServiceUser = false;
  main.Session.WorkDate = QDate(2016, 3, 1);
}

// students: how many current students 4A has (S01.., seats 1..; test 2 of MATH 40 + seat).
inline void AddSchoolYear(TdmMain& main, int students, int secuChk = 0) {
  for (const char* t : {"SysConfig", "Class", "ClassD", "Student", "Subject", "StdSubj", "ResultDef", "HeadCDef", "GradeTbl",
                        "MarkSh", "MarkShD", "HeadCnt", "HeadCntD"})
    Exec(main, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  Exec(main, QStringLiteral("INSERT INTO SysConfig (StDate1, SecuChk) VALUES (?, ?)"), {QDate(2016, 1, 4), secuChk});
  const QString cls = QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, ?, 0)");
  Exec(main, cls, {"4A", "Empat Amanah", "T01", "4", 1});
  Exec(main, cls, {"4B", "Empat Bestari", "O'NEIL", "4", 2});
  Exec(main, cls, {"5A", "Lima Amanah", "T05", "5", 1});
  Exec(main, QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('4A', 'MATH', 'T03')"));
  const QString subj = QStringLiteral("INSERT INTO Subject (Code, Description, CDesc, UPSRSub) VALUES (?, ?, ?, ?)");
  Exec(main, subj, {"MATH", "Matematik", "Shu xue", 1});
  Exec(main, subj, {"SAINS", "Sains", "Ke xue", 1});
  Exec(main, subj, {"AGAMA", "Pendidikan Islam", "Zong jiao", 1});
  Exec(main, subj, {"HADIR", "Kehadiran", "Chu xi", 0});
  const int defTest = 0x7 | (0x7 << 9) | (0x3F << 12);
  for (const char* s : {"4", "5"})
    Exec(main, QStringLiteral("INSERT INTO ResultDef (Standard, DefTest, PassGrd) VALUES (?, ?, 'ABC')"), {QLatin1String(s), defTest});
  const QString band = QStringLiteral("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES (?, ?, ?, ?)");
  for (const char* s : {"4", "5"}) {
    Exec(main, band, {QLatin1String(s), "A", 80, 100});
    Exec(main, band, {QLatin1String(s), "B", 60, 79});
    Exec(main, band, {QLatin1String(s), "C", 40, 59});
    Exec(main, band, {QLatin1String(s), "D", 20, 39});
    Exec(main, band, {QLatin1String(s), "E", 0, 19});
  }
  Exec(main, QStringLiteral("INSERT INTO HeadCDef (Standard, UseCurY, CanEdit, LastYear, TestNo, ATI1, ATI2, ATI3, ATI4, "
                            "UPSRMS, UPSRMR) VALUES ('4', 1, 0, 2015, 'T2', 'T1', 'T2', 'T4', 'S2', 'MATH', 10)"));
  for (int i = 1; i <= students; ++i) {
    const QString code = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
    AddStudent(main, code, QStringLiteral("4A"), i, i % 2 ? QStringLiteral("M") : QStringLiteral("F"));
    AddMark(main, code, QStringLiteral("4A"), QStringLiteral("MATH"), 2, 40 + i);
  }
}

}  // namespace hctest
