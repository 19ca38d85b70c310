#pragma once
// What the factory layout check's school meets in a real school, added after its other records:
// several holders of one honour with remarks of their own (or none), fractional semester
// averages, a pupil moved from one class to another in the month, mixed UPSR grades, reading
// settings of several standards beside a standard they leave out, and a class description as
// long as the class table holds, and pupils and a class teacher with names of 60 to 70 characters.
// And the checks of what those records print: every total row
// equal to the sum of the rows it totals, and every honour holder's remark lines his own.
#include <QString>
#include <QStringList>

namespace qv::report {
struct RenderedReport;
}
namespace qvtest {
class FirstTermSchool;
}

namespace reportstest {

// Adds the records to a school that SeedResultData has filled.
void SeedRealSchoolData(qvtest::FirstTermSchool& s);

// The faults of a printed layout on these records, one line each: the page flow's, rows split
// across pages and texts cut short (below), a total row ("JUMLAH") whose
// figure is not the sum of the column's figures in the rows above it, and an honour holder under
// whom another holder's remark lines print (or none of his own).
QStringList RealSchoolFaults(const QString& folder, const qv::report::RenderedReport& out);

// The pages' flow: a page whose pupils' rows do not stand under the titles of their columns
// ("Name") when an earlier page's did, and, when every page should print pupils, a page that
// prints nothing of the data the page before did not (only its headings again, or blank lines).
QStringList PageFlowFaults(const qv::report::RenderedReport& out, bool everyPagePupils);
// Rows split across two pages: a page that prints the further lines of a text (a name wrapped
// in its row) whose first line is on the page before, where they read as part of the next row.
QStringList SplitRowFaults(const qv::report::RenderedReport& out);
// Texts printed cut short with an ellipsis.
QStringList CutTexts(const qv::report::RenderedReport& out);

// The sum check alone, for a report whose total rows sum the rows above them.
QStringList TotalRowFaults(const qv::report::RenderedReport& out);

}  // namespace reportstest
