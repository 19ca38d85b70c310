/*
 * Runs the shared window from which a report is previewed, printed or saved to a file, and holds a
 * limited user to the classes he may read. Construction builds the controls and the report
 * variables; FormCreate then opens the data, reads the rights and restores the printer, paper and
 * layout kept under ReportKey. The first show narrows the class, pupil and parent boxes. A press
 * of Preview or Print passes the rights and class checks, after which PrintReport refreshes the
 * read limit, filters the pipelines' rows and picks the output device. PrintableClasses is the
 * root of the limiting: the box lists, the print check and the row filter start from it, and no
 * value there means no limit.
 */
#include "kvRBRep.h"

#include "framework/ClassLimit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "platform/widgets/MsgDlg.h"
#include "PhotoFile.h"
#include "RbFuncReg.h"
#include "RbRepSel.h"
#include "SqlFuc.h"
#include "SysFuc.h"
#include "SysMems.h"
#include "WaitDlg.h"
#include "platform/core/Errors.h"
#include "platform/db/StatementPulse.h"
#include "kvCalendar.h"
#include "CodeCombo.h"
#include "CodeRange.h"
#include "LookCboDlg.h"
#include "SysSettings.h"
#include "platform/data/SqlDataset.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/report/ReportOutputs.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Tag.h"
#include "platform/widgets/Translatable.h"

using qv::report::Orientation;

namespace {
const QString kPrinterSetup = QStringLiteral("Printer Setup");
constexpr int kFormNameLength = 20;
// Both the lookup and the write of RB_User cut their keys to these lengths, so a longer name still
// finds the row it was saved under. The settings store takes the uncut ReportKey.
constexpr int kReportIdLength = 90;

// A type's place in kSaveTypes is its index in the Save As filter list and in SaveTypeExtension.
// The first entry matters most: SaveTypeFor takes index 0 as leave to judge by the file name's own
// extension.
struct SaveType {
  const char* text;
  const char* ext;
};
// The output files a report can be printed to. The old platform's Lotus and report-archive files
// have no output here; Excel files are written as .xlsx workbooks.
constexpr SaveType kSaveTypes[] = {
    {"ASCII Text (*.txt)", "txt"},       {"Microsoft Excel (*.xlsx)", "xlsx"},
    {"Graphic (*.jpg)", "jpg"},          {"HTML (*.htm)", "htm"},
    {"HTML Layer (*.html)", "html"},     {"Portable Document Format (*.pdf)", "pdf"},
    {"Rich Text Format (*.rtf)", "rtf"},
};
}  // namespace

