// The report base form through the user listing: the output device by the save dialog's type
// (a PDF keeps ".pdf" whatever was typed), Preview before the print-to-file and text-mode
// choices, text mode through a raw file, the printer settings and the layout choice kept per
// report key and user, an empty key, the criteria of the user listing, and the report
// functions in the engine's expressions.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QPointer>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <malloc.h>
#include <memory>
#include <sys/stat.h>

#include "framework/WaitDlg.h"
#include "platform/data/Dataset.h"
#include "framework/RbFuncReg.h"
#include "framework/RbFuncs.h"
#include "framework/RbRepIO.h"
#include "framework/RbRepSel.h"
#include "framework/RbStore.h"
#include "framework/kvRBRep.h"
#include "framework/UserLsData.h"
#include "framework/kvUserLs.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/report/Expression.h"
#include "platform/report/Pipeline.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/settings/SettingsStore.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/framework/tst_RbStoreSupport.h"
#include "tests/support/TestRegistry.h"

namespace {
void FillUsers(DbConnection& db) {
  InitReportEngine();
  const struct {
    const char* code;
    const char* name;
    const char* group;
  } users[] = {{"ADMIN", "Administrator", "SUPER"}, {"T001", "Aminah Binti Ali", "GURU"},
               {"T002", "Tan Mei Ling", "GURU"},     {"T003", "Rajan Kumar", "GURU"},
               {"U001", "Office Clerk", "PEJABAT"}};
  for (const auto& u : users)
    db.ExecuteNonQuery("INSERT INTO Users (Code, Name, User_Group) VALUES (?, ?, ?)", {u.code, u.name, u.group});
  // T003 has quit; U001 is no teacher.
  db.ExecuteNonQuery("INSERT INTO Teacher (Code, Name) VALUES ('T001', 'Aminah Binti Ali')");
  db.ExecuteNonQuery("INSERT INTO Teacher (Code, Name) VALUES ('T002', 'Tan Mei Ling')");
  db.ExecuteNonQuery("INSERT INTO Teacher (Code, Name, QDate) VALUES ('T003', 'Rajan Kumar', ?)", {QDate(2025, 1, 31)});
  db.ExecuteNonQuery("INSERT INTO Company (Roc_No, Name) VALUES ('ABC1234', 'Sekolah Kebangsaan Taman Ujian')");
  // The factory layouts, as a new school gets them.
  SeedReportLayouts(db, QString());
}

// The lines of every page of a report.
QStringList AllLines(const qv::report::RenderedReport& doc) {
  QStringList out;
  for (int p = 0; p < doc.pageCount(); ++p) out += doc.pageLines(p);
  return out;
}

// The factory User Listing with what a crafted file adds to it, taken in through the window
// "Import/Export Report Format" over the school's own ("Overwrite Existing"), as a layout from
// another school comes in.
bool ImportCraftedListing(DbConnection& db, const QString& file, const std::function<void(qv::report::ReportLayout&)>& craft) {
  TRbLayoutEntry entry;
  for (const auto& f : BuiltInFactoryLayouts())
    if (f.Folder == QLatin1String("User Listing") && f.Name == QLatin1String("*User Listing")) entry = f;
  auto layout = qv::report::ReportLayout::fromJsonBytes(entry.Template);
  if (!layout) return false;
  craft(*layout);
  entry.Template = layout->toJsonBytes();
  if (!WriteLayoutFile(file, {entry})) return false;
  qvtest::MessageRecorder msgs;
  TfrmRbRepIO io(&db);
  io.PageControl1->setCurrentIndex(0);
  if (!io.LoadFile(file)) return false;
  io.chkOverwrite->setChecked(true);
  io.btnSelectAll->click();
  io.btnExecute->click();
  return msgs.others.contains(QStringLiteral("Successfully import from file ") + file);
}

// A report window with a report-type combo and nothing chosen in it.
class TrepTyped : public TrepRbRep {
 public:
  TrepTyped() {
    setObjectName(QStringLiteral("repTyped"));
    setWindowTitle(QStringLiteral("Typed Report"));
    auto* type = new QComboBox(gbCriteria);
    type->setObjectName(QStringLiteral("cboRepType"));
    type->addItems({QStringLiteral("Student"), QStringLiteral("Teacher")});
    type->setCurrentIndex(-1);
    FormCreate();
  }
};

// The typed report with its data-gathering step open to the test.
class TrepGather : public TrepTyped {
 public:
  using TrepRbRep::GatherReportData;
};
}  // namespace

class tst_kvRBRep : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() { qv::settings::RegistryKey().EraseSection(QStringLiteral("Printer Setup")); }
  void forceExtension_data();
  void forceExtension();
  void printToFileByType_data();
  void printToFileByType();
  void previewWinsOverFileAndTextMode_data() { qvtest::AddDbModes(); }
  void previewWinsOverFileAndTextMode();
  void textModeThroughRawFile_data() { qvtest::AddDbModes(); }
  void textModeThroughRawFile();
  void settingsAndLayoutChoiceRemembered_data() { qvtest::AddDbModes(); }
  void settingsAndLayoutChoiceRemembered();
  void emptyKeyReadsAndSavesNothing_data() { qvtest::AddDbModes(); }
  void emptyKeyReadsAndSavesNothing();
  void userListingCriteria_data();
  void userListingCriteria();
  void userListingData_data() { userListingCriteria_data(); }
  void userListingData();
  void gatherFailsOrCancels_data();
  void gatherFailsOrCancels();
  void gatherWaitSaysWhatAndHearsCancel_data() { qvtest::AddDbModes(); }
  void gatherWaitSaysWhatAndHearsCancel();
  void reportFunctions();
  void replicateIsBounded();
  void printDialogSwitch();
  void printWithoutPrinterSaysHow_data() { qvtest::AddDbModes(); }
  void printWithoutPrinterSaysHow();
  void printsWithoutTheDialog_data() { qvtest::AddDbModes(); }
  void printsWithoutTheDialog();
  void factoryLayoutsAreA4();
  void craftedLayoutEndsItsPrint_data();
  void craftedLayoutEndsItsPrint();
  void cancelEndsThePrint_data();
  void cancelEndsThePrint();
  void previewLetsGoOfItsPagesOnClose_data() { qvtest::AddDbModes(); }
  void previewLetsGoOfItsPagesOnClose();
};

