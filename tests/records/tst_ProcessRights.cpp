// Every process that changes or sends the school's records checks the login's right of its menu
// item (or window) in its data module, not only by hiding the item: a clerk without the right is
// refused ("Access Denied !") before anything is read or written, whoever reaches the process (a
// window left open, a key, a script); a clerk granted the item passes the check.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>

#include "cocurricular/kdCcBonus.h"
#include "cocurricular/kdCcHnrDm.h"
#include "exchange/Ex2excData.h"
#include "exchange/WebMarkData.h"
#include "exchange/WebMarkExpData.h"
#include "exchange/kdHemImp.h"
#include "exchange/kdPortalDm.h"
#include "attendance/kdBioClockDm.h"
#include "attendance/kdBioClockSDm.h"
#include "headcount/kdHCAdvDm.h"
#include "marks/kdExpDm.h"
#include "marks/kdRnkDm.h"
#include "platform/clock/ClockDevice.h"
#include "platform/db/Connection.h"
#include "records/kdGenGDm.h"
#include "records/kdPromDm.h"
#include "records/kdTranDm.h"
#include "records/kdYearEndDm.h"
#include "shell/DbBackup.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/TestRegistry.h"

namespace {

using TRun = std::function<void(TdmMain& main, const TSessionInfo& login)>;

// One process as the program starts it, with the login given.
struct TProcess {
  const char* Item;  // the menu item (or window) whose right it needs
  TRun Run;
  // The refusal; "" for "Access Denied !", which a clerk granted the item passes. A process for
  // a supervisor alone refuses the granted clerk too.
  const char* SupervisorOnly = "";
  // Another item whose right also runs the process (the year end calculates the year's results).
  const char* AlsoBy = "";
};

const QList<TProcess>& Processes() {
  static const QList<TProcess> list = {
      {"frmRank", [](TdmMain& m, const TSessionInfo&) { TdmRank(m).Run(2026, QStringLiteral("0")); }},
      {"frmResht",
       [](TdmMain& m, const TSessionInfo&) { TdmExp(m).CalculateResults(QStringLiteral("1A"), QStringLiteral("6Z"), 2026, 2); },
       "", "frmYearEnd"},
      {"frmYearEnd", [](TdmMain& m, const TSessionInfo&) { TdmYearEnd(m).ProcessYearEnd(false); }},
      {"frmHCAdv", [](TdmMain& m, const TSessionInfo& s) { TdmHCAdv(*m.db, s).Regenerate(0, 2026); }},
      {"frmWebMark",
       [](TdmMain& m, const TSessionInfo& s) {
         TWebMarkImport(*m.db, *m.db, s).ImportMarks({QStringLiteral("1A"), QStringLiteral("6Z"), 2026, 1});
       }},
      {"frmWebMarkExp", [](TdmMain& m, const TSessionInfo& s) { TWebMarkExport(*m.db, *m.db, s).DeleteLastYear(); }},
      {"frmBioClock",
       [](TdmMain& m, const TSessionInfo& s) {
         qv::clock::ScriptedClock clock;
         TStaffClockSettings settings;
         settings.BCIPAddr = QStringLiteral("10.0.0.9");
         TTchClockLoader(*m.db, s).Load(clock, settings.BCIPAddr, settings);
       }},
      {"frmBioClockS",
       [](TdmMain& m, const TSessionInfo& s) {
         qv::clock::ScriptedClock clock;
         TStuClockLoader(*m.db, s).Load(clock, {QStringLiteral("10.0.0.9")}, TStudentClockSettings{});
       }},
      {"frmTransf",
       [](TdmMain& m, const TSessionInfo&) {
         TdmTransf(m).TransferStudent(QStringLiteral("S01"), QStringLiteral("1B"), QDate::currentDate());
       }},
      {"frmGenGrp", [](TdmMain& m, const TSessionInfo&) { TdmGenGrp(m).GenerateSportGroups(); }},
      {"frmNewClass", [](TdmMain& m, const TSessionInfo&) { TdmNewClass(m).GenerateNewClass(QStringLiteral("A"), QStringLiteral("1")); }},
      {"frmCcBonus",
       [](TdmMain& m, const TSessionInfo& s) { TfrmCcBonus::PostBonuses(*m.db, s, {{"S01", {}, {}, {}, "1A", 1, 5}}); }},
      {"frmEx2Txt",
       [](TdmMain& m, const TSessionInfo& s) {
         THemImport(*m.db, QSqlDatabase(), s).Run({QStringLiteral("1A"), QStringLiteral("6Z"), QStringLiteral("S90")});
       }},
      {"frmEx2Arr",
       [](TdmMain& m, const TSessionInfo& s) {
         TPortalCriteria c;
         c.FromClass = QStringLiteral("1A");
         c.ToClass = QStringLiteral("6Z");
         TdmPortal(*m.db, s, QStringLiteral("frmEx2Arr")).Export(TPortalKind::Student, c, [](const TPortalFile&) {});
       }},
      {"frmDe2Arr",
       [](TdmMain& m, const TSessionInfo& s) {
         TdmPortal(*m.db, s, QStringLiteral("frmDe2Arr")).QuitTeachers(QDate(2026, 1, 1), QDate(2026, 12, 31), [](const TPortalFile&) {});
       }},
      {"frmEx2exc",
       [](TdmMain& m, const TSessionInfo& s) {
         TEx2excCriteria c;
         c.Fields = QStringList{QStringLiteral("Code"), QStringLiteral("Name")};
         c.Csv = true;
         TEx2excData(m.db, s).Export(c, m.Session.DataPath + QStringLiteral("/Student.csv"));
       }},
      {"frmCcHnr", [](TdmMain& m, const TSessionInfo& s) { TdmCcHnr(m.db, s).RegenerateAllStudents(); },
       "Only allow with supervisor right!"},
      {"frmBackup",
       [](TdmMain& m, const TSessionInfo& s) {
         TBackupNames names = NamesOfArchive(m.Session.DataPath + QStringLiteral("/SCHOOL.ZIP"));
         names.DatabasePath = m.db->Target().ToString();
         BackupToArchive(*m.db, s, names);
       }},
  };
  return list;
}

// What the processes change, every row as text: the same before and after a refusal.
QStringList Rows(DbConnection& db) {
  QStringList rows;
  for (const char* t : {"Student", "Class", "StuHisM", "HeadCnt", "TchLog", "ImportLog"}) {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(t));
    const int columns = q.record().count();
    while (q.next()) {
      QStringList v;
      for (int i = 0; i < columns; ++i) v << q.value(i).toString();
      rows << QString::fromLatin1(t) + u':' + v.join(u'|');
    }
  }
  rows.sort();
  return rows;
}

}  // namespace

