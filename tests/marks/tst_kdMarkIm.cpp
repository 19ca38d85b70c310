// The window "Mark Sheet Import" on a real school: it opens from its form name as a dialog with
// Import hidden and nothing to print; a file that cannot be read or has no rows is refused at
// Connect; a connected sheet imports with its end message, lists the refused rows, offers the
// printed list and needs a new Connect; the overwrite question is the window's, asked with no
// progress window on the screen, and its answer is told in the closing message; and the list
// prints to PDF through "Data Integrity Check Error Log" without the print dialog.
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/ProgressDlg.h"
#include "framework/RbRepIO.h"
#include "framework/kvMainDm.h"
#include "marks/MarkExData.h"
#include "marks/MarksForms.h"
#include "marks/kdMarkIm.h"
#include "marks/kvChkRp.h"
#include "platform/db/Connection.h"
#include "shell/FormRegistry.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/marks/MarkSheetFile.h"
#include "tests/records/ListingPrintSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
const QStringList kErrorLog{QStringLiteral("Student ID A003 already Quit !"),
                            QStringLiteral("Student ID B001 is not in Class 1A !")};

// The error log of two lines, made as the listing support makes a listing window.
class TrepChkRpOfTwoLines : public TrepChkRp {
 public:
  explicit TrepChkRpOfTwoLines(TdmMain&) : TrepChkRp(kErrorLog) {}
};
}  // namespace