// Layouts from a file that would keep every print of their report working for ever: each comes in
// through the import window, and Preview then ends, with the report, or with a message naming the
// layout and the item.
void tst_kvRBRep::craftedLayoutEndsItsPrint_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<int>("craft");
  QTest::addColumn<QString>("printed");  // a line of the preview, or "" when the print stops
  QTest::addColumn<QString>("message");  // what the stop says
  const QString stopped = QStringLiteral("The report format \"*User Listing\" asks for more than one print may do, at item ");
  for (const QString& mode : {QStringLiteral("embedded"), QStringLiteral("server")}) {
    const QByteArray m = mode.toLatin1();
    QTest::newRow(m + ": a variable twice itself") << mode << 0 << QStringLiteral("T001 Dbl 0") << QString();
    QTest::newRow(m + ": thirty doublings") << mode << 1 << QStringLiteral("T001 Dbl 1073741824") << QString();
    QTest::newRow(m + ": a million characters in a 1 mm memo")
        << mode << 2 << QString()
        << stopped + "\"mmoLong\" of the detail band: a text of 1000000 characters to wrap; at most 100000 are allowed in one item.";
    QTest::newRow(m + ": a picture naming a pipe") << mode << 3 << QStringLiteral("T001 Dbl") << QString();
  }
}

void tst_kvRBRep::craftedLayoutEndsItsPrint() {
  QFETCH(int, craft);
  QFETCH(QString, printed);
  QFETCH(QString, message);
  QV_REPORT_SCHOOL(s);
  FillUsers(*s.conn);
  QTemporaryDir dir;
  const QString pipe = dir.filePath(QStringLiteral("logo.png"));
  QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const bool imported = ImportCraftedListing(*s.conn, dir.filePath(QStringLiteral("crafted.dat")), [&](qv::report::ReportLayout& l) {
    using namespace qv::report;
    Band* detail = l.findBand(BandKind::Detail);
    ReportItem it;
    it.kind = ItemKind::Field;
    it.name = QStringLiteral("fldDbl");
    it.x = 1500;
    it.width = 400;
    it.expression = QStringLiteral("'T001 Dbl ' + Dbl");
    switch (craft) {
      case 0:
        l.variables << VariableDef{QStringLiteral("Dbl"), QStringLiteral("Dbl + Dbl")};
        break;
      case 1:
        l.variables << VariableDef{QStringLiteral("V0"), QStringLiteral("1")};
        for (int i = 1; i <= 30; ++i) l.variables << VariableDef{QStringLiteral("V%1").arg(i), QStringLiteral("V%1 + V%1").arg(i - 1)};
        l.variables << VariableDef{QStringLiteral("Dbl"), QStringLiteral("V30")};
        break;
      case 2:
        l.variables << VariableDef{QStringLiteral("Dbl"), QStringLiteral("''")};
        it.kind = ItemKind::Memo;
        it.name = QStringLiteral("mmoLong");
        it.width = 10;
        it.stretch = true;
        it.expression = QStringLiteral("Replicate('x', 1000000)");
        break;
      default: {
        l.variables << VariableDef{QStringLiteral("Dbl"), QStringLiteral("''")};
        ReportItem pic;
        pic.kind = ItemKind::Picture;
        pic.name = QStringLiteral("picLogo");
        pic.file = pipe;
        pic.x = 1900;
        detail->items << pic;
      }
    }
    detail->items << it;
  });
  QVERIFY(imported);
  qvtest::MessageRecorder msgs;
  auto* w = new TrepUserLs;
  QCOMPARE(w->lblRepFmtName->text(), QStringLiteral("*User Listing"));
  QStringList lines;
  bool shown = false;
  w->ppReport.PreviewHook = [&](const qv::report::RenderedReport& doc) {
    shown = true;
    lines = AllLines(doc);
  };
  w->btnPreview->click();
  QCOMPARE(shown, message.isEmpty());
  if (message.isEmpty()) {
    QVERIFY(msgs.errors.isEmpty());
    bool found = false;
    for (const QString& line : lines) found = found || line.contains(printed);
    QVERIFY2(found, qPrintable(lines.join(u'\n')));
  } else {
    QCOMPARE(msgs.errors, QStringList{message});
  }
  delete w;
}

// A print that would run long (long texts wrapped again and again) ends as soon as
// Cancel of its wait window is pressed: nothing shown, nothing said.
// A slow print shows the wait window with Cancel: pressed, the print ends with nothing shown; left
// alone, the print goes on to its preview.
void tst_kvRBRep::cancelEndsThePrint_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("press");
  QTest::addColumn<int>("memos");
  for (const QString& mode : {QStringLiteral("embedded"), QStringLiteral("server")}) {
    QTest::newRow(qPrintable(mode + QStringLiteral(": Cancel pressed"))) << mode << true << 40;
    QTest::newRow(qPrintable(mode + QStringLiteral(": left alone"))) << mode << false << 4;
  }
}

void tst_kvRBRep::cancelEndsThePrint() {
  QFETCH(bool, press);
  QFETCH(int, memos);
  QV_REPORT_SCHOOL(s);
  FillUsers(*s.conn);
  QTemporaryDir dir;
  QVERIFY(ImportCraftedListing(*s.conn, dir.filePath(QStringLiteral("slow.dat")), [memos](qv::report::ReportLayout& l) {
    using namespace qv::report;
    // Long texts wrapped again and again: slow to lay out, yet within what a print may do.
    for (int i = 0; i < memos; ++i) {
      ReportItem it;
      it.kind = ItemKind::Memo;
      it.name = QStringLiteral("mmoSlow%1").arg(i);
      it.width = 1800;
      it.expression = QStringLiteral("Replicate('abcd%1 ', 12000)").arg(i);
      l.findBand(BandKind::Detail)->items << it;
    }
  }));
  qvtest::MessageRecorder msgs;
  auto* w = new TrepUserLs;
  bool shown = false;
  w->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { shown = true; };
  int cancels = 0, waits = 0;
  QTimer clerk;
  clerk.setInterval(20);
  QObject::connect(&clerk, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* wait = qobject_cast<TfrmWaitDlg*>(top);
          wait && wait->isVisible() && wait->btnCancel->isVisible() && wait->btnCancel->isEnabled() &&
          wait->lblWhat->text() == u"Preparing the report's pages") {
        ++waits;
        if (!press) continue;
        wait->btnCancel->click();
        ++cancels;
      }
  });
  clerk.start();
  w->btnPreview->click();
  clerk.stop();
  QVERIFY2(msgs.errors.isEmpty(), qPrintable(msgs.errors.join(u'\n')));
  QVERIFY2(waits > 0, "the print ended before its wait window came up");
  QCOMPARE(shown, !press);
  QCOMPARE(cancels, press ? 1 : 0);
  QCOMPARE(msgs.others, press ? QStringList{TRbReport::StoppedMessage} : QStringList{});
  QCOMPARE(w->ppReport.Cancelled(), press);
  for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<TfrmWaitDlg*>(top));
  QVERIFY(w->isEnabled());
  delete w;
}

