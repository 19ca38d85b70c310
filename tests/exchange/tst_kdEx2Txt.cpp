// The window "Import/Export to Text File" from its menu item: its tabs and panels, the path box
// by tab, Multi Selection and its picks, and the messages of an export and an import.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/Ex2TxtData.h"
#include "exchange/ExchangeForms.h"
#include "exchange/kdEx2Txt.h"
#include "framework/LookCbo.h"
#include "framework/PortalExport.h"
#include "tests/support/MenuWindow.h"
#include "tests/exchange/PortalFolder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

// Drives one window through a single long scenario on a test school database, checking its
// widgets, the recorded messages and the files written to a temporary folder. The steps of
// window() build on each other: the folder set once serves the later exports, recorded messages
// stay until cleared, and rows are inserted just before the export that reads them. The first
// failed check leaves window(), while cleanupTestCase() still runs afterwards and resets the
// portal hooks.
class tst_kdEx2Txt : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cleanupTestCase() {
    exchangetest::ResetPortalHooks();
  }

  void window() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("ex2txt.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    // HeadCDef is emptied too, so neither standard has head-count settings until one is inserted
    // for standard 4 further down.
    for (const char* t : {"Class", "Student", "HeadCDef"}) db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    db.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('4A', 'Empat A', '4', 0)");
    db.ExecuteNonQuery("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('5A', 'Lima A', '5', 0)");
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S1', 'ONE', '4A', 1, 0, 'M')");
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S2', 'TWO', '5A', 1, 0, 'F')");
    RegisterExchangeForms();
    qvtest::MenuWindow menu(school);
    QVERIFY(menu.Available("frmEx2Txt"));
    auto* w = qobject_cast<TfrmEx2Txt*>(menu.Open("frmEx2Txt"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("Import/Export to Text File"));

    // Widgets are looked up by object name, so renaming one in the window breaks these lookups.
    auto* tabs = w->findChild<QTabBar*>("tsFormat");
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i) names << tabs->tabText(i);
    // The order matters beyond the captions: the setCurrentIndex calls below rely on 0 to 3 being
    // HEM, SAP, TOV and E-Nilam.
    QCOMPARE(names, QStringList({"HEM", "SAP", "TOV", "E-Nilam"}));
    auto* btnImport = w->findChild<QPushButton*>("btnImport");
    auto* btnExport = w->findChild<QPushButton*>("btnExport");
    auto* gbHem = w->findChild<QGroupBox*>("gbHem");
    auto* gbSap = w->findChild<QGroupBox*>("gbSap");
    auto* gbTest = w->findChild<QGroupBox*>("gbTest");
    auto* path = w->findChild<QLineEdit*>("edtDataBase");
    QVERIFY(btnImport->isEnabled());
    // isHidden() reads the panel's own flag, so the answer does not depend on whether the parent
    // window is on screen.
    QVERIFY(!gbHem->isHidden() && gbSap->isHidden());
    QCOMPARE(w->findChild<QComboBox*>("cboMP04")->currentText(), QString("MATH"));
    // The code is compared as text, since a number would lose the leading zero of "015".
    QCOMPARE(w->findChild<QComboBox*>("cboMP04")->currentData().toString(), QString("015"));

    // No folder: Export writes nothing and says why.
    btnExport->click();
    QCOMPARE(school.msgs->errors, QStringList{"Choose the folder to export to first (the \"...\" button beside Path)."});
    // The next check compares the whole error list, so the old message has to go first.
    school.msgs->errors.clear();
    QTemporaryDir dir;
    w->SetFolder(dir.path());
    QCOMPARE(path->text(), QDir::toNativeSeparators(dir.filePath("TMURID.TXT")));
    tabs->setCurrentIndex(2);
    QCOMPARE(w->ActiveTab(), TfrmEx2Txt::TTab::Tov);
    QVERIFY(!btnImport->isEnabled());
    QVERIFY(gbHem->isHidden() && !gbSap->isHidden());
    // SAP and TOV share the gbSap panel; gbTest inside the scenario is what tells them apart,
    // disabled for TOV and enabled for SAP.
    QVERIFY(!gbTest->isEnabled());
    QCOMPARE(path->text(), QDir::toNativeSeparators(dir.filePath("DPelPep.TXT")));
    tabs->setCurrentIndex(1);
    QVERIFY(gbTest->isEnabled());

    // Multi Selection: picks add up until it is switched again; none picked stops the export.
    auto* multi = w->findChild<QCheckBox*>("chkMultiSel");
    multi->click();
    QVERIFY(w->findChild<QLineEdit*>("cboFromCode")->isEnabled());
    btnExport->click();
    QCOMPARE(school.msgs->errors, QStringList({"No Record to print !!!"}));
    w->AddPicked({"S2"});
    // S2 is already picked and keeps its first place, so only S1 is appended: the result is S2,S1,
    // in picking order and not sorted.
    w->AddPicked({"S1", "S2"});
    QCOMPARE(w->Picked(), QStringList({"S2", "S1"}));
    QCOMPARE(w->findChild<QLineEdit*>("cboFromCode")->text(), QString("S2,S1"));
    QCOMPARE(w->Selection().Codes, QStringList({"S2", "S1"}));
    // The SAP files of both: standard 5 has no head-count settings and is named.
    db.ExecuteNonQuery("INSERT INTO HeadCDef (Standard, UseCurY, TestNo) VALUES ('4', 1, 'T1')");
    btnExport->click();
    QVERIFY2(school.msgs->others.last().startsWith("Export completed !"), qPrintable(school.msgs->others.last()));
    QVERIFY(school.msgs->others.last().contains("Standard 5"));
    // Counted before the HEM export, which adds .TXT files to the same folder.
    QCOMPARE(exchangeFiles(dir.path()).size(), 6);
    multi->click();
    QVERIFY(w->Picked().isEmpty());

    // The HEM tab writes its three files.
    tabs->setCurrentIndex(0);
    btnExport->click();
    // The SAP message went on to name Standard 5, so this exact match cannot be met by that older
    // message.
    QCOMPARE(school.msgs->others.last(), QString("Export completed !"));
    QVERIFY(QFile::exists(dir.filePath("TMURID.TXT")) && QFile::exists(dir.filePath("TBantu.TXT")));

    // The E-Nilam tab: its activity panel alone, its main file, and the three reading files with
    // the activity chosen for "Bercerita" written as "01".
    db.ExecuteNonQuery("INSERT INTO Activity (Code, Description) VALUES ('CERITA', 'Bercerita')");
    for (const char* standard : {"4", "5"})
      db.ExecuteNonQuery("INSERT INTO NilamDef (Standard, CntPage, PageTot, ImpLib) VALUES (?, 0, 0, 0)", {QString(standard)});
    // The date is 4 March of the session's current year, so the reading record stays in that year
    // whenever the test runs.
    db.ExecuteNonQuery("INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, StuID, Class, NumSess, Listener) "
                       "VALUES ('T1', ?, 'CERITA', 1, 'S1', '4A', 2, 5)",
                       {QDate(school.main->Session.Today().year(), 3, 4)});
    tabs->setCurrentIndex(3);
    auto* gbNlm = w->findChild<QGroupBox*>("gbNlm");
    QVERIFY(!gbNlm->isHidden() && gbHem->isHidden() && gbSap->isHidden());
    QVERIFY(!btnImport->isEnabled());
    QCOMPARE(path->text(), QDir::toNativeSeparators(dir.filePath("TPERI.TXT")));
    w->findChild<TLookupCombo*>("cboStory")->Edit()->setText("CERITA");
    // The "No Record to print !!!" error is still recorded, so the count is compared instead of
    // expecting an empty list.
    const qsizetype errorsBefore = school.msgs->errors.size();
    btnExport->click();
    QCOMPARE(school.msgs->errors.size(), errorsBefore);
    QCOMPARE(school.msgs->others.last(), QString("Export completed !"));
    QFile rpem(dir.filePath("TRPEM.TXT"));
    // The HEM export ended with the same message text, so the files are what show that this run
    // wrote its output.
    QVERIFY(QFile::exists(dir.filePath("TPERI.TXT")) && QFile::exists(dir.filePath("TJD.TXT")) && rpem.open(QIODevice::ReadOnly));
    const QString sessions = QString::fromUtf8(rpem.readAll());
    QVERIFY2(sessions.contains("\"01\""), qPrintable(sessions));
  }

 private:
  static QStringList exchangeFiles(const QString& dir) { return QDir(dir).entryList({"*.TXT"}, QDir::Files); }
};

QV_REGISTER_TEST(tst_kdEx2Txt)
#include "tst_kdEx2Txt.moc"
