#pragma once
// What the analyses, head counts, UPSR, co-curricular, reading and growth reports of the factory
// layout check read, added to the first-term school: full figures (marks of 100.00, counts of
// several digits, every grade), long and Chinese names; and the boxes a clerk sets in their
// windows before printing.
#include <QString>
#include <memory>

class TrepRbRep;
namespace qvtest {
class FirstTermSchool;
}

namespace reportstest {

// Adds the records: standards 5 and 6 (6A of twelve UPSR candidates), TP levels, head-count
// settings, co-curricular groups, marks and honours, Nilam 2020 readings, heights and weights,
// next year's classes of 4A and 4B.
void SeedResultData(qvtest::FirstTermSchool& s);

// Sets the boxes of the window that prints `layout` of `folder` as a clerk would to print it
// (the standard, the subject, the test, the report type); nothing for a window whose defaults
// print.
void ChooseResultCriteria(TrepRbRep& rep, const QString& folder, const QString& layout);

// A line (or part of one) the layout prints from these records ("" for the layouts not printed
// from them).
QString PrintedRow(const QString& folder, const QString& layout);

// The report window of a folder that no menu item opens (the mark import's error list), with
// what it prints; null for any other folder.
std::unique_ptr<TrepRbRep> OpenOutsideTheMenu(const QString& folder);

}  // namespace reportstest