TrepRbRep::TrepRbRep(QWidget* owner) : Tfrm(owner) {
  InitReportEngine();  // normally done at start-up; a no-op then
  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  auto* main = new QVBoxLayout(this);
  gbCriteria = new QGroupBox(this);
  gbCriteria->setObjectName(QStringLiteral("gbCriteria"));
  criteria_ = new QGridLayout(gbCriteria);
  main->addWidget(gbCriteria, 1);

  gbPrnSetup = new QGroupBox(QStringLiteral("Printer Setup"), this);
  gbPrnSetup->setObjectName(QStringLiteral("gbPrnSetup"));
  auto* grid = new QGridLayout(gbPrnSetup);
  lblRepFmt = new QLabel(QStringLiteral("Report Format :"), gbPrnSetup);
  lblRepFmtName = new QLabel(gbPrnSetup);
  lblRepFmtName->setObjectName(QStringLiteral("lblRepFmtName"));
  qv::widgets::SetTag(lblRepFmtName, -1);  // the name of the chosen layout: data
  cboPrinter = new QComboBox(gbPrnSetup);
  cboPrinter->setObjectName(QStringLiteral("cboPrinter"));
  cboPaper = new QComboBox(gbPrnSetup);
  cboPaper->setObjectName(QStringLiteral("cboPaper"));
  chkSave = new QCheckBox(QStringLiteral("Save setting"), gbPrnSetup);
  chkSave->setObjectName(QStringLiteral("chkSave"));
  chkLandscape = new QCheckBox(QStringLiteral("Landscape"), gbPrnSetup);
  chkLandscape->setObjectName(QStringLiteral("chkLandscape"));
  chkPrnToFile = new QCheckBox(QStringLiteral("Print to file"), gbPrnSetup);
  chkPrnToFile->setObjectName(QStringLiteral("chkPrnToFile"));
  chkTextMode = new QCheckBox(QStringLiteral("Text mode"), gbPrnSetup);
  chkTextMode->setObjectName(QStringLiteral("chkTextMode"));
  grid->addWidget(lblRepFmt, 0, 0);
  grid->addWidget(lblRepFmtName, 0, 1, 1, 3);
  grid->addWidget(cboPrinter, 1, 0, 1, 2);
  grid->addWidget(cboPaper, 1, 2, 1, 2);
  grid->addWidget(chkSave, 2, 0);
  grid->addWidget(chkLandscape, 2, 1);
  grid->addWidget(chkPrnToFile, 2, 2);
  grid->addWidget(chkTextMode, 2, 3);
  main->addWidget(gbPrnSetup);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  auto* buttons = new QHBoxLayout(Panel1);
  // Creates a push button in the bottom panel and appends it to the row, so the order of the calls
  // is the order on screen. Auto-default is off so that Enter typed in a dialog's field does not
  // press one of them.
  auto button = [&](const char* name, const QString& text) {
    auto* b = new QPushButton(text, Panel1);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  btnSetup = button("btnSetup", QStringLiteral("&Setup"));
  buttons->addStretch();
  btnPreview = button("btnPreview", QStringLiteral("Pre&view"));
  btnPrint = button("btnPrint", QStringLiteral("&Print"));
  btnClose = button("btnClose", QStringLiteral("Close"));
  main->addWidget(Panel1);

  connect(btnSetup, &QPushButton::clicked, this, [this] { btnSetupClick(); });
  connect(btnPreview, &QPushButton::clicked, this, [this] { printPressed(btnPreview); });
  connect(btnPrint, &QPushButton::clicked, this, [this] { printPressed(btnPrint); });
  // Asked through a callback because printRight_ gets its value later, in FormCreate; a copy taken
  // here would miss it.
  ppReport.PrintRight = [this] { return printRight_; };
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  // currentIndexChanged also fires when code moves the index, which is why selectPrinter and
  // selectPaper block the box's signals. Without that, restoring a setting would run the change
  // handlers and overwrite the template's page.
  connect(cboPrinter, &QComboBox::currentIndexChanged, this, [this] { cboPrinterChange(); });
  connect(cboPaper, &QComboBox::currentIndexChanged, this, [this] { cboPaperChange(); });
  // clicked comes from the user's press and not from setChecked, so showing a layout's orientation
  // in the box does not write it back to the template.
  connect(chkLandscape, &QCheckBox::clicked, this, [this] { chkLandscapeClick(); });

  // The report variables every layout can print; report windows add theirs before FormCreate.
  tblRepVar = new MemDataset(this);
  tblRepVar->Name = QStringLiteral("tblRepVar");
  tblRepVar->setObjectName(QStringLiteral("tblRepVar"));
  tblRepVar->Tag = -2;
  tblRepVar->AddField(QStringLiteral("Company_ROC"), FieldType::String, 10);
  tblRepVar->AddField(QStringLiteral("Company_Name"), FieldType::String, 255);
  tblRepVar->AddField(QStringLiteral("Company_CName"), FieldType::String, 30);
  for (int i = 1; i <= 4; ++i) tblRepVar->AddField(QStringLiteral("Company_Addr%1").arg(i), FieldType::String, 35);
  tblRepVar->AddField(QStringLiteral("Company_Tel"), FieldType::String, 30);
  tblRepVar->AddField(QStringLiteral("Company_Fax"), FieldType::String, 30);
  tblRepVar->AddField(QStringLiteral("Rep_Title"), FieldType::String, 100);
  tblRepVar->AddField(QStringLiteral("Company_Photo"), FieldType::Blob);
  // The pipeline is handed to ppReport as a raw pointer while plRepVar_ keeps the ownership, so it
  // must live as long as ppReport may print from it.
  plRepVar_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plRepVar"), tblRepVar);
  ppReport.AddPipeline(plRepVar_.get());

  // Maps a file extension to the output device PrintReport asks for. The two inserts after the
  // loop add extensions that have no entry of their own in the Save As list.
  for (const auto& t : kSaveTypes) DeviceMap.insert(QLatin1String(t.ext), qv::report::DeviceForExtension(QLatin1String(t.ext)));
  DeviceMap.insert(QStringLiteral("xls"), QStringLiteral("ExcelFile"));
  DeviceMap.insert(QStringLiteral("csv"), QStringLiteral("ReportTextFile"));
}

TrepRbRep::~TrepRbRep() = default;

// A connection set for this window wins over the main one. The result may be null or not
// connected, so code that can run without a database tests for both before using it.
DbConnection* TrepRbRep::Connection() const { return connection_ ? connection_ : MainConnection(); }

QString TrepRbRep::formName() const { return objectName().left(kFormNameLength); }

// Fields can be added only until fillRepVar creates the dataset, which happens in FormCreate. A
// later call, or a name already present, is ignored without a message, so windows must add their
// variables first.
void TrepRbRep::AddReportVariable(const QString& name, FieldType type, int size) {
  if (tblRepVar->Active() || tblRepVar->FindField(name)) return;
  tblRepVar->AddField(name, type, size);
}

// Works on the single row fillRepVar appends, so it has an effect only after FormCreate. An
// unknown name is ignored, which lets a caller set a variable that this window may not have
// declared.
void TrepRbRep::SetReportVariable(const QString& name, const QVariant& value) {
  if (!tblRepVar->Active() || !tblRepVar->FindField(name)) return;
  tblRepVar->Edit();
  tblRepVar->FieldByName(name).SetValue(value);
  tblRepVar->Post();
}

// Gives an invalid QVariant for an unknown name or a dataset not yet open, so callers can test the
// value instead of catching an error.
QVariant TrepRbRep::ReportVariable(const QString& name) const {
  if (!tblRepVar->Active() || !tblRepVar->FindField(name)) return {};
  return tblRepVar->FieldValue(name);
}

// Builds the one row of report variables. The names come from the Company table where it can be
// read, and SysMem fills whichever of them is still empty. Values are cut to the sizes declared in
// the constructor, for example 35 characters for an address line, so a change of a field's size
// has to be made in both places.
void TrepRbRep::fillRepVar() {
  tblRepVar->CreateDataSet();
  tblRepVar->Append();
  auto set = [this](const char* f, const QString& v) { tblRepVar->FieldByName(QLatin1String(f)).SetValue(v); };
  QString name, cname;
  if (DbConnection* db = Connection(); db && db->Connected()) {
    try {
      // The condition 1=1 asks for the company row without a key. Two field names should bring a
      // list of two values; any other shape leaves both names empty for the fallback below.
      const QVariant row = LookupFieldValues(*db, QStringLiteral("Company"), QStringLiteral("1=1"), QStringLiteral("Name;CName"));
      const QVariantList l = row.toList();
      if (l.size() == 2) {
        name = l[0].toString();
        cname = l[1].toString();
      }
    } catch (const std::exception&) {
      // A database without a school profile prints without one.
    }
  }
  if (SysMem) {
    const TCompanyInfo& c = SysMem->CompanyInfo;
    if (name.isEmpty()) name = c.Name;
    if (cname.isEmpty()) cname = c.NameC;
    set("Company_ROC", c.ROC_No.left(10));
    set("Company_Addr1", c.Address1.left(35));
    set("Company_Addr2", c.Address2.left(35));
    set("Company_Addr3", c.Address3.left(35));
    set("Company_Addr4", c.Address4.left(35));
    set("Company_Tel", c.Tel.left(30));
    set("Company_Fax", c.Fax.left(30));
    // The photo is looked up by the company's ROC number, so a blank number or data path skips it.
    // A file that is not found or cannot be opened leaves the field unset and the report goes on
    // without a picture.
    if (!c.ROC_No.trimmed().isEmpty() && !SysMem->DataPath.isEmpty()) {
      QFile f(ExistingPhotoFile(SysMem->DataPath, c.ROC_No));
      if (!f.fileName().isEmpty() && f.open(QIODevice::ReadOnly)) tblRepVar->FieldByName(QStringLiteral("Company_Photo")).SetValue(f.readAll());
    }
  }
  set("Company_Name", name.left(255));
  set("Company_CName", cname.left(30));
  set("Rep_Title", windowTitle().left(100));
  tblRepVar->Post();
}

// Second stage of set-up, run once however often it is called. The order matters: the variables
// need the window's title, and LoadSettings at the end needs the filled printer and paper lists,
// ReportRights, FolderName and ReportKey to restore a layout.
void TrepRbRep::FormCreate() {
  if (created_) return;
  created_ = true;
  OpenTaggedDataSets(this);
  fillRepVar();

  // Printers: the installed ones, the default selected. Papers: the layouts' paper names.
  {
    // Filling the lists moves their current index; with the signals blocked the change handlers do
    // not run on half-filled boxes or overwrite the template's paper.
    const QSignalBlocker b1(cboPrinter), b2(cboPaper);
    cboPrinter->clear();
    cboPrinter->addItems(QPrinterInfo::availablePrinterNames());
    cboPaper->clear();
    cboPaper->addItems(qv::report::PaperNames());
  }
  selectPrinter(QPrinterInfo::defaultPrinterName());
  selectPaper(ppReport.Template.page.paper);

  // Two separate answers are kept: ReportRights goes to the layout chooser in SelectReportFormat,
  // while printRight_ is what ppReport is told through its PrintRight callback.
  ReportRights = GetUserRights(Connection(), objectName());
  printRight_ = MayPrintReport(Connection(), objectName());
  // Layout folders are named without surrounding blanks (a caption may end in one; the layout
  // files keep folder names trimmed), while the report key keeps the caption as it is.
  FolderName = windowTitle().trimmed();
  // A window with a report-type box gets one key per type, so each type remembers its own printer
  // and layout. With no type chosen the key is empty, and LoadSettings and SaveSettings then do
  // nothing until SetReportID supplies one.
  if (auto* type = findChild<QComboBox*>(QStringLiteral("cboRepType")))
    ReportKey = type->currentIndex() < 0 ? QString() : objectName() + u'-' + qv::widgets::CurrentDesignText(type);
  else
    ReportKey = objectName() + u'-' + windowTitle();
  LoadSettings();
}

// Falls back in steps: the named printer, then the system default, then the first in the list, and
// index -1 if there are no printers. A stored printer that has since been removed thus ends at the
// default. PrinterName is set here because the blocked signal will not do it.
void TrepRbRep::selectPrinter(const QString& name) {
  const QSignalBlocker b(cboPrinter);
  int i = cboPrinter->findText(name);
  if (i < 0) i = cboPrinter->findText(QPrinterInfo::defaultPrinterName());
  if (i < 0 && cboPrinter->count() > 0) i = 0;
  cboPrinter->setCurrentIndex(i);
  ppReport.PrinterName = qv::widgets::CurrentDesignText(cboPrinter);
}

// Moves the box alone and leaves the template's page untouched; a caller that wants the paper
// applied must call cboPaperChange as well. The match ignores case, and an unknown or empty name
// selects the first paper.
void TrepRbRep::selectPaper(const QString& name) {
  const QSignalBlocker b(cboPaper);
  int i = cboPaper->findText(name, Qt::MatchFixedString);
  if (i < 0 && cboPaper->count() > 0) i = 0;
  cboPaper->setCurrentIndex(i);
}

// Switches to another report's settings. With the save box ticked, the current choices are stored
// first, while ReportKey still names the old report; after the key changes they would land under
// the new one.
void TrepRbRep::SetReportID(const QString& key) {
  if (key == ReportKey) return;
  if (chkSave->isChecked()) {
    SaveSettings();
    chkSave->setChecked(false);
  }
  ReportKey = key;
  LoadSettings();
}

// Restores the printer, paper, orientation and layout for ReportKey. The layout comes last, and a
// successful SelectReportFormat replaces the paper and orientation restored just before with the
// layout's own.
void TrepRbRep::LoadSettings() {
  if (ReportKey.isEmpty()) return;
  const QString stored = qv::settings::RegistryKey().ReadString(kPrinterSetup, ReportKey);
  // With nothing stored yet the box starts ticked, so closing the window writes a first setting.
  // Once one exists the user must tick the box to replace it.
  chkSave->setChecked(stored.isEmpty());
  // The stored form is printer;paper;orientation, for example Office;A4;LandScape. parts.value
  // gives an empty string for a missing part, so an empty or short setting falls to the default
  // printer, the first paper and portrait.
  const QStringList parts = stored.split(u';');
  qv::widgets::Guarded([&] {
    selectPrinter(parts.value(0));
    selectPaper(parts.value(1));
    const QSignalBlocker b(chkLandscape);
    chkLandscape->setChecked(parts.value(2).compare(QLatin1String("LandScape"), Qt::CaseInsensitive) == 0);
  });

  QString layoutName;
  DbConnection* db = Connection();
  if (db && db->Connected()) {
    qv::widgets::Guarded([&] {
      // Finds the layout this user last saved for this report. No row gives an empty name, as does
      // a failure caught by Guarded, and the default name below takes over.
      layoutName = LookupFieldValues(*db, QStringLiteral("RB_User"),
                                     QStringLiteral("Form_Name = ? AND Report_ID = ? AND User_ID = ?"),
                                     QStringLiteral("Report_Name"),
                                     {formName(), ReportKey.left(kReportIdLength), SysMem ? SysMem->UserCode : QString()})
                       .toString();
    });
  }
  if (layoutName.isEmpty()) layoutName = DefaultLayoutName(ReportKey, objectName());
  // isHidden tells whether the button itself was hidden, not whether the window is on screen, so
  // this works in FormCreate before the first show. A window that hides Setup has no layout chosen
  // for it here.
  if (!btnSetup->isHidden() && !FolderName.isEmpty() && !layoutName.isEmpty()) SelectReportFormat(layoutName, false);
}

// Takes the layout name out of a report key. With form repFee, the key repFee-Fee List gives Fee
// List. If the form prefix does not match, the text after the first spaced dash is used, so Fees -
// By Class gives By Class; a key with neither is returned whole.
QString TrepRbRep::DefaultLayoutName(const QString& key, const QString& formName) {
  const QString prefix = formName + u'-';
  if (!formName.isEmpty() && key.startsWith(prefix, Qt::CaseInsensitive)) return key.mid(prefix.size());
  if (const qsizetype sep = key.indexOf(QLatin1String(" - ")); sep >= 0) return key.mid(sep + 3).trimmed();
  return key;
}

// Writes the printer, paper and orientation to the settings store, and the layout name to the
// user's RB_User row. The first part needs no database, so it is kept even when the connection is
// down.
void TrepRbRep::SaveSettings() {
  if (ReportKey.isEmpty()) return;
  qv::settings::RegistryKey().WriteString(
      kPrinterSetup, ReportKey,
      qv::widgets::CurrentDesignText(cboPrinter) + u';' + qv::widgets::CurrentDesignText(cboPaper) +
          (chkLandscape->isChecked() ? QStringLiteral(";LandScape") : QStringLiteral(";Portrait")));
  DbConnection* db = Connection();
  if (!db || !db->Connected()) return;
  const QVariantList key{formName(), ReportKey.left(kReportIdLength), SysMem ? SysMem->UserCode : QString()};
  const QString layout = ppReport.TemplateName.left(60);
  qv::widgets::Guarded([&] {
    // Updates the row if the three-part key is there and inserts it if not. The parameters are
    // positional: the layout comes first for the UPDATE and last for the INSERT, matching the
    // order of the question marks.
    if (RecordExists(*db, QStringLiteral("RB_User"), QStringLiteral("Form_Name = ? AND Report_ID = ? AND User_ID = ?"), key))
      db->ExecuteNonQuery(
          QStringLiteral("UPDATE RB_User SET Report_Name = ? WHERE Form_Name = ? AND Report_ID = ? AND User_ID = ?"),
          QVariantList{layout} + key);
    else
      db->ExecuteNonQuery(
          QStringLiteral("INSERT INTO RB_User (Form_Name, Report_ID, User_ID, Report_Name) VALUES (?, ?, ?, ?)"),
          key + QVariantList{layout});
  });
}

// Loads a layout by name, or lets the user pick one when showDialog is true, and brings the
// controls in line with it. Returns the layout's id, or -1 on a failure or when none was chosen;
// in that case the label, boxes and ItemId stay as they were.
int TrepRbRep::SelectReportFormat(const QString& layoutName, bool showDialog) {
  int id = -1;
  if (!qv::widgets::Guarded([&] {
        id = ChooseReportFormat(Connection(), ppReport, FolderName, ReportRights, showDialog, layoutName, this);
      }))
    return -1;
  if (id == -1) return id;
  ItemId = id;
  lblRepFmtName->setText(ppReport.TemplateName);
  // The printer is the user's choice and not the layout's, so it is put back from the box after
  // the layout is loaded.
  ppReport.PrinterName = qv::widgets::CurrentDesignText(cboPrinter);
  const auto& page = ppReport.Template.page;
  {
    const QSignalBlocker b(chkLandscape);
    chkLandscape->setChecked(page.orientation == Orientation::Landscape);
  }
  selectPaper(page.paper);
  // The layout's custom size is kept aside so that cboPaperChange can restore it when the user
  // returns to Custom after trying another paper.
  LayoutPaperWidth = page.customWidth;
  LayoutPaperHeight = page.customHeight;
  return id;
}

void TrepRbRep::cboPrinterChange() {
  ppReport.PrinterName = qv::widgets::CurrentDesignText(cboPrinter);
  // Every printer prints the layouts' papers: the list stays, its first entry is chosen.
  selectPaper(QString());
  // Called by hand because selectPaper blocks the signal that would otherwise bring the new paper
  // into the template.
  cboPaperChange();
}

void TrepRbRep::cboPaperChange() {
  const QString paper = qv::widgets::CurrentDesignText(cboPaper);
  if (paper.isEmpty()) return;
  auto& page = ppReport.Template.page;
  page.paper = paper;
  // The kept size is applied only if both sides are above zero; otherwise the page keeps whatever
  // custom size it already has.
  if (paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0 && LayoutPaperWidth > 0 && LayoutPaperHeight > 0) {
    page.customWidth = LayoutPaperWidth;
    page.customHeight = LayoutPaperHeight;
  }
}

void TrepRbRep::chkLandscapeClick() {
  ppReport.Template.page.orientation = chkLandscape->isChecked() ? Orientation::Landscape : Orientation::Portrait;
}

void TrepRbRep::btnSetupClick() { SelectReportFormat(ppReport.TemplateName, true); }

QStringList TrepRbRep::SaveFileTypes() {
  QStringList l;
  for (const auto& t : kSaveTypes) l << QString::fromLatin1(t.text);
  return l;
}

// An index outside the list, such as the -1 that indexOf gives for an unknown filter, falls back
// to txt.
QString TrepRbRep::SaveTypeExtension(int typeIndex) {
  if (typeIndex < 0 || typeIndex >= int(std::size(kSaveTypes))) return QStringLiteral("txt");
  return QString::fromLatin1(kSaveTypes[typeIndex].ext);
}

// Settles the file type from the chosen filter and the typed name. A filter other than the first
// wins outright. With the first, the name's extension decides: fees.xls is read as xlsx and gives
// 1, photo.jpeg is read as jpg and gives 2, and fees.dat matches nothing and stays 0, plain text.
int TrepRbRep::SaveTypeFor(const QString& fileName, int typeIndex) {
  if (typeIndex != 0) return typeIndex;
  QString ext = QFileInfo(fileName).suffix().toLower();
  if (ext == QLatin1String("xls")) ext = QStringLiteral("xlsx");
  if (ext == QLatin1String("jpeg")) ext = QStringLiteral("jpg");
  for (int i = 0; i < int(std::size(kSaveTypes)); ++i)
    if (ext == QLatin1String(kSaveTypes[i].ext)) return i;
  return typeIndex;
}

// Replaces the last extension and keeps the folder: /tmp/fees.2a.txt with pdf becomes
// /tmp/fees.2a.pdf. Dots left at the end of the base name are dropped, so that list.. becomes
// list.pdf and not list..pdf.
QString TrepRbRep::ForceExtension(const QString& fileName, const QString& ext) {
  const QFileInfo fi(fileName);
  QString base = fi.fileName();
  const qsizetype dot = base.lastIndexOf(u'.');
  // A dot in the first place is part of the name and not the start of an extension: .fees becomes
  // .fees.txt.
  if (dot > 0) base = base.left(dot);
  while (base.endsWith(u'.')) base.chop(1);
  // The folder is cut from the text as given, so a relative path stays relative and a bare file
  // name gets no folder.
  const QString dir = fileName.contains(u'/') ? fileName.left(fileName.lastIndexOf(u'/') + 1) : QString();
  return dir + base + u'.' + ext;
}

void TrepRbRep::btnPrintClick(QAbstractButton* sender) { PrintReport(sender); }

// Common entry of the Preview and Print buttons. The checks run before btnPrintClick, so a refused
// press does not reach it. PrintReport repeats them for callers that come to it another way.
void TrepRbRep::printPressed(QAbstractButton* sender) {
  if (!MayPrint()) {
    ShowInfo(NoPrintRightMessage());
    return;
  }
  if (!CheckClassChoices()) return;
  btnPrintClick(sender);
}

// Has three outcomes that must not be mixed up: no value means no limit, an empty list means no
// class at all, and a filled list names the classes allowed. Supervisors and service users are
// never limited; anyone else without a working connection gets the empty list. A database error
// passes to the caller.
std::optional<QStringList> TrepRbRep::PrintableClasses() const {
  DbConnection* db = Connection();
  const bool privileged = SysMem && (SysMem->Supervisor || SysMem->ServiceUser);
  if (!privileged && (!db || !db->Connected())) return QStringList();  // nothing to print from anyway
  if (privileged) return std::nullopt;
  const TClassLimit limit = TClassLimit::Read(*db, SysMem ? SysMem->UserCode : QString(), false);
  if (!limit.Limited()) return std::nullopt;
  return limit.Classes();
}

// Gives the same answer as a TClassLimit, with the default-built object standing for no limit.
TClassLimit TrepRbRep::ClassLimit() const {
  const std::optional<QStringList> mine = PrintableClasses();
  return mine ? TClassLimit(*mine) : TClassLimit();
}

namespace {
// Reads either kind of class box in one way. The text is trimmed so that it compares equal to the
// codes in the user's class list; any other widget gives an empty string.
QString ChoiceText(const QWidget* w) {
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText().trimmed();
  if (auto* l = qobject_cast<const TLookupComboDlg*>(w)) return l->Text().trimmed();
  return {};
}
bool IsClassBox(const QWidget* w) { return qobject_cast<const QComboBox*>(w) || qobject_cast<const TLookupComboDlg*>(w); }
// The text goes in before the index, so an editable box can show a code its list lacks; when the
// list does have it, the index follows and the two agree.
void SetChoiceText(QWidget* w, const QString& text) {
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->setEditText(text);
    if (const int i = c->findText(text); i >= 0) c->setCurrentIndex(i);
  } else if (auto* l = qobject_cast<TLookupComboDlg*>(w)) {
    l->SetText(text);
  }
}
}  // namespace

