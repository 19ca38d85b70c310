// The teacher ID change on a real school database, embedded and through the server: its 11
// progress lines and figures, T001 -> T002 moving every column that carries a teacher's code
// (his login and its rights rows among them) while a student's book loans and payments under the
// same code and who acted stay, and all-or-nothing when his new login code is taken.
#include <QTest>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "shell/kdUpdTchIDDm.h"
#include "tests/shell/tst_kdUpdIDSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using updidtest::Count;
using updidtest::SeedRow;
using updidtest::TColumn;

namespace {

// Every column that must carry the new code after a teacher's change.
const QList<TColumn>& teacherColumns() {
  static const QList<TColumn> list{
      {"Teacher", "Code"},    {"Class", "FormTch"},    {"ClassD", "SubjTch"},  {"ExClass", "TchID"},
      {"TchLog", "TchID"},    {"TchAbs", "TchID"},     {"Annouce", "TchID"},   {"Mentor", "TchID"},
      {"ReadRk", "TchID"},    {"BkTrx", "StuID"},      {"TlTrx", "TchID"},
      // Missed by the older list: the rows would have been left behind under the old code.
      {"Class", "HealTch"},   {"Class", "NlamTch"},    {"MarkShDLog", "TchID"}, {"StuCaseD", "TchID"},
      {"StuHisM", "FormTch"}, {"Users", "Code"},       {"UserRights", "Code"},  {"RB_User", "User_ID"},
      {"BkPay", "StuID"},
  };
  return list;
}

bool isLoan(const TColumn& c) { return c.Table == QLatin1String("BkTrx") || c.Table == QLatin1String("BkPay"); }

}  // namespace

class tst_kdUpdTchIDDm : public QObject {
  Q_OBJECT
  std::optional<qvtest::School> school_;

  TdmMain& main() { return *school_->main; }
  DbConnection& db() { return *school_->main->db; }

  bool make() {
    QFETCH(QString, mode);
    school_.emplace();
    if (!school_->Create(mode, QStringLiteral("tchid.fdb"))) return false;
    main().Session.UserCode = QStringLiteral("SERVICE");
    main().Session.ServiceUser = true;
    return true;
  }
  // One row per column holding the code; a loan or payment of a teacher (TrxType "T").
  void seed(const QString& code) {
    for (const TColumn& c : teacherColumns()) {
      if (isLoan(c))
        SeedRow(db(), c.Table, c.Column, code, {{"TrxType", "T"}});
      else
        SeedRow(db(), c.Table, c.Column, code);
    }
  }

 private Q_SLOTS:
  void cleanup() { school_.reset(); }

  void progressLines_data() { qvtest::AddDbModes(); }
  void progressLines() {
    if (!make()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedRow(db(), "Teacher", "Code", "T001");
    TdmUpdTchID dm(main());
    QList<int> percents;
    QStringList texts;
    dm.OnProgress = [&](int p, const QString& t) {
      percents << p;
      texts << t;
    };
    dm.ChangeTeacherID("T001", "T002");
    QCOMPARE(percents, (QList<int>{9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 100}));
    QCOMPARE(texts, (QStringList{"Teacher records...", "Class records...", "Class detail records...",
                                 "Co-c Class records...", "Teacher Log records...", "Teacher Absent records...",
                                 "Announcement records...", "Project Nilam mentor records...",
                                 "Project Nilam rakan pembaca records...", "Book borrowing records...",
                                 "Tools Trx records..."}));
  }

  void everyColumnMoves_data() { qvtest::AddDbModes(); }
  // T001 -> T002: every column carrying the teacher's code carries the new one; a student's loan
  // and payment under T001 (TrxType "S"), another teacher's rows and who acted stay.
  void everyColumnMoves() {
    if (!make()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    seed("T001");
    seed("T009");
    SeedRow(db(), "BkTrx", "StuID", "T001", {{"TrxType", "S"}});
    SeedRow(db(), "BkPay", "StuID", "T001", {{"TrxType", "S"}});
    SeedRow(db(), "TrxLog", "UserID", "T001");
    SeedRow(db(), "TrxLog", "CardID", "T001");
    SeedRow(db(), "MarkShDLog", "Export_By", "T001");
    SeedRow(db(), "ImportLog", "Import_By", "T001");

    TdmUpdTchID dm(main());
    dm.ChangeTeacherID("T001", "T002");
    for (const TColumn& c : teacherColumns()) {
      QVERIFY2(Count(db(), c, "T002") == 1, qPrintable(c.Table + "." + c.Column + " lacks T002"));
      QVERIFY2(Count(db(), c, "T001") == (isLoan(c) ? 1 : 0), qPrintable(c.Table + "." + c.Column + " kept T001"));
      QVERIFY2(Count(db(), c, "T009") == 1, qPrintable(c.Table + "." + c.Column + " lost T009"));
    }
    QCOMPARE(db().Scalar("SELECT TrxType FROM BkTrx WHERE StuID = 'T001'").toString(), QStringLiteral("S"));
    QCOMPARE(db().Scalar("SELECT TrxType FROM BkPay WHERE StuID = 'T001'").toString(), QStringLiteral("S"));
    for (const TColumn& c : QList<TColumn>{{"TrxLog", "UserID"}, {"TrxLog", "CardID"}, {"MarkShDLog", "Export_By"},
                                           {"ImportLog", "Import_By"}})
      QVERIFY2(Count(db(), c, "T001") == 1, qPrintable(c.Table + "." + c.Column + " changed"));
    QVERIFY(dm.IsCurrent("T002"));
    QVERIFY(!dm.IsCurrent("T001"));
  }

  void failureChangesNothing_data() { qvtest::AddDbModes(); }
  // A login T002 exists already (not a teacher's): the change fails at his login and leaves the
  // teacher's row and all his other rows under T001.
  void failureChangesNothing() {
    if (!make()) QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    seed("T001");
    SeedRow(db(), "Users", "Code", "T002");
    TdmUpdTchID dm(main());
    QStringList texts;
    dm.OnProgress = [&](int, const QString& t) { texts << t; };
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.ChangeTeacherID("T001", "T002"));
    QCOMPARE(texts, QStringList{"Teacher records..."});
    QVERIFY(!db().InTransaction());
    for (const TColumn& c : teacherColumns()) {
      QVERIFY2(Count(db(), c, "T001") == 1, qPrintable(c.Table + "." + c.Column + " lost T001"));
      const int before = c.Table == QLatin1String("Users") ? 1 : 0;
      QVERIFY2(Count(db(), c, "T002") == before, qPrintable(c.Table + "." + c.Column + " has T002"));
    }
  }

  // A teacher who has quit is not a serving teacher: his code is not changed.
  void quitTeacherRefused() {
    school_.emplace();
    QVERIFY2(school_->Create(QStringLiteral("tchid.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    main().Session.ServiceUser = true;
    SeedRow(db(), "Teacher", "Code", "T001", {{"QDate", QDate(2025, 6, 30)}});
    TdmUpdTchID dm(main());
    try {
      dm.ChangeTeacherID("T001", "T002");
      QFAIL("no refusal");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Record not exist"));
    }
    QCOMPARE(Count(db(), {"Teacher", "Code"}, "T001"), 1);
  }
};

QV_REGISTER_TEST(tst_kdUpdTchIDDm)
#include "tst_kdUpdTchIDDm.moc"