void tst_kvRBRep::forceExtension_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("ext");
  QTest::addColumn<QString>("expected");
  QTest::newRow("other extension") << "/tmp/out/report.txt" << "pdf" << "/tmp/out/report.pdf";
  QTest::newRow("no extension") << "/tmp/out/report" << "pdf" << "/tmp/out/report.pdf";
  QTest::newRow("dots in the name") << "/tmp/out/my.report.doc" << "rtf" << "/tmp/out/my.report.rtf";
  QTest::newRow("dot in the folder only") << "/tmp/v1.2/report" << "htm" << "/tmp/v1.2/report.htm";
  QTest::newRow("trailing dot") << "/tmp/report." << "xlsx" << "/tmp/report.xlsx";
  QTest::newRow("already right") << "/tmp/report.pdf" << "pdf" << "/tmp/report.pdf";
}

void tst_kvRBRep::forceExtension() {
  QFETCH(QString, file);
  QFETCH(QString, ext);
  QFETCH(QString, expected);
  QCOMPARE(TrepRbRep::ForceExtension(file, ext), expected);
}

void tst_kvRBRep::printToFileByType_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("written");
  QTest::addColumn<QByteArray>("magic");
  for (const QString& mode : {QStringLiteral("embedded"), QStringLiteral("server")}) {
    QTest::addRow("%s pdf typed as txt", qPrintable(mode)) << mode << "out.txt" << 5 << "out.pdf" << QByteArray("%PDF");
    if (mode == QLatin1String("server")) continue;
    QTest::addRow("%s pdf without extension", qPrintable(mode)) << mode << "out" << 5 << "out.pdf" << QByteArray("%PDF");
    QTest::addRow("%s rtf", qPrintable(mode)) << mode << "out.pdf" << 6 << "out.rtf" << QByteArray("{\\rtf");
    QTest::addRow("%s excel", qPrintable(mode)) << mode << "out.xls" << 1 << "out.xlsx" << QByteArray("PK");
    QTest::addRow("%s text", qPrintable(mode)) << mode << "out.doc" << 0 << "out.txt" << QByteArray();
    QTest::addRow("%s html", qPrintable(mode)) << mode << "out.txt" << 3 << "out0001.htm" << QByteArray("<");
    // The type box left at its first entry: the typed extension chooses.
    QTest::addRow("%s pdf typed, box at text", qPrintable(mode)) << mode << "out.pdf" << 0 << "out.pdf" << QByteArray("%PDF");
    QTest::addRow("%s xls typed, box at text", qPrintable(mode)) << mode << "out.xls" << 0 << "out.xlsx" << QByteArray("PK");
    QTest::addRow("%s rtf typed in capitals, box at text", qPrintable(mode))
        << mode << "OUT.RTF" << 0 << "OUT.rtf" << QByteArray("{\\rtf");
  }
}

void tst_kvRBRep::printToFileByType() {
  QFETCH(QString, typed);
  QFETCH(int, type);
  QFETCH(QString, written);
  QFETCH(QByteArray, magic);
  QV_REPORT_SCHOOL(s);
  FillUsers(*s.conn);
  QTemporaryDir out;
  auto* w = new TrepUserLs;
  w->findChild<QComboBox*>("cboType")->setCurrentIndex(2);  // ALL
  w->chkPrnToFile->setChecked(true);
  w->SaveDialogHook = [&](QString& file, int& t) {
    file = out.filePath(typed);
    t = type;
    return true;
  };
  {
    qvtest::MessageRecorder msgs;
    w->btnPrint->click();
    QVERIFY2(msgs.errors.isEmpty(), qPrintable(msgs.errors.join("; ")));
  }
  QVERIFY2(QFile::exists(out.filePath(written)), qPrintable(QDir(out.path()).entryList().join(",")));
  QFile f(out.filePath(written));
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray data = f.readAll();
  QVERIFY(data.startsWith(magic));
  if (written.endsWith(".txt")) QVERIFY(data.contains("Tan Mei Ling"));
  QCOMPARE(w->ppReport.LastOutput().pageCount(), 1);
  // Cancel prints nothing.
  QFile::remove(out.filePath(written));
  w->SaveDialogHook = [](QString&, int&) { return false; };
  w->btnPrint->click();
  QVERIFY(!QFile::exists(out.filePath(written)));
  delete w;
}