class tst_ProcessRights : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("rights.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    recordstest::LogInSupervisor(school_);
    QDir().mkpath(SysMem->DataPath);
    DbConnection& db = *school_.main->db;
    for (const char* sql :
         {"INSERT INTO SysConfig (SecuChk) VALUES (0)",
          "INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('1A', 'Satu A', '1', 1, 0)",
          "INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('1B', 'Satu B', '1', 2, 0)",
          "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, ExC1, ExC2, ExC3) VALUES ('S01', 'ALI', '1A', 1, 0, 'A00', 'A00', 'A00')",
          "INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES ('CLERK', 'CLERK', 'x', 0)",
          "INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES ('GRANTED', 'GRANTED', 'x', 0)"})
      db.ExecuteNonQuery(QString::fromLatin1(sql));
  }
  void cleanupTestCase() { recordstest::CloseSchool(school_); }

  void processRefusesWithoutItsRight_data() {
    QTest::addColumn<int>("process");
    for (int i = 0; i < Processes().size(); ++i) QTest::newRow(Processes()[i].Item) << i;
  }
  void processRefusesWithoutItsRight() {
    QFETCH(int, process);
    const TProcess& p = Processes()[process];
    DbConnection& db = *school_.main->db;
    TdmMain& main = *school_.main;
    const QString item = QString::fromLatin1(p.Item);
    // A clerk with the rights of every other item, none of this one (nor of one that also runs it).
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights"));
    for (const TProcess& other : Processes())
      if (QString::fromLatin1(other.Item) != item && QString::fromLatin1(other.Item) != QString::fromLatin1(p.AlsoBy))
        db.ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('CLERK', ?, 0)"),
                           {QString::fromLatin1(other.Item).toUpper()});
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('GRANTED', ?, 0)"),
                       {item.toUpper()});
    const QStringList before = Rows(db);

    TSessionInfo clerk;
    clerk.UserCode = QStringLiteral("CLERK");
    clerk.WorkDate = QDate::currentDate();
    clerk.DataPath = SysMem->DataPath;
    main.Session = clerk;
    try {
      p.Run(main, clerk);
      QFAIL("the clerk ran the process");
    } catch (const ERightsError& e) {
      QCOMPARE(e.Message(), *p.SupervisorOnly ? QString::fromLatin1(p.SupervisorOnly) : QStringLiteral("Access Denied !"));
    } catch (const std::exception& e) {
      QFAIL(qPrintable(QStringLiteral("not refused for want of the right: ") + ErrorText(e)));
    }
    QCOMPARE(Rows(db), before);
    QVERIFY(!QFileInfo::exists(SysMem->DataPath + QStringLiteral("/Student.csv")));
    QVERIFY(!QFileInfo::exists(SysMem->DataPath + QStringLiteral("/SCHOOL.ZIP")));

    // Granted the item, he passes the check (the process may still refuse for its own reasons).
    TSessionInfo granted = clerk;
    granted.UserCode = QStringLiteral("GRANTED");
    main.Session = granted;
    try {
      p.Run(main, granted);
      QVERIFY(!*p.SupervisorOnly);
    } catch (const ERightsError& e) {
      const QString refusal = *p.SupervisorOnly ? QString::fromLatin1(p.SupervisorOnly) : QStringLiteral("Access Denied !");
      QVERIFY2(*p.SupervisorOnly ? e.Message() == refusal : e.Message() != refusal, qPrintable(e.Message()));
    } catch (const std::exception&) {
      // refused for its own reasons: no data, no clock, no remote database
    }
    main.Session = SysMem->Session();
    QFile::remove(SysMem->DataPath + QStringLiteral("/Student.csv"));
    QFile::remove(SysMem->DataPath + QStringLiteral("/SCHOOL.ZIP"));
  }

 private:
  static QString ErrorText(const std::exception& e) {
    if (auto* q = dynamic_cast<const EQuorvelError*>(&e)) return q->Message();
    return QString::fromLocal8Bit(e.what());
  }
  recordstest::School school_;
};

QV_REGISTER_TEST(tst_ProcessRights)
#include "tst_ProcessRights.moc"