// Watches the class boxes of a limited user's report window. A class typed that is on file but
// not his is refused as the box is left (or Enter pressed), before the box's own check, with the
// words the print refuses it with, and the box takes back the class of his it held; a class not
// on file is left to the box's own "Not Found" check.
class TrepRbRep::TClassBoxGuard : public QObject {
 public:
  TClassBoxGuard(TrepRbRep& rep, QStringList mine) : QObject(&rep), rep_(rep), mine_(std::move(mine)) {}
  // The box and the widget that has the focus while it is typed in.
  void Watch(QWidget* box, bool last) {
    QWidget* focus = box;
    // A lookup box is typed into through its inner edit, which is what receives the focus and key
    // events. The filter and the hash key therefore use the edit, while TBox keeps the outer box
    // for reading and setting the text.
    if (auto* l = qobject_cast<TLookupComboDlg*>(box)) focus = l->Edit();
    boxes_.insert(focus, TBox{box, last, {}});
    focus->installEventFilter(this);
  }

 protected:
  // Returns false throughout, so each event goes on to the box and its own handling still runs. An
  // event filter sees the event before its target does, which is what puts the refusal ahead of
  // the box's own check.
  bool eventFilter(QObject* watched, QEvent* e) override {
    const auto it = boxes_.find(watched);
    if (it == boxes_.end()) return false;
    TBox& b = *it;
    switch (e->type()) {
      case QEvent::FocusIn: b.Held = ChoiceText(b.Box); break;
      case QEvent::FocusOut:
        // Opening a popup, such as the box's own list, also takes the focus away; the user has not
        // left the box then, so nothing is checked.
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) refuse(b);
        break;
      case QEvent::KeyPress:
        if (const int key = static_cast<QKeyEvent*>(e)->key(); key == Qt::Key_Return || key == Qt::Key_Enter) refuse(b);
        break;
      default: break;
    }
    return false;
  }

 private:
  struct TBox {
    QWidget* Box;
    bool Last;     // the To box of a range: takes his last class
    QString Held;  // what it held when it got the focus
  };
  // Puts back a class the user may not have, then says why. Blank text and his own classes pass,
  // and a code missing from the Class table is left alone.
  void refuse(const TBox& b) {
    const QString code = ChoiceText(b.Box);
    if (code.isEmpty() || mine_.contains(code) || busy_) return;
    busy_ = true;
    qv::widgets::Guarded([&] {
      if (!RecordExists(*rep_.Connection(), QStringLiteral("Class"), QStringLiteral("Code = ?"), {code})) return;
      // Prefers what the box held on entry if that is his. Otherwise a From box takes his first
      // class and a To box his last: with 1A and 1B allowed and 2C typed over 3D, From goes to 1A
      // and To to 1B. With no classes the box is emptied.
      const QString back = mine_.contains(b.Held) ? b.Held : mine_.isEmpty() ? QString() : b.Last ? mine_.last() : mine_.first();
      SetChoiceText(b.Box, back);
      ShowInfo(NoClassRightMessage(code));
    });
    busy_ = false;
  }
  TrepRbRep& rep_;
  QStringList mine_;
  QHash<QObject*, TBox> boxes_;
  bool busy_ = false;  // the message box takes the focus from the box it refuses
};

