// Calculate Result Sheet: opened from its menu item, which closes the other windows first; its
// defaults (all classes, the work date's year, Semester 1); without a school code it says so and
// closes; Start reports completion (naming the standards without result settings), an empty
// range, and asks before a Semester 1 run clears stored Semester 2 values.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/ResultCalc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "marks/MarksForms.h"
#include "marks/kdResht.h"
#include "platform/db/Connection.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

// Every test, and every data row, gets its own school from init(), so none relies on results
// another has stored. A test drives the window through its controls and then checks three things:
// the messages the school recorded, the progress windows seen, and the Marksheet values read back
// through stored(). Form registration is done once for the whole class.
class tst_kdResht : public QObject {
  Q_OBJECT

  std::unique_ptr<qvtest::School> school_;
  DbConnection& db() { return *school_->main->db; }
  qvtest::MessageRecorder& msgs() { return *school_->msgs; }
  void exec(const QString& sql, const QVariantList& params = {}) { db().ExecuteNonQuery(sql, params); }

  // Gives null when the form name is not registered or makes another class. The caller owns the
  // window, so delete-on-close is turned off: a window that freed itself on closing would be freed
  // again by the unique_ptr.
  std::unique_ptr<TfrmResht> open() {
    const FormFactory make = FindFormClass(QStringLiteral("frmResht"), *school_->main);
    if (!make) return nullptr;
    std::unique_ptr<TfrmResht> w(qobject_cast<TfrmResht*>(make(nullptr)));
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  // The column name goes into the SQL text because a column cannot be a bound parameter. The year
  // is fixed at 2026, the year of the work date and of the mark set up in init().
  QString stored(const QString& stu, const QString& subject, const QString& column) {
    return db().Scalar(QStringLiteral("SELECT %1 FROM Marksheet WHERE StuID=? AND Subject=? AND SmesYear=2026").arg(column),
                       {stu, subject})
        .toString();
  }

 private Q_SLOTS:
  void initTestCase() {
    RegisterShellForms();
    RegisterMarksForms();
  }
  // The calculator setting outlives this class, so it is emptied for whatever runs next in the
  // same program.
  void cleanupTestCase() { SetResultCalculator({}); }
  void init() {
    school_ = std::make_unique<qvtest::School>(qvtest::School::RecordMessages);
    QVERIFY2(school_->Create(QStringLiteral("resht.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SysMem->CompanyInfo.ROC_No = QStringLiteral("ABC1234");
    school_->main->Session.WorkDate = QDate(2026, 7, 1);
    school_->main->Session.Supervisor = true;  // the calculation is a supervisor's process
    // The lowest and highest codes are the window's default range, 3B to 5A. 3B has no student,
    // which makes 3B to 3B the empty range in start().
    for (const char* c : {"3B", "4A", "5A"}) exec("INSERT INTO Class (Code, CDesc) VALUES (?, ?)", {c, QString("Class ") + c});
    // Three six-bit groups in one number: 0x7 fills bits 0 to 2, 0x38 << 6 bits 9 to 11 and 0x3F
    // << 12 bits 12 to 17, giving 7 + 3584 + 258048 = 261639. Only Standard 4 gets a row here.
    exec("INSERT INTO ResultDef (Standard, DefTest, PassLev) VALUES ('4', ?, 40)", {0x7 | (0x38 << 6) | (0x3F << 12)});
    exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('4', 'BM', 'M', 1)");
    // Standard 5 has a subject and a student but no ResultDef row, so the completion message has
    // to name it.
    exec("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('5', 'BM', 'M', 1)");
    exec("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S1', 'Ali', '4A', 'M', 1, 0)");
    exec("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S3', 'Abu', '5A', 'M', 1, 0)");
    // The only mark: 75 in test 4, expected in T4M after a Semester 2 run.
    exec("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
         "VALUES ('4A', 'BM', 2026, 4, 1, 'S1', 75, '')");
  }
  void cleanup() { school_.reset(); }

  void defaults() {
    auto w = open();
    QVERIFY2(w, "frmResht is not registered");
    QCOMPARE(w->windowTitle(), QStringLiteral("Calculate Result Sheet"));
    QVERIFY(w->Memo1->toPlainText().contains(
        "  This process will calculate Result Sheet. Please specify the class, year and period to process."));
    QCOMPARE(w->cboFromClass->Text(), QStringLiteral("3B"));
    QCOMPARE(w->cboToClass->Text(), QStringLiteral("5A"));
    QCOMPARE(w->cboFromClass->Edit()->maxLength(), 2);
    QCOMPARE(w->spnYear->value(), 2026);
    QCOMPARE(w->spnYear->minimum(), 1900);
    QCOMPARE(w->spnYear->maximum(), 2900);
    QCOMPARE(w->cboPeriod->currentText(), QStringLiteral("Semester 1"));
    QCOMPARE(w->cboPeriod->itemData(1).toString(), QStringLiteral("2"));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(msgs().Texts.isEmpty());
    const QSize size = w->sizeHint();
    QVERIFY2(size.width() <= 1366 && size.height() <= 700, qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
  }

  void withoutSchoolCode() {
    SysMem->CompanyInfo.ROC_No.clear();
    const FormFactory make = FindFormClass(QStringLiteral("frmResht"), *school_->main);
    // Made without open(), which would turn off delete-on-close: here the window must free itself,
    // and the QPointer turns null when it does. The error is expected before show(); the closing
    // needs the event loop, which QTRY_VERIFY runs.
    QPointer<QWidget> w = make(nullptr);
    QCOMPARE(msgs().errors, QStringList{"School code not define ! Enter it as the Code in Setup > School Profile."});
    w->show();
    QTRY_VERIFY(w.isNull());  // closed and freed
  }

  // Start: the progress window, then completion naming the standard without settings; an empty
  // range says so; a Semester 1 run over stored Semester 2 values asks, and No keeps them.
  void start() {
    auto w = open();
    QVERIFY(w);
    // Semester 2 goes first: it stores the T4M value that the Semester 1 run below must ask about.
    w->cboPeriod->setCurrentIndex(1);
    qvtest::ProgressWatch progress;
    w->btnStart->click();
    QCOMPARE(progress.shown, QStringList{"Process Calculate Result"});
    QCOMPARE(msgs().others,
             QStringList{"Result Calculation Process Completed.\n\nNot calculated, no Result Default: Standard 5"});
    QCOMPARE(stored("S1", "BM", "T4M"), QStringLiteral("75"));

    msgs().others.clear();
    w->cboPeriod->setCurrentIndex(0);
    msgs().Answer = [](const QString& text) { return text.contains("Continue") ? QMessageBox::No : QMessageBox::Ok; };
    w->btnStart->click();
    // Exactly one message: after No there is no completion message either.
    QCOMPARE(msgs().others.size(), 1);
    QVERIFY(msgs().others[0].startsWith("The stored results of 2026 hold Semester 2"));
    QCOMPARE(stored("S1", "BM", "T4M"), QStringLiteral("75"));

    msgs().others.clear();
    // The period is still Semester 1 and the answer still No, but a range without students gives
    // its own message and no question.
    w->cboFromClass->SetText("3B");
    w->cboToClass->SetText("3B");
    w->btnStart->click();
    QCOMPARE(msgs().others, QStringList{"No record to print !"});
  }

  // Cancel pressed while the calculation runs, as its window shows or at a student's results:
  // it stops, says so and that nothing was stored, and the stored results are as before.
  void cancelStops_data() {
    QTest::addColumn<QString>("at");
    QTest::newRow("as it shows") << QString();
    QTest::newRow("at a student") << QStringLiteral("Student ID: ");
  }
  void cancelStops() {
    QFETCH(QString, at);
    auto w = open();
    QVERIFY(w);
    w->cboPeriod->setCurrentIndex(1);
    w->btnStart->click();
    QCOMPARE(stored("S1", "BM", "T4M"), QStringLiteral("75"));
    // The stored 75 now differs from the mark, so a cancelled run that stored anything would show
    // 60.
    exec("UPDATE MarkShD SET Mark = 60 WHERE StuID = 'S1'");
    msgs().others.clear();
    // Made after the first run, which must finish undisturbed.
    qvtest::CancelClerk clerk(at);
    w->btnStart->click();
    // Without this check the test could pass with Cancel never pressed.
    QCOMPARE(clerk.presses, 1);
    QCOMPARE(msgs().others, QStringList{ResultsStoppedMessage});
    QCOMPARE(stored("S1", "BM", "T4M"), QStringLiteral("75"));
    QVERIFY(!TProgressDlg::Current());
  }

  // Tools > Calculate Result Sheet closes the other module windows without asking, then opens.
  void opensFromMenu() {
    auto main = std::make_unique<TfrmMain>();
    // The main window has its own connection, pointed at the test database before it connects.
    school_->db->Configure(main->db());
    main->db().Connect();
    SysMem->UserCode = QStringLiteral("MANAGER");
    SysMem->Supervisor = true;
    // The session is copied from SysMem, so the user and supervisor flag are set before it, and
    // the menu rights are applied after it.
    main->MainModule()->Session = SysMem->Session();
    main->SecurityDlg()->ApplyMenuRights(false);
    QVERIFY(main->MenuItem("frmResht"));
    QVERIFY(main->MenuItemAvailable(main->MenuItem("frmResht")));
    main->RunMenuItem("frmHDay");
    QPointer<QWidget> other = FindFormByName("frmHDay");
    QVERIFY(other);
    main->RunMenuItem("frmResht");
    // Closing may free the window or only hide it; either will do.
    QTRY_VERIFY(other.isNull() || !other->isVisible());
    QWidget* w = FindFormByName("frmResht");
    QVERIFY(qobject_cast<TfrmResht*>(w));
    QVERIFY(w->isVisible());
    QVERIFY(!msgs().Texts.contains("All Windows Will Be Closed !"));
    // The windows opened from the menu are closed before their database is disconnected.
    CloseAllForms(false);
    main->db().Disconnect();
  }
};

QV_REGISTER_TEST(tst_kdResht)
#include "tst_kdResht.moc"
