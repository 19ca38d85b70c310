// The student ID change on a real school database, embedded and through the server: its 21
// progress lines and figures, A001 -> A002 moving every column that carries a student's code
// (the added ones with the rest) while who acted keeps the old code, all-or-nothing on a
// failure in the middle, a code with an apostrophe, the service-user rule and the code checks,
// a second change right after the first, and the photo renamed after the commit.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "shell/kdUpdStuIDDm.h"
#include "tests/shell/tst_kdUpdIDSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using updidtest::Count;
using updidtest::SeedRow;
using updidtest::TColumn;

namespace {

// Every column that must carry the new code after a student's change.
const QList<TColumn>& studentColumns() {
  static const QList<TColumn> list{
      {"Student", "Code"},    {"SuppTrx", "StuID"},   {"MarkShD", "StuID"},   {"AbsentD", "StuID"},
      {"StuComeD", "StuID"},  {"StuGrowD", "StuID"},  {"StuFeeD", "StuID"},   {"MarkCcD", "StuID"},
      {"MarkCcH", "StuID"},   {"StuRank1", "StuID"},  {"StuRank2", "StuID"},  {"StuRank3", "StuID"},
      {"StuTsRnk1", "StuID"}, {"StuTsRnk2", "StuID"}, {"StuTsRnk3", "StuID"}, {"StuTsRnk4", "StuID"},
      {"StuTsRnk5", "StuID"}, {"StuTsRnk6", "StuID"}, {"OmitRnk", "StuID"},   {"ReadBk", "StuID"},
      {"Mentor", "StuID"},    {"ReadRk", "StuID"},    {"ReadBkH", "StuID"},   {"HeadCntD", "StuID"},
      {"StuHeadC", "StuID"},  {"StuHisM", "StuID"},   {"Marksheet", "StuID"}, {"StuCou", "StuID"},
      {"StuRecD", "StuID"},   {"BkTrx", "StuID"},     {"StuSusp", "StuID"},   {"StuLog", "StuID"},
      {"TrxLog", "CardID"},
      // Missed by the older list: the rows would have been left behind under the old code.
      {"BkPay", "StuID"},     {"DepdTrx", "StuID"},   {"ExAbsD", "StuID"},    {"ExStuC", "StuID"},
      {"MarkLog", "SStuID"},  {"MarkLog", "EStuID"},  {"StuSegkD", "StuID"},  {"StuSegkH", "StuID"},
      {"ReadNm", "StuID"},    {"ReadNmH", "StuID"},   {"Honour", "StuID"},    {"HonourD", "StuID"},
      {"HonorD", "StuID"},    {"StuCase", "StuID"},   {"StuCaseD", "StuID"},  {"VstLog", "StuID"},
      {"SMSLog", "StuID"},    {"Class", "Monitor"},   {"Class", "Monitor2"},  {"Student", "OldCode"},
  };
  return list;
}

}  // namespace

class tst_kdUpdStuIDDm : public QObject {
  Q_OBJECT
  std::optional<qvtest::School> school_;
  QTemporaryDir data_;

  TdmMain& main() { return *school_->main; }
  DbConnection& db() { return *school_->main->db; }

  bool make() {
    QFETCH(QString, mode);
    school_.emplace();
    if (!school_->Create(mode, QStringLiteral("stuid.fdb"))) return false;
    main().Session.UserCode = QStringLiteral("SERVICE");
    main().Session.ServiceUser = true;
    main().Session.DataPath = data_.path();
    return true;
  }
  void student(const QString& code) { SeedRow(db(), "Student", "Code", code); }

 private Q_SLOTS:
  void cleanup() { school_.reset(); }