class tst_kdMarkIm : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  QTemporaryDir dir_;
  int files_ = 0;

  DbConnection& db() { return *school_.main->db; }
  qvtest::MessageRecorder& msgs() { return *school_.msgs; }
  QString writeSheet(const QList<markstest::SheetRow>& rows) {
    const QString path = dir_.filePath(QStringLiteral("1ACH01-2005%1.xlsx").arg(++files_));
    markstest::WriteMarkSheet(path, QStringLiteral("1ACH01-20051"), rows, 3);
    return path;
  }
  std::unique_ptr<TfrmMarkImp> open() {
    const FormFactory make = FindFormClass(QStringLiteral("frmMarkImp"), *school_.main);
    if (!make) return nullptr;
    std::unique_ptr<TfrmMarkImp> f(qobject_cast<TfrmMarkImp*>(make(nullptr)));
    if (f) f->setAttribute(Qt::WA_DeleteOnClose, false);
    return f;
  }
  template <class W>
  W* child(QWidget& w, const char* name) {
    return w.findChild<W*>(QLatin1String(name));
  }
  int lines() { return db().Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD")).toInt(); }
  // The lines of sheet 1A/CH01/2005/1, "StuID:ItemNo:Mark" in item order (a line without a mark
  // shows "null").
  QStringList sheet() {
    QStringList out;
    QSqlQuery q = db().Execute(QStringLiteral("SELECT StuID, ItemNo, Mark FROM MarkShD WHERE Class = '1A' AND Subject = 'CH01' "
                                              "AND TestYear = 2005 AND TestNo = 1 ORDER BY ItemNo"));
    while (q.next())
      out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(),
                                            q.value(2).isNull() ? QStringLiteral("null") : QString::number(q.value(2).toDouble()));
    return out;
  }
  // The counts line of the closing message.
  // The closing message's counts and the sheet read (the exporter names it after its file).
  static QString counts(int stored, int refused, int kept, const QString& sheet) {
    return QStringLiteral("\nRows stored: %1.\nRows refused: %2 (listed; each student keeps the mark he had).\n"
                          "Rows kept: %3 (blank, or the same as stored: the mark stays as it was).\nSheet read: \"%4\" of %4.xlsx.")
        .arg(stored)
        .arg(refused)
        .arg(kept)
        .arg(sheet);
  }
  // The closing message's counts when the clerk kept the stored sheet.
  static QString keptCounts(int kept, int fileRows, const QString& sheet) {
    return QStringLiteral("\nRows stored: 0 (you chose not to overwrite the sheet stored already).\n"
                          "Rows kept: %1 (those stored already, which you chose to keep: each student keeps the mark he had).\n"
                          "Rows of the file not imported: %2.\nSheet read: \"%3\" of %3.xlsx.")
        .arg(kept)
        .arg(fileRows)
        .arg(sheet);
  }
  // The progress windows on the screen.
  static QStringList progressShown() {
    QStringList out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmProgress*>(w) && w->isVisible()) out << w->windowTitle();
    return out;
  }
  QString lastSheet() const { return QStringLiteral("1ACH01-2005%1").arg(files_); }
  // Where a refused value was read in the last sheet written.
  QString at(int row, const QString& column, const QString& value) const {
    return QStringLiteral(" - %1.xlsx, sheet \"%1\", row %2, column %3: \"%4\"").arg(lastSheet()).arg(row).arg(column, value);
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY2(school_.Create(QStringLiteral("markimw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(db(), QString());
    RegisterMarksForms();
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (SecuChk) VALUES (0)"));
    const QString stu = QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear, QDate) VALUES (?, ?, ?, 'M', ?, 0, ?)");
    for (const auto& [code, cls, seq, quit] : {std::tuple{"A001", "1A", 1, false}, {"A002", "1A", 2, false},
                                               {"A003", "1A", 3, true}, {"B001", "1B", 4, false},
                                               {"A004", "1A", 4, false}, {"A005", "1A", 5, false}, {"A006", "1A", 6, false}})
      db().ExecuteNonQuery(stu, {QLatin1String(code), QLatin1String(code), QLatin1String(cls), seq,
                                 quit ? QVariant(QDate(2005, 3, 1)) : QVariant()});
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('1', 'CH01', 'M', 1)"));
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc, Closed) VALUES ('1', 1, 'T1', 0)"));
  }
  void init() {
    msgs().Texts.clear();
    msgs().errors.clear();
    msgs().others.clear();
    msgs().Answer = nullptr;
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM MarkShD"));
    db().ExecuteNonQuery(QStringLiteral("DELETE FROM MarkSh"));
  }

  void opensAsADialogFromItsName() {
    auto f = open();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("Mark Sheet Import"));
    QVERIFY(f->windowFlags().testFlag(Qt::Dialog));
    QVERIFY(SystemMenuItem(f.get(), SC_SETUSERRIGHTS));
    QVERIFY(child<QPushButton>(*f, "btnImport")->isHidden());
    QVERIFY(!child<QPushButton>(*f, "btnPrint")->isEnabled());
  }

  // A file that is not there says so under "Database Name not found !", one that is there but
  // cannot be read under "The mark sheet file cannot be read !" with what it holds; a sheet of
  // column names only has "No record found !"; none offers Import, nor keeps the description of
  // the sheet connected before.
  void connectRefusals_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "absent.xlsx" << "Database Name not found !\n\nCannot open";
    QTest::newRow("no rows") << "empty" << "No record found !";
    QTest::newRow("no column names") << "pupils.csv"
                                     << "The mark sheet file cannot be read !\n\nNo row of " + dir_.filePath("pupils.csv") +
                                            " names the columns Title, Code, SeqNo and Mark: its first row holds \"Pupil\", "
                                            "\"Score\".";
  }
  void connectRefusals() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    auto f = open();
    QVERIFY(f);
    if (file == QLatin1StringView("pupils.csv")) {
      QFile csv(dir_.filePath(file));
      QVERIFY(csv.open(QIODevice::WriteOnly));
      csv.write("Pupil,Score\r\nA001,90\r\n");
    }
    // A sheet connected before: its description goes with it.
    auto* remark = child<QLineEdit>(*f, "cboRemark");
    child<QLineEdit>(*f, "edtDataBase")->setText(writeSheet({{"A001", 1, "50", ""}}));
    child<QPushButton>(*f, "btnConnect")->click();
    QVERIFY(!remark->text().isEmpty());
    const QString path = file == QLatin1StringView("empty") ? writeSheet({}) : dir_.filePath(file);
    child<QLineEdit>(*f, "edtDataBase")->setText(path);
    child<QPushButton>(*f, "btnConnect")->click();
    QCOMPARE(msgs().Texts.size(), 1);
    QVERIFY2(msgs().Texts.first().startsWith(message), qPrintable(msgs().Texts.first()));
    QVERIFY(child<QPushButton>(*f, "btnImport")->isHidden());
    QCOMPARE(remark->text(), QString());
  }

  // Connect names the sheet and offers Import; Import shows its progress, stores the good rows,
  // ends with the message for a list with lines, lists them, enables printing and hides Import until the
  // next Connect; a change of the file name also hides it.
  void connectAndImport() {
    auto f = open();
    QVERIFY(f);
    auto* import = child<QPushButton>(*f, "btnImport");
    child<QLineEdit>(*f, "edtDataBase")->setText(writeSheet({{"A001", 1, "50", ""}, {"A003", 3, "60", ""},
                                                             {"B001", 4, "70", ""}, {"A002", 2, "TH", ""}}));
    child<QPushButton>(*f, "btnConnect")->click();
    QCOMPARE(msgs().Texts, QStringList());
    QCOMPARE(child<QLineEdit>(*f, "cboRemark")->text(),
             QStringLiteral("Class/Subject/Test#: 1ACH01-20051; Student ID from A001 to B001"));
    QVERIFY(!import->isHidden());
    {
      qvtest::ProgressWatch progress;
      import->click();
      QVERIFY(progress.shown.contains(QStringLiteral("Import Entry")));
    }
    QCOMPARE(msgs().Texts, QStringList{"Import Completed. List Shows Error Detected." + counts(2, 2, 0, lastSheet())});
    const QStringList errors{kErrorLog[0] + at(3, "CODE (C)", "A003"), kErrorLog[1] + at(4, "CODE (C)", "B001")};
    QCOMPARE(f->ErrorLines(), errors);
    QCOMPARE(child<QPlainTextEdit>(*f, "memoErrLog")->toPlainText(), errors.join(u'\n'));
    QVERIFY(child<QPushButton>(*f, "btnPrint")->isEnabled());
    QVERIFY(child<QPushButton>(*f, "btnClose")->isEnabled());
    QVERIFY(import->isHidden());
    QCOMPARE(lines(), 2);

    child<QPushButton>(*f, "btnConnect")->click();
    QVERIFY(!import->isHidden());
    child<QLineEdit>(*f, "edtDataBase")->setText(dir_.filePath(QStringLiteral("other.xlsx")));
    QVERIFY(import->isHidden());
  }

  // The window asks before replacing a stored sheet, its progress window gone from the screen
  // before the question and the closing message: No keeps the sheet, lists it and says the lines
  // stored were kept as chosen; Yes replaces it and ends without an error.
  void overwriteIsAsked() {
    auto f = open();
    QVERIFY(f);
    auto importOnce = [&](const QList<markstest::SheetRow>& rows) {
      child<QLineEdit>(*f, "edtDataBase")->setText(writeSheet(rows));
      child<QPushButton>(*f, "btnConnect")->click();
      child<QPushButton>(*f, "btnImport")->click();
    };
    importOnce({{"A001", 1, "50", ""}, {"A002", 2, "60", ""}});
    QStringList progressAtBox;
    msgs().Texts.clear();
    msgs().Answer = [&](const QString& text) {
      progressAtBox << progressShown();
      return text.endsWith(QLatin1StringView("Overwrite?")) ? QMessageBox::No : QMessageBox::Ok;
    };
    {
      qvtest::ProgressWatch progress;
      importOnce({{"A001", 1, "99", ""}});
      QVERIFY(progress.shown.contains(QStringLiteral("Import Entry")));
    }
    QCOMPARE(msgs().Texts, (QStringList{"Class 1A; Subject CH01; Test# 1 Already Exists ! Overwrite?",
                                        "Import Completed. List Shows Error Detected." + keptCounts(2, 1, lastSheet())}));
    QCOMPARE(progressAtBox, QStringList());
    QCOMPARE(f->ErrorLines(), QStringList{"Class 1A; Subject CH01; Test# 1 Already Exists !"});
    QCOMPARE(lines(), 2);
    msgs().Texts.clear();
    msgs().Answer = [&](const QString&) {
      progressAtBox << progressShown();
      return QMessageBox::Yes;
    };
    {
      qvtest::ProgressWatch progress;
      importOnce({{"A001", 1, "99", ""}});
      QVERIFY(progress.shown.contains(QStringLiteral("Import Entry")));
    }
    QCOMPARE(msgs().Texts, (QStringList{"Class 1A; Subject CH01; Test# 1 Already Exists ! Overwrite?",
                                        "Import Completed. No Error Found." + counts(1, 0, 0, lastSheet())}));
    QCOMPARE(progressAtBox, QStringList());
    msgs().Answer = nullptr;
    QVERIFY(!child<QPushButton>(*f, "btnPrint")->isEnabled());
    QCOMPARE(lines(), 2);  // A002, whom the file does not name, keeps his 60
    QCOMPARE(db().Scalar(QStringLiteral("SELECT Mark FROM MarkShD WHERE StuID = 'A001'")).toDouble(), 99.0);
  }

  // A stored sheet overwritten by a file with a wrong student ID, a mark of 150, blanks and a
  // duplicated row: only the good row changes its student's mark; every other student keeps
  // what he had (A006, who had no mark, stays without one), and the closing message counts the
  // rows. The sheet exported and imported back unchanged then asks nothing and changes nothing.
  void refusedAndBlankRowsKeepTheStoredMarks() {
    for (const auto& [item, stu, mark] : {std::tuple{1, "A001", 48.0}, {2, "A002", 52.0}, {4, "A004", 72.0}, {5, "A005", 65.0}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                                          "VALUES ('1A', 'CH01', 2005, 1, ?, ?, ?, '')"),
                           {item, QLatin1String(stu), mark});
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('1A', 'CH01', 2005, 1)"));
    auto f = open();
    QVERIFY(f);
    auto importFile = [&](const QString& file) {
      msgs().Texts.clear();
      child<QLineEdit>(*f, "edtDataBase")->setText(file);
      child<QPushButton>(*f, "btnConnect")->click();
      child<QPushButton>(*f, "btnImport")->click();
    };
    importFile(writeSheet({{"A001", 1, "60", ""}, {"A0O2", 2, "55", ""}, {"A004", 4, "150", ""}, {"A005", 5, "", ""},
                           {"A006", 6, "", ""}, {"A001", 1, "60", ""}}));
    QCOMPARE(msgs().Texts, (QStringList{"Class 1A; Subject CH01; Test# 1 Already Exists ! Overwrite?",
                                        "Import Completed. List Shows Error Detected." + counts(1, 3, 2, lastSheet())}));
    QCOMPARE(f->ErrorLines(), (QStringList{"Student ID A001 is on the sheet more than once !" + at(7, "CODE (C)", "A001"),
                                           "Student ID A0O2 Not Found !" + at(3, "CODE (C)", "A0O2"),
                                           "Student ID A004; Marks should be in the range from -1 to 100 only !" +
                                               at(4, "Mark (G)", "150")}));
    QCOMPARE(sheet(), (QStringList{"A001:1:60", "A002:2:52", "A004:4:72", "A005:5:65"}));

    // Exported and imported back as it is.
    const QStringList stored = sheet();
    TMarkExCriteria c;
    c.Class = QStringLiteral("1A");
    c.Subject = QStringLiteral("CH01");
    c.Year = 2005;
    c.TestNo = 1;
    c.ExportMarks = true;
    const QString file = TMarkExData::FileName(dir_.path(), c);
    TMarkExData ex(&db());
    QVERIFY(ex.Export(c, file));
    importFile(file);
    QCOMPARE(msgs().Texts, QStringList{"Import Completed. No Error Found." + counts(0, 0, 5, QStringLiteral("1ACH01-20051"))});
    QCOMPARE(sheet(), stored);
  }

  // The error list prints from its factory layout to the chosen printer, numbered from 1.
  // The error list has no criteria and no layout setup; it prints from its factory layout to the
  // chosen printer, its lines numbered from 1. (Last: the print check answers the message boxes
  // itself and leaves none answered after it.)
  void errorLogPrintsWithoutTheDialog() {
    {
      TrepChkRp rep(kErrorLog);
      rep.setAttribute(Qt::WA_DeleteOnClose, false);
      QVERIFY(rep.btnSetup->isHidden());
      QVERIFY(rep.gbCriteria->isHidden());
      QCOMPARE(rep.lblRepFmtName->text(), QStringLiteral("*Data Integrity Check Error Log"));
      QCOMPARE(msgs().Texts, QStringList());
    }
    recordstest::CheckPrintsWithoutTheDialog<TrepChkRpOfTwoLines>(*school_.main, QStringLiteral("Data Integrity Check Error Log"),
                                                                  QStringLiteral("*Data Integrity Check Error Log"),
                                                                  QStringLiteral("2 Student ID B001 is not in Class 1A !"));
  }
};

QV_REGISTER_TEST(tst_kdMarkIm)
#include "tst_kdMarkIm.moc"
