// Change Password: the old password is checked when it is left and again at the save, the new
// one must be confirmed, and what is stored is a salted hash that the login accepts.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>

#include "ShellFixtures.h"
#include "ShellTestUtil.h"
#include "framework/PasswordHash.h"
#include "shell/ChgPass.h"
#include "shell/Login.h"
#include "shell/kdUserDm.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageBoxPresser.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_ChgPass : public QObject {
  Q_OBJECT
  shelltest::CaseSchool school_;

  QString stored(const QString& code) {
    return school_.db->Scalar("SELECT Passwd FROM Users WHERE Code = ?", {code}).toString();
  }

 private Q_SLOTS:
  void init() {
    QVERIFY2(school_.Begin(), qPrintable(qvtest::FbTestDb::SkipReason()));
    static const QString hash = PasswordHash::Hash("rahsia");
    school_.db->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('GURU', 'Guru', ?, 0, '')",
                         {hash});
    SysMem->UserCode = "GURU";
    SysMem->Supervisor = false;
    SysMem->ServiceUser = false;
  }
  void cleanup() { school_.End(); }

  // Leaving "Old Password" and pressing "&Save": a wrong old password says "Invalid Password !"
  // each time and keeps the focus on it; a new one that is not confirmed says "Cannot Confirm
  // Password !"; a blank one says that a password is needed. Only a save that succeeds closes the dialog and
  // changes the stored password (blanks around the typed ones do not count).
  void save_data() {
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("saved");
    QTest::newRow("changed") << "rahsia" << " Baru-123 " << "Baru-123" << QStringList{} << true;
    QTest::newRow("old with blanks around") << " rahsia " << "Baru-123" << "Baru-123" << QStringList{} << true;
    QTest::newRow("wrong old password") << "RAHSIA" << "Baru-123" << "Baru-123"
                                        << QStringList{"Invalid Password !", "Invalid Password !"} << false;
    QTest::newRow("not confirmed") << "rahsia" << "Baru-123" << "Baru-124" << QStringList{"Cannot Confirm Password !"}
                                   << false;
    QTest::newRow("blank new password") << "rahsia" << "   " << "" << QStringList{NewPasswordNeededMessage()} << false;
  }
  void save() {
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(QStringList, messages);
    QFETCH(bool, saved);
    const QString before = stored("GURU");
    shelltest::MessageRecorder msgs;
    TfrmChgPass dlg(*school_.db);
    QVERIFY(!dlg.edtNewPassword->isEnabled() && !dlg.edtConfirmPassword->isEnabled());
    dlg.edtOldPassword->setText(oldPassword);
    dlg.edtOldPasswordExit();
    const bool right = oldPassword.trimmed() == "rahsia";
    QCOMPARE(dlg.edtOldPassword->isEnabled(), !right);
    QCOMPARE(dlg.edtNewPassword->isEnabled(), right);
    QCOMPARE(dlg.edtConfirmPassword->isEnabled(), right);
    QCOMPARE(dlg.focusWidget(), right ? dlg.edtNewPassword : dlg.edtOldPassword);
    // The save checks again what the edits hold, whatever is enabled.
    dlg.edtNewPassword->setText(newPassword);
    dlg.edtConfirmPassword->setText(confirm);
    dlg.btnSave->click();
    QCOMPARE(msgs.Texts, messages);
    QCOMPARE(dlg.result() == QDialog::Accepted, saved);
    const QString now = stored("GURU");
    if (!saved) {
      QCOMPARE(now, before);
      return;
    }
    QVERIFY(PasswordHash::IsHash(now));
    QVERIFY(PasswordHash::Verify("Baru-123", now));
    QVERIFY(!PasswordHash::Verify("rahsia", now));
    QVERIFY(!now.contains("Baru-123"));
    // The next login takes the new password and no longer the old one.
    shelltest::LoginAnswers login({{"GURU", "rahsia"}, {"GURU", "Baru-123"}});
    QVERIFY(LoginUser(*school_.db));
    QCOMPARE(msgs.Texts, QStringList({"Login Failed !"}));
  }

  // The stored value is salted: the same password set for two users is stored differently, and
  // each verifies.
  void storedHashIsSalted() {
    school_.db->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('LAIN', 'Lain', '', 0, '')");
    TdmUser dm(*school_.db);
    dm.SetPassword("GURU", "Sama-456");
    dm.SetPassword("LAIN", "Sama-456");
    QVERIFY(stored("GURU") != stored("LAIN"));
    QVERIFY(PasswordHash::Verify("Sama-456", stored("GURU")));
    QVERIFY(PasswordHash::Verify("Sama-456", stored("LAIN")));
  }

  // File > Change Password opens the dialog for the logged-in user; the service user has no row,
  // so leaving the old password and saving do nothing for him.
  void loggedInUserOnly() {
    int shown = 0;
    SetChangePasswordHook([&](TfrmChgPass& dlg) {
      ++shown;
      dlg.edtOldPassword->setText("rahsia");
      dlg.edtOldPasswordExit();
      dlg.edtNewPassword->setText("Baru-123");
      dlg.edtConfirmPassword->setText("Baru-123");
      dlg.btnSave->click();
    });
    SysMem->UserCode = "Velmor";
    SysMem->ServiceUser = true;
    shelltest::MessageRecorder msgs;
    const QString before = stored("GURU");
    ShowChangePassword(*school_.db);
    QCOMPARE(stored("GURU"), before);
    SysMem->UserCode = "GURU";
    SysMem->ServiceUser = false;
    ShowChangePassword(*school_.db);
    SetChangePasswordHook({});
    QCOMPARE(shown, 2);
    QVERIFY(msgs.Texts.isEmpty());
    QVERIFY(PasswordHash::Verify("Baru-123", stored("GURU")));
  }

  // At the first login with the initial password (Change Password required) Save with both boxes
  // empty says, in the real message box, that a password is needed; the dialog stays for the
  // password, and Cancel then leaves the stored one as it was. With the old password box empty
  // (File > Change Password) Save asks for the old one first.
  void emptyBoxesSayWhatIsNeeded() {
    const QString before = stored("GURU");
    qvtest::MessageBoxPresser boxes;
    // Presses Save once the dialog waits for the user, then Cancel once the box has been answered
    // and the dialog is the one waiting again.
    const auto drive = [&boxes](QTimer& timer, int& step) {
      QObject::connect(&timer, &QTimer::timeout, [&boxes, &step] {
        auto* dlg = qobject_cast<TfrmChgPass*>(QApplication::activeModalWidget());
        if (!dlg) return;
        if (step == 0) {
          step = 1;
          QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
        } else if (step == 1 && boxes.Texts.size() >= 1) {
          step = 2;
          QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        }
      });
      timer.start(30);
    };
    {
      QTimer timer;
      int step = 0;
      drive(timer, step);
      QVERIFY(!RequireNewPassword(*school_.db, "GURU", "rahsia"));
      QCOMPARE(step, 2);
    }
    QCOMPARE(boxes.Texts, QStringList{NewPasswordNeededMessage()});
    QCOMPARE(stored("GURU"), before);
    {
      QTimer timer;
      int step = 0;
      drive(timer, step);
      ShowChangePassword(*school_.db);
      QCOMPARE(step, 2);
    }
    QCOMPARE(boxes.Texts, QStringList({NewPasswordNeededMessage(), OldPasswordNeededMessage()}));
    QCOMPARE(stored("GURU"), before);
  }
};

QV_REGISTER_TEST(tst_ChgPass)
#include "tst_ChgPass.moc"
