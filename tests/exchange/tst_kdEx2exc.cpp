// The "Export to Excel" window on a real school database: it opens from its menu item with
// nothing ticked and the ranges preset, its file name follows the page and the file type, and
// Export writes the ticked fields in list order or tells that there is nothing to export.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include "exchange/ExchangeForms.h"
#include "exchange/kdEx2exc.h"
#include "framework/LookCbo.h"
#include "framework/PortalExport.h"
#include "shell/CompDlg.h"
#include "platform/db/Connection.h"
#include "platform/core/SpreadsheetText.h"
#include "platform/xlsx/XlsxReader.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/MessageRecorder.h"
#include "tests/exchange/PortalFolder.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_kdEx2exc : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanupTestCase() {
    exchangetest::ResetPortalHooks();
  }

  void window() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("ex2exc.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    db.ExecuteNonQuery("DELETE FROM Student");
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S0001', 'ONE', '1A', 1, 0, 'M')");
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S0009', 'NINE', '2A', 1, 0, 'M')");
    RegisterExchangeForms();
    qvtest::MenuWindow menu(school);
    auto* w = qobject_cast<TfrmEx2exc*>(menu.Open(QStringLiteral("frmEx2exc")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Export to Excel"));
    QCOMPARE(w->chkStu->count(), 68);
    for (QListWidget* list : {w->chkStu, w->chkPrt, w->chkTch})
      for (int i = 0; i < list->count(); ++i) QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
    QCOMPARE(w->cboFromCode->Text(), QStringLiteral("S0001"));
    QCOMPARE(w->cboToCode->Text(), QStringLiteral("S0009"));
    QCOMPARE(w->cboStatus->currentText(), QStringLiteral("Current"));
    QVERIFY(w->rbXls->isChecked());
    // The choice is named after the file it writes; the fields show their labels.
    QCOMPARE(w->rbXls->text(), QStringLiteral("XLSX"));
    QCOMPARE(w->chkStu->item(2)->text(), QStringLiteral("Name (Chinese)"));
    QCOMPARE(w->chkStu->item(53)->text(), QStringLiteral("Guardian I/C"));
    QCOMPARE(w->chkPrt->item(0)->text(), QStringLiteral("Parent I/C"));

    // No folder: Export does nothing.
    w->btnExport->click();
    QVERIFY(school.msgs->Texts.isEmpty());

    QTemporaryDir dir;
    w->SetFolder(dir.path());
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(dir.filePath("Student.xlsx")));
    w->pgeFile->setCurrentIndex(2);
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(dir.filePath("Teacher.xlsx")));
    w->rbCsv->setChecked(true);
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(dir.filePath("Teacher.csv")));
    w->pgeFile->setCurrentIndex(0);
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(dir.filePath("Student.csv")));

    // Nothing ticked: nothing to export.
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts, QStringList{"No record to export !"});

    // Name ticked before Code: the columns are Code, Name.
    school.msgs->Texts.clear();
    w->Tick("Name");
    w->Tick("Code");
    QCOMPARE(w->Criteria().Fields, QStringList({"Code", "Name"}));
    w->cboFromClass->Edit()->setText("1A");
    w->cboToClass->Edit()->setText("1Z");
    w->btnExport->click();
    // Said, with what was written and where.
    QCOMPARE(school.msgs->Texts, QStringList{"Export completed !\n1 record(s) written to " +
                                             QDir::toNativeSeparators(dir.filePath("Student.csv"))});
    QFile csv(dir.filePath("Student.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), bytes.left(8).toHex().constData());  // UTF-8 marked for the spreadsheet
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(QString(lines[0]).remove('"').toUpper().startsWith("CODE,NAME"), qPrintable(lines[0]));
    // One value under each column name, nothing after them.
    QCOMPARE(lines[1].trimmed(), QStringLiteral(R"("S0001","ONE")"));
  }

  // The workbook holds each name as it was typed: a quote, a comma, an apostrophe, Chinese
  // script or a leading sign is no CSV quoting or formula guard in a cell; a date is a date. The CSV file reads
  // back the same, Chinese script too.
  void filesKeepTheTypedText() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("ex2excxl.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    db.ExecuteNonQuery("DELETE FROM Student");
    const QStringList names{QStringLiteral("LIM \"AH\" KOW"), QStringLiteral("AHMAD BIN ALI, JR"),
                            QStringLiteral("SITI NUR'AINI"), QStringLiteral("-TAN-")};
    const QStringList cnames{QStringLiteral("林亚九"), QString(), QString(), QStringLiteral("陈美玲")};
    for (int i = 0; i < names.size(); ++i)
      db.ExecuteNonQuery("INSERT INTO Student (Code, Name, CName, Class, SeqNo, GYear, Sex, BDate, Race, Religion) "
                         "VALUES (?, ?, ?, '4B', ?, 0, ?, ?, ?, 'B')",
                         {QStringLiteral("S%1").arg(i + 1), names[i], cnames[i], i + 1, i % 2 ? "F" : "M", QDate(2015, 3, 5),
                          i < 3 ? "C" : "Q"});
    db.ExecuteNonQuery("UPDATE OR INSERT INTO Race (Code, Description) VALUES ('C', 'CINA') MATCHING (Code)");
    db.ExecuteNonQuery("UPDATE OR INSERT INTO Religion (Code, Description) VALUES ('B', 'BUDDHA') MATCHING (Code)");
    db.ExecuteNonQuery("DELETE FROM Race WHERE Code = 'Q'");
    RegisterExchangeForms();
    qvtest::MenuWindow menu(school);
    auto* w = qobject_cast<TfrmEx2exc*>(menu.Open(QStringLiteral("frmEx2exc")));
    QVERIFY(w);
    QTemporaryDir dir;
    w->SetFolder(dir.path());
    QVERIFY(w->rbXls->isChecked());
    for (const char* f : {"Code", "Name", "CName", "Sex", "Race", "Religion", "BDate"}) w->Tick(QLatin1String(f));
    w->cboFromClass->Edit()->setText("4B");
    w->cboToClass->Edit()->setText("4B");
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts, QStringList{"Export completed !\n4 record(s) written to " +
                                             QDir::toNativeSeparators(dir.filePath("Student.xlsx"))});
    school.msgs->Texts.clear();
    const SheetTable sheet = XlsxReader::ReadXlsx(dir.filePath("Student.xlsx"));
    // The workbook a person opens is headed with the words the window shows for the fields.
    QCOMPARE(sheet.Columns, (QStringList{"Student ID", "Name (B.Mal)", "Name (Chinese)", "Sex", "Race", "Religion", "Date of Birth"}));
    QCOMPARE(sheet.RowCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
      QCOMPARE(sheet.Value(i, "Name (B.Mal)"), names[i]);
      // Sex, race and religion read as the Student window shows them; a race not on file keeps its code.
      QCOMPARE(sheet.Value(i, "Sex"), i % 2 ? QStringLiteral("Perempuan") : QStringLiteral("Lelaki"));
      QCOMPARE(sheet.Value(i, "Race"), i < 3 ? QStringLiteral("CINA") : QStringLiteral("Q"));
      QCOMPARE(sheet.Value(i, "Religion"), QStringLiteral("BUDDHA"));
      QCOMPARE(sheet.Value(i, "Name (Chinese)"), cnames[i]);
      // A date is the spreadsheet's own date (its day number), not a text.
      QCOMPARE(sheet.Value(i, "Date of Birth"), QString::number(QDate(1899, 12, 30).daysTo(QDate(2015, 3, 5))));
    }
    w->rbCsv->setChecked(true);
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts.size(), 1);
    QVERIFY2(school.msgs->Texts[0].startsWith("Export completed !\n4 record(s) written to "), qPrintable(school.msgs->Texts[0]));
    const SheetTable text = XlsxReader::ReadCsv(dir.filePath("Student.csv"));
    QCOMPARE(text.Columns.value(0), QStringLiteral("CODE"));
    QCOMPARE(text.RowCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
      QCOMPARE(text.Value(i, "NAME"), qv::spreadsheet::InertText(names[i]));  // a leading sign is guarded here
      QCOMPARE(text.Value(i, "CNAME"), cnames[i]);
      QCOMPARE(text.Value(i, "SEX"), i % 2 ? QStringLiteral("F") : QStringLiteral("M"));  // other systems read the codes
      QCOMPARE(text.Value(i, "RACE"), i < 3 ? QStringLiteral("C") : QStringLiteral("Q"));
    }
  }
  // The folder chooser opens at the school's folder (never the file system's root), and a path
  // typed into the box is where Export writes: a folder gets the page's file, a name without
  // extension the type's; the chooser then opens at the typed folder.
  void chooserAndTypedPath() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("ex2excpath.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    db.ExecuteNonQuery("DELETE FROM Student");
    db.ExecuteNonQuery("INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex) VALUES ('S0001', 'ONE', '1A', 1, 0, 'M')");
    QTemporaryDir schoolFolder, typedFolder;
    school.sysMem->DataPath = schoolFolder.path();
    RegisterExchangeForms();
    qvtest::MenuWindow menu(school);
    auto* w = qobject_cast<TfrmEx2exc*>(menu.Open(QStringLiteral("frmEx2exc")));
    QVERIFY(w);
    w->Tick("Code");
    w->cboFromClass->Edit()->setText("1A");
    w->cboToClass->Edit()->setText("1Z");
    // The chooser, answered OK as it opens: the folder it shows.
    const auto choose = [w] {
      QString shown;
      QTimer::singleShot(0, [&shown] {
        auto* dlg = qobject_cast<TfrmSetPath*>(QApplication::activeModalWidget());
        if (!dlg) return;
        shown = dlg->Folder();
        dlg->accept();
      });
      w->btnDataBase->click();
      return shown;
    };
    QCOMPARE(choose(), schoolFolder.path());
    QCOMPARE(w->edtDataBase->text(), QDir::toNativeSeparators(QDir(schoolFolder.path()).filePath("Student.xlsx")));

    struct Case {
      QString typed, written;
    };
    for (const Case& c : {Case{typedFolder.path(), typedFolder.filePath("Student.xlsx")},
                          Case{typedFolder.filePath("pupils"), typedFolder.filePath("pupils.xlsx")},
                          Case{typedFolder.filePath("kelas 1A.xlsx"), typedFolder.filePath("kelas 1A.xlsx")}}) {
      w->edtDataBase->setFocus();
      w->edtDataBase->selectAll();
      QTest::keyClick(w->edtDataBase, Qt::Key_Delete);
      QTest::keyClicks(w->edtDataBase, QDir::toNativeSeparators(c.typed));
      w->btnExport->click();
      QCOMPARE(school.msgs->Texts, QStringList{"Export completed !\n1 record(s) written to " + QDir::toNativeSeparators(c.written)});
      school.msgs->Texts.clear();
      QVERIFY2(QFile::exists(c.written), qPrintable(c.written));
    }
    QVERIFY(!QFile::exists(QDir(schoolFolder.path()).filePath("Student.xlsx")));
    // The chooser opens at the folder typed.
    QCOMPARE(choose(), typedFolder.path());
    // A folder that is not there is told, and nothing is written.
    w->edtDataBase->setText(typedFolder.filePath("none/Student.xlsx"));
    w->btnExport->click();
    QCOMPARE(school.msgs->Texts.size(), 1);
    QVERIFY2(school.msgs->Texts[0].contains("is not there"), qPrintable(school.msgs->Texts[0]));
  }
};
QV_REGISTER_TEST(tst_kdEx2exc)
#include "tst_kdEx2exc.moc"
