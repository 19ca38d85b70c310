// The "Export to Tessarine" window on a real school database: it opens from its menu item, shows
// the record file of the chosen kind and enables the result and date controls with their kinds;
// a run through a stand-in upload script completes, a failing one is reported with its kind and
// never as completed, and a result run names the standards it left out.
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/ExchangeForms.h"
#include "exchange/kdEx2Arr.h"
#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/PortalExport.h"
#include "platform/db/Connection.h"
#include "tests/exchange/PortalFolder.h"
#include "shell/kdMain.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_kdEx2Arr : public QObject {
  Q_OBJECT
  exchangetest::PortalFolder folder_;

 private Q_SLOTS:
  void initTestCase() { folder_.Use(); }
  void cleanupTestCase() { exchangetest::ResetPortal(); }

  void window() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("ex2arr.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    for (const char* t : {"Company", "Class", "Student"}) db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    db.ExecuteNonQuery("INSERT INTO Company (Roc_No, Name) VALUES ('ABC1234', 'SAMPLE PRIMARY SCHOOL')");
    db.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('1A', 'Satu A', '1', 0)");
    db.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('2A', 'Dua A', '2', 0)");
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S0001', 'ONE', '1A', 1, 0, 'M')");
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S0002', 'TWO', '2A', 1, 0, 'M')");
    db.ExecuteNonQuery("INSERT INTO ResultDef (Standard, DefTest) VALUES ('1', 7)");
    db.ExecuteNonQuery("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('1A', 'BM', 2024, 1)");
    db.ExecuteNonQuery("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('2A', 'BM', 2024, 1)");
    RegisterExchangeForms();
    qvtest::MenuWindow menu(school);
    auto* w = qobject_cast<TfrmEx2Arr*>(menu.Open(QStringLiteral("frmEx2Arr")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Export to Tessarine"));
    const QString upload = QDir(folder_.path()).filePath("uploadFolder");
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(QDir(upload).filePath("School.TXT")));
    QVERIFY(!w->spnYear->isEnabled() && !w->cboPeriod->isEnabled() && !w->edtTitle->isEnabled() && !w->dtpDate->isEnabled());
    w->kinds->button(int(TPortalKind::Result))->click();
    QVERIFY(w->spnYear->isEnabled() && w->cboPeriod->isEnabled() && w->edtTitle->isEnabled() && !w->dtpDate->isEnabled());
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(QDir(upload).filePath("Result.TXT")));
    w->kinds->button(int(TPortalKind::Attendance))->click();
    QVERIFY(!w->spnYear->isEnabled() && w->dtpDate->isEnabled());
    QCOMPARE(w->cboPeriod->itemText(2), QStringLiteral("Yearly"));
    // A class the table lacks is refused when its box is left.
    w->cboToClass->Edit()->setText("9Z");
    QVERIFY(!w->cboToClass->ValidateText());
    QCOMPARE(school.msgs->errors, QStringList{"Code 9Z Not Found !"});
    school.msgs->Texts.clear();
    school.msgs->errors.clear();
    w->cboToClass->Edit()->setText("2A");
    QVERIFY(w->cboToClass->ValidateText());

    // A run that sends: the script sees the kind only.
    folder_.Script("fs.appendFileSync('log.txt', process.argv.slice(2).join(' ') + '\\n');");
    w->SetKind(TPortalKind::School);
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts, QStringList{"Export Process Completed."});
    QCOMPARE(folder_.Log(), QStringLiteral("-- School\n"));
    QVERIFY(QFile::exists(QDir(upload).filePath("School.txt")));

    // A failing script: the kind and the reason, and no completion.
    school.msgs->Texts.clear();
    folder_.Script("process.exit(2);");
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts.size(), 1);
    QVERIFY2(school.msgs->errors.value(0).contains("School") && school.msgs->errors.value(0).contains("exit status 2"),
             qPrintable(school.msgs->Texts.join('|')));

    // Nothing in the range: told, nothing sent.
    school.msgs->Texts.clear();
    folder_.Script("fs.appendFileSync('log.txt', process.argv.slice(2).join(' ') + '\\n');");
    w->SetKind(TPortalKind::Class);
    w->cboFromClass->Edit()->setText("5A");
    w->cboToClass->Edit()->setText("5Z");
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts, QStringList{"No record to export !"});

    // Results: the class of standard 2 has no settings; the rest is sent and standard 2 named.
    school.msgs->Texts.clear();
    QFile::remove(folder_.filePath("log.txt"));
    w->SetKind(TPortalKind::Result);
    w->cboFromClass->Edit()->setText("1A");
    w->cboToClass->Edit()->setText("2A");
    w->spnYear->setValue(2024);
    w->btnExport->click();
    QCOMPARE(folder_.Log(), QStringLiteral("-- Result\n"));
    QCOMPARE(school.msgs->Texts,
             QStringList{"Export Process Completed.\nNo result settings for Standard 2 ! Its classes are not sent."});

    // A folder chosen by hand is where the files go; the script still gets the kind only.
    QTemporaryDir other;
    w->SetFolder(other.path());
    w->SetKind(TPortalKind::School);
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(QDir(other.path()).filePath("School.TXT")));
    school.msgs->Texts.clear();
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts, QStringList{"Export Process Completed."});
    QVERIFY(QFile::exists(QDir(other.path()).filePath("School.txt")));
  }
};
QV_REGISTER_TEST(tst_kdEx2Arr)
#include "tst_kdEx2Arr.moc"
