// bench_attclass <students> [folder]
//
// The monthly attendance sheet of one class (October, class 3C) on a generated school of
// <students> students (bench/SchoolGen.h): TAttSheetData::Build against the plain code of the
// same reads and counts (bench/AttendancePlain.h), alternately over several rounds. Prints the
// RESULT line of path attendance-class. Given a folder, the school is created there and left.

#include "attendance/AttSheetData.h"
#include "bench/AttendancePlain.h"
#include "bench/SchoolGen.h"
#include "platform/data/Dataset.h"

int main(int argc, char** argv) {
  if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;
  bench::TBenchSchool school(argc, argv);
  if (!school.Make(QStringLiteral("attclass.fdb"))) return 1;
  TAttSheetCriteria c;
  c.Class = QStringLiteral("3C");
  c.Month = 10;
  c.Year = bench::kYear;
  int lines = 0, total = 0;
  bench::Compare("attendance-class", school.Students, 15,
                 [&] {
                   TAttSheetData sheet(*school.Main);
                   sheet.Build(c);
                   lines = sheet.Master()->RecordCount();
                 },
                 [&] { total = bench::plain::ClassSheet(school.Db(), c.Class, c.Month, c.Year, bench::kWorkDate); });
  std::printf("sheet lines: %d; plain total: %d\n", lines, total);
  return 0;
}
