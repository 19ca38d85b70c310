// The Mark Sheet Export window on a real school database: its defaults and its "Set User Rights"
// command; no file name and no export before a folder is chosen; the folder from "Set Path"
// naming the file after the sheet, the name following the criteria and the file type; the file
// written; "No record to export !" and no file for a class without current students.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>

#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/kvMainDm.h"
#include "marks/MarksForms.h"
#include "marks/kdMarkEx.h"
#include "platform/db/Connection.h"
#include "shell/CompDlg.h"
#include "shell/FormRegistry.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_kdMarkEx : public QObject {
  Q_OBJECT
  qvtest::School school_;
  std::optional<qvtest::MessageRecorder> msgs_;
  TdmMain& main() { return *school_.main; }
  void exec(const QString& sql, const QVariantList& params = {}) { main().db->ExecuteNonQuery(sql, params); }

  std::unique_ptr<TfrmMarkEx> open() {
    const FormFactory make = FindFormClass(QStringLiteral("frmMarkEx"), main());
    if (!make) return nullptr;
    std::unique_ptr<TfrmMarkEx> w(qobject_cast<TfrmMarkEx*>(make(nullptr)));
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  template <class W>
  static W* child(QObject* w, const char* name) {
    return w->findChild<W*>(QLatin1String(name));
  }
  static void setSheet(TfrmMarkEx& w, const QString& cls) {
    child<TLookupCombo>(&w, "cboFromClass")->SetText(cls);
    child<TLookupCombo>(&w, "cboFromSubj")->SetText(QStringLiteral("CH01"));
    child<QSpinBox>(&w, "spnFromYear")->setValue(2005);
    child<QSpinBox>(&w, "spnFromTest")->setValue(1);
  }
  // Clicks the folder button and takes the folder "Set Path" starts in; the folder shown.
  static QString chooseFolder(TfrmMarkEx& w) {
    QString shown;
    qvtest::OnNextModal([&](QWidget* d) {
      if (auto* set = qobject_cast<TfrmSetPath*>(d)) {
        shown = set->Folder();
        set->accept();
      } else {
        d->close();
      }
    });
    child<QToolButton>(&w, "btnDataBase")->click();
    return shown;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("markexw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SetMainConnectionProvider([this] { return main().db; });
    RegisterMarksForms();
    main().Session.WorkDate = QDate(2005, 3, 1);
    for (const char* t : {"MarkShD", "MarkSh", "Student", "Class", "Subject"})
      exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    for (const char* c : {"1A", "2A"}) exec(QStringLiteral("INSERT INTO Class (Code) VALUES (?)"), {QLatin1String(c)});
    exec(QStringLiteral("INSERT INTO Subject (Code, Description) VALUES ('CH01', 'Bahasa Cina')"));
    exec(QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('S1', 'Ali', '1A', 1, 0)"));
  }
  void cleanupTestCase() { SetMainConnectionProvider({}); }
  void init() { msgs_.emplace(); }
  void cleanup() { msgs_.reset(); }

  // Test 1 of the work date's year, a workbook, without the marks, no file name yet; "Set User
  // Rights" is the window's command.
  void windowDefaults() {
    auto w = open();
    QVERIFY2(w, "frmMarkEx is not registered");
    QCOMPARE(w->windowTitle(), QStringLiteral("Mark Sheet Export"));
    const TMarkExCriteria c = w->Criteria();
    QCOMPARE(c.Year, 2005);
    QCOMPARE(c.TestNo, 1);
    QCOMPARE(c.Type, TMarkExCriteria::FileType::Xls);
    QVERIFY(!c.ExportMarks);
    QVERIFY(child<QLineEdit>(w.get(), "edtDataBase")->isReadOnly());
    QVERIFY(w->FileName().isEmpty());
    QVERIFY(SystemMenuItem(w.get(), SC_SETUSERRIGHTS));
  }

  // Before a folder is chosen, the criteria leave the name empty and Export writes nothing; it
  // says what to choose first (the folder button answers only once class and subject are given).
  void nothingBeforeAFolder_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("message");
    QTest::newRow("sheet given") << "1A" << "Choose the folder to export to first (the \"...\" button beside Database Name).";
    QTest::newRow("no class") << ""
                              << "Choose the class and the subject, then the folder to export to (the \"...\" button beside "
                                 "Database Name).";
  }
  void nothingBeforeAFolder() {
    QFETCH(QString, cls);
    QFETCH(QString, message);
    QTemporaryDir dir;
    main().Session.DataPath = dir.path();
    auto w = open();
    setSheet(*w, cls);
    child<QRadioButton>(w.get(), "rbCsv")->setChecked(true);
    QVERIFY(w->FileName().isEmpty());
    child<QPushButton>(w.get(), "btnExport")->click();
    QCOMPARE(msgs_->Texts, QStringList{message});
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  }

  // The folder from "Set Path" names the file after the sheet; the name follows the criteria
  // and the file type; Export writes it.
  void folderNamesAndExports() {
    QTemporaryDir dir;
    main().Session.DataPath = dir.path();
    auto w = open();
    setSheet(*w, QStringLiteral("1A"));
    const QString folder = chooseFolder(*w);
    QCOMPARE(QDir(folder).canonicalPath(), QDir(dir.path()).canonicalPath());
    QCOMPARE(w->FileName(), QDir(folder).filePath(QStringLiteral("1ACH01-20051.xlsx")));
    child<QRadioButton>(w.get(), "rbCsv")->setChecked(true);
    child<QSpinBox>(w.get(), "spnFromTest")->setValue(2);
    QCOMPARE(w->FileName(), QDir(folder).filePath(QStringLiteral("1ACH01-20052.csv")));
    child<QRadioButton>(w.get(), "rbXls")->setChecked(true);
    child<QSpinBox>(w.get(), "spnFromTest")->setValue(1);
    child<QPushButton>(w.get(), "btnExport")->click();
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u';')));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"1ACH01-20051.xlsx"});
  }

  // A CSV sheet holds as many values in each row as its header has names, with and without the
  // marks: the file goes back through the import and into spreadsheets. It starts with the UTF-8
  // mark, so a spreadsheet opening it reads Chinese names right.
  void csvRowsMatchTheHeader_data() {
    QTest::addColumn<bool>("withMarks");
    QTest::addColumn<QString>("row");
    QTest::newRow("blank sheet") << false << QStringLiteral("\"1ACH01-20051\",1,\"S1\",\"Ali\",\"\",\"\",\"\",\"\",78.5,\"A\"");
    QTest::newRow("with marks") << true << QStringLiteral("\"1ACH01-20051\",1,\"S1\",\"Ali\",\"\",\"\",\"78.5\",\"A\",78.5,\"A\"");
  }
  void csvRowsMatchTheHeader() {
    QFETCH(bool, withMarks);
    QFETCH(QString, row);
    exec(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                        "VALUES ('1A', 'CH01', 2005, 1, 1, 'S1', 78.5, 'A')"));
    auto dropMark = qScopeGuard([this] { exec(QStringLiteral("DELETE FROM MarkShD")); });
    QTemporaryDir dir;
    auto w = open();
    setSheet(*w, QStringLiteral("1A"));
    w->SetFolder(dir.path());
    child<QRadioButton>(w.get(), "rbCsv")->setChecked(true);
    child<QCheckBox>(w.get(), "chkExMark")->setChecked(withMarks);
    child<QPushButton>(w.get(), "btnExport")->click();
    QVERIFY2(msgs_->Texts.isEmpty(), qPrintable(msgs_->Texts.join(u';')));
    QFile f(QDir(dir.path()).filePath(QStringLiteral("1ACH01-20051.csv")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), bytes.left(8).toHex().constData());
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("TITLE,SEQNO,CODE,NAME,CNAME,SEX,Mark,GRADE,MARKS,GRED"));
    QCOMPARE(lines[1], row);
    QCOMPARE(lines[1].count(u','), lines[0].count(u','));
  }

  // A class without current students: "No record to export !" and no file.
  void classWithoutStudents() {
    QTemporaryDir dir;
    auto w = open();
    setSheet(*w, QStringLiteral("2A"));
    w->SetFolder(dir.path());
    QCOMPARE(w->FileName(), QDir(dir.path()).filePath(QStringLiteral("2ACH01-20051.xlsx")));
    child<QPushButton>(w.get(), "btnExport")->click();
    QCOMPARE(msgs_->others, QStringList{"No record to export !"});
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  }
};

QV_REGISTER_TEST(tst_kdMarkEx)
#include "tst_kdMarkEx.moc"
