// Users, groups and rights: saving a user writes his rights rows in one transaction, choosing a
// group changes nothing until the post (a cancelled edit changes nothing), saving a group
// rewrites its members' rights, and "Set User Rights" replaces one window's rows. Nobody deletes
// himself or the last supervisor; the window moves, refreshes and searches its rows and asks
// before a delete.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "ShellTestUtil.h"
#include "framework/PasswordHash.h"
#include "shell/User.h"
#include "shell/UserLock.h"
#include "shell/UsrRight.h"
#include "shell/kdUserDm.h"
#include "framework/DualLst.h"
#include "framework/LookDlg.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
TRightsMap rows(DbConnection& db, const QString& table, const QString& code) {
  TRightsMap m;
  QSqlQuery q = db.Execute("SELECT FormName, Rights FROM " + table + " WHERE Code = ?", {code});
  while (q.next()) m.insert(q.value(0).toString().trimmed(), q.value(1).toInt());
  return m;
}
void select(QListWidget* list, const QString& code) {
  const auto found = list->findItems(code, Qt::MatchExactly);
  if (!found.isEmpty()) list->setCurrentItem(found.first());
}
const QList<TFormRights> kGrantable = {{"FRMSTU", "Student Maintenance", 0},
                                       {"FRMTCH", "Teacher Maintenance", 0},
                                       {"REPSTUCARD", "Student Card", 0}};
}  // namespace

class tst_Users : public QObject {
  Q_OBJECT
  std::optional<qvtest::School> school_;
  std::unique_ptr<DbConnection> db_;

 private Q_SLOTS:
  void init() {
    shelltest::ResetSettings();
    school_.emplace();
    QVERIFY2(school_->Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SysMem->Supervisor = true;
    db_ = school_->db->Connect();
    db_->ExecuteNonQuery("INSERT INTO UsrGrp (Code, Description) VALUES ('KERANI', 'Clerks')");
    db_->ExecuteNonQuery("INSERT INTO UsrGrpRights (Code, FormName, Rights) VALUES ('KERANI', 'FRMSTU', 3)");
    db_->ExecuteNonQuery("INSERT INTO UsrGrpRights (Code, FormName, Rights) VALUES ('KERANI', 'REPSTUCARD', 8)");
    db_->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('ALI', 'Ali', '', 0, '')");
    db_->ExecuteNonQuery("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('ALI', 'FRMTCH', 15)");
    db_->ExecuteNonQuery("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('ALI', 'OLDFORM', 1)");
  }
  void cleanup() {
    db_.reset();
    school_.reset();
  }

  // A supervisor; without a password he never logs in.
  void addSupervisor(const QString& code, bool withPassword = true) {
    static const QString hash = PasswordHash::Hash("rahsia");
    db_->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES (?, ?, ?, 1, '')",
                         {code, code, withPassword ? hash : QString()});
  }

  // Choosing a group in the dialog and cancelling leaves every stored row as it was; posting
  // replaces the user's rows by the group's.
  void groupAppliedAtPost() {
    TfrmUser dlg(*db_, kGrantable);
    QCOMPARE(dlg.lstUsers->currentItem()->text(), QString("ALI"));
    dlg.Edit();
    dlg.cboGroup->setCurrentText("KERANI");
    QCOMPARE(dlg.Rights->Granted(), TRightsMap({{"FRMSTU", 3}, {"REPSTUCARD", 8}}));
    dlg.Cancel();
    QCOMPARE(rows(*db_, "UserRights", "ALI"), TRightsMap({{"FRMTCH", 15}, {"OLDFORM", 1}}));
    QVERIFY(db_->Scalar("SELECT User_Group FROM Users WHERE Code = 'ALI'").toString().isEmpty());

    dlg.Edit();
    dlg.cboGroup->setCurrentText("KERANI");
    QVERIFY(dlg.Post());
    QCOMPARE(rows(*db_, "UserRights", "ALI"), TRightsMap({{"FRMSTU", 3}, {"REPSTUCARD", 8}}));
    QCOMPARE(db_->Scalar("SELECT User_Group FROM Users WHERE Code = 'ALI'").toString().trimmed(), QString("KERANI"));
  }