void tst_kvRBRep::previewWinsOverFileAndTextMode() {
  QV_REPORT_SCHOOL(s);
  FillUsers(*s.conn);
  // The school's picture: "<data path>/Image/<school code>.jpg".
  s.sysmem.mem->CompanyInfo.ROC_No = QStringLiteral("ABC1234");
  QVERIFY(QDir(s.db->Folder()).mkpath(QStringLiteral("Image")));
  QImage logo(40, 40, QImage::Format_RGB32);
  logo.fill(Qt::darkGreen);
  QVERIFY(logo.save(QDir(s.db->Folder()).filePath(QStringLiteral("Image/ABC1234.jpg")), "JPG"));
  auto* w = new TrepUserLs;
  QCOMPARE(w->lblRepFmtName->text(), QStringLiteral("*User Listing"));
  QCOMPARE(w->ReportVariable("Company_ROC").toString(), QStringLiteral("ABC1234"));
  QVERIFY(!w->ReportVariable("Company_Photo").toByteArray().isEmpty());
  w->chkPrnToFile->setChecked(true);
  w->chkTextMode->setChecked(true);
  bool asked = false;
  w->SaveDialogHook = [&](QString&, int&) { return asked = true; };
  QStringList lines;
  int images = 0;
  w->ppReport.PreviewHook = [&](const qv::report::RenderedReport& doc) {
    lines = AllLines(doc);
    images = int(doc.images.size());
  };
  w->btnPreview->click();
  QVERIFY(!asked);
  QCOMPARE(images, 1);
  // Teachers still serving, from the first code to the last, with the school and the range.
  QVERIFY2(lines.contains(QStringLiteral("Sekolah Kebangsaan Taman Ujian")), qPrintable(lines.join("\n")));
  QVERIFY(lines.contains(QStringLiteral("User Listing")));
  QVERIFY(lines.join("\n").contains(QStringLiteral("Code: From ADMIN To U001")));
  const QString all = lines.join("\n");
  QVERIFY(all.contains("Aminah Binti Ali") && all.contains("Tan Mei Ling"));
  QVERIFY(!all.contains("Rajan Kumar") && !all.contains("Office Clerk") && !all.contains("Administrator"));
  QVERIFY(all.contains("Total Users : 2"));
  delete w;
}

void tst_kvRBRep::textModeThroughRawFile() {
  QV_REPORT_SCHOOL(s);
  FillUsers(*s.conn);
  auto* w = new TrepUserLs;
  w->setWindowTitle(QStringLiteral("User Listing / Staff"));  // a caption with "/" names no folder
  w->findChild<QComboBox*>("cboType")->setCurrentIndex(2);
  w->chkTextMode->setChecked(true);
  QString printer, title, file;
  w->RawPrintHook = [&](const QString& p, const QString& t, const QString& f) {
    printer = p;
    title = t;
    file = f;
  };
  w->btnPrint->click();
  QCOMPARE(file, w->LastTextModeFile);
  QCOMPARE(title, QStringLiteral("User Listing / Staff"));
  QCOMPARE(printer, w->cboPrinter->currentText());
  const QFileInfo fi(file);
  QCOMPARE(fi.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  QVERIFY2(QRegularExpression(QStringLiteral("^UserListing-Staff\\d{8}\\.rep$")).match(fi.fileName()).hasMatch(),
           qPrintable(fi.fileName()));
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  QVERIFY(text.contains("Office Clerk") && text.contains("Rajan Kumar"));
  f.remove();
  delete w;
}

void tst_kvRBRep::settingsAndLayoutChoiceRemembered() {
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  FillUsers(db);
  const QString key = QStringLiteral("repUserLs-User Listing");
  {
    auto* w = new TrepUserLs;
    QCOMPARE(w->ReportKey, key);
    QCOMPARE(w->FolderName, QStringLiteral("User Listing"));
    // First open: nothing stored, "Save setting" offered; the layout named after the key.
    QVERIFY(w->chkSave->isChecked());
    QCOMPARE(w->ppReport.TemplateName, QStringLiteral("*User Listing"));
    // The user chooses another layout in the chooser.
    qvtest::OnNextModal([](QWidget* m) {
      auto* dlg = qobject_cast<TfrmRbRepSel*>(m);
      if (!dlg) return;
      dlg->lstReport->setCurrentItem(dlg->lstReport->findItems("*User Listing By Group", Qt::MatchExactly).value(0));
      dlg->btnSelect->click();
    });
    w->btnSetup->click();
    QCOMPARE(w->lblRepFmtName->text(), QStringLiteral("*User Listing By Group"));
    QCOMPARE(w->cboPaper->currentText(), QStringLiteral("A4"));
    w->chkLandscape->click();
    QVERIFY(w->ppReport.Template.page.orientation == qv::report::Orientation::Landscape);
    QVERIFY(w->close());  // saves, and frees the window
  }
  const QString stored = qv::settings::RegistryKey().ReadString(QStringLiteral("Printer Setup"), key);
  QVERIFY2(stored.endsWith(QStringLiteral(";A4;LandScape")), qPrintable(stored));
  QCOMPARE(db.Scalar("SELECT Report_Name FROM RB_User WHERE Form_Name = 'repUserLs' AND Report_ID = ? AND User_ID = 'ADMIN'", {key})
               .toString(),
           QStringLiteral("*User Listing By Group"));
  {
    auto* w = new TrepUserLs;
    QVERIFY(!w->chkSave->isChecked());
    QCOMPARE(w->lblRepFmtName->text(), QStringLiteral("*User Listing By Group"));
    // The paper and orientation come from the layout, the printer from the settings.
    QVERIFY(!w->chkLandscape->isChecked());
    // Re-keying with "Save setting" on stores the old key first; the new key has nothing stored.
    w->chkSave->setChecked(true);
    w->SetReportID(QStringLiteral("repUserLs-User Listing - By Name"));
    QVERIFY(w->chkSave->isChecked());
    // No choice for the new key: neither "User Listing - By Name" nor "User Listing" exists, so
    // the folder's first layout.
    QCOMPARE(w->ppReport.TemplateName, QStringLiteral("*User Listing"));
    w->SaveSettings();
    delete w;
  }
  QCOMPARE(db.Scalar("SELECT COUNT(*) FROM RB_User").toInt(), 2);
  QCOMPARE(db.Scalar("SELECT Report_Name FROM RB_User WHERE Report_ID = ?", {key}).toString(),
           QStringLiteral("*User Listing By Group"));
  QVERIFY(qv::settings::RegistryKey().ReadString(QStringLiteral("Printer Setup"), QStringLiteral("repUserLs-User Listing - By Name"))
              .endsWith(QStringLiteral(";Portrait")));
}

void tst_kvRBRep::emptyKeyReadsAndSavesNothing() {
  QV_REPORT_SCHOOL(s);
  qvtest::MessageRecorder msgs;  // the folder holds no layout
  auto* w = new TrepTyped;
  QVERIFY(w->ReportKey.isEmpty());
  QVERIFY(msgs.errors.isEmpty());
  QVERIFY(!w->chkSave->isChecked());
  w->chkSave->setChecked(true);
  w->SaveSettings();
  QVERIFY(qv::settings::RegistryKey().ReadSection(QStringLiteral("Printer Setup")).isEmpty());
  QCOMPARE(s.conn->Scalar("SELECT COUNT(*) FROM RB_User").toInt(), 0);
  // A key built from a caption with "/" is stored and read back under that very key.
  w->chkSave->setChecked(false);
  w->SetReportID(QStringLiteral("repTyped-Student/Teacher"));
  QVERIFY(w->chkSave->isChecked());
  QCOMPARE(msgs.errors, QStringList{QStringLiteral("No report format found !")});
  msgs.errors.clear();
  delete w;  // closing without close(): nothing saved
  qv::settings::RegistryKey reg;
  reg.WriteString(QStringLiteral("Printer Setup"), QStringLiteral("repTyped-Student/Teacher"), QStringLiteral(";A5;LandScape"));
  QCOMPARE(qv::settings::RegistryKey().ReadString(QStringLiteral("Printer Setup"), QStringLiteral("repTyped-Student/Teacher")),
           QStringLiteral(";A5;LandScape"));
  auto* w2 = new TrepTyped;
  w2->SetReportID(QStringLiteral("repTyped-Student/Teacher"));
  QVERIFY(!w2->chkSave->isChecked());
  QVERIFY(w2->chkLandscape->isChecked());
  QCOMPARE(w2->cboPaper->currentText(), QStringLiteral("A5"));
  QCOMPARE(msgs.errors, QStringList{QStringLiteral("No report format found !")});
  delete w2;
}

void tst_kvRBRep::userListingCriteria_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("order");
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QStringList>("codes");
  QTest::addColumn<QString>("error");
  QTest::addColumn<QString>("said");  // nothing printed: the message
  const QString none = QStringLiteral("No record to print !");
  QTest::newRow("teachers serving") << "embedded" << 0 << 0 << "ADMIN" << "U001" << QStringList{"T001", "T002"} << "" << "";
  QTest::newRow("others: no teacher at all") << "embedded" << 1 << 0 << "ADMIN" << "U001" << QStringList{"ADMIN", "U001"} << "" << "";
  QTest::newRow("all by name") << "embedded" << 2 << 1 << "ADMIN" << "U001"
                               << QStringList{"ADMIN", "T001", "U001", "T003", "T002"} << "" << "";
  QTest::newRow("all by group") << "embedded" << 2 << 2 << "ADMIN" << "U001"
                                << QStringList{"T001", "T002", "T003", "U001", "ADMIN"} << "" << "";
  QTest::newRow("range") << "embedded" << 2 << 0 << "T002" << "T003" << QStringList{"T002", "T003"} << "" << "";
  QTest::newRow("from above to") << "embedded" << 2 << 0 << "U001" << "ADMIN" << QStringList{} << "Invalid Range For Code" << "";
  QTest::newRow("blank from") << "embedded" << 2 << 0 << "" << "U001" << QStringList{} << "Starting Code Cannot Be Blank !" << "";
  // Users there, none of them a teacher (a new school's office users): the Type that lists them.
  QTest::newRow("no teacher in range") << "embedded" << 0 << 0 << "U001" << "U001" << QStringList{} << ""
                                       << none + "\nNo user from U001 to U001 is a serving teacher: the Type \"ALL\" or \"Others\" lists them.";
  QTest::newRow("quit teacher only") << "embedded" << 0 << 0 << "T003" << "T003" << QStringList{} << ""
                                     << none + "\nNo user from T003 to T003 is a serving teacher: the Type \"ALL\" or \"Others\" lists them.";
  QTest::newRow("teachers only, Others") << "embedded" << 1 << 0 << "T001" << "T003" << QStringList{} << ""
                                         << none + "\nEvery user from T001 to T003 is a teacher: the Type \"ALL\" or \"Teacher\" lists them.";
  QTest::newRow("no user in range") << "embedded" << 0 << 0 << "V" << "Z" << QStringList{} << "" << none;
  QTest::newRow("server") << "server" << 2 << 0 << "ADMIN" << "U001" << QStringList{"ADMIN", "T001", "T002", "T003", "U001"} << "" << "";
}

