// bench_marksheet <students> [folder]
//
// One class's mark sheet on a generated school of <students> students (bench/SchoolGen.h): class
// 3C, subject BM, test 4, picked in the open document list of the mark sheet module (TdmMark,
// made once) and loaded (RetrieveDocument), every student's mark changed line by line and the
// sheet saved (the header's Post: the stored rows checked unchanged, deleted and written again
// with the audit entry of the edit). The plain code does the same straight: the header, the
// subject, the class and the lines with the students' names read in one transaction; the test
// checked open when the edit starts (as the window checks it then); the marks changed in memory;
// in one transaction the test checked open, the stored header and lines read again and compared
// with those loaded, the header and lines deleted and inserted with prepared statements and one
// audit row with the old and new lines in the program's text (checked at the end: the plain code
// writes what the program writes). Prints the RESULT line of path mark-sheet. Given a folder, the
// school is created there and left.
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

#include "bench/SchoolGen.h"
#include "marks/kdMarkDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/FbShim.h"

namespace {

const QString kClass = QStringLiteral("3C"), kSubject = QStringLiteral("BM");
constexpr int kTest = 4;

struct TLine {
  int ItemNo = 0;
  QString StuID, Name, CName, Sex;
  double Mark = 0;
  QString Grade;
};

// The audit text the program writes for a sheet's lines: a line of the columns' names, then the old
// and the new row of each line, every column cut or padded to its width (numbers to the right).
struct TAuditColumn {
  QLatin1String Name;
  int Width;
  bool Right;
};
constexpr TAuditColumn kAuditColumns[] = {
    {QLatin1String("CLASS"), 5, false},    {QLatin1String("SUBJECT"), 7, false}, {QLatin1String("TESTYEAR"), 8, true},
    {QLatin1String("TESTNO"), 6, true},    {QLatin1String("ITEMNO"), 6, true},   {QLatin1String("STUID"), 16, false},
    {QLatin1String("MARK"), 4, true},      {QLatin1String("GRADE"), 5, false},   {QLatin1String("StuName"), 70, false},
    {QLatin1String("StuCName"), 20, false}, {QLatin1String("Sex"), 3, false}};

void AddAuditCell(QString& text, const TAuditColumn& c, const QString& value) {
  text += c.Right ? value.rightJustified(c.Width, u' ', true) : value.leftJustified(c.Width, u' ', true);
  text += u' ';
}

QString AuditHeader() {
  QString text = QStringLiteral("TableName       Status ");
  for (const TAuditColumn& c : kAuditColumns) AddAuditCell(text, c, c.Name);
  return text + QStringLiteral("\r\n");
}

void AddAuditRow(QString& text, const QString& status, const TLine& line) {
  text += QStringLiteral("MARKSHD         ") + status.leftJustified(6, u' ', true) + u' ';
  const QString values[] = {kClass, kSubject, QString::number(bench::kYear), QString::number(kTest),
                            QString::number(line.ItemNo), line.StuID, QString::number(line.Mark), line.Grade,
                            line.Name, line.CName, line.Sex};
  for (std::size_t i = 0; i < std::size(values); ++i) AddAuditCell(text, kAuditColumns[i], values[i]);
  text += QStringLiteral("\r\n");
}

// Whether the sheet's test is closed (or missing): the kept statement inside a transaction, a
// statement of its own outside one (a kept one would go on reading its first snapshot).
bool TestClosed(DbConnection& db) {
  const QString sql = QStringLiteral("SELECT Closed FROM TestFile WHERE Standard=? AND TestNo=?");
  const QVariantList values{kClass.left(1), kTest};
  if (!db.InTransaction()) {
    QSqlQuery test = db.Execute(sql, values);
    return !test.next() || test.value(0).toInt() == 1;
  }
  QSqlQuery& test = bench::Run(db, sql, values);
  const bool closed = !test.next() || test.value(0).toInt() == 1;
  test.finish();
  return closed;
}

// The audit text written (empty: nothing was saved).
QString PlainSheet(DbConnection& db, int round) {
  const QVariantList key{kClass, kSubject, bench::kYear, kTest};
  std::vector<TLine> lines;
  {
    TransactionGuard trx(db);
    QSqlQuery& h = bench::Run(db, QStringLiteral("SELECT * FROM MarkSh WHERE Class=? AND Subject=? AND TestYear=? AND TestNo=?"), key);
    h.next();
    h.finish();
    QSqlQuery& s = bench::Run(db, QStringLiteral("SELECT Description, CDesc FROM Subject WHERE Code=?"), {kSubject});
    s.next();
    s.finish();
    QSqlQuery& c = bench::Run(db, QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {kClass});
    c.next();
    c.finish();
    QSqlQuery& t = bench::Run(db, QStringLiteral("SELECT SubType FROM StdSubj WHERE Standard=? AND Subject=?"), {kClass.left(1), kSubject});
    t.next();
    t.finish();
    QSqlQuery& l = bench::Run(db,
                              QStringLiteral("SELECT d.ItemNo, d.StuID, s.Name, s.CName, s.Sex, d.Mark, d.Grade FROM MarkShD d "
                                             "LEFT JOIN Student s ON s.Code=d.StuID AND s.GYear=0 WHERE d.Class=? AND d.Subject=? AND d.TestYear=? AND d.TestNo=? "
                                             "ORDER BY d.ItemNo"),
                              key);
    while (l.next())
      lines.push_back({l.value(0).toInt(), l.value(1).toString(), l.value(2).toString(), l.value(3).toString(),
                       l.value(4).toString(), l.value(5).toDouble(), l.value(6).toString()});
    trx.Commit();
  }
  // The edit starts on an open test only.
  if (TestClosed(db)) return {};
  const std::vector<TLine> read = lines;
  QString history = AuditHeader();
  for (TLine& line : lines) {
    AddAuditRow(history, QStringLiteral("Old"), line);
    line.Mark = 20 + (line.ItemNo * 7 + round) % 80;
    if (line.Mark < -1 || line.Mark > 100) return {};
    AddAuditRow(history, QStringLiteral("New"), line);
  }
  TransactionGuard trx(db);
  // A sheet of a closed test is not saved.
  if (TestClosed(db)) return {};
  // Nor one another user changed since it was loaded: the header still there, every line as read.
  QSqlQuery& header = bench::Run(db, QStringLiteral("SELECT * FROM MarkSh WHERE Class=? AND Subject=? AND TestYear=? AND TestNo=?"), key);
  const bool stillThere = header.next();
  header.finish();
  if (!stillThere) return {};
  QHash<int, const TLine*> loaded;
  for (const TLine& line : read) loaded.insert(line.ItemNo, &line);
  QSqlQuery& again = bench::Run(db,
                                QStringLiteral("SELECT ItemNo, StuID, Mark, Grade FROM MarkShD WHERE Class=? AND Subject=? AND "
                                               "TestYear=? AND TestNo=?"),
                                key);
  int same = 0;
  while (again.next()) {
    const TLine* was = loaded.value(again.value(0).toInt());
    if (was && was->StuID == again.value(1).toString() && was->Mark == again.value(2).toDouble() &&
        was->Grade == again.value(3).toString())
      ++same;
  }
  again.finish();
  if (same != int(read.size())) return {};
  bench::Run(db, QStringLiteral("DELETE FROM MarkShD WHERE Class=? AND Subject=? AND TestYear=? AND TestNo=?"), key).finish();
  bench::Run(db, QStringLiteral("DELETE FROM MarkSh WHERE Class=? AND Subject=? AND TestYear=? AND TestNo=?"), key).finish();
  bench::Run(db, QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)"), key).finish();
  for (const TLine& line : lines)
    bench::Run(db,
               QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {kClass, kSubject, bench::kYear, kTest, line.ItemNo, line.StuID, line.Mark, line.Grade})
        .finish();
  bench::Run(db,
             QStringLiteral("INSERT INTO TrxLog (LogDate,LogType,Remark,UserID,Source,DocNo,DocType,CardID,History) "
                            "VALUES (?,?,?,?,?,?,?,?,?)"),
             {QDateTime::currentDateTime(), QStringLiteral("E"), QStringLiteral("Mark Sheet Entry"), QStringLiteral("SUP"),
              QStringLiteral("SA"), QStringLiteral("%1/%2").arg(bench::kYear).arg(kTest), QStringLiteral("SAM"),
              kClass + u'/' + kSubject, history})
      .finish();
  trx.Commit();
  return history;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int rc = bench::RunGrowth(argc, argv); rc >= 0) return rc;
  bench::TBenchSchool school(argc, argv);
  if (!school.Make(QStringLiteral("marksheet.fdb"))) return 1;
  int pathRound = 0, plainRound = 0, lines = 0;
  // The window's module, made once: its document list is open (the sheet is picked from it).
  TdmMark dm(*school.Main);
  auto path = [&] {
    ++pathRound;
    bool found = false;
    for (dm.sqlLookup->First(); !dm.sqlLookup->Eof(); dm.sqlLookup->Next())
      if (dm.sqlLookup->FieldValue(QStringLiteral("Class")).toString() == kClass &&
          dm.sqlLookup->FieldValue(QStringLiteral("Subject")).toString() == kSubject &&
          dm.sqlLookup->FieldValue(QStringLiteral("TestNo")).toInt() == kTest) {
        dm.RetrieveDocument();
        found = true;
        break;
      }
    if (!found) {
      std::fprintf(stderr, "no sheet %s %s %d\n", qPrintable(kClass), qPrintable(kSubject), kTest);
      std::exit(1);
    }
    dm.tblM->Edit();
    lines = 0;
    for (dm.tblD->First(); !dm.tblD->Eof(); dm.tblD->Next()) {
      dm.tblD->Edit();
      dm.tblD->FieldByName(QStringLiteral("Mark")).SetValue(20 + (dm.tblD->FieldByName(QStringLiteral("ItemNo")).AsInteger() * 7 + pathRound) % 80);
      dm.tblD->Post();
      ++lines;
    }
    dm.tblM->Post();
  };
  // The statements of one round of each, as the driver layer counts them.
  const quint64 before = FbShim::ExecuteCount();
  path();
  const quint64 pathStatements = FbShim::ExecuteCount() - before;
  PlainSheet(school.Db(), ++plainRound);
  const quint64 plainStatements = FbShim::ExecuteCount() - before - pathStatements;
  bench::Compare("mark-sheet", school.Students, 15, path, [&] { PlainSheet(school.Db(), ++plainRound); });
  std::printf("sheet lines: %d; statements of a round: program %llu, plain %llu\n", lines, pathStatements, plainStatements);
  // The plain code writes the program's audit text: a round of the program, then one of the plain
  // code giving the same marks, whose new rows are the program's.
  DbConnection& db = school.Db();
  db.ExecuteNonQuery(QStringLiteral("DELETE FROM TrxLog"));
  path();
  QSqlQuery logged = db.Execute(QStringLiteral("SELECT History FROM TrxLog"));
  const QString program = logged.next() ? logged.value(0).toString() : QString();
  logged.finish();
  auto newRows = [](const QString& text) {
    QStringList rows = text.split(QStringLiteral("\r\n"));
    rows.removeIf([](const QString& r) { return r.startsWith(QLatin1String("MARKSHD         Old")); });
    return rows;
  };
  const QString plain = PlainSheet(db, pathRound);
  const bool same = !program.isEmpty() && newRows(program) == newRows(plain);
  std::printf("audit text: %s\n", same ? "the program's" : "differs from the program's");
  return same ? 0 : 1;
}
