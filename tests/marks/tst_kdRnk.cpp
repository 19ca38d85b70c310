// The ranking windows: "Process Student Ranking" opens from its menu item with the work date's
// year, asks before it runs and reports completion, enables Edit only for those who may edit;
// "Edit Student Ranking" shows one class of one ranking table and keeps the class when the type
// changes, and leaves the tables closed.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include "framework/ProgressDlg.h"
#include <memory>

#include "framework/FormFuc.h"
#include "framework/kvMainDm.h"
#include "marks/MarksForms.h"
#include "marks/kdRnk.h"
#include "marks/kdRnkDm.h"
#include "marks/kdRnkFE.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBGrid.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
constexpr int kRnkDefTest = (1 << 0) | (1 << 1) | (1 << 12) | (1 << 13);

void Seed(DbConnection& db) {
  for (const char* t : {"ResultDef", "StdSubj", "Student", "MarkShD", "Class"})
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO ResultDef (Standard, DefTest, AllTest, AllTestS, AllTestP, SubjTYAvr, TopSubj, "
                                    "PrioSubj, SubjHLM, PassLev) VALUES ('4', ?, 0, 0, 0, 0, 0, 0, 1, 40)"),
                {kRnkDefTest});
  db.ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc, TopSubj, UPSRSub, NoAnlys, PrioOrd) "
                                    "VALUES ('4', 'BM', 'M', 1, 0, 0, 0, 0)"));
  int item = 0;
  for (const char* cls : {"4A", "4B"}) {
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES (?, ?)"),
                       {QLatin1String(cls), QStringLiteral("Class ") + QLatin1String(cls)});
    for (int seq = 1; seq <= 3; ++seq) {
      const QString code = QStringLiteral("S") + QLatin1String(cls) + QString::number(seq);
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES (?, ?, ?, ?, 0)"),
                         {code, QStringLiteral("Student ") + code, QLatin1String(cls), seq});
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark) "
                                        "VALUES (?, 'BM', 2026, 1, ?, ?, ?)"),
                         {QLatin1String(cls), ++item, code, 100 - 10 * seq});
    }
  }
}

int Count(DbConnection& db, const QString& table) {
  return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}
}  // namespace