void tst_kvRBRep::userListingCriteria() {
  QFETCH(int, type);
  QFETCH(int, order);
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QStringList, codes);
  QFETCH(QString, error);
  QV_REPORT_SCHOOL(s);
  FillUsers(*s.conn);
  auto* w = new TrepUserLs;
  QCOMPARE(w->findChild<QComboBox*>("cboFromCode")->currentText(), QStringLiteral("ADMIN"));
  QCOMPARE(w->findChild<QComboBox*>("cboToCode")->currentText(), QStringLiteral("U001"));
  w->findChild<QComboBox*>("cboType")->setCurrentIndex(type);
  w->findChild<QComboBox*>("cboOrderBy")->setCurrentIndex(order);
  w->findChild<QComboBox*>("cboFromCode")->setEditText(from);
  w->findChild<QComboBox*>("cboToCode")->setEditText(to);
  bool previewed = false;
  w->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
  qvtest::MessageRecorder msgs;
  w->btnPreview->click();
  if (!error.isEmpty()) {
    QCOMPARE(msgs.errors, QStringList{error});
    QVERIFY(!previewed);
    QVERIFY(!w->Data().Master()->Active());
  } else if (codes.isEmpty()) {
    QFETCH(QString, said);
    QCOMPARE(msgs.others, QStringList{said});
    QVERIFY(!previewed);
  } else {
    QVERIFY2(msgs.errors.isEmpty(), qPrintable(msgs.errors.join("; ")));
    QVERIFY(previewed);
    QStringList got;
    for (w->Data().Master()->First(); !w->Data().Master()->Eof(); w->Data().Master()->Next()) got << w->Data().Master()->FieldValue("CODE").toString();
    QCOMPARE(got, codes);
    QCOMPARE(w->ReportVariable("Rep_Range").toString(), QStringLiteral("Code: From %1 To %2").arg(from, to));
  }
  delete w;
}

