#pragma once
// The arithmetic of "Head Count (6)", free of windows and of the database: the summary counters a
// student's target grade counts fall into, and the texts of a student's grade counts.
#include <QString>
#include <QStringList>
#include <array>

// A student's counts of subjects by grade, A .. E.
using THCGradeCounts = std::array<int, 5>;

// The summary counters a student's target grade counts (a, b, c, d, e) add one to, out of the
// seven subjects the summary assumes: "PassAll" with the count by A ("Pass7A" .. "Pass1A") and
// the combination ("P6A1Bs" .. "P7Cs"); "FailAll" with "P7Ds" .. "P7Es"; else "PassFail", with
// "Fail2T6" for two failed subjects or more and "P1Ds" or "P1Es" for exactly one.
QStringList HCGradeClasses(const THCGradeCounts& counts);
// The counts as digits, A to E: "21300".
QString HCGradeDigits(const THCGradeCounts& counts);
// The non-zero counts as text, each part followed by a blank: "2A 1B 3C ".
QString HCGradeText(const THCGradeCounts& counts);
// The points of starting grades: A 5, B 4, C 3, D 2, E 1.
int HCGradePoints(const THCGradeCounts& counts);