  // A supervisor creates the service login's row in the dialog: marked as service, no supervisor,
  // no group and no rights rows, its password stored as a salted hash. Ticking "Supervisor"
  // afterwards takes the mark away.
  void serviceRowFromDialog() {
    TfrmUser dlg(*db_, kGrantable);
    dlg.Insert();
    dlg.edtCode->setText("svc");
    dlg.edtName->setText("Service");
    dlg.chkSupervisor->setChecked(true);
    dlg.cboGroup->setCurrentText("KERANI");
    dlg.chkService->setChecked(true);
    QVERIFY(!dlg.chkSupervisor->isChecked());
    QVERIFY(dlg.Rights->Granted().isEmpty());
    dlg.edtPasswd->setText("s3rvis");
    dlg.edtConfirm->setText("s3rvis");
    QVERIFY(dlg.Post());
    QSqlQuery q = db_->Execute("SELECT Service, Supervisor, User_Group, Passwd FROM Users WHERE Code = 'SVC'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 0);
    QVERIFY(q.value(2).toString().trimmed().isEmpty());
    QVERIFY(PasswordHash::Verify("s3rvis", q.value(3).toString()));
    QVERIFY(!q.value(3).toString().contains("s3rvis"));
    QVERIFY(rows(*db_, "UserRights", "SVC").isEmpty());
    QVERIFY(TdmUser(*db_).FindUser("SVC")->Service);

    dlg.Edit();
    dlg.chkSupervisor->setChecked(true);
    QVERIFY(!dlg.chkService->isChecked());
    QVERIFY(dlg.Post());
    QCOMPARE(db_->Scalar("SELECT Service FROM Users WHERE Code = 'SVC'").toInt(), 0);
    QCOMPARE(db_->Scalar("SELECT Supervisor FROM Users WHERE Code = 'SVC'").toInt(), 1);
  }

  // A failing save writes nothing: the group change and the rights go together or not at all.
  void saveIsOneTransaction() {
    TdmUser dm(*db_);
    TUserRow row{"ALI", "Ali", "KERANI", false, false};
    // A rights row whose form name does not fit the column fails in the middle of the save.
    TRightsMap granted{{"FRMSTU", 3}, {QString(40, u'X'), 1}};
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm.SaveUser(row, false, std::nullopt, {"FRMSTU", "FRMTCH"}, granted, true));
    QCOMPARE(rows(*db_, "UserRights", "ALI"), TRightsMap({{"FRMTCH", 15}, {"OLDFORM", 1}}));
    QVERIFY(db_->Scalar("SELECT User_Group FROM Users WHERE Code = 'ALI'").toString().isEmpty());
  }