// The listing's data without its window: the same criteria, the users in order, the range refused
// with the message the window shows.
void tst_kvRBRep::userListingData() {
  QFETCH(int, type);
  QFETCH(int, order);
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QStringList, codes);
  QFETCH(QString, error);
  QV_REPORT_SCHOOL(s);
  FillUsers(*s.conn);
  TUserLsCriteria c;
  c.FromCode = from;
  c.ToCode = to;
  c.Type = TUserLsCriteria::Kind(type);
  c.OrderBy = TUserLsCriteria::Order(order);
  TUserLsData data(s.conn.get());
  QString thrown;
  try {
    data.Build(c);
  } catch (const EQuorvelError& e) {
    thrown = e.Message();
  }
  QCOMPARE(thrown, error);
  QCOMPARE(data.Master()->Active(), error.isEmpty());
  if (!error.isEmpty()) return;
  QStringList got;
  for (data.Master()->First(); !data.Master()->Eof(); data.Master()->Next()) got << data.Master()->FieldValue("CODE").toString();
  QCOMPARE(got, codes);
  QCOMPARE(TUserLsData::RangeText(c), QStringLiteral("Code: From %1 To %2").arg(from, to));
}

// The data-gathering step every report window prints through: rows go on to printing; a build
// that fails says why, one that is cancelled says nothing, and neither prints; nothing found says
// "No record to print !". The wait window and the busy cursor are gone whatever happened.
void tst_kvRBRep::gatherFailsOrCancels_data() {
  QTest::addColumn<int>("outcome");  // 0 rows, 1 no rows, 2 error, 3 database-style std error, 4 cancel
  QTest::addColumn<bool>("printable");
  QTest::addColumn<QStringList>("errors");
  QTest::addColumn<QStringList>("others");
  QTest::newRow("rows") << 0 << true << QStringList{} << QStringList{};
  QTest::newRow("nothing found") << 1 << false << QStringList{} << QStringList{QStringLiteral("No record to print !")};
  QTest::newRow("failed") << 2 << false << QStringList{QStringLiteral("Invalid Range For Code")} << QStringList{};
  QTest::newRow("failed outside") << 3 << false << QStringList{QStringLiteral("disk full")} << QStringList{};
  QTest::newRow("cancelled") << 4 << false << QStringList{} << QStringList{};
}

void tst_kvRBRep::gatherFailsOrCancels() {
  QFETCH(int, outcome);
  QFETCH(bool, printable);
  QFETCH(QStringList, errors);
  QFETCH(QStringList, others);
  qvtest::TestSysMem sysmem;
  // The supervisor: this school holds no settings table for the class check to read.
  sysmem.mem->Supervisor = true;
  qvtest::MessageRecorder msgs;
  TrepGather w;
  msgs.errors.clear();
  msgs.others.clear();
  MemDataset master;
  master.AddField(QStringLiteral("CODE"), FieldType::String, 10);
  master.CreateDataSet();
  const bool ok = w.GatherReportData(
      [&] {
        QVERIFY(QApplication::overrideCursor());  // busy while gathering
        master.AppendRecord({QStringLiteral("A1")});
        switch (outcome) {
          case 1: master.EmptyDataSet(); break;
          case 2: throw EQuorvelError(QStringLiteral("Invalid Range For Code"));
          case 3: throw std::runtime_error("disk full");
          case 4: Abort();
          default: break;
        }
      },
      &master);
  QCOMPARE(ok, printable);
  QCOMPARE(msgs.errors, errors);
  QCOMPARE(msgs.others, others);
  QVERIFY(!QApplication::overrideCursor());
  QVERIFY(w.findChildren<TfrmWaitDlg*>().isEmpty());
}

// A long gathering of statements shows its wait window, saying what it waits for, before the
// work starts and keeps it drawn; Cancel stops the work between two statements, silently, and
// the window is enabled again.
void tst_kvRBRep::gatherWaitSaysWhatAndHearsCancel() {
  QV_REPORT_SCHOOL(s);
  DbConnection& db = *s.conn;
  qvtest::TestSysMem sysmem;
  // The supervisor: this school holds no settings table for the class check to read.
  sysmem.mem->Supervisor = true;
  qvtest::MessageRecorder msgs;
  TrepGather w;
  w.show();
  msgs.errors.clear();
  msgs.others.clear();
  QString said;
  int statements = 0;
  QTimer clerk;
  clerk.setInterval(20);
  QObject::connect(&clerk, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* wait = qobject_cast<TfrmWaitDlg*>(top); wait && wait->isVisible() && wait->btnCancel->isEnabled()) {
        said = wait->lblWhat->text();
        // The clerk waits a moment, as one would, before giving up.
        if (statements > 50) wait->btnCancel->click();
      }
  });
  clerk.start();
  QElapsedTimer time;
  time.start();
  const bool ok = w.GatherReportData(
      [&] {
        // Work that would run for a minute, statement after statement.
        while (time.elapsed() < 60000) {
          (void)db.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
          ++statements;
        }
      },
      nullptr);
  clerk.stop();
  QVERIFY(!ok);
  QVERIFY2(time.elapsed() < 30000, "Cancel did not stop the work");
  QCOMPARE(said, QStringLiteral("Gathering the report's data"));
  QVERIFY2(msgs.errors.isEmpty(), qPrintable(msgs.errors.join(u'\n')));
  QCOMPARE(msgs.others, QStringList{TrepRbRep::ReportStoppedMessage});
  QVERIFY(w.isEnabled());
  for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<TfrmWaitDlg*>(top));
}

