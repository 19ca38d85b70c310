// bench_attschool <students> [folder]
//
// The attendance sheet summary of the whole school (October, every class) on a generated school
// of <students> students (bench/SchoolGen.h): TAttSheetSumData::Build against the plain code of
// the same reads and counts (bench/AttendancePlain.h), alternately over several rounds. Prints the
// RESULT line of path attendance-school. Given a folder, the school is created there and left.

#include "attendance/AttSheetSumData.h"
#include "bench/AttendancePlain.h"
#include "bench/SchoolGen.h"
#include "platform/data/Dataset.h"

int main(int argc, char** argv) {
  if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;
  bench::TBenchSchool school(argc, argv);
  if (!school.Make(QStringLiteral("attschool.fdb"))) return 1;
  TAttSheetSumCriteria c;
  c.FromClass = QStringLiteral("1A");
  c.ToClass = QStringLiteral("6Z");
  c.Month = 10;
  c.Year = bench::kYear;
  int classes = 0, total = 0;
  bench::Compare("attendance-school", school.Students, 11,
                 [&] {
                   TAttSheetSumData sum(*school.Main);
                   sum.Build(c);
                   classes = sum.Summary()->RecordCount();
                 },
                 [&] { total = bench::plain::SchoolSummary(school.Db(), c.Month, c.Year, bench::kWorkDate); });
  std::printf("classes: %d; plain total: %d\n", classes, total);
  return 0;
}