// Collects the window's class choices from two sources: code ranges whose caption starts with
// Class, and boxes with one of the known names. A choice with a null To is a single class;
// otherwise it is a From and To pair.
QList<TrepRbRep::TClassChoice> TrepRbRep::classChoices() const {
  QList<TClassChoice> out;
  QList<const QWidget*> seen;
  for (TCodeRange* r : findChildren<TCodeRange*>())
    if (r->Caption().startsWith(QLatin1String("Class"), Qt::CaseInsensitive)) {
      out.append(TClassChoice{r->FromCombo(), r->ToCombo()});
      seen << r->FromCombo() << r->ToCombo();
    }
  static const char* const kNames[][2] = {{"cboFromClass", "cboToClass"}, {"cboStaClass", "cboEndClass"}, {"cboClass", "cboClass2"}};
  // Skips boxes already collected and those sitting in a code range, so that a range's inner boxes
  // are not listed a second time as a named pair.
  auto box = [&](const char* name) -> QWidget* {
    for (QWidget* w : findChildren<QWidget*>(QLatin1String(name)))
      if (IsClassBox(w) && !seen.contains(w) && !qobject_cast<TCodeRange*>(w->parentWidget())) return w;
    return nullptr;
  };
  for (const auto& names : kNames) {
    QWidget* from = box(names[0]);
    QWidget* to = box(names[1]);
    if (from && to)
      out.append(TClassChoice{from, to});
    else if (from || to)
      out.append(TClassChoice{from ? from : to, nullptr});
    seen << from << to;
  }
  return out;
}

