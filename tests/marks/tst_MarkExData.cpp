// The data of the Mark Sheet Export on a real school database: the file name rule, the rows of a
// class (current students in seat order, each once even with marks on a sheet of another class)
// with their columns as the CSV file holds them with and without "Export Marks", the workbook
// written, and no file for a class without current students.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "framework/kvMainDm.h"
#include "marks/MarkExData.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/xlsx/XlsxReader.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
QStringList Lines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("cannot read ") + file};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}
}  // namespace

class tst_MarkExData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  DbConnection& db() { return *school_.main->db; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }
  void mark(const QString& cls, int item, const QString& stu, const QVariant& mark, const QVariant& grade = {}) {
    exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                        "VALUES (?, 'CH01', 2005, 1, ?, ?, ?, ?)"),
         {cls, item, stu, mark, grade});
  }
  static TMarkExCriteria sheet(const QString& cls, bool marks, TMarkExCriteria::FileType type = TMarkExCriteria::FileType::Csv) {
    TMarkExCriteria c;
    c.Class = cls;
    c.Subject = QStringLiteral("CH01");
    c.Year = 2005;
    c.TestNo = 1;
    c.ExportMarks = marks;
    c.Type = type;
    return c;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("markex.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const char* t : {"MarkShD", "MarkSh", "Student"}) exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    for (const auto& [code, name, seq, sex] : {std::tuple{"S3", "Chong", 3, "F"}, {"S1", "Ali", 1, "M"}, {"S2", "Bee", 2, "F"},
                                               {"S4", "Dev", 4, "M"}})
      exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, SeqNo, Sex, GYear) VALUES (?, ?, ?, '1A', ?, ?, 0)"),
           {QLatin1String(code), QLatin1String(name), QLatin1String(code) == QLatin1String("S1") ? QStringLiteral("阿里") : QString(), seq,
            QLatin1String(sex)});
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, QDate) VALUES ('Q1', 'Left', '1A', 5, 0, '2005-02-01')"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('G1', 'Graduated', '1A', 6, 2004)"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('B1', 'Bob', '1B', 1, 0)"));
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('1A', 'CH01', 2005, 1)"));
    exec(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('1B', 'CH01', 2005, 1)"));
    mark(QStringLiteral("1A"), 1, QStringLiteral("S1"), 85);
    mark(QStringLiteral("1A"), 2, QStringLiteral("S2"), -1);
    // S3 has no line. S4 moved from 1B to 1A: he has a line on both sheets.
    mark(QStringLiteral("1A"), 4, QStringLiteral("S4"), 72.5, QStringLiteral("B"));
    mark(QStringLiteral("1B"), 7, QStringLiteral("S4"), 40, QStringLiteral("D"));
    mark(QStringLiteral("1B"), 1, QStringLiteral("B1"), 50);
  }

  // stem = class + subject + "-" + year + test, in the chosen folder; no folder, no name.
  void fileName_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("workbook") << "/data/Marks" << 0 << "/data/Marks/1ACH01-20051.xlsx";
    QTest::newRow("folder ending in a separator") << "/data/Marks/" << 0 << "/data/Marks/1ACH01-20051.xlsx";
    QTest::newRow("root") << "/" << 0 << "/1ACH01-20051.xlsx";
    QTest::newRow("csv") << "/data" << 1 << "/data/1ACH01-20051.csv";
    QTest::newRow("no folder") << "" << 0 << "";
  }
  void fileName() {
    QFETCH(QString, folder);
    QFETCH(int, type);
    const TMarkExCriteria c = sheet(QStringLiteral("1A"), false, type ? TMarkExCriteria::FileType::Csv : TMarkExCriteria::FileType::Xls);
    QCOMPARE(TMarkExData::Stem(c), QStringLiteral("1ACH01-20051"));
    QTEST(TMarkExData::FileName(folder, c), "name");
  }

  // Every current student of the class once, in seat order; with "Export Marks" the stored mark
  // ("TH" when negative, empty without a line) and grade; without it Mark and GRADE empty. The
  // stored values follow in MARKS and GRED (empty for a student without a line, as in the
  // workbook).
  void csvRows_data() {
    QTest::addColumn<bool>("marks");
    QTest::addColumn<QStringList>("rows");
    const QString t = QStringLiteral("\"1ACH01-20051\",");
    QTest::newRow("with marks") << true
                                << QStringList{t + "1,\"S1\",\"Ali\",\"阿里\",\"M\",\"85\",\"\",85,\"\"",
                                               t + "2,\"S2\",\"Bee\",\"\",\"F\",\"TH\",\"\",-1,\"\"",
                                               t + "3,\"S3\",\"Chong\",\"\",\"F\",\"\",\"\",,\"\"",
                                               t + "4,\"S4\",\"Dev\",\"\",\"M\",\"72.5\",\"B\",72.5,\"B\""};
    QTest::newRow("without marks") << false
                                   << QStringList{t + "1,\"S1\",\"Ali\",\"阿里\",\"M\",\"\",\"\",85,\"\"",
                                                  t + "2,\"S2\",\"Bee\",\"\",\"F\",\"\",\"\",-1,\"\"",
                                                  t + "3,\"S3\",\"Chong\",\"\",\"F\",\"\",\"\",,\"\"",
                                                  t + "4,\"S4\",\"Dev\",\"\",\"M\",\"\",\"\",72.5,\"B\""};
  }
  void csvRows() {
    QFETCH(bool, marks);
    QFETCH(QStringList, rows);
    QTemporaryDir dir;
    const TMarkExCriteria c = sheet(QStringLiteral("1A"), marks);
    const QString file = TMarkExData::FileName(dir.path(), c);
    TMarkExData data(&db());
    QVERIFY(data.Export(c, file));
    const QStringList lines = Lines(file);
    QCOMPARE(lines.value(0), QStringLiteral("TITLE,SEQNO,CODE,NAME,CNAME,SEX,Mark,GRADE,MARKS,GRED"));
    QCOMPARE(lines.mid(1), rows);
  }

  // The workbook and the CSV file of a sheet say the same, read back cell by cell: a student
  // without a mark (S3) has empty cells in both, never a 0 in one of them.
  void workbookAndCsvAgree_data() {
    QTest::addColumn<bool>("marks");
    QTest::newRow("with marks") << true;
    QTest::newRow("without marks") << false;
  }
  void workbookAndCsvAgree() {
    QFETCH(bool, marks);
    QTemporaryDir dir;
    TMarkExData data(&db());
    SheetTable tables[2];
    for (int i = 0; i < 2; ++i) {
      const TMarkExCriteria c = sheet(QStringLiteral("1A"), marks, i ? TMarkExCriteria::FileType::Csv : TMarkExCriteria::FileType::Xls);
      const QString file = TMarkExData::FileName(dir.path(), c);
      QVERIFY(data.Export(c, file));
      tables[i] = XlsxReader::ReadFile(file);
    }
    QCOMPARE(tables[1].Columns, tables[0].Columns);
    QCOMPARE(tables[1].Rows, tables[0].Rows);
    const int s3 = 2;
    QCOMPARE(tables[0].Value(s3, QStringLiteral("CODE")), QStringLiteral("S3"));
    QCOMPARE(tables[0].Value(s3, QStringLiteral("MARKS")), QString());
    QCOMPARE(tables[1].Value(s3, QStringLiteral("MARKS")), QString());
  }

  // The workbook is written under its name; a class without current students writes nothing.
  void workbookAndEmptyClass() {
    QTemporaryDir dir;
    TMarkExData data(&db());
    const TMarkExCriteria c = sheet(QStringLiteral("1A"), true, TMarkExCriteria::FileType::Xls);
    const QString file = TMarkExData::FileName(dir.path(), c);
    QVERIFY(data.Export(c, file));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"1ACH01-20051.xlsx"});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(2) == "PK");
    QVERIFY(f.size() > 1000);
    const TMarkExCriteria none = sheet(QStringLiteral("2A"), true);
    QVERIFY(!data.Export(none, TMarkExData::FileName(dir.path(), none)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"1ACH01-20051.xlsx"});
  }
};

QV_REGISTER_TEST(tst_MarkExData)
#include "tst_MarkExData.moc"
