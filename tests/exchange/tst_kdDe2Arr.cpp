// The "Deletion to Tessarine" window on a real school database: it opens from its menu item,
// enables the dates and the subscriber boxes with their choices, sends a subscriber's removal
// (also with empty values), tells an empty range, and reports a failing upload with its kind and
// never as completed.
#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/ExchangeForms.h"
#include "exchange/kdDe2Arr.h"
#include "framework/LookCbo.h"
#include "framework/PortalExport.h"
#include "platform/db/Connection.h"
#include "tests/exchange/PortalFolder.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_kdDe2Arr : public QObject {
  Q_OBJECT
  exchangetest::PortalFolder folder_;

 private Q_SLOTS:
  void initTestCase() { folder_.Use(); }
  void cleanupTestCase() { exchangetest::ResetPortal(); }

  void window() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("de2arr.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    db.ExecuteNonQuery("DELETE FROM Company");
    db.ExecuteNonQuery("INSERT INTO Company (Roc_No, Name) VALUES ('ABC1234', 'SAMPLE PRIMARY SCHOOL')");
    RegisterExchangeForms();
    qvtest::MenuWindow menu(school);
    auto* w = qobject_cast<TfrmDe2Arr*>(menu.Open(QStringLiteral("frmDe2Arr")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Deletion to Tessarine"));
    const QString upload = QDir(folder_.path()).filePath("uploadFolder");
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(QDir(upload).filePath("Student.TXT")));
    QVERIFY(w->dtpFromDate->isEnabled() && !w->cboFromCode->isEnabled() && !w->edtName->isEnabled());
    w->kinds->button(int(TfrmDe2Arr::Choice::ClosedClass))->click();
    QVERIFY(!w->dtpFromDate->isEnabled() && !w->dtpToDate->isEnabled());
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(QDir(upload).filePath("Class.TXT")));
    w->kinds->button(int(TfrmDe2Arr::Choice::Subscriber))->click();
    QVERIFY(w->dtpFromDate->isEnabled() && w->cboFromCode->isEnabled() && w->edtName->isEnabled());
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(QDir(upload).filePath("Subscribers.TXT")));

    // A subscriber with empty values is still sent.
    folder_.Script("fs.appendFileSync('log.txt', process.argv.slice(2).join(' ') + ': ' + "
           "fs.readFileSync('uploadFolder/' + process.argv[3] + '.txt', 'utf8'));");
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts, QStringList{"Deletion Process Completed."});
    QCOMPARE(folder_.Log(), QStringLiteral(R"(-- Subscribers: [{"student_id":"","school_id":"ABC1234","subscribers":[{"id":"","mobile":"","email":"","del":true}]}])"
                                   "\r\n"));

    // An empty class range finds no quit student.
    school.msgs->Texts.clear();
    w->Select(TfrmDe2Arr::Choice::QuitStudent);
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts, QStringList{"No record to export !"});

    // A failing upload names the kind; no completion.
    school.msgs->Texts.clear();
    folder_.Script("process.exit(4);");
    w->Select(TfrmDe2Arr::Choice::Subscriber);
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts.size(), 1);
    QVERIFY2(school.msgs->errors.value(0).contains("Subscribers") && school.msgs->errors.value(0).contains("exit status 4"),
             qPrintable(school.msgs->Texts.join('|')));
  }
};
QV_REGISTER_TEST(tst_kdDe2Arr)
#include "tst_kdDe2Arr.moc"