  void progressLines_data() { qvtest::AddDbModes(); }
  // Each step shows its line and figure before its statements run, 21 steps to 100.
  void progressLines() {
    if (!make()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    student("A001");
    TdmUpdStuID dm(main());
    QList<int> percents;
    QStringList texts;
    dm.OnProgress = [&](int p, const QString& t) {
      percents << p;
      texts << t;
    };
    dm.ChangeStudentID("A001", "A002");
    QCOMPARE(percents, (QList<int>{4, 9, 14, 19, 23, 28, 33, 38, 42, 47, 52, 57, 61, 66, 71, 76, 80, 85, 90, 95, 100}));
    QCOMPARE(texts, (QStringList{"Student records...",
                                 "Student support records...",
                                 "Mark sheet records...",
                                 "Absent records...",
                                 "Student comment records...",
                                 "Student height/weight records...",
                                 "Student fee records...",
                                 "Co-curriculum mark records...",
                                 "Student ranking records...",
                                 "Project Nilam jauhari records...",
                                 "Project Nilam mentor records...",
                                 "Project Nilam rakan pembaca records...",
                                 "Project Nilam jauhari(history) records...",
                                 "Head count records...",
                                 "Student history records...",
                                 "Student course records...",
                                 "Student receipt records...",
                                 "Book borrowing records...",
                                 "Student suspend records...",
                                 "Student log records...",
                                 "Transaction log records..."}));
  }

  void everyColumnMoves_data() { qvtest::AddDbModes(); }
  // A001 -> A002: every column that carries the code now carries the new one; rows of other
  // students, who acted (TrxLog and StuRec UserID) and a teacher's book loan under another code
  // stay as they were; a book loan of any kind under the code moves.
  void everyColumnMoves() {
    if (!make()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const TColumn& c : studentColumns()) {
      if (c.Table == QLatin1String("Student") && c.Column == QLatin1String("OldCode"))
        SeedRow(db(), c.Table, c.Column, "A001", {{"GYear", 2025}});  // the transfer copy, quit
      else
        SeedRow(db(), c.Table, c.Column, "A001");
      SeedRow(db(), c.Table, c.Column, "B001");  // someone else's row
    }
    SeedRow(db(), "TrxLog", "UserID", "A001");
    SeedRow(db(), "StuRec", "UserID", "A001");
    SeedRow(db(), "BkTrx", "StuID", "A001", {{"TrxType", "T"}});

    TdmUpdStuID dm(main());
    const TIdChangeResult r = dm.ChangeStudentID("A001", "A002");
    QCOMPARE(r.PhotoProblem, QString());
    for (const TColumn& c : studentColumns()) {
      const int expected = c.Table == QLatin1String("BkTrx") ? 2 : 1;
      QVERIFY2(Count(db(), c, "A001") == 0, qPrintable(c.Table + "." + c.Column + " kept A001"));
      QVERIFY2(Count(db(), c, "A002") == expected, qPrintable(c.Table + "." + c.Column + " lacks A002"));
      QVERIFY2(Count(db(), c, "B001") == 1, qPrintable(c.Table + "." + c.Column + " lost B001"));
    }
    QCOMPARE(Count(db(), {"TrxLog", "UserID"}, "A001"), 1);
    QCOMPARE(Count(db(), {"StuRec", "UserID"}, "A001"), 1);
    QVERIFY(!db().InTransaction());
  }

  void failureChangesNothing_data() { qvtest::AddDbModes(); }
  // History rows of a former student already under A002 make step 15 fail: the whole change is
  // rolled back, the student's own row and every earlier step included.
  void failureChangesNothing() {
    if (!make()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    for (const TColumn& c : studentColumns()) SeedRow(db(), c.Table, c.Column, "A001");
    db().ExecuteNonQuery("UPDATE StuHisM SET SmesYear = 2024 WHERE StuID = 'A001'");
    db().ExecuteNonQuery("INSERT INTO StuHisM (StuID, SmesYear) VALUES ('A002', 2024)");

    TdmUpdStuID dm(main());
    int last = 0;
    dm.OnProgress = [&](int p, const QString&) { last = p; };
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.ChangeStudentID("A001", "A002"));
    QCOMPARE(last, 71);  // step 15
    QVERIFY(!db().InTransaction());
    for (const TColumn& c : studentColumns()) {
      QVERIFY2(Count(db(), c, "A001") == 1, qPrintable(c.Table + "." + c.Column + " lost A001"));
      const int before = c.Table == QLatin1String("StuHisM") ? 1 : 0;
      QVERIFY2(Count(db(), c, "A002") == before, qPrintable(c.Table + "." + c.Column + " has A002"));
    }
    QVERIFY(dm.IsCurrent("A001"));
    QVERIFY(!dm.IsCurrent("A002"));
  }

  void codesChecked_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("old code unknown") << "Z999" << "A009" << "Record not exist";
    QTest::newRow("old code of a former student") << "G001" << "A009" << "Record not exist";
    QTest::newRow("new code of a current student") << "A001" << "B001" << "Record already exist";
    QTest::newRow("same code") << "A001" << "A001" << "Record already exist";
  }
  // The change refuses codes the window would refuse, before anything is written.
  void codesChecked() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    school_.emplace();
    QVERIFY2(school_->Create(QStringLiteral("stuid.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    main().Session.ServiceUser = true;
    student("A001");
    student("B001");
    SeedRow(db(), "Student", "Code", "G001", {{"GYear", 2024}});
    SeedRow(db(), "SuppTrx", "StuID", "A001");
    TdmUpdStuID dm(main());
    try {
      dm.ChangeStudentID(from, to);
      QFAIL("no refusal");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), message);
    }
    QCOMPARE(Count(db(), {"SuppTrx", "StuID"}, "A001"), 1);
  }