void tst_kvRBRep::reportFunctions() {
  qv::report::FunctionRegistry reg;
  RegisterReportFunctions(&reg);
  QStringList names;
  for (const auto& f : reg.functions()) names << f.name;
  QCOMPARE(names, (QStringList{"GetValue", "GetName", "CurrToWord", "AddMonth", "Replicate"}));
  QCOMPARE(reg.find("Replicate")->signature, QStringLiteral("function Replicate(s: string; iLen: Integer): string;"));
  const QString lines = QStringLiteral("BM_M=75\r\nBI_M=60");
  QCOMPARE(reg.find("getvalue")->call({lines, "bi_m"}).toString(), QStringLiteral("60"));
  QCOMPARE(reg.find("GetValue")->call({lines, "SN_M"}).toString(), QString());
  QCOMPARE(reg.find("GetName")->call({lines, "75"}).toString(), QStringLiteral("BM_M"));
  QCOMPARE(reg.find("Replicate")->call({"-", 0}).toString(), QString());
  QCOMPARE(reg.find("Replicate")->call({"-", 3}).toString(), QStringLiteral("---"));
  QCOMPARE(reg.find("AddMonth")->call({QDate(2024, 1, 31), 1, true}).toDate(), QDate(2024, 2, 29));
  QVERIFY(!reg.find("CurrToWord")->call({QVariant(125.5)}).toString().isEmpty());
  QCOMPARE(reg.find("CurrToWord")->call({QStringLiteral("not a number")}).toString(), QString());

  // Registered at start-up in the registry every layout uses.
  InitReportEngine();
  struct NoNames : qv::report::ExpressionScope {
    int resolveName(const QString&) override { return -1; }
  } scope;
  struct NoValues : qv::report::EvalContext {
    QVariant valueOf(int) const override { return {}; }
  } ctx;
  const auto e = qv::report::Expression::compile(QStringLiteral("Replicate('=', 2) + GetValue('A=1', 'a')"), scope);
  QVERIFY2(e.isValid(), qPrintable(e.error()));
  QCOMPARE(e.evaluate(ctx).toString(), QStringLiteral("==1"));
}

// A layout asking Replicate for a text of billions of characters stops the report with a message
// at once instead of running out of memory; the same function under the limit still works.
void tst_kvRBRep::replicateIsBounded() {
  qv::report::FunctionRegistry reg;
  RegisterReportFunctions(&reg);
  const auto* replicate = reg.find("Replicate");
  QVERIFY_THROWS_EXCEPTION(qv::report::ExpressionLimitError, replicate->call({"x", 2000000000}));
  QVERIFY_THROWS_EXCEPTION(qv::report::ExpressionLimitError, replicate->call({"ab", 600000}));
  QVERIFY_THROWS_EXCEPTION(qv::report::ExpressionLimitError, replicate->call({"x", 1e12}));
  QVERIFY_THROWS_EXCEPTION(qv::report::ExpressionLimitError, (void)RbReplicate("x", 2000000000));
  QCOMPARE(replicate->call({"ab", 500000}).toString().size(), 1000000);

  qv::report::ReportLayout l;
  l.pipeline = "plMaster";
  qv::report::Band detail;
  qv::report::ReportItem it;
  it.kind = qv::report::ItemKind::Field;
  it.expression = "Length(Replicate('x', 2000000000))";
  detail.items << it;
  l.bands << detail;
  qv::report::MemoryPipeline rows("plMaster", {"CODE"}, {{"A"}});
  qv::report::ReportRenderer r(l);
  r.setFunctions(&reg);
  r.addPipeline(&rows);
  qv::report::RenderedReport doc;
  QVERIFY(!r.render(doc));
  QVERIFY2(r.error().contains("Replicate"), qPrintable(r.error()));
  QCOMPARE(doc.pageCount(), 0);
}

namespace {
// Sends a print to the printer into a PDF file instead (no printer is installed here).
void PrintToPdf(TRbReport& report, const QString& file) {
  report.PrinterHook = [file](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(file);
  };
}

bool IsPdf(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}
}  // namespace

// The report engine's print dialog: a layout that asks for it gets it when printed to the
// printer (Cancel prints nothing and is no failure, OK prints); switched off, the report prints
// straight to the printer; a layout that does not ask prints straight away.
void tst_kvRBRep::printDialogSwitch() {
  qv::report::ReportLayout l = qv::report::ReportLayout::NewLayout(QStringLiteral("Asks"));
  qv::report::ReportItem it;
  it.text = QStringLiteral("Hello");
  l.findBand(qv::report::BandKind::PageHeader)->items.append(it);
  l.printDialog = true;
  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("job.pdf"));
  TRbReport report;
  QString error;
  QVERIFY2(report.LoadTemplate(l.toJsonBytes(), l.name, &error), qPrintable(error));
  QVERIFY(report.ShowPrintDialog);  // the layout's own choice
  report.DeviceType = QStringLiteral("Printer");
  PrintToPdf(report, pdf);
  int asked = 0;
  bool answer = false;
  QString askedFor;
  report.PrintDialogHook = [&](QPrinter& p) {
    ++asked;
    askedFor = p.outputFileName();
    return answer;
  };
  QVERIFY2(report.Print(nullptr, &error), qPrintable(error));
  QCOMPARE(asked, 1);
  QCOMPARE(askedFor, pdf);  // the dialog is asked about the printer the report prints to
  QVERIFY(!QFile::exists(pdf));
  answer = true;
  QVERIFY2(report.Print(nullptr, &error), qPrintable(error));
  QCOMPARE(asked, 2);
  QVERIFY(IsPdf(pdf));
  QFile::remove(pdf);
  report.ShowPrintDialog = false;
  QVERIFY2(report.Print(nullptr, &error), qPrintable(error));
  QCOMPARE(asked, 2);
  QVERIFY(IsPdf(pdf));
  QFile::remove(pdf);
  l.printDialog = false;
  QVERIFY(report.LoadTemplate(l.toJsonBytes(), l.name, &error));
  QVERIFY(!report.ShowPrintDialog);
  QVERIFY2(report.Print(nullptr, &error), qPrintable(error));
  QCOMPARE(asked, 2);
  QVERIFY(IsPdf(pdf));
}

// Print on a computer without a printer says so, and how to keep the report as a PDF instead.
void tst_kvRBRep::printWithoutPrinterSaysHow() {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) QSKIP("This computer has a printer set up");
  QV_REPORT_SCHOOL(s);
  FillUsers(*s.conn);
  auto w = std::make_unique<TrepUserLs>();
  w->findChild<QComboBox*>("cboType")->setCurrentIndex(2);  // ALL
  qvtest::MessageRecorder msgs;
  w->btnPrint->click();
  QCOMPARE(msgs.errors.size(), 1);
  QVERIFY2(msgs.errors[0].contains(QStringLiteral("No printer is set up")) &&
               msgs.errors[0].contains(QStringLiteral("\"Print to file\"")) && msgs.errors[0].contains(QStringLiteral("PDF")),
           qPrintable(msgs.errors[0]));
}

