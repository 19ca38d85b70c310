/*
 * Runs the window that trades student data with other school systems through text files, one tab
 * for each format. The active tab decides which panel shows, the main file's name and which
 * builder an export uses. Export turns the class range or the picked students into a selection,
 * reads the records and hands them to the HEM or examination builder, which writes into folder_;
 * E-Nilam takes the selection itself. Import previews HEM against the school, asks the clerk, then
 * stores. The picks, the folder and the named HEM connection are kept between clicks, and closing
 * the window drops the connection.
 */
#include "kdEx2Txt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "exchange/Ex2TxtData.h"
#include "exchange/kdENilam.h"
#include "exchange/kdExamFiles.h"
#include "exchange/kdHemImp.h"
#include "framework/CodeRange.h"
#include "framework/FileBox.h"
#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/LookDlg.h"
#include "framework/ProgressDlg.h"
#include "framework/WaitDlg.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/CompDlg.h"
#include "platform/widgets/Translatable.h"

namespace {

// The tabs in their order.
const QStringList kTabs = {QStringLiteral("HEM"), QStringLiteral("SAP"), QStringLiteral("TOV"), QStringLiteral("E-Nilam")};

// Turns typed letters into capitals while the clerk types. It listens to textEdited, which setText
// does not emit, so the correction below cannot call itself again. Text that is already upper case
// is left alone, which also keeps the box's undo history.
void UpperCase(QLineEdit* e) {
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    if (t == t.toUpper()) return;
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    // setText moves the cursor to the end, so the old place is put back. Typing x between A and B
    // gives "AxB" with the cursor at 2, and the box ends as "AXB" with the cursor still at 2.
    e->setCursorPosition(pos);
  });
}

}  // namespace