  // Only the service user changes codes; a supervisor is refused before anything is written.
  void serviceUserOnly() {
    school_.emplace();
    QVERIFY2(school_->Create(QStringLiteral("stuid.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    main().Session.Supervisor = true;
    student("A001");
    TdmUpdStuID dm(main());
    QVERIFY_THROWS_EXCEPTION(ERightsError, dm.ChangeStudentID("A001", "A002"));
    QCOMPARE(Count(db(), {"Student", "Code"}, "A001"), 1);
  }

  void apostropheAndNextChange_data() { qvtest::AddDbModes(); }
  // A code with an apostrophe is stored as typed, and the change right after sees the new code
  // as current and the old one as gone.
  void apostropheAndNextChange() {
    if (!make()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    student("O'NEIL");
    SeedRow(db(), "AbsentD", "StuID", "O'NEIL");
    TdmUpdStuID dm(main());
    dm.ChangeStudentID("O'NEIL", "D'CRUZ");
    QCOMPARE(Count(db(), {"AbsentD", "StuID"}, "D'CRUZ"), 1);
    QVERIFY(dm.IsCurrent("D'CRUZ"));
    QVERIFY(!dm.IsCurrent("O'NEIL"));
    dm.ChangeStudentID("D'CRUZ", "A003");
    QCOMPARE(Count(db(), {"Student", "Code"}, "A003"), 1);
    QCOMPARE(Count(db(), {"AbsentD", "StuID"}, "A003"), 1);
  }

  // The photo follows the code after the commit; a photo that cannot take the new name is
  // reported and the change stays.
  void photoRenamed() {
    school_.emplace();
    QVERIFY2(school_->Create(QStringLiteral("stuid.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    main().Session.ServiceUser = true;
    main().Session.DataPath = data_.path();
    QVERIFY(QDir(data_.path()).mkpath("Image"));
    auto write = [&](const QString& code, const QByteArray& bytes) {
      QFile f(data_.filePath("Image/" + code + ".jpg"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    };
    auto read = [&](const QString& code) {
      QFile f(data_.filePath("Image/" + code + ".jpg"));
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    student("A001");
    student("C001");
    student("E001");
    write("A001", "photo of A001");
    write("C001", "photo of C001");
    write("C002", "an old photo");
    TdmUpdStuID dm(main());
    QCOMPARE(dm.ChangeStudentID("A001", "A002").PhotoProblem, QString());
    QCOMPARE(read("A002"), QByteArray("photo of A001"));
    QVERIFY(!QFile::exists(data_.filePath("Image/A001.jpg")));

    const TIdChangeResult r = dm.ChangeStudentID("C001", "C002");
    QVERIFY(r.PhotoProblem.contains("C001.jpg"));
    QCOMPARE(Count(db(), {"Student", "Code"}, "C002"), 1);
    QCOMPARE(read("C001"), QByteArray("photo of C001"));
    QCOMPARE(read("C002"), QByteArray("an old photo"));

    // A photo a camera saved as ".JPG" follows the code too.
    {
      QFile f(data_.filePath("Image/E001.JPG"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("photo of E001");
    }
    QCOMPARE(dm.ChangeStudentID("E001", "E002").PhotoProblem, QString());
    QCOMPARE(read("E002"), QByteArray("photo of E001"));
    QVERIFY(!QFile::exists(data_.filePath("Image/E001.JPG")));
  }
};

QV_REGISTER_TEST(tst_kdUpdStuIDDm)
#include "tst_kdUpdStuIDDm.moc"