// Narrows what a limited user is offered: class boxes to his classes, pupil and parent codes to
// those he may read. It does nothing for a user without a limit. This is an aid in choosing;
// CheckClassChoices and the row filter decide again at print time.
void TrepRbRep::LimitClassChoices() {
  // A database that fails here is said like any other failure of the window, never past it.
  std::optional<QStringList> mine;
  if (!qv::widgets::Guarded([&] { mine = PrintableClasses(); }) || !mine) return;
  // Refills one box with his classes and keeps its present text if that is his; if not, a To box
  // takes his last class and another box his first.
  auto offer = [&](QWidget* w, bool last) {
    const QString keep = ChoiceText(w);
    const QString chosen = mine->contains(keep) ? keep : mine->isEmpty() ? QString() : last ? mine->last() : mine->first();
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      c->clear();
      c->addItems(*mine);
      c->setEditText(chosen);
      if (const int i = c->findText(chosen); i >= 0) c->setCurrentIndex(i);
    } else if (auto* l = qobject_cast<TLookupComboDlg*>(w)) {
      // Opened once and shared by the lookup boxes of this window. As a child of the window it
      // lives as long as they may look into it.
      if (!limitedClasses_) {
        limitedClasses_ = new SqlQuery(this);
        limitedClasses_->SetConnection(Connection());
        limitedClasses_->SetSQL(QStringLiteral("SELECT * FROM Class WHERE FormTch = :UserCode ORDER BY Code"));
        limitedClasses_->SetParam(QStringLiteral("UserCode"), SysMem ? SysMem->UserCode : QString());
        limitedClasses_->Open();
      }
      l->SetLookupTable(limitedClasses_);
      l->SetText(chosen);
    }
  };
  qv::widgets::Guarded([&] {
    // His pupils and their parents alone in the code ranges of pupils and parents.
    refreshReadLimit();
    for (TCodeRange* r : findChildren<TCodeRange*>()) {
      // The filters call back into the read limit when a code is tested, so they follow a later
      // refreshReadLimit without being set again.
      if (r->Caption().compare(QLatin1String("Student ID"), Qt::CaseInsensitive) == 0)
        r->SetCodeFilter([this](const QString& code) { return MayReadPupil(code); });
      else if (r->Caption().startsWith(QLatin1String("Parent"), Qt::CaseInsensitive))
        r->SetCodeFilter([this](const QString& ic) { return MayReadParent(ic); });
    }
    // The student code boxes search his pupils alone, and hold codes of his.
    QStringList pupils = readLimit_ ? QStringList(readLimit_->Pupils.cbegin(), readLimit_->Pupils.cend()) : QStringList();
    // The codes come out of a hash set in no fixed order; sorting gives first and last a meaning
    // as the ends of a range.
    pupils.sort();
    for (TLookupComboDlg* l : findChildren<TLookupComboDlg*>()) {
      if (l->Caption.compare(QLatin1String("Student ID"), Qt::CaseInsensitive) != 0) continue;
      // Found again by its object name, so several Student ID boxes, or a repeated call, share one
      // query instead of opening another.
      auto* mineOnly = findChild<SqlQuery*>(QStringLiteral("sqlLimitedPupils"), Qt::FindDirectChildrenOnly);
      if (!mineOnly) {
        mineOnly = new SqlQuery(this);
        mineOnly->setObjectName(QStringLiteral("sqlLimitedPupils"));
        mineOnly->SetConnection(Connection());
        mineOnly->SetSQL(QStringLiteral("SELECT * FROM Student WHERE GYear=0 ORDER BY Code"));
        // The filter is in place before Open, so pupils outside his classes are left out from the
        // first row read.
        mineOnly->OnFilterRecord = [this](Dataset& row) { return MayReadPupil(row.FieldByName(QStringLiteral("Code")).AsString()); };
        mineOnly->SetFiltered(true);
        mineOnly->Open();
      }
      l->SetLookupTable(mineOnly);
      if (const QString held = l->Text().trimmed(); !held.isEmpty() && !MayReadPupil(held))
        l->SetText(pupils.isEmpty() ? QString() : l->objectName().contains(QLatin1String("To")) ? pupils.last() : pupils.first());
    }
    // Deleting the old guard also removes its event filters from the boxes; without this a second
    // call would leave two guards refusing the same entry.
    delete classGuard_;
    auto* guard = classGuard_ = new TClassBoxGuard(*this, *mine);
    for (const TClassChoice& c : classChoices()) {
      guard->Watch(c.From, false);
      if (c.To) guard->Watch(c.To, true);
      // A range takes the list once for both its ends through SetCodes, so the refill of single
      // boxes is skipped for it.
      if (auto* r = qobject_cast<TCodeRange*>(c.From->parentWidget()); r && r->FromCombo() == c.From) {
        r->SetCodes(*mine);
        continue;
      }
      offer(c.From, false);
      if (c.To) offer(c.To, true);
    }
    for (QCheckBox* multi : findChildren<QCheckBox*>(QStringLiteral("chkMultiSel"))) {
      // Unticked through click and not setChecked, so that what the window does on a click runs as
      // well. It has to come before the box is disabled, since click does nothing on a disabled
      // button.
      if (multi->isChecked()) multi->click();
      multi->setEnabled(false);
    }
  });
}

