// Users, groups and rights: saving a user writes his rights rows in one transaction, choosing a
// group changes nothing until the post (a cancelled edit changes nothing), saving a group
// rewrites its members' rights, and "Set User Rights" replaces one window's rows.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <optional>

#include "ShellTestUtil.h"
#include "framework/PasswordHash.h"
#include "shell/User.h"
#include "shell/UsrRight.h"
#include "shell/kdUserDm.h"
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
};

QV_REGISTER_TEST(tst_Users)
#include "tst_Users.moc"
