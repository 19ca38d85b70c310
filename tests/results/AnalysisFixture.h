#pragma once
// A school for the result-analysis tests, with short writers of the rows they need: result
// settings, grade bands, subjects of a standard, mark sheets and lines, students with UPSR grades.
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "tests/support/School.h"

namespace resultstest {

class AnalysisSchool : public qvtest::School {
 public:
  using qvtest::School::School;
  void Exec(const QString& sql, const QVariantList& params = {}) { main->db->ExecuteNonQuery(sql, params); }
  void ResultDef(const QString& standard, const QString& passGrd) {
    Exec(QStringLiteral("INSERT INTO ResultDef (Standard, PassGrd, PassLev, PassLevTP) VALUES (?, ?, 40, 3)"), {standard, passGrd});
  }
  // Bands in grade order from their lower bounds (letters A, B, C ...), each up to the next one's bound - 1.
  void Bands(const QString& table, const QString& standard, const QList<double>& froms) {
    for (int i = 0; i < froms.size(); ++i)
      Exec(QStringLiteral("INSERT INTO %1 (Standard, Grade, MarkFrom, MarkTo) VALUES (?, ?, ?, ?)").arg(table),
           {standard, QString(QChar(u'A' + i)), froms[i], i == 0 ? 100.0 : froms[i - 1] - 1});
  }
  void StdSubj(const QString& standard, const QString& subject, const QString& type, int noAnlys = 0) {
    Exec(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, NoAnlys) VALUES (?, ?, ?, 1, ?)"),
         {standard, subject, type, noAnlys});
  }
  void Subject(const QString& code, const QString& desc, int ordSeq = 0) {
    Exec(QStringLiteral("INSERT INTO Subject (Code, Description, CDesc, OrdSeq) VALUES (?, ?, ?, ?)"), {code, desc, code, ordSeq});
  }
  void Sheet(const QString& cls, const QString& subject, int year, int test) {
    Exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)"), {cls, subject, year, test});
  }
  void Line(const QString& cls, const QString& subject, int year, int test, int item, const QString& stu, const QVariant& mark,
            const QVariant& grade = {}) {
    Exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {cls, subject, year, test, item, stu, mark, grade});
  }
  void Student(const QString& code, const QString& cls, const QString& sex, const QVariant& qdate = {}) {
    Exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, QDate) VALUES (?, ?, ?, ?, ?, 1, 0, ?)"),
         {code, QStringLiteral("Name ") + code, code, cls, sex, qdate});
  }
  // A student with UPSR results: grades of the eight papers in their order (B1 B2 C1 C2 E1 E M S).
  void UpsrStudent(const QString& code, const QString& cls, int year, const QString& kod, const QStringList& grades,
                   const QString& upsrNo = QStringLiteral("N"), const QString& sex = QStringLiteral("M"), const QVariant& qdate = {}) {
    QVariantList g;
    for (int i = 0; i < 8; ++i) g << grades.value(i);
    Exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear, QDate, UPSRYear, UPSRKod, UPSRNo, UPSRB1, "
                        "UPSRB2, UPSRC1, UPSRC2, UPSRE1, UPSRE, UPSRM, UPSRS) VALUES (?, ?, ?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?, ?, ?, ?)"),
         QVariantList{code, QStringLiteral("Name ") + code, cls, sex, qdate, year, kod, upsrNo == u"N" ? code : upsrNo} + g);
  }
};

// The values of one field down a dataset, as text.
inline QStringList Column(Dataset& ds, const QString& field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(field).toString();
  return out;
}

}  // namespace resultstest

#define QV_ANALYSIS_SCHOOL(var, file)                                                 \
  resultstest::AnalysisSchool var(qvtest::School::RecordMessages);                      \
  if (!var.Create(QStringLiteral(file))) {                                              \
    if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason())); \
    QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));                                  \
  }