// hemName_ contains the window's own address, so two windows open at once use two HEM connections
// and closing one does not cut off the other.
TfrmEx2Txt::TfrmEx2Txt(TdmMain& main, QWidget* owner)
    : Tfrm(owner), main_(main), hemName_(QStringLiteral("qv_hem_%1").arg(reinterpret_cast<quintptr>(this))) {
  setObjectName(QStringLiteral("frmEx2Txt"));
  setWindowTitle(QStringLiteral("Import/Export to Text File"));

  auto* gb = new QGroupBox(this);
  gb->setObjectName(QStringLiteral("gbCriteria"));
  auto* g = new QGridLayout(gb);
  rngClass = new TCodeRange(QStringLiteral("Class"), gb, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  // The class codes are loaded only over an open connection; the window can still be built without
  // one, with no codes loaded.
  if (main_.db && main_.db->Connected())
    qv::widgets::Guarded([this] { rngClass->LoadCodes(*main_.db, QStringLiteral("SELECT Code FROM Class ORDER BY Code")); });
  chkMultiSel = new QCheckBox(QStringLiteral("Multi Selection"), gb);
  chkMultiSel->setObjectName(QStringLiteral("chkMultiSel"));
  cboFromCode = new QLineEdit(gb);
  cboFromCode->setObjectName(QStringLiteral("cboFromCode"));
  // The box only displays the picks. AddPicked writes it, and picked_ holds the real list, so
  // typing here would change nothing that is exported.
  cboFromCode->setReadOnly(true);
  cboFromCode->setEnabled(false);
  btnPick = new QToolButton(gb);
  btnPick->setObjectName(QStringLiteral("btnPick"));
  btnPick->setText(QStringLiteral("..."));
  btnPick->setEnabled(false);
  auto* pickRow = new QHBoxLayout;
  pickRow->setContentsMargins(0, 0, 0, 0);
  pickRow->addWidget(cboFromCode, 1);
  pickRow->addWidget(btnPick);
  QHBoxLayout* pathRow = MakeFileBox(edtDataBase, btnDataBase, gb);
  g->addWidget(new QLabel(rngClass->Caption(), gb), 0, 0);
  g->addWidget(rngClass, 0, 1);
  g->addWidget(chkMultiSel, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("Student ID"), gb), 1, 0);
  g->addLayout(pickRow, 1, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Path"), gb), 2, 0);
  g->addLayout(pathRow, 2, 1, 1, 2);

  tsFormat = new QTabBar(this);
  tsFormat->setObjectName(QStringLiteral("tsFormat"));
  // The captions double as keys: TabKind compares them word for word. A caption changed here must
  // be changed there too, or its tab is taken for HEM.
  for (const QString& t : kTabs) tsFormat->addTab(t);

  // The HEM panel.
  gbHem = new QGroupBox(this);
  gbHem->setObjectName(QStringLiteral("gbHem"));
  auto* h = new QGridLayout(gbHem);
  edtNewStuID = new QLineEdit(gbHem);
  edtNewStuID->setObjectName(QStringLiteral("edtNewStuID"));
  edtNewStuID->setMaxLength(10);
  UpperCase(edtNewStuID);
  chkCDesc2 = new QCheckBox(QStringLiteral("Use Class Desc."), gbHem);
  chkCDesc2->setObjectName(QStringLiteral("chkCDesc2"));
  h->addWidget(new QLabel(QStringLiteral("Starting ID for Student (Import from HEM)"), gbHem), 0, 0);
  h->addWidget(edtNewStuID, 0, 1);
  h->addWidget(chkCDesc2, 1, 1);
  h->setColumnStretch(2, 1);

  // The SAP and TOV panel: the tests' months and exam codes, the TOV row and the paper slots.
  gbSap = new QGroupBox(this);
  gbSap->setObjectName(QStringLiteral("gbSap"));
  auto* sap = new QGridLayout(gbSap);
  gbTest = new QGroupBox(gbSap);
  gbTest->setObjectName(QStringLiteral("gbTest"));
  auto* tg = new QGridLayout(gbTest);
  // Blank comes first, then "0", then "01" to "12", so month m sits at index m + 1: March is "03"
  // at index 4. The codes below have no "0" entry, so code k sits at index k.
  QStringList months{QString(), QStringLiteral("0")};
  for (int m = 1; m <= 12; ++m) months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
  QStringList kods{QString()};
  for (int k = 1; k <= 17; ++k) kods << QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
  // Rows 0 to 5 are the tests and row 6 is the TOV row. The last pair belongs to gbSap and not to
  // gbTest, because tsFormatChange disables gbTest on the TOV tab and would otherwise disable that
  // pair as well. The object names count from 1, so the TOV boxes are cboMon7 and cboKod7.
  for (int t = 0; t < 7; ++t) {
    QWidget* parent = t < 6 ? static_cast<QWidget*>(gbTest) : gbSap;
    cboMon[t] = new QComboBox(parent);
    cboMon[t]->setObjectName(QStringLiteral("cboMon%1").arg(t + 1));
    cboMon[t]->addItems(months);
    cboKod[t] = new QComboBox(parent);
    cboKod[t]->setObjectName(QStringLiteral("cboKod%1").arg(t + 1));
    cboKod[t]->addItems(kods);
  }
  tg->addWidget(new QLabel(QStringLiteral("Month"), gbTest), 0, 1);
  tg->addWidget(new QLabel(QStringLiteral("Code"), gbTest), 0, 2);
  for (int t = 0; t < 6; ++t) {
    tg->addWidget(new QLabel(QStringLiteral("Test # %1").arg(t + 1), gbTest), t + 1, 0);
    tg->addWidget(cboMon[t], t + 1, 1);
    tg->addWidget(cboKod[t], t + 1, 2);
  }
  sap->addWidget(gbTest, 0, 0, 1, 3);
  sap->addWidget(new QLabel(QStringLiteral("TOV"), gbSap), 1, 0);
  sap->addWidget(cboMon[6], 1, 1);
  sap->addWidget(cboKod[6], 1, 2);
  auto* slotBox = new QGroupBox(QStringLiteral("Subject Code"), gbSap);
  auto* sg = new QGridLayout(slotBox);
  for (int k = 0; k < 7; ++k) {
    cboMP[k] = new QComboBox(slotBox);
    cboMP[k]->setObjectName(QStringLiteral("cboMP%1").arg(k + 1, 2, 10, QLatin1Char('0')));
    // The entry's text is the subject and its data the paper; ExamCriteria reads the two apart
    // again, so both must be set here.
    for (const auto& p : TExamFiles::Papers()) cboMP[k]->addItem(p.first, p.second);
    // Each slot starts at its own default, MP01 at the first and MP07 at the last. A default that
    // is not among the papers gives index -1, which leaves the slot with nothing selected.
    cboMP[k]->setCurrentIndex(cboMP[k]->findText(TExamFiles::DefaultSlots()[static_cast<size_t>(k)]));
    sg->addWidget(new QLabel(QStringLiteral("MP%1").arg(k + 1, 2, 10, QLatin1Char('0')), slotBox), k, 0);
    sg->addWidget(cboMP[k], k, 1);
  }
  sap->addWidget(slotBox, 0, 3, 3, 1);
  chkCDesc = new QCheckBox(QStringLiteral("Use Class Desc."), gbSap);
  chkCDesc->setObjectName(QStringLiteral("chkCDesc"));
  sap->addWidget(chkCDesc, 2, 0, 1, 3);

  // E-Nilam: the activity codes that stand for the file's four activities.
  gbNlm = new QGroupBox(QStringLiteral("Activity"), this);
  gbNlm->setObjectName(QStringLiteral("gbNlm"));
  auto* nlm = new QGridLayout(gbNlm);
  const std::array<std::pair<const char*, const char*>, 4> activities{
      {{"cboStory", "Bercerita"}, {"cboDiscuss", "Bicara"}, {"cboRead", "Baca Bersama"}, {"cboBorrow", "Pinjam Buku"}}};
  // The position in this array is what ties a box to its activity. NilamRequest passes the four
  // texts on in the same order, so reordering the rows would assign the codes to other activities.
  for (std::size_t i = 0; i < activities.size(); ++i) {
    auto* c = new TLookupCombo(gbNlm);
    c->setObjectName(QLatin1String(activities[i].first));
    c->Caption = QStringLiteral("Lookup Activity");
    c->NotFoundLabel = QStringLiteral("Code");
    c->Edit()->setMaxLength(6);
    UpperCase(c->Edit());
    c->setMaximumWidth(160);
    // The lookup table is attached only when there is a connection; without one the box is still
    // created, so cboActivity never holds a null pointer for NilamRequest.
    if (main_.db && main_.db->Connected()) {
      qv::widgets::Guarded([this] { main_.OpenOrRefresh({main_.tblActivity}); });
      c->SetLookupTable(main_.tblActivity);
      c->LookupField = QStringLiteral("Code");
      c->Selected = {{QStringLiteral("Code"), 10, QStringLiteral("Code")},
                     {QStringLiteral("Description"), 35, QStringLiteral("Description")}};
    }
    auto* label = new QLabel(QLatin1String(activities[i].second), gbNlm);
    label->setBuddy(c);
    nlm->addWidget(label, int(i), 0);
    nlm->addWidget(c, int(i), 1);
    cboActivity[i] = c;
  }
  nlm->setColumnStretch(2, 1);

  btnImport = new QPushButton(QStringLiteral("Import"), this);
  btnImport->setObjectName(QStringLiteral("btnImport"));
  btnExport = new QPushButton(QStringLiteral("Export"), this);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  btnExport->setDefault(true);
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  // Keeps Close from taking over the Enter key from Export when it gets the focus.
  btnClose->setAutoDefault(false);

  auto* lay = new QVBoxLayout(this);
  lay->addWidget(gb);
  lay->addWidget(tsFormat);
  // The three panels share one column of the layout. tsFormatChange shows one of them at a time,
  // and the hidden ones take up no room.
  lay->addWidget(gbHem);
  lay->addWidget(gbSap);
  lay->addWidget(gbNlm);
  lay->addLayout(qv::widgets::ButtonRow({btnImport, btnExport, btnClose}));

  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  connect(chkMultiSel, &QCheckBox::clicked, this, [this] { chkMultiSelClick(); });
  // pickStudents has no guard of its own, so the call is wrapped here. The export and import
  // handlers wrap their own bodies instead.
  connect(btnPick, &QToolButton::clicked, this, [this] { qv::widgets::Guarded([this] { pickStudents(); }); });
  connect(btnDataBase, &QToolButton::clicked, this, [this] { edtDataBaseCustomDlg(); });
  // Connected only after the tabs and panels exist: adding the first tab already makes it current,
  // and the handler would then meet panels that are still null.
  connect(tsFormat, &QTabBar::currentChanged, this, [this] { tsFormatChange(); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  // No tab change has been reported yet, so the first state of panels, buttons and path is set by
  // hand.
  tsFormatChange();
}

// Covers a window that is deleted without having been closed. After a normal close the connection
// is already gone and the call does nothing.
TfrmEx2Txt::~TfrmEx2Txt() { closeHem(); }

// Can be called any number of times, as it returns when the connection is not registered. The
// false argument fetches the connection without opening it. The handle is a temporary that ends
// with its statement, because Qt expects no handle to be left when removeDatabase is called.
void TfrmEx2Txt::closeHem() {
  if (!QSqlDatabase::contains(hemName_)) return;
  QSqlDatabase::database(hemName_, false).close();
  QSqlDatabase::removeDatabase(hemName_);
}

// A closed window may live on as an object, so HEM is let go here and not only in the destructor.
void TfrmEx2Txt::closeEvent(QCloseEvent* e) {
  closeHem();
  Tfrm::closeEvent(e);
}

// Goes by the caption and not by the number, so tabs can be reordered freely. An index outside the
// bar, such as -1 for no current tab, has an empty caption and counts as HEM.
TfrmEx2Txt::TTab TfrmEx2Txt::TabKind(int index) const {
  const QString text = tsFormat->tabText(index);
  if (text == u"SAP") return TTab::Sap;
  if (text == u"TOV") return TTab::Tov;
  if (text == u"E-Nilam") return TTab::Nilam;
  return TTab::Hem;
}

TfrmEx2Txt::TTab TfrmEx2Txt::ActiveTab() const { return TabKind(tsFormat->currentIndex()); }

// Looks for the tab of the wanted kind. If that changes the current tab, the bar's signal runs
// tsFormatChange, so panels and path follow without a call here.
void TfrmEx2Txt::SetActiveTab(TTab tab) {
  for (int i = 0; i < tsFormat->count(); ++i)
    if (TabKind(i) == tab) tsFormat->setCurrentIndex(i);
}

// SAP and TOV share one base name, so exports of both into the same folder use the same main file.
// The name depends on the active tab, which is why a tab change must rebuild the path.
QString TfrmEx2Txt::MainFileBase() const {
  switch (ActiveTab()) {
    case TTab::Hem: return QStringLiteral("TMURID");
    case TTab::Sap: case TTab::Tov: return QStringLiteral("DPelPep");
    case TTab::Nilam: return QStringLiteral("TPERI");
  }
  return {};
}

QString TfrmEx2Txt::FileName() const { return edtDataBase->text(); }

// Keeps the folder as given and shows the main file in it: on Windows, C:/out on the HEM tab is
// shown as C:\out\TMURID.TXT. An empty folder empties the box, and btnExportClick reads that as no
// folder chosen.
void TfrmEx2Txt::SetFolder(const QString& folder) {
  folder_ = folder;
  edtDataBase->setText(folder_.isEmpty() ? QString()
                                         : QDir::toNativeSeparators(QDir(folder_).filePath(MainFileBase() + QStringLiteral(".TXT"))));
}

// Brings the window in line with the active tab. Only HEM can import. SAP and TOV share a panel,
// but on TOV the six test rows are visible and disabled. Setting the same folder again at the end
// renews the file name, which differs between tabs.
void TfrmEx2Txt::tsFormatChange() {
  const TTab tab = ActiveTab();
  btnImport->setEnabled(tab == TTab::Hem);
  gbHem->setVisible(tab == TTab::Hem);
  gbSap->setVisible(tab == TTab::Sap || tab == TTab::Tov);
  gbTest->setEnabled(tab == TTab::Sap);
  gbNlm->setVisible(tab == TTab::Nilam);
  SetFolder(folder_);
}

// Starts at the folder chosen before, else at the session's data path. Cancelling, or accepting
// with no folder, keeps the current one.
void TfrmEx2Txt::edtDataBaseCustomDlg() {
  TfrmSetPath dlg(folder_.isEmpty() ? main_.Session.DataPath : folder_, MainFileBase(), this);
  if (dlg.exec() != QDialog::Accepted) return;
  if (const QString chosen = dlg.Folder(); !chosen.isEmpty()) SetFolder(chosen);
}

// Enables either the class range or the pick list, never both, and moves the focus to the one
// enabled. It hangs on the clicked signal, which comes after the box has changed, so isChecked
// gives the new state; a setChecked from code does not run it.
void TfrmEx2Txt::chkMultiSelClick() {
  picked_.clear();
  cboFromCode->clear();
  const bool multi = chkMultiSel->isChecked();
  cboFromCode->setEnabled(multi);
  btnPick->setEnabled(multi);
  rngClass->setEnabled(!multi);
  if (multi) btnPick->setFocus();
  else rngClass->FromCombo()->setFocus();
}

// Adds to the earlier picks in the order chosen, without blanks or repeats: A1,A2 followed by
// A2,A3 gives A1,A2,A3. Outside Multi Selection the codes are ignored.
void TfrmEx2Txt::AddPicked(const QStringList& codes) {
  if (!chkMultiSel->isChecked()) return;
  for (const QString& c : codes)
    if (!c.isEmpty() && !picked_.contains(c)) picked_ << c;
  cboFromCode->setText(picked_.join(u','));
}

void TfrmEx2Txt::pickStudents() {
  if (!main_.db || !main_.db->Connected()) return;
  SqlQuery q;
  q.SetConnection(main_.db);
  // Offers only students with no QDate and a GYear of 0. Code must stay the first column here and
  // in the lookup columns below, since the picked rows are read by position 0.
  q.SetSQL(QStringLiteral("SELECT Code, Name FROM Student WHERE QDate IS NULL AND GYear = 0 ORDER BY Code"));
  q.Open();
  TLookupDialogOptions opts;
  opts.Selected = {{QStringLiteral("CODE"), 12, QStringLiteral("Code")}, {QStringLiteral("NAME"), 40, QStringLiteral("Name")}};
  opts.Caption = QStringLiteral("Student ID");
  opts.MultiSelect = true;
  QVariantList values;
  QStringList names;
  QList<QVariantList> rows;
  if (!ShowLookupDialog(&q, opts, values, names, &rows)) return;
  QStringList codes;
  for (const QVariantList& row : rows) codes << row.value(0).toString();
  AddPicked(codes);
}

// Carries the class range and the picks together, with MultiSel to tell which of them counts.
TEx2TxtSelection TfrmEx2Txt::Selection() const {
  TEx2TxtSelection s;
  s.FromClass = rngClass->From();
  s.ToClass = rngClass->To();
  s.MultiSel = chkMultiSel->isChecked();
  s.Codes = picked_;
  return s;
}

// One index serves two things here: for months and codes 0 to 5 are the tests and 6 is the TOV
// row, while for the subject slots 0 to 6 are MP01 to MP07. The test rows are filled in on the TOV
// tab as well, so Tov has to tell the tabs apart.
TExamCriteria TfrmEx2Txt::ExamCriteria() const {
  TExamCriteria c;
  c.Tov = ActiveTab() == TTab::Tov;
  for (size_t t = 0; t < 7; ++t) {
    c.Month[t] = qv::widgets::CurrentDesignText(cboMon[t]);
    c.Code[t] = qv::widgets::CurrentDesignText(cboKod[t]);
    c.SlotSubject[t] = qv::widgets::CurrentDesignText(cboMP[t]);
    c.SlotPaper[t] = cboMP[t]->currentData().toString();
  }
  c.ClassDesc = chkCDesc->isChecked();
  c.Encoding = ExchangeEncoding();
  const QDate work = main_.Session.Today();
  c.Year = work.year();
  return c;
}

// Checks first and reads afterwards: the picks or the class range, then the connection, then the
// folder. A throw or return at any of these steps leaves before a file is written.
void TfrmEx2Txt::btnExportClick() {
  qv::widgets::Guarded([this] {
    const TEx2TxtSelection sel = Selection();
    if (sel.MultiSel && sel.Codes.isEmpty()) throw EQuorvelError(QStringLiteral("No Record to print !!!"));
    if (!sel.MultiSel) rngClass->Validate();
    if (!main_.db) return;
    if (FileName().isEmpty())
      throw EQuorvelError(QStringLiteral("Choose the folder to export to first (the \"...\" button beside Path)."));
    // E-Nilam leaves early because its exporter takes the selection itself and shows its own
    // progress and result.
    if (ActiveTab() == TTab::Nilam) {
      exportNilam(sel);
      return;
    }
    QList<QSqlRecord> students;
    {
      // The inner block destroys the wait window as soon as reading ends, so it does not stand in
      // the way of the message that may follow.
      TfrmWaitDlg wait(this);
      wait.show();
      students = ReadEx2TxtSelection(*main_.db, sel);
    }
    if (students.isEmpty()) {
      ShowInfo(QStringLiteral("No record to export !"));
      return;
    }
    const QStringConverter::Encoding encoding = ExchangeEncoding();
    QString note;
    switch (ActiveTab()) {
      case TTab::Hem: {
        THemFiles files(*main_.db);
        THemFiles::TOptions o;
        // HEM has its own class description box, chkCDesc2; SAP and TOV read chkCDesc through
        // ExamCriteria. Ticking one does not affect the other.
        o.ClassDesc = chkCDesc2->isChecked();
        o.WorkDate = main_.Session.Today();
        files.Build(students, o);
        files.Write(folder_, encoding);
        break;
      }
      case TTab::Sap:
      case TTab::Tov: {
        TExamFiles files(*main_.db);
        // Build comes before Write, so an error while gathering the data ends the export before
        // Write is reached.
        files.Build(students, ExamCriteria());
        files.Write(folder_, encoding);
        // Left-out standards do not stop the export; they are added to the closing message, joined
        // with commas.
        if (!files.SkippedStandards().isEmpty())
          note = QStringLiteral("\nStandard %1 has no Head Count settings: its classes were left out.")
                     .arg(files.SkippedStandards().join(QStringLiteral(", ")));
        break;
      }
      case TTab::Nilam: return;  // written above
    }
    ShowInfo(QStringLiteral("Export completed !") + note);
  });
}

// Gathers the request from the selection and the window. The activity codes are trimmed, so a box
// of blanks counts as empty. School code and name come from the first Company row; with no row or
// no connection they keep the values the request starts with.
TENilamRequest TfrmEx2Txt::NilamRequest(const TEx2TxtSelection& sel) const {
  TENilamRequest r;
  r.FromClass = sel.FromClass;
  r.ToClass = sel.ToClass;
  r.Picked = sel.MultiSel;
  r.StudentCodes = sel.Codes;
  r.Folder = folder_;
  r.Activities = {cboActivity[0]->Text().trimmed(), cboActivity[1]->Text().trimmed(), cboActivity[2]->Text().trimmed(),
                  cboActivity[3]->Text().trimmed()};
  r.Place = TENilamPlace::Read();
  if (main_.db && main_.db->Connected()) {
    QSqlQuery q = main_.db->Execute(QStringLiteral("SELECT FIRST 1 Roc_No, Name FROM Company"));
    if (q.next()) {
      r.SchoolCode = q.value(0).toString().trimmed();
      r.SchoolName = q.value(1).toString().trimmed();
    }
  }
  r.WorkYear = main_.Session.Today().year();
  return r;
}

// Runs inside the guard of btnExportClick, which has already checked that main_.db is set. The
// progress window is closed before the result is shown, so that the message stands alone.
void TfrmEx2Txt::exportNilam(const TEx2TxtSelection& sel) {
  TProgressDlg progress(this);
  progress.SetCaption(QStringLiteral("E-Nilam"));
  progress.Show();
  const TENilamResult result = ExportENilamFiles(
      *main_.db, NilamRequest(sel), [&](const QString& status, int percent) { progress.SetStatus(status, percent); });
  progress.Close();
  ShowInfo(result.Message());
}

// Imports by class range only; the picks play no part. The order is check, preview, question, then
// store, and each return before Run leaves the school's data as it was.
void TfrmEx2Txt::btnImportClick() {
  qv::widgets::Guarded([this] {
    if (!main_.db) return;
    THemImportCriteria c;
    c.FromClass = rngClass->From();
    c.ToClass = rngClass->To();
    c.StartID = edtNewStuID->text().trimmed();
    if (const QString fault = THemImport::CheckClasses(c); !fault.isEmpty()) throw EQuorvelError(fault);
    // The connection is opened under hemName_, the name closeHem looks for, so it is released when
    // the window closes.
    THemImport import(*main_.db, OpenHemDataSource(hemName_), main_.Session);
    // HEM is read and counted against the school before the clerk is asked: nothing is stored yet.
    THemPreview preview;
    {
      TfrmWaitDlg wait(this);
      wait.show();
      preview = import.Preview(c);
    }
    // With nothing to change the clerk gets a count and no question. Repeated rows are taken off
    // first: 120 rows with 5 repeated are reported as 115 pupils. When some pupils have no class,
    // the message counts those already there separately and adds the line about the classes.
    if (!preview.Changes()) {
      if (preview.NoClass.isEmpty())
        ShowInfo(QStringLiteral("Nothing to import: HEM holds %1 pupils of classes %2 to %3, all already in the school "
                                "with the same data.")
                     .arg(preview.Rows - preview.Repeated)
                     .arg(c.FromClass, c.ToClass));
      else
        ShowInfo(QStringLiteral("Nothing to import: HEM holds %1 pupils of classes %2 to %3; %4 already in the school "
                                "with the same data.\n")
                     .arg(preview.Rows - preview.Repeated)
                     .arg(c.FromClass, c.ToClass)
                     .arg(preview.There) +
                 THemImport::NoClassLine(preview.NoClass));
      return;
    }
    // A starting ID is asked for only when pupils are to be added.
    if (preview.New > 0)
      if (const QString fault = THemImport::Check(c); !fault.isEmpty()) throw EQuorvelError(fault);
    // Leave is the starting choice, so existing records are marked for updating only after an
    // explicit Yes.
    THemExisting existing = THemExisting::Leave;
    if (preview.Differ > 0 || preview.ParentsDiffer > 0) {
      // Asked when pupils or parents differ from the school's data. Yes updates them, No goes on
      // with Leave, and Cancel stops the import. With no differences there is nothing to choose,
      // so the other branch offers only OK and Cancel.
      const int answer = MessageDlg(TMsgKind::Confirmation, import.Question(c, preview),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      if (answer == QMessageBox::Cancel || (answer != QMessageBox::Yes && answer != QMessageBox::No)) return;
      if (answer == QMessageBox::Yes) existing = THemExisting::Update;
    } else if (MessageDlg(TMsgKind::Information, import.Question(c, preview), QMessageBox::Ok | QMessageBox::Cancel) !=
               QMessageBox::Ok) {
      return;
    }
    {
      TfrmWaitDlg wait(this);
      wait.show();
      import.Run(c, existing);
    }
    QStringList notes = import.Summary();
    const QStringList& addresses = import.AddressNotes();
    // At most ten address notes are listed, to keep the message readable. With 13 of them, ten are
    // shown and the next line says 3 more.
    notes << addresses.mid(0, 10);
    if (addresses.size() > 10) notes << QStringLiteral("... and %1 more addresses that do not fit.").arg(addresses.size() - 10);
    notes << import.UnknownClassNotes();
    notes << import.UnmappedCodeNotes();
    notes << import.TextNotes();
    // Added only when there is one, since an empty note would leave a blank line at the end of the
    // message.
    if (!import.RegDateNote().isEmpty()) notes << import.RegDateNote();
    ShowInfo(QStringLiteral("Import completed !\n") + notes.join(u'\n'));
  });
}