// The user listing prints to the printer chosen on its window without the print dialog, even
// when its layout asks for one; its preview still offers the dialog from its print button and
// leaves the switch off when it closes.
void tst_kvRBRep::printsWithoutTheDialog() {
  QV_REPORT_SCHOOL(s);
  FillUsers(*s.conn);
  const int folder = RbFindFolder(*s.conn, QStringLiteral("User Listing"));
  const int item = RbFindItem(*s.conn, folder, QStringLiteral("*User Listing"));
  QVERIFY(item > 0);
  auto layout = qv::report::ReportLayout::fromJsonBytes(RbItemTemplate(*s.conn, item));
  QVERIFY(layout);
  layout->printDialog = true;
  RbReplaceTemplate(*s.conn, item, layout->toJsonBytes());

  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("users.pdf"));
  auto* w = new TrepUserLs;
  QCOMPARE(w->lblRepFmtName->text(), QStringLiteral("*User Listing"));
  QVERIFY(w->PrintDialog());
  w->findChild<QComboBox*>("cboType")->setCurrentIndex(2);  // ALL
  PrintToPdf(w->ppReport, pdf);
  int asked = 0;
  w->ppReport.PrintDialogHook = [&](QPrinter&) {
    ++asked;
    return true;
  };
  {
    qvtest::MessageRecorder msgs;
    w->btnPrint->click();
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join("; ")));
  }
  QCOMPARE(asked, 0);
  QVERIFY(IsPdf(pdf));
  QVERIFY(AllLines(w->ppReport.LastOutput()).join("\n").contains(QStringLiteral("Office Clerk")));
  QVERIFY(!w->PrintDialog());

  bool offered = false;
  w->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { offered = w->ppReport.ShowPrintDialog; };
  w->btnPreview->click();
  QVERIFY(offered);
  QVERIFY(!w->PrintDialog());
  delete w;
}

// Every factory layout is on A4 and keeps its items inside the printable width of its page.
// A window that has no layout yet offers A4 too.
void tst_kvRBRep::factoryLayoutsAreA4() {
  // Every file reports/reports.qrc compiles into the program.
  const QStringList files = QDir(QStringLiteral(":/reports")).entryList(QDir::Files);
  QVERIFY(files.size() >= 10);
  int layouts = 0;
  for (const QString& name : files) {
    QString error;
    const auto entries = ReadLayoutFile(QStringLiteral(":/reports/") + name, &error);
    QVERIFY2(entries, qPrintable(name + ": " + error));
    for (const TRbLayoutEntry& e : *entries) {
      const QString where = name + " " + e.Name;
      const auto l = qv::report::ReportLayout::fromJsonBytes(e.Template, &error);
      QVERIFY2(l, qPrintable(where + ": " + error));
      QVERIFY2(l->page.paper == QLatin1String("A4"), qPrintable(where + ": " + l->page.paper));
      QVERIFY2(!l->printDialog, qPrintable(where));
      const int printable = l->page.pageWidth() - l->page.marginLeft - l->page.marginRight;
      for (const auto& b : l->bands)
        for (const auto& it : b.items)
          QVERIFY2(it.x >= 0 && it.x + it.width <= printable,
                   qPrintable(QStringLiteral("%1: %2 ends at %3 of %4").arg(where, it.name).arg(it.x + it.width).arg(printable)));
      ++layouts;
    }
  }
  QVERIFY(layouts >= 15);
  TRbReport fresh;
  QCOMPARE(fresh.Template.page.paper, QStringLiteral("A4"));
  TrepTyped w;
  QCOMPARE(w.cboPaper->currentText(), QStringLiteral("A4"));
}

#include "tst_kvRBRep.moc"
QV_REGISTER_TEST(tst_kvRBRep)

// A long report previewed and closed: the window shows every page (each holding no more room than
// its items take), and when it closes its pages go
// with it (the report keeps its first pages, as a print to a file does) and the allocator gives
// the heap's free top back to the system, so a session of previews does not keep growing.
void tst_kvRBRep::previewLetsGoOfItsPagesOnClose() {
  QV_REPORT_SCHOOL(s);
  FillUsers(*s.conn);
  {
    TransactionGuard trx(*s.conn);
    for (int i = 1; i <= 2500; ++i)
      s.conn->ExecuteNonQuery("INSERT INTO Users (Code, Name, User_Group) VALUES (?, ?, 'GURU')",
                              {QStringLiteral("X%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("Clerk Number %1").arg(i)});
    trx.Commit();
  }
  auto* w = new TrepUserLs;
  w->findChild<QComboBox*>("cboType")->setCurrentIndex(2);  // ALL
  int shown = 0;
  QPointer<QDialog> window;
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<qv::report::ReportPreview*>(QApplication::activeModalWidget());
    if (!dlg || window) return;
    window = dlg;
    shown = dlg->preview()->pageCount();
    dlg->accept();
  });
  closer.start();
  w->btnPreview->click();
  closer.stop();
  QVERIFY2(shown > TRbReport::kKeptPages, qPrintable(QString::number(shown)));
  QVERIFY(window.isNull());  // the window and the pages it held are gone
  const qv::report::RenderedReport& kept = w->ppReport.LastOutput();
  QCOMPARE(kept.pageCount(), TRbReport::kKeptPages);
  QVERIFY(kept.pages.capacity() <= TRbReport::kKeptPages);
  for (const qv::report::RenderedPage& page : kept.pages) QCOMPARE(page.items.capacity(), page.items.size());
  QVERIFY(AllLines(kept).join("\n").contains(QStringLiteral("X0001")));
  // What the heap held free at its top went back to the system with them (M_TOP_PAD's 128 KB is
  // what a trimmed heap keeps).
  QVERIFY2(mallinfo2().keepcost <= size_t(1) << 20, qPrintable(QString::number(mallinfo2().keepcost)));
  delete w;
}