// Tests the class choices as they stand at print time and stops at the first refusal, with one
// message. A user without a limit passes at once.
bool TrepRbRep::CheckClassChoices() {
  bool ok = true;
  const auto check = [&] {
    const std::optional<QStringList> mine = PrintableClasses();
    if (!mine) return;
    auto refuse = [&](const QString& code) {
      ShowInfo(NoClassRightMessage(code));
      ok = false;
    };
    for (QCheckBox* multi : findChildren<QCheckBox*>(QStringLiteral("chkMultiSel")))
      if (multi->isChecked()) {
        ShowInfo(QStringLiteral("Multi Selection picks students of any class: choose your class in the class range instead !"));
        ok = false;
        return;
      }
    for (const TClassChoice& c : classChoices()) {
      const QString from = ChoiceText(c.From);
      // A single box must hold one of his classes; a blank one is refused too, and the message
      // shows (blank) in place of a code.
      if (!c.To) {
        if (!mine->contains(from)) return refuse(from.isEmpty() ? QStringLiteral("(blank)") : from);
        continue;
      }
      const QString to = ChoiceText(c.To);
      if (from.isEmpty() || to.isEmpty()) return refuse(QStringLiteral("(blank)"));
      if (!mine->contains(from)) return refuse(from);
      if (!mine->contains(to)) return refuse(to);
      // Both ends being his is not enough, as a class between them may not be. With 1A and 1C
      // allowed and 1B on file, the range 1A to 1C is refused with 1B. This point is reached only
      // with his own codes at both ends, so the class list is not empty and the connection was up
      // when it was read.
      QSqlQuery q = Connection()->Execute(QStringLiteral("SELECT Code FROM Class WHERE Code >= ? AND Code <= ? ORDER BY Code"), {from, to});
      while (q.next())
        if (const QString code = q.value(0).toString().trimmed(); !mine->contains(code)) return refuse(code);
    }
  };
  // A check that could not be made (the database failed, said) prints nothing.
  return qv::widgets::Guarded(check) && ok;
}