class tst_kdRnk : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  DbConnection& db() { return *school_.main->db; }
  qvtest::MessageRecorder& msgs() { return *school_.msgs; }

  std::unique_ptr<TfrmRank> open() {
    std::unique_ptr<TfrmRank> w(qobject_cast<TfrmRank*>(FindFormClass(QStringLiteral("frmRank"), *school_.main)(nullptr)));
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("rankwin.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    RegisterMarksForms();
    Seed(db());
  }
  void init() {
    msgs().Texts.clear();
    msgs().Answer = {};
    school_.main->Session.Supervisor = true;
    school_.main->Session.WorkDate = QDate(2026, 3, 15);
  }

  // The menu item opens the window on the main window's school.
  void opensFromItsMenuItem() {
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("rankmenu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TfrmMain main;
    school.db->Configure(main.db());
    main.db().Connect();
    SysMem->CompanyName = QStringLiteral("SK Taman");
    SysMem->UserCode = QStringLiteral("MANAGER");
    SysMem->Supervisor = true;
    main.MainModule()->Session = SysMem->Session();
    main.MainModule()->Session.WorkDate = QDate(2025, 6, 1);
    main.SecurityDlg()->ApplyMenuRights(false);
    QVERIFY(main.MenuItemAvailable(main.MenuItem(QStringLiteral("frmRank"))));
    main.RunMenuItem(QStringLiteral("frmRank"));
    auto* w = qobject_cast<TfrmRank*>(FindFormByName(QStringLiteral("frmRank")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Process Student Ranking"));
    QCOMPARE(w->spnYear->value(), 2025);
    QCOMPARE(w->spnStd->value(), 1);
    QVERIFY(w->btnEdit->isEnabled());
    CloseAllForms(false);
    main.db().Disconnect();
    SysMem = school_.sysMem.get();
  }

  // Edit for a supervisor, the service user, or the edit bit of the window's rights; Start for all.
  void editRight_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("service");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("supervisor") << true << false << -1 << true;
    QTest::newRow("service user") << false << true << -1 << true;
    QTest::newRow("edit bit") << false << false << 2 << true;
    QTest::newRow("other bits") << false << false << 1 + 4 + 8 << false;
    QTest::newRow("no rights row") << false << false << -1 << false;
  }
  void editRight() {
    QFETCH(bool, supervisor);
    QFETCH(bool, service);
    QFETCH(int, rights);
    QFETCH(bool, enabled);
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights WHERE Code='CLERK'"));
    if (rights >= 0)
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('CLERK', 'FRMRANK', ?)"), {rights});
    const bool wasSupervisor = SysMem->Supervisor;
    const QString wasUser = SysMem->UserCode;
    SysMem->Supervisor = supervisor;
    SysMem->UserCode = QStringLiteral("CLERK");
    school_.main->Session.Supervisor = supervisor;
    school_.main->Session.ServiceUser = service;
    school_.main->Session.UserCode = QStringLiteral("CLERK");
    auto w = open();
    SysMem->Supervisor = wasSupervisor;
    SysMem->UserCode = wasUser;
    school_.main->Session.ServiceUser = false;
    QVERIFY(w);
    QCOMPARE(w->btnEdit->isEnabled(), enabled);
    QVERIFY(w->btnStart->isEnabled());
  }

  // Start asks first; Cancel writes nothing; OK ranks and reports completion.
  void startAsksThenRanks() {
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM StuRank1"));
    auto w = open();
    w->spnYear->setValue(2026);
    w->spnStd->setValue(4);
    msgs().Answer = [](const QString&) { return QMessageBox::Cancel; };
    w->btnStart->click();
    QCOMPARE(msgs().Texts, QStringList{QStringLiteral("Process Student Ranking for Standard 4 ?")});
    QCOMPARE(Count(db(), QStringLiteral("StuRank1")), 0);
    msgs().Answer = {};
    msgs().Texts.clear();
    w->btnStart->click();
    QCOMPARE(msgs().Texts, QStringList({QStringLiteral("Process Student Ranking for Standard 4 ?"),
                                        QStringLiteral("Ranking Process Completed.")}));
    QCOMPARE(Count(db(), QStringLiteral("StuRank1")), 6);
    QCOMPARE(db().Scalar(QStringLiteral("SELECT StdRank FROM StuRank1 WHERE StuID='S4B1'")).toInt(), 1);
  }

  // The progress window is up as soon as the question is answered, and its Cancel, pressed by a
  // clerk at any step of the run (the first thing shown, a student's line, the store of a test's
  // rows), stops the run: the clerk is told it stopped and that nothing was stored, the ranking
  // tables hold what they held before, and no completion is announced. The clerk presses an
  // enabled Cancel, as a mouse can: once pressed it stays down until the run has stopped.
  void cancelStopsTheRun_data() {
    QTest::addColumn<QString>("at");
    QTest::newRow("as it shows") << QString();
    QTest::newRow("at a student") << QStringLiteral("Class: ");
    QTest::newRow("storing the last test") << QStringLiteral("Updating for Test 6 Result");
  }
  void cancelStopsTheRun() {
    QFETCH(QString, at);
    // An earlier ranking stands; the marks changed since, so a run that stored would change it.
    {
      TdmRank dm(*school_.main);
      dm.Run(2026, QStringLiteral("4"));
    }
    const auto ranking = [this] {
      QStringList rows;
      QSqlQuery q = db().Execute(QStringLiteral("SELECT StuID, Mark, ClsRank, StdRank FROM StuTsRnk1 ORDER BY StuID"));
      while (q.next()) rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
      return rows;
    };
    const QStringList before = ranking();
    QCOMPARE(before.size(), 6);
    db().ExecuteNonQuery(QStringLiteral("UPDATE MarkShD SET Mark = 100 - Mark"));
    auto w = open();
    w->spnYear->setValue(2026);
    w->spnStd->setValue(4);
    msgs().Texts.clear();
    int presses = 0;
    {
      qvtest::CancelClerk clerk(at);
      w->btnStart->click();
      presses = clerk.presses;
    }
    QCOMPARE(presses, 1);
    QCOMPARE(msgs().Texts, QStringList({QStringLiteral("Process Student Ranking for Standard 4 ?"), TdmRank::StoppedMessage()}));
    QCOMPARE(ranking(), before);
    QVERIFY(!TProgressDlg::Current());
    db().ExecuteNonQuery(QStringLiteral("UPDATE MarkShD SET Mark = 100 - Mark"));
  }

  // The edit window over the ranking window's module: the class the main class table stands on,
  // the six columns with only the positions editable, the class kept when the type changes, and
  // the tables closed afterwards.
  void editWindow() {
    {
      TdmRank dm(*school_.main);
      dm.Run(2026, QStringLiteral("4"));
    }
    auto w = open();
    school_.main->OpenOrRefresh({school_.main->tblClass});
    QVERIFY(school_.main->tblClass->Locate(QStringLiteral("CODE"), QStringLiteral("4B")));
    bool checked = false;
    qvtest::OnNextModal([&](QWidget* m) {
      auto* e = qobject_cast<TfrmEdtRnk*>(m);
      QVERIFY(e);
      QCOMPARE(e->DataModule(), w->DataModule());
      QCOMPARE(e->cboFields->currentText(), QStringLiteral("Penggal 1"));
      QCOMPARE(e->cboClass->currentData().toString(), QStringLiteral("4B"));
      Dataset* ds = e->grdDetail->DataSet();
      QCOMPARE(ds, w->DataModule()->tblRank[0]);
      QCOMPARE(ds->RecordCount(), 3);
      QCOMPARE(ds->FieldByName(QStringLiteral("StuName")).AsString(), QStringLiteral("Student S4B1"));
      QStringList titles;
      for (int c = 0; c < e->grdDetail->ColumnCount(); ++c) titles << e->grdDetail->ColumnTitle(c);
      QCOMPARE(titles, QStringList({"No.", "Student Name", "(Chinese)", "Marks", "Class#", "Std.#"}));
      int editable = 0;
      for (const auto& c : e->grdDetail->Columns()) editable += !c.readOnly;
      QCOMPARE(editable, 2);
      // A correction in edit is written when another type is chosen.
      ds->Edit();
      ds->FieldByName(QStringLiteral("CLSRANK")).SetAsString(QStringLiteral("7"));
      e->cboFields->setCurrentIndex(2);  // "Tahunan"
      QVERIFY(!ds->IsEditing());
      QCOMPARE(db().Scalar(QStringLiteral("SELECT ClsRank FROM StuRank1 WHERE StuID='S4B1'")).toInt(), 7);
      QCOMPARE(e->grdDetail->DataSet(), w->DataModule()->tblRank[2]);
      QCOMPARE(e->cboClass->currentData().toString(), QStringLiteral("4B"));
      QCOMPARE(e->grdDetail->DataSet()->RecordCount(), 3);
      e->cboClass->setCurrentIndex(e->cboClass->findData(QStringLiteral("4A")));
      QCOMPARE(e->grdDetail->DataSet()->FieldByName(QStringLiteral("StuName")).AsString(), QStringLiteral("Student S4A1"));
      checked = true;
      e->close();
    });
    w->btnEdit->click();
    QVERIFY(checked);
    for (SqlTable* t : w->DataModule()->tblRank) {
      QVERIFY(!t->Active());
      QVERIFY(!t->Filtered());
    }
  }
};

QV_REGISTER_TEST(tst_kdRnk)
#include "tst_kdRnk.moc"
