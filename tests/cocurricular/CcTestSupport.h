#pragma once
// The school of the co-curriculum tests: the reading tests' school (standard 3, classes 3A and
// 3B, work date 31 March 2025) with the students' groups, the commitment and service items, and
// the result settings of standard 3 (CcM110 as asked).
#include "tests/reading/ReadingTestSupport.h"

namespace cctest {
using namespace readtest;

inline void AddGroups(TdmMain& main, int ccm110 = 0) {
  for (const char* t : {"MarkCc", "MarkCcD", "StuSegk", "StuSegkD", "ExKmm", "ExKdm", "ResultDef"})
    Exec(main, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  // S01 in club K01, S02 blank, S03 "A00" (none); all in a sport; S11 (3B) in club K01.
  const QString groups = QStringLiteral("UPDATE Student SET ExC1=?, ExC2=?, ExC3=? WHERE Code=?");
  Exec(main, groups, {"P01", "K01", "S01", "S01"});
  Exec(main, groups, {"P01", "", "S02", "S02"});
  Exec(main, groups, {"", "A00", "S02", "S03"});
  Exec(main, groups, {"P01", "K01", "S01", "S11"});
  for (const auto& [code, mark] : {std::pair{"KM1", 3}, {"KM2", 5}})
    Exec(main, QStringLiteral("INSERT INTO ExKmm (Code, Description, Mark) VALUES (?, ?, ?)"), {code, code, mark});
  Exec(main, QStringLiteral("INSERT INTO ExKdm (Code, Description, Mark) VALUES ('KD1', 'Khidmat', 4)"));
  Exec(main, QStringLiteral("INSERT INTO ResultDef (Standard, CcM110) VALUES ('3', ?)"), {ccm110});
}
}  // namespace cctest

#define CC_SCHOOL(var, file)                                                                    \
  qvtest::School var(qvtest::School::RecordMessages);                                           \
  QVERIFY2(var.Create(QStringLiteral(file)), qPrintable(qvtest::FbTestDb::SkipReason()));      \
  readtest::AddSchool(*var.main);                                                               \
  cctest::AddGroups(*var.main);                                                                 \
  readtest::Login(*var.main, QStringLiteral("SUP"), true);                                      \
  TdmMain& main = *var.main