// Report windows add their data through here so that each row is put to MayReadRow. A null
// pipeline is ignored.
void TrepRbRep::AddPipeline(qv::report::ReportPipeline* pipeline) {
  if (!pipeline) return;
  pipeline->rowFilter = [this](const qv::report::ReportPipeline& p) { return MayReadRow(p); };
  ppReport.AddPipeline(pipeline);
}

// Names the column that tells whose row it is, for data where ownerOf's guess from the column
// names would be wrong or find nothing. Setting the same pipeline again replaces the earlier
// entry. The key is the pipeline's address, so it applies to that object alone.
void TrepRbRep::SetRowOwner(const qv::report::ReportPipeline* pipeline, TRowOwner owner, const QString& column) {
  rowOwners_.insert(pipeline, TOwnerColumn{owner, column});
}

// Decides whose row this is. An entry from SetRowOwner wins; then a Class column, a StuID column,
// and last Code together with FormTch, which marks rows of the Class table itself. A row with both
// Class and StuID is thus judged by its class. Data with none of these belongs to nobody and is
// open to read.
TrepRbRep::TOwnerColumn TrepRbRep::ownerOf(const qv::report::ReportPipeline& p) const {
  if (const auto it = rowOwners_.constFind(&p); it != rowOwners_.cend()) return *it;
  if (p.fieldIndex(QStringLiteral("Class")) >= 0) return {TRowOwner::Class, QStringLiteral("Class")};
  if (p.fieldIndex(QStringLiteral("StuID")) >= 0) return {TRowOwner::Pupil, QStringLiteral("StuID")};
  if (p.fieldIndex(QStringLiteral("Code")) >= 0 && p.fieldIndex(QStringLiteral("FormTch")) >= 0)
    return {TRowOwner::Class, QStringLiteral("Code")};
  return {TRowOwner::Nobody, QString()};
}

// Reads the user's classes, their pupils and the pupils' parents into sets, so that testing a row
// needs no query. An unset readLimit_ afterwards means no limit. The known flag is set first and
// stays set on failure, so a broken database is not asked again for each row.
void TrepRbRep::refreshReadLimit() const {
  readLimitKnown_ = true;
  readLimit_.reset();
  try {
    const std::optional<QStringList> mine = PrintableClasses();
    if (!mine) return;
    // Filled as a local and moved into place at the end, so an error halfway does not leave half a
    // list in use.
    TReadLimit limit;
    for (const QString& c : *mine) limit.Classes.insert(c);
    for (const QString& c : *mine) {
      QSqlQuery q = Connection()->Execute(QStringLiteral("SELECT Code, FIcNo, MIcNo, GIcNo FROM Student WHERE Class = ?"), {c});
      while (q.next()) {
        limit.Pupils.insert(q.value(0).toString().trimmed());
        // Columns 1 to 3 are the three IC numbers of the row. Blanks are left out; otherwise a row
        // with no parent number would match the blank and count as his.
        for (int i = 1; i <= 3; ++i)
          if (const QString ic = q.value(i).toString().trimmed(); !ic.isEmpty()) limit.Parents.insert(ic);
      }
    }
    readLimit_ = std::move(limit);
  } catch (const std::exception&) {
    readLimit_ = TReadLimit{};  // unread: nothing owned is readable
  }
}

// Tests the pipeline's current row. The limit is read on first need and then kept until
// refreshReadLimit runs again.
bool TrepRbRep::MayReadRow(const qv::report::ReportPipeline& p) const {
  if (!readLimitKnown_) refreshReadLimit();
  if (!readLimit_) return true;
  const TOwnerColumn owner = ownerOf(p);
  if (owner.Owner == TRowOwner::Nobody) return true;
  const int column = p.fieldIndex(owner.Column);
  // An owner column was named but is not in the data, so the owner cannot be told and the row is
  // withheld.
  if (column < 0) return false;
  const QString value = p.value(column).toString().trimmed();
  switch (owner.Owner) {
    case TRowOwner::Class: return readLimit_->Classes.contains(value);
    case TRowOwner::Pupil: return readLimit_->Pupils.contains(value);
    case TRowOwner::Parent: return readLimit_->Parents.contains(value);
    case TRowOwner::Nobody: break;
  }
  return true;
}

bool TrepRbRep::MayReadPupil(const QString& code) const {
  if (!readLimitKnown_) refreshReadLimit();
  return !readLimit_ || readLimit_->Pupils.contains(code.trimmed());
}

bool TrepRbRep::MayReadParent(const QString& icNo) const {
  if (!readLimitKnown_) refreshReadLimit();
  return !readLimit_ || readLimit_->Parents.contains(icNo.trimmed());
}

// Looks through the pipeline the layout names as its main one, stopping at the first row the user
// may read. The answer is false only when rows were met and none was readable; no rows at all, or
// no pipeline of that name, gives true. The pipeline is rewound before and after, so printing
// starts at its first row.
bool TrepRbRep::mainHasReadableRow() const {
  const QString name = ppReport.Template.pipeline;
  for (qv::report::ReportPipeline* p : ppReport.Pipelines()) {
    if (name.isEmpty() || p->name().compare(name, Qt::CaseInsensitive) != 0) continue;
    bool any = false, readable = false;
    p->reset();
    while (!readable && p->next()) {
      any = true;
      readable = MayReadRow(*p);
    }
    p->reset();
    return readable || !any;
  }
  return true;
}

// Narrows the boxes on the first show only. They are found by searching the window's children, so
// a report window must have created its boxes by then.
void TrepRbRep::showEvent(QShowEvent* e) {
  Tfrm::showEvent(e);
  if (classesLimited_) return;
  classesLimited_ = true;
  LimitClassChoices();
}

namespace {
QDate VariableDate(const QVariant& v) { return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate(); }
}  // namespace

// The report's own Print_Date wins when it holds a valid date; otherwise the work date from SysMem
// is used, and without SysMem the date is invalid.
QDate TrepRbRep::ReportPrintDate() const {
  if (const QDate given = VariableDate(ReportVariable(QStringLiteral("Print_Date"))); given.isValid()) return given;
  return SysMem ? SysMem->Today() : QDate();
}