  // Saving without a group change: the stored rows of offered windows follow the granted list,
  // rows of other windows stay; a new password is stored hashed; a supervisor gets no rows.
  void saveUser() {
    TdmUser dm(*db_);
    dm.SaveUser({"ALI", "Ali", "", false, false}, false, QString("baru"), {"FRMSTU", "FRMTCH"}, {{"FRMSTU", 1}}, false);
    QCOMPARE(rows(*db_, "UserRights", "ALI"), TRightsMap({{"FRMSTU", 1}, {"OLDFORM", 1}}));
    QVERIFY(PasswordHash::Verify("baru", db_->Scalar("SELECT Passwd FROM Users WHERE Code = 'ALI'").toString()));

    dm.SaveUser({"BOSS", "Boss", "KERANI", true, false}, true, QString("x"), {"FRMSTU"}, {{"FRMSTU", 1}}, false);
    QVERIFY(rows(*db_, "UserRights", "BOSS").isEmpty());
    QVERIFY(db_->Scalar("SELECT User_Group FROM Users WHERE Code = 'BOSS'").toString().trimmed().isEmpty());

    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm.SaveUser({"ALI", "", "", false, false}, true, {}, {}, {}, false));
    try {
      dm.SaveUser({"NEW", "", "NOGROUP", false, false}, true, {}, {}, {}, false);
      QFAIL("saved");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QString("Group NOGROUP Not Found !"));
    }
  }

  // Saving a group rewrites its members' rows for the group's windows (also a row a member held
  // already) and leaves non-members alone; a group in use cannot be deleted.
  void saveGroup() {
    TdmUser dm(*db_);
    db_->ExecuteNonQuery("UPDATE Users SET User_Group = 'KERANI' WHERE Code = 'ALI'");
    db_->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('LAIN', 'Lain', '', 0, '')");
    db_->ExecuteNonQuery("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('LAIN', 'FRMSTU', 1)");
    dm.SaveGroup({"KERANI", "Clerks"}, false, {{"FRMTCH", 2}, {"FRMSTU", 7}});
    QCOMPARE(rows(*db_, "UsrGrpRights", "KERANI"), TRightsMap({{"FRMTCH", 2}, {"FRMSTU", 7}}));
    QCOMPARE(rows(*db_, "UserRights", "ALI"), TRightsMap({{"FRMTCH", 2}, {"FRMSTU", 7}, {"OLDFORM", 1}}));
    QCOMPARE(rows(*db_, "UserRights", "LAIN"), TRightsMap({{"FRMSTU", 1}}));
    try {
      dm.DeleteGroup("KERANI");
      QFAIL("deleted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QString("Group KERANI Already In Used."));
    }
    try {
      dm.SaveGroup({"KERANI", "x"}, true, {});
      QFAIL("saved");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QString("Group KERANI Already Exist !"));
    }
  }

  // The boxes ticked right after an Include give the rights to what was just included: they went
  // to the granted entry selected before, or, with none selected, nowhere while showing ticked.
  void ticksGoToTheIncluded() {
    db_->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('BUDI', 'Budi', '', 0, '')");
    TfrmUsrRights dlg(*db_, "frmTch");
    TRightsPanel& p = *dlg.Panel;
    p.SetEditable(true);
    QListWidget* available = p.DualLst->SourceList();
    QVERIFY(available->count() > 0);
    select(p.DualLst->TargetList(), "ALI");
    const QString added = available->item(0)->text();
    available->item(0)->setSelected(true);
    p.DualLst->Button(TDualLstBtnKind::bInclude)->click();
    QVERIFY(!p.chkRights[0]->isChecked());
    p.chkRights[0]->click();
    p.chkRights[3]->click();
    const TRightsMap granted = p.Granted();
    QCOMPARE(granted.value("ALI"), 15);
    QCOMPARE(granted.value(added.toUpper(), -1), 9);
  }

  // Set User Rights lists codes that hold a row but no longer exist, and saving keeps them.
  void setUserRights() {
    db_->ExecuteNonQuery("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('GONE', 'FRMTCH', 4)");
    TfrmUsrRights dlg(*db_, "frmTch");
    QCOMPARE(dlg.Panel->Granted(), TRightsMap({{"ALI", 15}, {"GONE", 4}}));
    QVERIFY(dlg.Save());
    TdmUser dm(*db_);
    QCOMPARE(dm.FormRights("FRMTCH"), TRightsMap({{"ALI", 15}, {"GONE", 4}}));
    SysMem->Supervisor = false;
    shelltest::MessageRecorder msgs;
    ShowSetUserRightsDlg(db_.get(), "frmTch");
    ShowUserSetup(*db_, nullptr);
    QCOMPARE(msgs.Texts, QStringList({"Access Denied ! You Must Be A Supervisor To Set User Rights.",
                                      "Access Denied ! You Must Be A Supervisor To Setup User Account."}));
  }

  // Nobody can take the administration of the school away: the logged-in user cannot delete
  // himself, and the last supervisor who can log in can be neither deleted nor made an ordinary
  // user. A supervisor without a password does not count: he never logs in.
  void lastSupervisor_data() {
    QTest::addColumn<QStringList>("supervisors");  // "CODE", or "CODE-" without a password
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("action");  // delete, demote
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("error");
    const QString self = "User BOSS Is Logged In ! You Cannot Delete Yourself.";
    const QString last = "User BOSS Is The Last Supervisor ! Another Supervisor Is Needed First.";
    QTest::newRow("delete himself") << QStringList{"BOSS", "KETUA"} << "BOSS" << "delete" << "BOSS" << self;
    QTest::newRow("delete the last supervisor") << QStringList{"BOSS"} << "Velmor" << "delete" << "BOSS" << last;
    QTest::newRow("demote the last supervisor") << QStringList{"BOSS"} << "BOSS" << "demote" << "BOSS" << last;
    QTest::newRow("the other one has no password") << QStringList{"BOSS", "KETUA-"} << "KETUA" << "delete" << "BOSS"
                                                   << last;
    QTest::newRow("delete one of two") << QStringList{"BOSS", "KETUA"} << "KETUA" << "delete" << "BOSS" << "";
    QTest::newRow("demote one of two") << QStringList{"BOSS", "KETUA"} << "BOSS" << "demote" << "BOSS" << "";
    QTest::newRow("delete an ordinary user") << QStringList{"BOSS"} << "BOSS" << "delete" << "ALI" << "";
  }
  void lastSupervisor() {
    QFETCH(QStringList, supervisors);
    QFETCH(QString, login);
    QFETCH(QString, action);
    QFETCH(QString, target);
    QFETCH(QString, error);
    for (QString code : supervisors) addSupervisor(code.remove('-'), !code.endsWith('-'));
    db_->ExecuteNonQuery("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('BOSS', 'FRMSTU', 1)");
    TdmUser dm(*db_);
    dm.Session.UserCode = login;
    QString refused;
    try {
      if (action == "delete")
        dm.DeleteUser(target);
      else
        dm.SaveUser({target, target, "", false, false}, false, std::nullopt, {}, {}, false);
    } catch (const EQuorvelError& e) {
      refused = e.Message();
    }
    QCOMPARE(refused, error);
    const QVariant supervisor = db_->Scalar("SELECT Supervisor FROM Users WHERE Code = ?", {target});
    if (!error.isEmpty()) {
      QCOMPARE(supervisor.toInt(), 1);  // as it was, with its rights rows
      QCOMPARE(rows(*db_, "UserRights", target), TRightsMap({{"FRMSTU", 1}}));
    } else if (action == "delete") {
      QVERIFY(!supervisor.isValid());
      QVERIFY(rows(*db_, "UserRights", target).isEmpty());
    } else {
      QCOMPARE(supervisor.toInt(), 0);
    }
  }

  // The window refuses the same before it asks anything, and says why when "Supervisor" is
  // taken from the last one. A group is deleted only after "Delete Record ?"; a group in use
  // is an information without a question.
  void deleteFromWindow() {
    addSupervisor("BOSS");
    db_->ExecuteNonQuery("INSERT INTO UsrGrp (Code, Description) VALUES ('GURU', 'Teachers')");
    SysMem->UserCode = "BOSS";
    shelltest::MessageRecorder msgs;
    msgs.Answer = [](const QString&) { return QMessageBox::No; };
    TfrmUser dlg(*db_, kGrantable);
    select(dlg.lstUsers, "BOSS");
    dlg.btnDelete->click();
    QCOMPARE(msgs.Texts, QStringList({"User BOSS Is Logged In ! You Cannot Delete Yourself."}));
    dlg.Edit();
    dlg.chkSupervisor->setChecked(false);
    msgs.Texts.clear();
    QVERIFY(!dlg.Post());
    QCOMPARE(msgs.Texts, QStringList({"User BOSS Is The Last Supervisor ! Another Supervisor Is Needed First."}));
    QVERIFY(dlg.Editing());
    dlg.Cancel();
    QCOMPARE(db_->Scalar("SELECT Supervisor FROM Users WHERE Code = 'BOSS'").toInt(), 1);

    dlg.pgc->setCurrentIndex(1);
    select(dlg.lstGroups, "GURU");
    msgs.Texts.clear();
    dlg.btnDelete->click();  // answered No
    QCOMPARE(msgs.Texts, QStringList({"Delete Record ?"}));
    QCOMPARE(db_->Scalar("SELECT COUNT(*) FROM UsrGrp WHERE Code = 'GURU'").toInt(), 1);
    msgs.Answer = [](const QString&) { return QMessageBox::Yes; };
    dlg.btnDelete->click();
    QCOMPARE(db_->Scalar("SELECT COUNT(*) FROM UsrGrp WHERE Code = 'GURU'").toInt(), 0);
    QVERIFY(dlg.lstGroups->findItems("GURU", Qt::MatchExactly).isEmpty());

    db_->ExecuteNonQuery("UPDATE Users SET User_Group = 'KERANI' WHERE Code = 'ALI'");
    select(dlg.lstGroups, "KERANI");
    msgs.Texts.clear();
    dlg.btnDelete->click();
    QCOMPARE(msgs.Texts, QStringList({"Group KERANI Already In Used."}));
    QCOMPARE(db_->Scalar("SELECT COUNT(*) FROM UsrGrpRights WHERE Code = 'KERANI'").toInt(), 2);
  }

  // A user whose program holds his lock file in the school's lock folder is logged in elsewhere:
  // deleting him is refused before the question, naming him, and his rows stay. A file a program
  // left behind unlocked, or no file at all, lets the delete go on.
  void deleteUserLoggedInElsewhere_data() {
    QTest::addColumn<QString>("lock");  // "held", "left" (unlocked file) or "none"
    QTest::addColumn<bool>("refused");
    QTest::newRow("held by another program") << "held" << true;
    QTest::newRow("left behind") << "left" << false;
    QTest::newRow("no file") << "none" << false;
  }
  void deleteUserLoggedInElsewhere() {
    QFETCH(QString, lock);
    QFETCH(bool, refused);
    addSupervisor("BOSS");
    QTemporaryDir locks;
    SysMem->LockFolder = locks.path();
    SysMem->UserCode = "BOSS";
    TUserLockFile ali;
    if (lock == "held") QVERIFY(ali.Acquire(UserLockFileName(locks.path(), "ALI")));
    if (lock == "left") {
      QFile f(UserLockFileName(locks.path(), "ALI"));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    shelltest::MessageRecorder msgs;
    msgs.Answer = [](const QString&) { return QMessageBox::Yes; };
    TfrmUser dlg(*db_, kGrantable);
    select(dlg.lstUsers, "ALI");
    dlg.btnDelete->click();
    if (refused) {
      QCOMPARE(msgs.Texts,
               QStringList({"User ALI Is Logged In On Another Computer ! He Cannot Be Deleted Until He Logs Out."}));
      QCOMPARE(db_->Scalar("SELECT COUNT(*) FROM Users WHERE Code = 'ALI'").toInt(), 1);
      QCOMPARE(db_->Scalar("SELECT COUNT(*) FROM UserRights WHERE Code = 'ALI'").toInt(), 2);
      // Logged out, he may be deleted.
      ali.Release();
      msgs.Texts.clear();
      dlg.btnDelete->click();
    }
    QCOMPARE(msgs.Texts, QStringList({"Delete Record ?"}));
    QCOMPARE(db_->Scalar("SELECT COUNT(*) FROM Users WHERE Code = 'ALI'").toInt(), 0);
    SysMem->LockFolder.clear();
  }

  // First, Prior, Next and Last move through the open page's rows (and are off where they would
  // not move, and while editing); Refresh lists rows stored elsewhere and keeps the current one;
  // Search (F5) makes the chosen row current.
  void navigateAndSearch() {
    db_->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('BOB', 'Bob', '', 0, '')");
    db_->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('CHE', 'Che', '', 0, '')");
    TfrmUser dlg(*db_, kGrantable);
    QCOMPARE(dlg.CurrentCode(), QString("ALI"));
    QVERIFY(!dlg.btnFirst->isEnabled() && !dlg.btnPrior->isEnabled());
    QVERIFY(dlg.btnNext->isEnabled() && dlg.btnLast->isEnabled());
    dlg.btnNext->click();
    QCOMPARE(dlg.CurrentCode(), QString("BOB"));
    QCOMPARE(dlg.edtName->text(), QString("Bob"));
    dlg.btnLast->click();
    QCOMPARE(dlg.CurrentCode(), QString("CHE"));
    QVERIFY(!dlg.btnNext->isEnabled() && !dlg.btnLast->isEnabled());
    dlg.btnPrior->click();
    QCOMPARE(dlg.CurrentCode(), QString("BOB"));
    dlg.btnFirst->click();
    QCOMPARE(dlg.CurrentCode(), QString("ALI"));
    QCOMPARE(dlg.Rights->Granted(), TRightsMap({{"FRMTCH", 15}}));

    dlg.btnNext->click();
    db_->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('ABU', 'Abu', '', 0, '')");
    QCOMPARE(dlg.lstUsers->count(), 3);
    dlg.btnRefresh->click();
    QCOMPARE(dlg.lstUsers->count(), 4);
    QCOMPARE(dlg.CurrentCode(), QString("BOB"));

    auto key = [&](const QKeySequence& k) -> QShortcut* {
      for (QShortcut* s : dlg.findChildren<QShortcut*>())
        if (s->key() == k) return s;
      return nullptr;
    };
    QShortcut* f5 = key(QKeySequence(Qt::Key_F5));
    QVERIFY(f5);
    QString caption;
    qvtest::OnNextModal([&](QWidget* w) {
      caption = w->windowTitle();
      auto* lookup = qobject_cast<TfrmLookupDlg*>(w);
      if (!lookup) {
        w->close();
        return;
      }
      lookup->SetSearchText("CH");
      lookup->Ok();
    });
    emit f5->activated();
    QCOMPARE(caption, QString("Users"));
    QCOMPARE(dlg.CurrentCode(), QString("CHE"));
    QCOMPARE(dlg.edtName->text(), QString("Che"));

    dlg.pgc->setCurrentIndex(1);
    QCOMPARE(dlg.CurrentCode(), QString("KERANI"));
    QVERIFY(!dlg.btnNext->isEnabled() && !dlg.btnFirst->isEnabled());  // one group
    qvtest::OnNextModal([&](QWidget* w) {
      caption = w->windowTitle();
      if (auto* lookup = qobject_cast<TfrmLookupDlg*>(w)) lookup->Ok();
      else w->close();
    });
    dlg.sBtnSearch->click();
    QCOMPARE(caption, QString("Groups"));
    QCOMPARE(dlg.CurrentCode(), QString("KERANI"));

    dlg.pgc->setCurrentIndex(0);
    // The navigator's keys: Ctrl+PgDn Last, Ctrl+PgUp First, F4 Edit, Ctrl+U Cancel.
    emit key(QKeySequence(Qt::CTRL | Qt::Key_PageDown))->activated();
    QCOMPARE(dlg.CurrentCode(), QString("CHE"));
    emit key(QKeySequence(Qt::CTRL | Qt::Key_PageUp))->activated();
    QCOMPARE(dlg.CurrentCode(), QString("ABU"));
    emit key(QKeySequence(Qt::Key_F4))->activated();
    QVERIFY(dlg.Editing());
    emit key(QKeySequence(Qt::CTRL | Qt::Key_U))->activated();
    QVERIFY(!dlg.Editing());
    dlg.Edit();
    for (QPushButton* b : {dlg.btnFirst, dlg.btnPrior, dlg.btnNext, dlg.btnLast, dlg.btnRefresh, dlg.sBtnSearch})
      QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    dlg.Cancel();
    QVERIFY(dlg.btnNext->isEnabled() && dlg.btnLast->isEnabled());  // on the first row again
  }

  // A Set User Rights save that fails writes nothing, says so, and the dialog stays open.
  void setUserRightsFailure() {
    TfrmUsrRights dlg(*db_, "frmTch");
    // A user code the column cannot hold fails in the middle of the save.
    dlg.Panel->Load({{"ALI", "ALI"}}, {{"ALI", 1}, {QString(40, u'X'), 1}}, true);
    shelltest::MessageRecorder msgs;
    QVERIFY(!dlg.Save());
    QCOMPARE(msgs.Texts, QStringList({"User Rights Not Saved !"}));
    QCOMPARE(TdmUser(*db_).FormRights("FRMTCH"), TRightsMap({{"ALI", 15}}));
    dlg.btnSave->click();
    QVERIFY(dlg.result() != QDialog::Accepted);
  }
};

QV_REGISTER_TEST(tst_Users)
#include "tst_Users.moc"
