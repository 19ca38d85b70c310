// The spreadsheet export of records on a real school database: the column order is the list's,
// names outside the fixed lists never reach the statement, the ranges and statuses select the
// rows, and the two file types are written (a workbook and a CSV file with quotes doubled).
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/Ex2excData.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
using Page = TEx2excCriteria::Page;
using Status = TEx2excCriteria::Status;

QString ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

class tst_Ex2excData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  DbConnection* db_ = nullptr;
  void Exec(const QString& sql, const QVariantList& params = {}) { db_->ExecuteNonQuery(sql, params); }

  TEx2excCriteria Students(const QStringList& fields, Status status = Status::All) {
    TEx2excCriteria c;
    c.Fields = fields;
    c.FromClass = "1A";
    c.ToClass = "2Z";
    c.FromCode = "S0000";
    c.ToCode = "S9999";
    c.Standing = status;
    return c;
  }
  // The first column of every row the criteria select.
  QStringList Rows(TEx2excData& data, const TEx2excCriteria& c) {
    QStringList out;
    if (!data.Open(c)) return out;
    SqlQuery& q = *data.Query();
    for (q.First(); !q.Eof(); q.Next()) out << q.Fields(0).AsString().trimmed();
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    db_ = school_.main->db;
    const QString stu = QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, QDate) VALUES (?, ?, ?, ?, 0, 'M', ?)");
    const QVariant none(QMetaType(QMetaType::QDate));
    Exec(stu, {"S0001", "ALI \"BOB\" BIN ABU", "1A", 2, none});
    Exec(stu, {"S0002", "SITI", "1A", 1, none});
    Exec(stu, {"S0003", "QUIT ONE", "1B", 1, QDate(2024, 2, 1)});
    Exec(stu, {"S0004", "OTHER CLASS", "3A", 1, none});
    Exec(QStringLiteral("INSERT INTO Teacher (Code, Name) VALUES ('T001', 'TEACHER ONE')"));
    Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, QDate) VALUES ('T002', 'TEACHER TWO', ?)"), {QDate(2024, 1, 1)});
    Exec(QStringLiteral("INSERT INTO Parent (IcNo, Name) VALUES ('P1', 'PARENT ONE')"));
  }

  // Ticking Name then Code gives the columns Code, Name; a name outside the list, however it is
  // spelt, is dropped before the statement is built; nothing ticked builds nothing.
  void columns() {
    TEx2excCriteria c = Students({"Name", "Code", "Code FROM Student; --", "Passwd"});
    QCOMPARE(TEx2excData::Columns(c), QStringList({"Code", "Name"}));
    QVERIFY(TEx2excData::SQL(c).startsWith("SELECT Code,Name FROM Student WHERE "));
    c.Fields = QStringList{"name", "QDATE", "Yatim"};  // any case; list order
    QCOMPARE(TEx2excData::Columns(c), QStringList({"Name", "QDate", "Yatim"}));
    c.Fields = QStringList{"Tel"};  // a teacher field on the student page
    QCOMPARE(TEx2excData::SQL(c), QString());
    TEx2excData data(db_, qvtest::SupervisorSession());
    QVERIFY(!data.Open(c));
    QCOMPARE(TEx2excData::FieldNames(Page::Student).size(), 68);
    QCOMPARE(TEx2excData::FieldNames(Page::Parents).size(), 30);
    QCOMPARE(TEx2excData::FieldNames(Page::Teacher).size(), 22);
  }

  // Every offered field is a column of its table: ticking them all runs.
  void everyField() {
    TEx2excData data(db_, qvtest::SupervisorSession());
    for (Page page : {Page::Student, Page::Parents, Page::Teacher}) {
      TEx2excCriteria c = Students(TEx2excData::FieldNames(page));
      c.Sheet = page;
      c.FromCode = "";
      c.ToCode = "ZZZZZZZZZZ";
      QVERIFY2(data.Open(c), qPrintable(TEx2excData::Caption(page)));
      QCOMPARE(data.Query()->FieldCount(), TEx2excData::FieldNames(page).size());
    }
  }

  void ranges_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fromClass");
    QTest::addColumn<QString>("toClass");
    QTest::addColumn<QString>("fromCode");
    QTest::addColumn<QString>("toCode");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("current, seat order") << 0 << int(Status::Current) << "1A" << "2Z" << "S0000" << "S9999" << QStringList{"S0002", "S0001"};
    QTest::newRow("quit") << 0 << int(Status::Quit) << "1A" << "2Z" << "S0000" << "S9999" << QStringList{"S0003"};
    QTest::newRow("all") << 0 << int(Status::All) << "1A" << "2Z" << "S0000" << "S9999" << QStringList{"S0002", "S0001", "S0003"};
    QTest::newRow("both ranges hold") << 0 << int(Status::All) << "1A" << "3Z" << "S0002" << "S0004" << QStringList{"S0002", "S0003", "S0004"};
    QTest::newRow("from above to") << 0 << int(Status::All) << "2Z" << "1A" << "S0000" << "S9999" << QStringList{};
    QTest::newRow("teachers current") << 2 << int(Status::Current) << "" << "" << "T000" << "T999" << QStringList{"T001"};
    QTest::newRow("teachers all") << 2 << int(Status::All) << "" << "" << "T000" << "T999" << QStringList{"T001", "T002"};
    QTest::newRow("parents") << 1 << int(Status::Current) << "" << "" << "P1" << "P1" << QStringList{"P1"};
  }
  void ranges() {
    QFETCH(int, page);
    QFETCH(int, status);
    QFETCH(QString, fromClass);
    QFETCH(QString, toClass);
    QFETCH(QString, fromCode);
    QFETCH(QString, toCode);
    QFETCH(QStringList, rows);
    TEx2excCriteria c;
    c.Sheet = Page(page);
    c.Fields = {page == 1 ? QStringLiteral("IcNo") : QStringLiteral("Code")};
    c.Standing = Status(status);
    c.FromClass = fromClass;
    c.ToClass = toClass;
    c.FromCode = fromCode;
    c.ToCode = toCode;
    TEx2excData data(db_, qvtest::SupervisorSession());
    QCOMPARE(Rows(data, c), rows);
  }

  // "XLS" writes <caption>.xlsx, a workbook; "CSV" a text file with a header line and quotes
  // doubled; no row writes nothing.
  void files() {
    QTemporaryDir dir;
    QCOMPARE(TEx2excData::FileName(dir.path(), "Student", false), QDir(dir.path()).filePath("Student.xlsx"));
    QCOMPARE(TEx2excData::FileName(dir.path(), "Teacher", true), QDir(dir.path()).filePath("Teacher.csv"));
    QCOMPARE(TEx2excData::FileName({}, "Student", true), QString());
    TEx2excData data(db_, qvtest::SupervisorSession());
    TEx2excCriteria c = Students({"Name", "Code"}, Status::Current);
    QVERIFY(data.Export(c, TEx2excData::FileName(dir.path(), "Student", false)));
    QFile xlsx(dir.filePath("Student.xlsx"));
    QVERIFY(xlsx.open(QIODevice::ReadOnly));
    QCOMPARE(xlsx.read(2), QByteArray("PK"));
    c.Csv = true;
    QVERIFY(data.Export(c, TEx2excData::FileName(dir.path(), "Student", true)));
    const QStringList lines = ReadAll(dir.filePath("Student.csv")).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(QString(lines[0]).remove('"').toUpper().startsWith("CODE,NAME"), qPrintable(lines[0]));
    QVERIFY2(lines[2].contains(R"("ALI ""BOB"" BIN ABU")"), qPrintable(lines[2]));
    c.FromCode = "X";
    QVERIFY(!data.Export(c, dir.filePath("None.csv")));
    QVERIFY(!QFile::exists(dir.filePath("None.csv")));
  }
};
QV_REGISTER_TEST(tst_Ex2excData)
#include "tst_Ex2excData.moc"