// Prints what the window has chosen. The Preview button is tried first, then Print to file, then
// Text mode, and the printer is what remains, so a preview ignores both tick boxes and a file wins
// over text mode.
void TrepRbRep::PrintReport(QAbstractButton* sender) {
  if (!MayPrint()) {
    ShowInfo(NoPrintRightMessage());
    return;
  }
  if (!CheckClassChoices()) return;
  // What a user the class check limits may read is read afresh, and a report of which he may
  // read nothing is not printed.
  refreshReadLimit();
  for (qv::report::ReportPipeline* p : ppReport.Pipelines())
    if (!p->rowFilter) p->rowFilter = [this](const qv::report::ReportPipeline& row) { return MayReadRow(row); };
  if (readLimit_ && !mainHasReadableRow()) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  QString error;
  ppReport.PrintDate = ReportPrintDate();
  // A window that prints Print_Date without setting it prints the work date there too.
  if (!VariableDate(ReportVariable(QStringLiteral("Print_Date"))).isValid())
    SetReportVariable(QStringLiteral("Print_Date"), ppReport.PrintDate);
  ppReport.PrinterName = qv::widgets::CurrentDesignText(cboPrinter);
  if (sender == btnPreview) {
    ppReport.DeviceType = QStringLiteral("Screen");
    ppReport.DocumentName = windowTitle();
    // Switched on for the preview alone and put back before the error is shown, so a later direct
    // print does not inherit it.
    ppReport.ShowPrintDialog = true;
    const bool ok = ppReport.Print(this, &error);
    ppReport.ShowPrintDialog = false;
    if (!ok) ShowError(error);
    return;
  }
  ppReport.DocumentName = windowTitle();
  if (chkPrnToFile->isChecked()) {
    QString file;
    int type = 0;
    bool ok = false;
    // When set, the hook stands in for the dialog and must supply the file name and the type index
    // itself.
    if (SaveDialogHook) {
      ok = SaveDialogHook(file, type);
    } else {
      QFileDialog dlg(this, QStringLiteral("Save As"));
      dlg.setAcceptMode(QFileDialog::AcceptSave);
      const QStringList types = SaveFileTypes();
      dlg.setNameFilters(types);
      dlg.setDefaultSuffix(QStringLiteral("txt"));
      dlg.setDirectory(ReportSaveFolder());
      dlg.selectFile(SafeFileName(windowTitle()));
      // The default extension follows the chosen file type.
      connect(&dlg, &QFileDialog::filterSelected, &dlg,
              [&dlg, types](const QString& f) { dlg.setDefaultSuffix(SaveTypeExtension(int(types.indexOf(f)))); });
      ok = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
      if (ok) {
        file = dlg.selectedFiles().first();
        type = int(types.indexOf(dlg.selectedNameFilter()));
        RememberReportSaveFolder(file);
      }
    }
    if (!ok || file.isEmpty()) return;
    // The name and the filter are settled together: fees.xls under the text filter gives xlsx, the
    // file becomes fees.xlsx and the device is the one mapped to xlsx.
    const QString ext = SaveTypeExtension(SaveTypeFor(file, type));
    file = ForceExtension(file, ext);
    ppReport.DeviceType = DeviceMap.value(ext);
    ppReport.TextFileName = file;
    if (!ppReport.Print(this, &error)) ShowError(error);
    return;
  }
  // Text mode takes two steps: the report is first written to a text file in the temporary folder,
  // then that file is sent to the printer. A failure in the first step ends the job before
  // anything is sent.
  if (chkTextMode->isChecked()) {
    QString doc = ppReport.DocumentName;
    doc.remove(u' ');
    // The name is the title without spaces plus month, day, hour and minute: Fee List on 5 March
    // at 14:30 gives FeeList03051430.rep, if SafeFileName changes nothing.
    LastTextModeFile = QDir(QDir::tempPath()).filePath(SafeFileName(doc) + QDateTime::currentDateTime().toString(QStringLiteral("MMddhhmm")) +
                                                       QStringLiteral(".rep"));
    ppReport.DeviceType = QStringLiteral("ReportTextFile");
    ppReport.TextFileName = LastTextModeFile;
    if (!ppReport.Print(this, &error)) {
      ShowError(error);
      return;
    }
    if (RawPrintHook)
      RawPrintHook(qv::widgets::CurrentDesignText(cboPrinter), ppReport.DocumentName, LastTextModeFile);
    else
      PrintTextFile(qv::widgets::CurrentDesignText(cboPrinter), ppReport.DocumentName, LastTextModeFile);
    return;
  }
  ppReport.DeviceType = QStringLiteral("Printer");
  if (!ppReport.Print(this, &error)) ShowError(error);
}

// The choices are stored as the window closes and not as they are made, so they are the last ones
// in force for the current ReportKey.
void TrepRbRep::closeEvent(QCloseEvent* e) {
  if (chkSave->isChecked()) SaveSettings();
  Tfrm::closeEvent(e);
}

// Runs the gathering work behind a wait window and returns true if the report may go on to print.
// A null master skips the test for empty data.
bool TrepRbRep::GatherReportData(const std::function<void()>& gather, Dataset* master) {
  // The wait window and the busy cursor are gone before any message.
  // The wait window is drawn before the work starts and stays drawn while it runs; its Cancel
  // stops the work within a moment (between two statements, or two steps of what is built in
  // memory) and nothing is printed; what the work was writing is undone.
  bool stopped = false;
  const bool built = qv::widgets::Guarded([&] {
    // A window of its own: as a child of this window it would be disabled with it, Cancel too.
    TfrmWaitDlg wait(nullptr);
    wait.SetWaitText(QStringLiteral("Gathering the report's data"));
    wait.ShowCancel();
    wait.show();
    try {
      wait.Pulse(true);
      // Declared after wait, so it is destroyed before it and its callbacks cannot reach a wait
      // window that is gone.
      const StatementPulse pulse([&wait] { wait.Pulse(); }, [&wait] { wait.Pulse(true); });
      qv::widgets::BusyCursor busy;
      gather();
      // A Cancel pressed as the last of the work ran is heard all the same.
      wait.Pulse(true);
    } catch (const EAbort&) {
      // An EAbort may also come from the gathering itself, so the wait window is asked whether
      // Cancel was the cause. This has to happen here, while it still exists; the rethrow then
      // lets Guarded end the work as a failure.
      stopped = wait.Cancelled();
      throw;
    }
  });
  // Tested before the general failure so that a cancelled run gets its own message.
  if (stopped) {
    ShowInfo(ReportStoppedMessage);
    return false;
  }
  if (!built) return false;
  if (master && master->IsEmpty()) {
    ShowInfo(QStringLiteral("No record to print !"));
    return false;
  }
  return true;
}
