// Reading a mark sheet back into the school database, on a real school: sheets written by the
// program's own exporter (workbook and CSV) store one MarkSh and one MarkShD row per accepted
// student under his seat number; every row check lists its line and leaves only that row out;
// the subject's type decides what a mark and a grade may be; a blank cell leaves what the
// student has; a stored sheet is kept when the user declines and overwritten, with its audit
// entry, when he agrees, each student the file gives no new mark keeping his line; a sheet
// refused as a whole, or a write that fails half way, leaves the database as it was.
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "framework/kvMainDm.h"
#include "marks/MarkExData.h"
#include "marks/MarkImpData.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "tests/marks/MarkSheetFile.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

namespace {

using markstest::SheetRow;

const QString kNoGrade = QStringLiteral("; The subject should not have Grade !");
const QString kMarkRange = QStringLiteral("; Marks should be in the range from -1 to 100 only !");
const QString kTpRange = QStringLiteral("; TP Marks should be in the range from -1 or 1 to 6 only !");
const QString kNoMark = QStringLiteral("; The subject should not have Mark !");
const QString kGradeLetters = QStringLiteral("; Grade should be A, B, C, D, E or F only !");
const QString kNoResult = QStringLiteral(
    "; the workbook holds a formula without its result: open it in a spreadsheet program and save it again");

// Where a refused value was read, as each error line ends: the file, the sheet of a workbook,
// the row and column as a spreadsheet shows them, the value.
QString At(const QString& file, int row, const QString& column, const QString& value, const QString& sheet = {}) {
  return QStringLiteral(" - ") + QFileInfo(file).fileName() + (sheet.isEmpty() ? QString() : ", sheet \"" + sheet + u'"') +
         QStringLiteral(", row %1, column %2: \"%3\"").arg(row).arg(column, value);
}
// The exporter's columns: CODE C, SEQNO B, Mark G, GRADE H.
const QString kCode = QStringLiteral("CODE (C)"), kSeq = QStringLiteral("SEQNO (B)"), kMark = QStringLiteral("Mark (G)"),
              kGrade = QStringLiteral("GRADE (H)");

}  // namespace

class tst_MarkImpData : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  QTemporaryDir dir_;
  int files_ = 0;

  DbConnection& db() { return *school_.main->db; }
  static QString fixture_(const QString& name) { return qvtest::SourceDir() + QStringLiteral("/tests/marks/fixtures/") + name; }
  int count(const QString& sql, const QVariantList& params = {}) { return db().Scalar(sql, params).toInt(); }

  // A sheet in the export's columns, written by the program's exporter: format 2 CSV, 3 workbook.
  QString writeSheet(const QString& title, const QList<SheetRow>& rows, int format = 2) {
    const QString path = dir_.filePath(QStringLiteral("sheet%1.%2").arg(++files_).arg(QLatin1String(format == 3 ? "xlsx" : "csv")));
    markstest::WriteMarkSheet(path, title, rows, format);
    return path;
  }

  // Connects and imports; the overwrite question is answered `overwrite` and kept in `asked`.
  TMarkImport run(const QString& file, bool overwrite = true, QStringList* asked = nullptr) {
    TMarkImport imp(db(), school_.main->Session);
    imp.OnConfirmOverwrite = [=](const QString& q) {
      if (asked) *asked << q;
      return overwrite;
    };
    imp.Connect(file);
    imp.Import();
    return imp;
  }

  // The stored lines of sheet 1A/subject/2005/1: "StuID:ItemNo:Mark:Grade" in item order.
  QStringList lines(const QString& subject = QStringLiteral("CH01"), int test = 1) {
    QStringList out;
    QSqlQuery q = db().Execute(QStringLiteral("SELECT StuID, ItemNo, Mark, Grade FROM MarkShD WHERE Class = '1A' AND "
                                              "Subject = ? AND TestYear = 2005 AND TestNo = ? ORDER BY ItemNo"),
                               {subject, test});
    while (q.next())
      out << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString(), q.value(1).toString(),
                                               QString::number(q.value(2).toDouble()), q.value(3).toString().trimmed());
    return out;
  }
  int written() {
    return count(QStringLiteral("SELECT COUNT(*) FROM MarkSh")) + count(QStringLiteral("SELECT COUNT(*) FROM MarkShD")) +
           count(QStringLiteral("SELECT COUNT(*) FROM MarkLog")) + count(QStringLiteral("SELECT COUNT(*) FROM TrxLog"));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY2(school_.Create(QStringLiteral("markimp.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    school_.main->Session.UserCode = QStringLiteral("CLERK");
    school_.main->Session.Supervisor = false;
    school_.main->Session.ServiceUser = false;
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (0)"));
    const QString stu = QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear, QDate) VALUES (?, ?, ?, 'M', ?, 0, ?)");
    for (const auto& [code, cls, seq, quit] : {std::tuple{"A001", "1A", 1, false}, {"A002", "1A", 2, false},
                                               {"A003", "1A", 3, true}, {"A004", "1A", 4, false}, {"A005", "1A", 4, false},
                                               {"B001", "1B", 5, false}})
      db().ExecuteNonQuery(stu, {QLatin1String(code), QLatin1String(code), QLatin1String(cls), seq,
                                 quit ? QVariant(QDate(2005, 3, 1)) : QVariant()});
    for (const auto& [subject, type] : {std::pair{"CH01", "M"}, {"HADIR", "M"}, {"BM", "T"}, {"PJ", "G"}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('1', ?, ?, 1)"),
                           {QLatin1String(subject), QLatin1String(type)});
    for (const auto& [test, closed] : {std::pair{1, 0}, {2, 0}, {3, 1}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc, Closed) VALUES ('1', ?, 'T', ?)"),
                           {test, closed});
  }
  void init() {
    for (const char* table : {"MarkShD", "MarkSh", "MarkLog", "TrxLog"})
      db().ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(table));
  }

  // Connect names the sheet by its first row's title and its first and last students in seat
  // order, whatever order the file has; a file of column names only has no record.
  void connectNamesTheSheet() {
    TMarkImport imp(db(), school_.main->Session);
    imp.Connect(writeSheet(QStringLiteral("1ACH01-20051"), {{"A004", 4, "", ""}, {"A001", 1, "", ""}, {"A002", 2, "", ""}}));
    QVERIFY(imp.HasRecords());
    QCOMPARE(imp.FirstID(), QStringLiteral("A001"));
    QCOMPARE(imp.LastID(), QStringLiteral("A004"));
    QCOMPARE(imp.Description(), QStringLiteral("Class/Subject/Test#: 1ACH01-20051; Student ID from A001 to A004"));
    imp.Connect(writeSheet(QStringLiteral("1ACH01-20051"), {}));
    QVERIFY(imp.Connected());
    QVERIFY(!imp.HasRecords());
  }

  // Every row passes: the sheet and one line per student under his seat number, a "TH" mark
  // stored absent, an empty one stored not at all, the MarkLog range, progress per row, no error;
  // from the exporter's workbook and its CSV alike.
  void sheetWhoseRowsAllPass_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("workbook") << 3;
    QTest::newRow("csv") << 2;
  }
  void sheetWhoseRowsAllPass() {
    QFETCH(int, format);
    const QString file = writeSheet(QStringLiteral("1ACH01-20051"),
                                    {{"A001", 1, "55.5", ""}, {"A002", 2, "TH", ""}, {"A004", 4, "", ""}}, format);
    TMarkImport imp(db(), school_.main->Session);
    QList<int> percents;
    QStringList texts;
    imp.OnProgress = [&](int p, const QString& t) {
      percents << p;
      texts << t;
    };
    imp.Connect(file);
    imp.Import();
    QCOMPARE(imp.ErrorLines(), QStringList());
    QCOMPARE(imp.CompletionMessage().section(u'\n', 0, 0), QStringLiteral("Import Completed. No Error Found."));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MarkSh WHERE Class = '1A' AND Subject = 'CH01' AND TestYear = 2005 AND TestNo = 1")), 1);
    QCOMPARE(lines(), (QStringList{"A001:1:55.5:", "A002:2:-1:"}));
    QCOMPARE(imp.Imported(), 2);
    QCOMPARE(imp.Kept(), 1);
    QCOMPARE(percents, (QList<int>{33, 66, 100}));
    QCOMPARE(texts.last(), QStringLiteral("Post Student ID A004"));
    QSqlQuery log = db().Execute(QStringLiteral("SELECT Description, sStuID, eStuID FROM MarkLog"));
    QVERIFY(log.next());
    QCOMPARE(log.value(0).toString(), QStringLiteral("Class/Subject/Test#: 1ACH01-20051; Student ID from A001 to A004"));
    QCOMPARE(log.value(1).toString(), QStringLiteral("A001"));
    QCOMPARE(log.value(2).toString(), QStringLiteral("A004"));
    QVERIFY(!log.next());
  }

  // Each refused row adds its lines (every check runs) and only that row stays out: an unknown
  // student, a wrong seat, a student who has left, one of another class, a mark that is not a
  // number, a second row of the same student.
  void refusedRowsAreListed() {
    const QString f = writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "70", ""},
                                                                  {"Z999", 2, "50", ""},
                                                                  {"A002", 9, "50", ""},
                                                                  {"A003", 3, "40", "A"},
                                                                  {"B001", 5, "60", ""},
                                                                  {"A004", 4, "abc", ""},
                                                                  {"A001", 1, "70", ""}});
    const TMarkImport imp = run(f);
    // In seat order, as the rows are taken; each names the file's row (the header is row 1),
    // the column and the value read.
    QCOMPARE(imp.ErrorLines(),
             (QStringList{"Student ID A001 is on the sheet more than once !" + At(f, 8, kCode, "A001"),
                          "Student ID Z999 Not Found !" + At(f, 3, kCode, "Z999"),
                          "Student ID A003 already Quit !" + At(f, 5, kCode, "A003"),
                          "Student ID A003" + kNoGrade + At(f, 5, kGrade, "A"),
                          "Student ID A004; Mark \"abc\" is not a number !" + At(f, 7, kMark, "abc"),
                          "Student ID B001 is not in Class 1A !" + At(f, 6, kCode, "B001"),
                          "Student ID A002 Seq# not same !" + At(f, 4, kSeq, "9")}));
    QCOMPARE(imp.CompletionMessage().section(u'\n', 0, 0), QStringLiteral("Import Completed. List Shows Error Detected."));
    QCOMPARE(lines(), QStringList{"A001:1:70:"});
    QCOMPARE(imp.Imported(), 1);
    QCOMPARE(imp.Refused(), 6);
  }

  // A student ID longer than the school keeps (a spreadsheet formula too) is an unknown student
  // on its own line; the other rows are imported.
  void idsBeyondTheColumnAreUnknown() {
    // Typed by hand into a spreadsheet: the exporter itself never writes such a code.
    const QString path = dir_.filePath(QStringLiteral("typed.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Title,SeqNo,Code,Mark,Grade\r\n1ACH01-20051,1,A001,70,\r\n1ACH01-20051,2,A00100000012,50,\r\n"
            "1ACH01-20051,3,=cmd|calc!A0,40,\r\n");
    f.close();
    const TMarkImport imp = run(path);
    QCOMPARE(imp.ErrorLines(), (QStringList{"Student ID A00100000012 Not Found !" + At(path, 3, "Code (C)", "A00100000012"),
                                            "Student ID =cmd|calc!A0 Not Found !" + At(path, 4, "Code (C)", "=cmd|calc!A0")}));
    QCOMPARE(lines(), QStringList{"A001:1:70:"});
  }

  // Two students on one seat: the second takes the next number after the highest, so both lines
  // are stored.
  void sharedSeatGetsTheNextNumber() {
    const TMarkImport imp = run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A004", 4, "10", ""}, {"A005", 4, "20", ""},
                                                                            {"A001", 1, "30", ""}}));
    QCOMPARE(imp.ErrorLines(), QStringList());
    QCOMPARE(lines(), (QStringList{"A001:1:30:", "A004:4:10:", "A005:5:20:"}));
  }

  // What a mark and a grade may be, by the subject's type.
  void checksBySubjectType_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("stored");  // "mark:grade", empty when refused
    QTest::newRow("M 100") << "CH01" << "100" << "" << QStringList() << "100:";
    QTest::newRow("M -1") << "CH01" << "-1" << "" << QStringList() << "-1:";
    QTest::newRow("M 100.5") << "CH01" << "100.5" << "" << QStringList{kMarkRange} << "";
    QTest::newRow("M -1.5") << "CH01" << "-1.5" << "" << QStringList{kMarkRange} << "";
    QTest::newRow("M with grade") << "CH01" << "50" << "A" << QStringList{kNoGrade} << "";
    QTest::newRow("HADIR 150") << "HADIR" << "150" << "" << QStringList() << "150:";
    QTest::newRow("HADIR grade") << "HADIR" << "150" << "B" << QStringList{kNoGrade} << "";
    QTest::newRow("T 6") << "BM" << "6" << "" << QStringList() << "6:";
    QTest::newRow("T 1") << "BM" << "1" << "" << QStringList() << "1:";
    QTest::newRow("T absent") << "BM" << "TH" << "" << QStringList() << "-1:";
    QTest::newRow("T empty") << "BM" << "" << "" << QStringList() << "";
    QTest::newRow("T 2.5") << "BM" << "2.5" << "" << QStringList{kTpRange} << "";
    QTest::newRow("T 7") << "BM" << "7" << "" << QStringList{kTpRange} << "";
    QTest::newRow("T 0") << "BM" << "0" << "" << QStringList{kTpRange} << "";
    QTest::newRow("T -2") << "BM" << "-2" << "" << QStringList{kTpRange} << "";
    QTest::newRow("T with grade") << "BM" << "3" << "A" << QStringList{kNoGrade} << "";
    QTest::newRow("G 0 B") << "PJ" << "0" << "B" << QStringList() << "0:B";
    QTest::newRow("G empty b") << "PJ" << "" << "b" << QStringList() << "-1:B";
    QTest::newRow("G 55 B") << "PJ" << "55" << "B" << QStringList{kNoMark} << "";
    QTest::newRow("G 0 G") << "PJ" << "0" << "G" << QStringList{kGradeLetters} << "";
    QTest::newRow("G 55 X") << "PJ" << "55" << "X" << QStringList{kNoMark, kGradeLetters} << "";
  }
  void checksBySubjectType() {
    QFETCH(QString, subject);
    QFETCH(QString, mark);
    QFETCH(QString, grade);
    QFETCH(QStringList, errors);
    QFETCH(QString, stored);
    const QString f = writeSheet(QStringLiteral("1A") + subject + QStringLiteral("-20051"), {{"A001", 1, mark, grade}});
    const TMarkImport imp = run(f);
    QStringList expected;
    for (const QString& e : errors)
      expected << QStringLiteral("Student ID A001") + e +
                      (e == kNoGrade || e == kGradeLetters ? At(f, 2, kGrade, grade) : At(f, 2, kMark, mark));
    QCOMPARE(imp.ErrorLines(), expected);
    QCOMPARE(lines(subject), stored.isEmpty() ? QStringList() : QStringList{QStringLiteral("A001:1:") + stored});
  }

  // Declining to replace a stored sheet keeps it as it was, lists the sheet, still records the
  // file's range in MarkLog, and says that the lines stored were kept by choice and the file's
  // rows not imported (not that they were blank or as stored).
  void decliningKeepsTheStoredSheet() {
    run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "50", ""}, {"A002", 2, "60", ""}}));
    QStringList asked;
    const TMarkImport imp = run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "99", ""}, {"A004", 4, "", ""}}),
                                false, &asked);
    QCOMPARE(asked, QStringList{"Class 1A; Subject CH01; Test# 1 Already Exists ! Overwrite?"});
    QCOMPARE(imp.ErrorLines(), QStringList{"Class 1A; Subject CH01; Test# 1 Already Exists !"});
    QVERIFY(imp.Declined());
    QCOMPARE((QList<int>{imp.Imported(), imp.Refused(), imp.Kept()}), (QList<int>{0, 0, 2}));
    QCOMPARE(imp.CompletionMessage().section(u'\n', 0, 3),
             QStringLiteral("Import Completed. List Shows Error Detected.\n"
                            "Rows stored: 0 (you chose not to overwrite the sheet stored already).\n"
                            "Rows kept: 2 (those stored already, which you chose to keep: each student keeps the mark he had).\n"
                            "Rows of the file not imported: 2."));
    QCOMPARE(lines(), (QStringList{"A001:1:50:", "A002:2:60:"}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MarkLog WHERE Description = ? AND sStuID = 'A001' AND eStuID = 'A004'"),
                   {QStringLiteral("Class/Subject/Test#: 1ACH01-20051; Student ID from A001 to A004")}),
             1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);

    // Yes to the same file: its rows are counted as ever, the blank row kept as blank.
    const TMarkImport yes = run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "99", ""}, {"A004", 4, "", ""}}));
    QVERIFY(!yes.Declined());
    QCOMPARE((QList<int>{yes.Imported(), yes.Refused(), yes.Kept()}), (QList<int>{1, 0, 1}));
    QCOMPARE(yes.CompletionMessage().section(u'\n', 0, 3),
             QStringLiteral("Import Completed. No Error Found.\nRows stored: 1.\n"
                            "Rows refused: 0 (listed; each student keeps the mark he had).\n"
                            "Rows kept: 1 (blank, or the same as stored: the mark stays as it was)."));
    QCOMPARE(lines(), (QStringList{"A001:1:99:", "A002:2:60:"}));
  }

  // Overwriting a stored sheet (A001 50, A002 52, A004 72) changes only the lines the file
  // gives a new mark or grade: a refused row, a blank cell, a value as stored and a student the
  // file does not name keep what they had; a row that changes nothing asks nothing. The counts
  // are the file's rows: stored, refused, kept.
  void overwriteKeepsWhatTheFileDoesNotChange_data() {
    QTest::addColumn<QList<SheetRow>>("rows");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QList<int>>("counts");  // stored, refused, kept
    QTest::addColumn<bool>("asked");
    const QStringList before{"A001:1:50:", "A002:2:52:", "A004:4:72:"};
    QTest::newRow("blank") << QList<SheetRow>{{"A002", 2, "", ""}} << QStringList() << before << QList<int>{0, 0, 1} << false;
    QTest::newRow("as stored") << QList<SheetRow>{{"A001", 1, "50", ""}, {"A002", 2, "52.0", ""}} << QStringList() << before
                               << QList<int>{0, 0, 2} << false;
    QTest::newRow("150") << QList<SheetRow>{{"A004", 4, "150", ""}}
                         << QStringList{"Student ID A004" + kMarkRange + At("%f", 2, kMark, "150")} << before
                         << QList<int>{0, 1, 0} << false;
    QTest::newRow("wrong ID") << QList<SheetRow>{{"A0O2", 2, "55", ""}, {"A004", 4, "73", ""}}
                              << QStringList{"Student ID A0O2 Not Found !" + At("%f", 2, kCode, "A0O2")}
                              << QStringList{"A001:1:50:", "A002:2:52:", "A004:4:73:"} << QList<int>{1, 1, 0} << true;
    QTest::newRow("twice") << QList<SheetRow>{{"A001", 1, "60", ""}, {"A001", 1, "60", ""}}
                           << QStringList{"Student ID A001 is on the sheet more than once !" + At("%f", 3, kCode, "A001")}
                           << QStringList{"A001:1:60:", "A002:2:52:", "A004:4:72:"} << QList<int>{1, 1, 0} << true;
    QTest::newRow("absent") << QList<SheetRow>{{"A002", 2, "TH", ""}} << QStringList()
                            << QStringList{"A001:1:50:", "A002:2:-1:", "A004:4:72:"} << QList<int>{1, 0, 0} << true;
    QTest::newRow("new on a taken seat") << QList<SheetRow>{{"A005", 4, "40", ""}, {"A002", 2, "", ""}} << QStringList()
                                         << QStringList{"A001:1:50:", "A002:2:52:", "A004:4:72:", "A005:5:40:"}
                                         << QList<int>{1, 0, 1} << true;
  }
  void overwriteKeepsWhatTheFileDoesNotChange() {
    QFETCH(QList<SheetRow>, rows);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, stored);
    QFETCH(QList<int>, counts);
    QFETCH(bool, asked);
    run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "50", ""}, {"A002", 2, "52", ""}, {"A004", 4, "72", ""}}));
    QStringList questions;
    const QString f = writeSheet(QStringLiteral("1ACH01-20051"), rows);
    const TMarkImport imp = run(f, true, &questions);
    QCOMPARE(imp.ErrorLines(), errors.replaceInStrings(QStringLiteral("%f"), QFileInfo(f).fileName()));
    QCOMPARE(lines(), stored);
    QCOMPARE((QList<int>{imp.Imported(), imp.Refused(), imp.Kept()}), counts);
    QCOMPARE(questions.size(), asked ? 1 : 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), asked ? 1 : 0);
  }

  // An empty grade is stored null, as the mark sheet entry stores a line without a grade: a blank
  // cell or one of blanks on a new line, of a mark or a grade subject, from a workbook or its CSV
  // file, and a stored line of an empty text the import writes again.
  void emptyGradeStoredAsTheEntryStoresIt_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("csv") << 2;
    QTest::newRow("workbook") << 3;
  }
  void emptyGradeStoredAsTheEntryStoresIt() {
    QFETCH(int, format);
    auto stored = [&](const QString& subject) {
      QStringList out;
      QSqlQuery q = db().Execute(QStringLiteral("SELECT StuID, Mark, COALESCE(Grade, '<null>') FROM MarkShD WHERE Subject = ? "
                                                "ORDER BY ItemNo"),
                                 {subject});
      while (q.next())
        out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), QString::number(q.value(1).toDouble()), q.value(2).toString());
      return out;
    };
    TMarkImport marks = run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "55", ""}, {"A002", 2, "60", " "}}, format));
    QCOMPARE(marks.ErrorLines(), QStringList());
    QCOMPARE(stored(QStringLiteral("CH01")), (QStringList{"A001:55:<null>", "A002:60:<null>"}));
    TMarkImport grades = run(writeSheet(QStringLiteral("1APJ-20051"), {{"A001", 1, "0", ""}, {"A002", 2, "0", " "}, {"A004", 4, "0", "B"}},
                                        format));
    QCOMPARE(grades.ErrorLines(), QStringList());
    QCOMPARE(stored(QStringLiteral("PJ")), (QStringList{"A001:0:<null>", "A002:0:<null>", "A004:0:B"}));
    // A line stored with an empty text (an earlier entry's) is written again as no grade.
    db().ExecuteNonQuery(QStringLiteral("UPDATE MarkShD SET Grade = '' WHERE Subject = 'PJ' AND StuID = 'A001'"));
    run(writeSheet(QStringLiteral("1APJ-20051"), {{"A004", 4, "0", "C"}}, format));
    QCOMPARE(stored(QStringLiteral("PJ")), (QStringList{"A001:0:<null>", "A002:0:<null>", "A004:0:C"}));
  }

  // Overwriting twice: each import gives the students it names their new marks, a student it
  // does not name keeps his line, and each overwritten sheet leaves its "D" audit entry with the
  // header's before-image, by the session's user.
  void overwritingReplacesTheSheet() {
    run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "50", ""}, {"A002", 2, "60", ""}, {"A004", 4, "70", ""}}));
    run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A002", 2, "61", ""}, {"A004", 4, "71", ""}}));
    QCOMPARE(lines(), (QStringList{"A001:1:50:", "A002:2:61:", "A004:4:71:"}));
    const TMarkImport imp = run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "52", ""}}));
    QCOMPARE(imp.ErrorLines(), QStringList());
    QCOMPARE(lines(), (QStringList{"A001:1:52:", "A002:2:61:", "A004:4:71:"}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MarkSh")), 1);
    QSqlQuery q = db().Execute(QStringLiteral("SELECT LogType, Remark, Source, DocNo, DocType, CardID, UserID, History FROM TrxLog"));
    int entries = 0;
    while (q.next()) {
      ++entries;
      QCOMPARE(q.value(0).toString(), QStringLiteral("D"));
      QCOMPARE(q.value(1).toString(), QStringLiteral("Mark Sheet Entry"));
      QCOMPARE(q.value(2).toString(), QStringLiteral("SA"));
      QCOMPARE(q.value(3).toString(), QStringLiteral("2005/1"));
      QCOMPARE(q.value(4).toString(), QStringLiteral("SAM"));
      QCOMPARE(q.value(5).toString(), QStringLiteral("1A/CH01"));
      QCOMPARE(q.value(6).toString(), QStringLiteral("CLERK"));
      const QString history = q.value(7).toString();
      QVERIFY2(history.contains(QStringLiteral("MARKSH")) && history.contains(QStringLiteral("Old")) &&
                   history.contains(QStringLiteral("CH01")),
               qPrintable(history));
    }
    QCOMPARE(entries, 2);
  }

  // A write that fails half way (a line the database refuses) takes back the removal of the
  // stored sheet, its audit entry, the lines written before it and the MarkLog range.
  void failedWriteChangesNothing() {
    run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "50", ""}}));
    const int before = written();
    db().ExecuteNonQuery(QStringLiteral("CREATE TRIGGER TST_REFUSE FOR MarkShD BEFORE INSERT AS BEGIN "
                                        "IF (NEW.StuID = 'A004') THEN NEW.Grade = 'XX'; END"));
    struct Drop {
      DbConnection& db;
      ~Drop() { db.ExecuteNonQuery(QStringLiteral("DROP TRIGGER TST_REFUSE")); }
    } drop{db()};
    bool refused = false;
    try {
      run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "80", ""}, {"A002", 2, "81", ""}, {"A004", 4, "82", ""}}));
    } catch (const EDatabaseError& e) {
      refused = e.HasCode(FbCodes::ArithExcept) || e.HasCode(FbCodes::StringTruncation);
    }
    QVERIFY(refused);
    QCOMPARE(lines(), QStringList{"A001:1:50:"});
    QCOMPARE(written(), before);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
  }

  // A sheet refused as a whole writes nothing: a title of another shape, a closed test, a user
  // without rights to the class and subject, a file that cannot be read.
  void wholeSheetRefusals_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("no dash") << "1ACH0120051" << "Invalid sheet title";
    QTest::newRow("year not a number") << "1ACH01-20X51" << "Invalid sheet title";
    QTest::newRow("test not a number") << "1ACH01-2005A" << "Invalid sheet title";
    QTest::newRow("short year") << "1ACH01-051" << "Invalid sheet title";
    QTest::newRow("subject too long") << "1ACH01234-20051" << "Invalid sheet title";
    QTest::newRow("closed test") << "1ACH01-20053" << "Test# already closed !";
    QTest::newRow("missing test") << "1ACH01-20055" << "Test# 5 is not set up for Standard 1 !";
    QTest::newRow("no rights") << "1ACH01-20051" << "You have no right to add/edit/delete.";
    QTest::newRow("damaged file") << "damaged" << "not a readable workbook";
  }
  void wholeSheetRefusals() {
    QFETCH(QString, title);
    QFETCH(QString, message);
    const bool noRights = qstrcmp(QTest::currentDataTag(), "no rights") == 0;
    if (noRights) db().ExecuteNonQuery(QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
    struct Restore {
      DbConnection& db;
      ~Restore() { db.ExecuteNonQuery(QStringLiteral("UPDATE SysConfig SET SecuChk = 0")); }
    } restore{db()};
    QString file = writeSheet(title, {{"A001", 1, "50", ""}}, 3);
    if (title == QLatin1StringView("damaged")) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::ReadWrite));
      f.resize(f.size() / 2);
    }
    QString error;
    try {
      run(file);
    } catch (const EQuorvelError& e) {
      error = e.Message();
    }
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(written(), 0);
  }

  // The title parts, whatever the case it is typed in.
  void titleParts() {
    const TMarkSheetTitle t = TMarkSheetTitle::Parse(QStringLiteral("1ach01-20051"));
    QCOMPARE(t.Class, QStringLiteral("1A"));
    QCOMPARE(t.Subject, QStringLiteral("CH01"));
    QCOMPARE(t.Year, 2005);
    QCOMPARE(t.TestNo, 1);
    QCOMPARE(t.Standard(), QStringLiteral("1"));
  }

  // A sheet exported by the mark sheet export and imported back unchanged: the file is named by
  // the sheet, its title names the same sheet, and nothing changes: every mark (an absent one and
  // a zero too) and every seat stays as it was stored, a student without a mark stays without
  // one, and there is nothing to overwrite.
  void exportedSheetRoundTrips_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("workbook") << int(TMarkExCriteria::FileType::Xls);
    QTest::newRow("csv") << int(TMarkExCriteria::FileType::Csv);
  }
  void exportedSheetRoundTrips() {
    QFETCH(int, type);
    const QString ins = QStringLiteral(
        "INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES ('1A', 'CH01', 2005, 1, ?, ?, ?, '')");
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('1A', 'CH01', 2005, 1)"));
    for (const auto& [item, stu, mark] : {std::tuple{1, "A001", 85.3}, {2, "A002", -1.0}, {4, "A004", 0.0}})
      db().ExecuteNonQuery(ins, {item, QLatin1String(stu), mark});
    // A005 has no line: no mark yet.
    const QStringList stored = lines();

    TMarkExCriteria c;
    c.Class = QStringLiteral("1A");
    c.Subject = QStringLiteral("CH01");
    c.Year = 2005;
    c.TestNo = 1;
    c.ExportMarks = true;
    c.Type = TMarkExCriteria::FileType(type);
    const QString file = TMarkExData::FileName(dir_.path(), c);
    QCOMPARE(QFileInfo(file).fileName(),
             QLatin1String(type == int(TMarkExCriteria::FileType::Xls) ? "1ACH01-20051.xlsx" : "1ACH01-20051.csv"));
    TMarkExData ex(&db());
    QVERIFY(ex.Export(c, file));

    QStringList asked;
    const TMarkImport imp = run(file, true, &asked);
    QCOMPARE(asked, QStringList());  // nothing to overwrite
    const TMarkSheetTitle t = TMarkSheetTitle::Parse(imp.Title());
    QCOMPARE(t.Class, QStringLiteral("1A"));
    QCOMPARE(t.Subject, QStringLiteral("CH01"));
    QCOMPARE(t.Year, 2005);
    QCOMPARE(t.TestNo, 1);
    QCOMPARE(imp.ErrorLines(), QStringList());
    QCOMPARE(lines(), stored);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
    QCOMPARE(imp.Imported() * 100 + imp.Refused() * 10 + imp.Kept(), 4);
  }
  // A workbook is read from the sheet it shows, never a hidden one: a hidden old draft (every
  // mark 10) or a hidden lookup list before the teacher's sheet, the teacher's sheet first with a
  // hidden sheet active, or a view naming no sheet there is. The teacher's marks are stored and
  // the closing message names the sheet read.
  void theSheetShownIsRead_data() {
    using markstest::BookSheet;
    QTest::addColumn<QList<BookSheet>>("sheets");
    QTest::addColumn<int>("active");
    const QStringList head{"Title", "SeqNo", "Code", "Name", "Mark", "Grade"};
    const QString t = QStringLiteral("1ACH01-20051");
    const BookSheet marks{"Marks", false, {head, {t, "1", "A001", "Ali", "90"}, {t, "2", "A002", "Bee", "40"},
                                           {t, "4", "A004", "Dev", "TH"}}};
    const BookSheet draft{"Draft", true, {head, {t, "1", "A001", "Ali", "10"}, {t, "2", "A002", "Bee", "10"},
                                          {t, "4", "A004", "Dev", "10"}}};
    const BookSheet lookup{"Lists", true, {{"Code", "Description"}, {"TH", "Absent"}}};
    QTest::newRow("hidden draft first") << QList<BookSheet>{draft, marks} << 1;
    QTest::newRow("hidden lookup first") << QList<BookSheet>{lookup, marks} << 1;
    QTest::newRow("hidden sheet active") << QList<BookSheet>{marks, draft} << 1;
    QTest::newRow("active tab beyond the sheets") << QList<BookSheet>{draft, marks} << 7;
  }
  void theSheetShownIsRead() {
    QFETCH(QList<markstest::BookSheet>, sheets);
    QFETCH(int, active);
    const QString f = dir_.filePath(QStringLiteral("book%1.xlsx").arg(++files_));
    QVERIFY(markstest::WriteBook(f, sheets, active));
    const TMarkImport imp = run(f);
    QCOMPARE(imp.ErrorLines(), QStringList());
    QCOMPARE(lines(), (QStringList{"A001:1:90:", "A002:2:40:", "A004:4:-1:"}));
    QCOMPARE(imp.SheetName(), QStringLiteral("Marks"));
    QVERIFY2(imp.CompletionMessage().endsWith("\nSheet read: \"Marks\" of " + QFileInfo(f).fileName() + "."),
             qPrintable(imp.CompletionMessage()));
  }

  // Excel 97-2003 workbooks saved by a spreadsheet program are read from the sheet they show, as
  // .xlsx ones: a hidden draft (every mark 10) first, whether hidden or very hidden when it was
  // saved; a visible old sheet first with the teacher's active; a hidden lookup list first. The
  // teacher's marks are stored and the closing message names the sheet read.
  void excel97SheetShownIsRead_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("hidden draft first") << "hidden_draft_first.xls";
    QTest::newRow("very hidden draft first") << "very_hidden_draft_first.xls";
    QTest::newRow("old sheet first, marks active") << "old_first_marks_active.xls";
    QTest::newRow("hidden lookup first") << "hidden_lookup_first.xls";
  }
  void excel97SheetShownIsRead() {
    QFETCH(QString, fixture);
    const TMarkImport imp = run(fixture_(fixture));
    QCOMPARE(imp.ErrorLines(), QStringList());
    QCOMPARE(lines(), (QStringList{"A001:1:90:", "A002:2:40:", "A004:4:-1:"}));
    QVERIFY2(imp.CompletionMessage().endsWith("\nSheet read: \"Marks\" of " + fixture + "."), qPrintable(imp.CompletionMessage()));
  }

  // The stored results of an Excel 97-2003 sheet's formulas (75, 60 and 48) are its marks: they
  // replace the marks stored, as the same sheet saved as .xlsx does.
  void excel97FormulaResultsAreMarks() {
    run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "50", ""}, {"A002", 2, "52", ""}, {"A004", 4, "72", ""}}));
    const TMarkImport imp = run(fixture_(QStringLiteral("mark_formulas.xls")));
    QCOMPARE(imp.ErrorLines(), QStringList());
    QCOMPARE(lines(), (QStringList{"A001:1:75:", "A002:2:60:", "A004:4:48:"}));
    QCOMPARE((QList<int>{imp.Imported(), imp.Refused(), imp.Kept()}), (QList<int>{3, 0, 0}));
  }

  // A mark cell formatted as a date is refused quoting the date as the spreadsheet shows it, in
  // both kinds of workbook alike: 65 shown as 05/03/1900, 46095 as 14/03/2026. The plain mark
  // beside them is stored.
  void datesInMarkCellsAreRefused_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("xls") << "mark_dates.xls";
    QTest::newRow("xlsx") << "mark_dates.xlsx";
  }
  void datesInMarkCellsAreRefused() {
    QFETCH(QString, fixture);
    const QString f = fixture_(fixture);
    const QString date = QStringLiteral("\" is a date, not a number: give the cell a number format !");
    const TMarkImport imp = run(f);
    QCOMPARE(imp.ErrorLines(), (QStringList{"Student ID A001; Mark \"05/03/1900" + date + At(f, 2, "Mark (E)", "05/03/1900", "Marks"),
                                            "Student ID A002; Mark \"14/03/2026" + date + At(f, 3, "Mark (E)", "14/03/2026", "Marks")}));
    QCOMPARE(lines(), QStringList{"A004:4:70:"});
  }

  // A spreadsheet's text saves split at tabs: "Text CSV" with tabs in UTF-8 (a name holding a
  // comma and a semicolon), and "Unicode text" (UTF-16, tabs, a .txt file). Both store the marks,
  // and the closing message says how the file was read.
  void tabSeparatedTextReads_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("readAs");
    QTest::newRow("tabs, utf-8 .csv") << "tabs_utf8.csv" << "Read as CSV text in UTF-8, values separated by tabs.";
    QTest::newRow("unicode text .txt") << "unicode_text.txt" << "Read as text in UTF-16, values separated by tabs.";
  }
  void tabSeparatedTextReads() {
    QFETCH(QString, fixture);
    QFETCH(QString, readAs);
    const TMarkImport imp = run(fixture_(fixture));
    QCOMPARE(imp.ErrorLines(), QStringList());
    QCOMPARE(lines(), (QStringList{"A001:1:90:", "A002:2:40:", "A004:4:-1:"}));
    QCOMPARE(imp.ReadAs(), readAs);
  }

  // Formulas stored without their results, as some programs write workbooks ("=70+5",
  // "=SUM(60,0)", "=E2-27" in the mark cells, one in a seat cell): each cell refused on its own
  // line naming the sheet, row and column, never taken as a blank. Over a stored sheet those
  // students keep their marks and the rows count as refused, not kept; a plain mark beside them
  // is stored.
  void formulasWithoutResultsAreRefused() {
    run(writeSheet(QStringLiteral("1ACH01-20051"), {{"A001", 1, "50", ""}, {"A002", 2, "52", ""}, {"A004", 4, "72", ""}}));
    const QString t = QStringLiteral("1ACH01-20051");
    const QString f = dir_.filePath(QStringLiteral("formulas.xlsx"));
    QVERIFY(markstest::WriteBook(f, {{"Marks", false, {{"Title", "SeqNo", "Code", "Name", "Mark", "Grade"},
                                                         {t, "1", "A001", "Ali", "=70+5"},
                                                         {t, "2", "A002", "Bee", "=SUM(60,0)"},
                                                         {t, "=B3+2", "A004", "Dev", "=E2-27"},
                                                         {t, "4", "A005", "Eve", "66"}}}},
                                 0));
    const TMarkImport imp = run(f);
    QCOMPARE(imp.ErrorLines(), (QStringList{"Student ID A001" + kNoResult + At(f, 2, "Mark (E)", "=70+5", "Marks"),
                                            "Student ID A002" + kNoResult + At(f, 3, "Mark (E)", "=SUM(60,0)", "Marks"),
                                            "Student ID A004" + kNoResult + At(f, 4, "SeqNo (B)", "=B3+2", "Marks"),
                                            "Student ID A004" + kNoResult + At(f, 4, "Mark (E)", "=E2-27", "Marks")}));
    QCOMPARE(lines(), (QStringList{"A001:1:50:", "A002:2:52:", "A004:4:72:", "A005:5:66:"}));
    QCOMPARE((QList<int>{imp.Imported(), imp.Refused(), imp.Kept()}), (QList<int>{1, 3, 0}));
  }

  // CSV files as spreadsheets save them: Windows-1252 (a name with É and ’ in a column the import
  // does not read), UTF-16 by its mark either way round, ";" between values (with and without a
  // "sep=;" line), a title row above the column names. Each stores the same marks, and the
  // closing message says how the file was read.
  void csvAsSpreadsheetsSaveIt_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readAs");
    const QString commas = QString::fromUtf8("Title,SeqNo,Code,Name,Mark,Grade\r\n1ACH01-20051,1,A001,JOSÉ O’BRIEN,90,\r\n"
                                             "1ACH01-20051,2,A002,\"Tan, Ah Kow\",40,\r\n");
    const QString semicolons = QString::fromUtf8("Title;SeqNo;Code;Name;Mark;Grade\r\n1ACH01-20051;1;A001;JOSÉ O’BRIEN;90;\r\n"
                                                 "1ACH01-20051;2;A002;Tan, Ah Kow;40;\r\n");
    const QString utf8 = QStringLiteral("Read as CSV text in UTF-8, values separated by \"%1\".");
    QByteArray cp1252 = commas.toLatin1();
    cp1252.replace('?', '\x92');  // ’, which Latin-1 lacks
    QTest::newRow("windows-1252") << cp1252
                                  << "Read as CSV text in Windows-1252 (the file is not UTF-8; a spreadsheet's plain CSV "
                                     "save), values separated by \",\".";
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : commas) {
      const char16_t u = c.unicode();
      le += char(u & 0xFF);
      le += char(u >> 8);
      be += char(u >> 8);
      be += char(u & 0xFF);
    }
    QTest::newRow("utf-16 le") << le << "Read as CSV text in UTF-16, values separated by \",\".";
    QTest::newRow("utf-16 be") << be << "Read as CSV text in UTF-16, values separated by \",\".";
    QTest::newRow("semicolons") << semicolons.toUtf8() << utf8.arg(QChar(u';'));
    QTest::newRow("sep line") << ("sep=;\r\n" + semicolons.toUtf8()) << utf8.arg(QChar(u';'));
    QTest::newRow("title row above") << ("Marks of 1A, CH01 test 1,,,,,\r\n" + commas.toUtf8()) << utf8.arg(QChar(u','));
    QTest::newRow("utf-8 with its mark") << ("\xEF\xBB\xBF" + commas.toUtf8()) << utf8.arg(QChar(u','));
  }
  void csvAsSpreadsheetsSaveIt() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readAs);
    const QString path = dir_.filePath(QStringLiteral("saved%1.csv").arg(++files_));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const TMarkImport imp = run(path);
    QCOMPARE(imp.ErrorLines(), QStringList());
    QCOMPARE(lines(), (QStringList{"A001:1:90:", "A002:2:40:"}));
    QCOMPARE(imp.ReadAs(), readAs);
    QVERIFY(imp.CompletionMessage().endsWith(u'\n' + readAs));
  }

  // A file with no row naming the columns, or lacking one, is refused in words saying what it
  // holds.
  void sheetWithoutTheColumnsIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("no column names") << QByteArray("Pupil,Score\r\nA001,90\r\n")
                                     << "names the columns Title, Code, SeqNo and Mark: its first row holds \"Pupil\", \"Score\".";
    QTest::newRow("no Mark") << QByteArray("Title;SeqNo;Code;Score\r\n1ACH01-20051;1;A001;90\r\n")
                             << "has no column Mark: of the columns Title, Code, SeqNo, Mark and Grade it names Title, SeqNo, Code.";
  }
  void sheetWithoutTheColumnsIsRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = dir_.filePath(QStringLiteral("cols%1.csv").arg(++files_));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QString error;
    try {
      run(path);
    } catch (const EQuorvelError& e) {
      error = e.Message();
    }
    QVERIFY2(error.contains(QFileInfo(path).fileName()) && error.endsWith(message), qPrintable(error));
    QCOMPARE(written(), 0);
  }
};

QV_REGISTER_TEST(tst_MarkImpData)
#include "tst_MarkImpData.moc"
