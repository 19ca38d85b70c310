/*
 * Exports chosen columns of students, parents or teachers to a spreadsheet or CSV file. The tab
 * index links the parts: it selects the column list, the code range and the kind of record. On
 * export the path box is resolved to a full file name, the ticks and ranges become one set of
 * criteria, and data_ opens the records before writing them. folder_ remembers the last usable
 * folder, typed or chosen, and the proposed file name is rebuilt from it when the tab or file type
 * changes.
 */
#include "kdEx2exc.h"

#include <QDir>
#include <QFileInfo>

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "exchange/PortalFrm.h"
#include "framework/FileBox.h"
#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/SqlFuc.h"
#include "framework/WaitDlg.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"
#include "framework/Translat.h"
#include "platform/widgets/Translatable.h"

namespace {
using Page = TEx2excCriteria::Page;

// Builds a page's tick list, flowing down and wrapping into further columns. The width allows 200
// pixels a column, so 5 columns ask for at least 1000.
QListWidget* FieldList(const QString& name, Page page, int columns, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setFlow(QListView::TopToBottom);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  list->setSpacing(2);
  list->setMinimumWidth(columns * 200);
  list->setMinimumHeight(360);
  // Each field shows its label in the language of the interface and keeps its column's name.
  for (const QString& field : TEx2excData::FieldNames(page)) {
    QListWidgetItem* item = qv::widgets::AddFixedItem(list, TEx2excData::FieldLabel(page, field), field);
    // The items can be ticked but not selected, so no highlight suggests a choice that Criteria
    // would not read.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    // An item shows a tick box only once it has a check state, so even the unticked state must be
    // set.
    item->setCheckState(Qt::Unchecked);
  }
  return list;
}

// Makes one end of a code range. Name is always the second lookup column, so the table passed in
// must have a field of that name as well as the code field.
TLookupCombo* CodeCombo(const QString& name, Dataset* table, const QString& field, const QString& title, QWidget* parent) {
  auto* c = new TLookupCombo(parent);
  c->setObjectName(name);
  c->LookupField = field;
  c->UnboundDisplayLabel = title;
  c->Selected = {{field, 14, title}, {QStringLiteral("Name"), 40, QStringLiteral("Name")}};
  c->Caption = QStringLiteral("Lookup ") + title;
  c->SetLookupTable(table);
  c->Validation = false;  // a range end need not be on file
  return c;
}

// Each entry carries its status value as data. Criteria reads that value and not the caption, so
// the wording can change without changing the filter. Current, added first, is the starting
// choice.
QComboBox* StatusBox(const QString& name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItem(QStringLiteral("Current"), int(TEx2excCriteria::Status::Current));
  box->addItem(QStringLiteral("Quit"), int(TEx2excCriteria::Status::Quit));
  box->addItem(QStringLiteral("ALL"), int(TEx2excCriteria::Status::All));
  qv::widgets::SetFixedItems(box);
  return box;
}

// Fills both ends of a range with the lowest and highest key: codes 1A, 1B and 5C give 1A to 5C.
// Without a connection the boxes are left as they are, and a missing key gives an empty end.
void Preset(DbConnection* db, const QString& table, const QString& key, const QString& where, TLookupComboDlg* from,
            TLookupComboDlg* to) {
  if (!db || !db->Connected()) return;
  const QVariantList mm = GetMinMaxKey(*db, table, key, where);
  from->Edit()->setText(mm.value(0).toString().trimmed());
  to->Edit()->setText(mm.value(1).toString().trimmed());
}
}  // namespace

TfrmEx2exc::TfrmEx2exc(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main), data_(main.db, main.Session) {
  setObjectName(QStringLiteral("frmEx2exc"));
  setWindowTitle(QStringLiteral("Export to Excel"));
  // The tables are opened before the combos that look codes up in them are created.
  if (main_.db && main_.db->Connected())
    qv::widgets::Guarded([this] { main_.OpenOrRefresh({main_.tblSysCnf, main_.tblClass, main_.sqlStu, main_.sqlTch, main_.sqlParent}); });

  pgeFile = new QTabWidget(this);
  pgeFile->setObjectName(QStringLiteral("pgeFile"));
  // Adds a tab with the column list on top and returns the empty grid below it for the filter
  // rows. The order of these calls sets the tab index, which currentList switches on and Criteria
  // casts to a Page, so a new tab must not be put in between.
  auto page = [this](const QString& name, const QString& caption, QListWidget* list) {
    auto* w = new QWidget(pgeFile);
    w->setObjectName(name);
    auto* v = new QVBoxLayout(w);
    v->addWidget(list);
    auto* g = new QGridLayout;
    v->addLayout(g);
    pgeFile->addTab(w, caption);
    return g;
  };
  auto add = [](QGridLayout* g, int row, const QString& caption, QLayout* l) {
    g->addWidget(new QLabel(caption), row, 0);
    g->addLayout(l, row, 1);
  };

  chkStu = FieldList(QStringLiteral("chkStu"), Page::Student, 5, this);
  QGridLayout* gs = page(QStringLiteral("tsStu"), QStringLiteral("Student"), chkStu);
  cboFromClass = portalfrm::ClassCombo(main_, QStringLiteral("cboFromClass"), this);
  cboToClass = portalfrm::ClassCombo(main_, QStringLiteral("cboToClass"), this);
  cboFromCode = CodeCombo(QStringLiteral("cboFromCode"), main_.sqlStu, QStringLiteral("Code"), QStringLiteral("Student ID"), this);
  cboToCode = CodeCombo(QStringLiteral("cboToCode"), main_.sqlStu, QStringLiteral("Code"), QStringLiteral("Student ID"), this);
  cboStatus = StatusBox(QStringLiteral("cboStatus"), this);
  add(gs, 0, QStringLiteral("Class"), portalfrm::Row({cboFromClass, new QLabel(QStringLiteral("To")), cboToClass}));
  add(gs, 1, QStringLiteral("Student ID"), portalfrm::Row({cboFromCode, new QLabel(QStringLiteral("To")), cboToCode}));
  add(gs, 2, QStringLiteral("Status"), portalfrm::Row({cboStatus}));

  chkPrt = FieldList(QStringLiteral("chkPrt"), Page::Parents, 3, this);
  QGridLayout* gp = page(QStringLiteral("tsPrt"), QStringLiteral("Parents"), chkPrt);
  cboFromPrt = CodeCombo(QStringLiteral("cboFromPrt"), main_.sqlParent, QStringLiteral("IcNo"), QStringLiteral("IC No"), this);
  cboToPrt = CodeCombo(QStringLiteral("cboToPrt"), main_.sqlParent, QStringLiteral("IcNo"), QStringLiteral("IC No"), this);
  add(gp, 0, QStringLiteral("IC No"), portalfrm::Row({cboFromPrt, new QLabel(QStringLiteral("To")), cboToPrt}));

  chkTch = FieldList(QStringLiteral("chkTch"), Page::Teacher, 2, this);
  QGridLayout* gt = page(QStringLiteral("tsTch"), QStringLiteral("Teacher"), chkTch);
  cboFromTch = CodeCombo(QStringLiteral("cboFromTch"), main_.sqlTch, QStringLiteral("Code"), QStringLiteral("Teacher ID"), this);
  cboToTch = CodeCombo(QStringLiteral("cboToTch"), main_.sqlTch, QStringLiteral("Code"), QStringLiteral("Teacher ID"), this);
  cboTchSta = StatusBox(QStringLiteral("cboTchSta"), this);
  add(gt, 0, QStringLiteral("Teacher ID"), portalfrm::Row({cboFromTch, new QLabel(QStringLiteral("To")), cboToTch}));
  add(gt, 1, QStringLiteral("Status"), portalfrm::Row({cboTchSta}));

  QGroupBox* rgrpFile = MakeFileTypeBox(rbXls, rbCsv, this);
  edtDataBase = new QLineEdit(this);
  btnDataBase = new QToolButton(this);
  NameFileBox(edtDataBase, btnDataBase);
  edtDataBase->setReadOnly(false);  // a path may be typed as well as chosen
  btnExport = new QPushButton(QStringLiteral("Export"), this);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  btnExport->setDefault(true);
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);

  auto* lay = new QVBoxLayout(this);
  lay->addWidget(pgeFile);
  lay->addWidget(rgrpFile);
  auto* fileRow = portalfrm::Row({new QLabel(QStringLiteral("Database Name")), edtDataBase, btnDataBase});
  lay->addLayout(fileRow);
  lay->addLayout(qv::widgets::ButtonRow({btnExport, btnClose}));

  // The ranges start at the lowest and highest codes on file.
  qv::widgets::Guarded([this] {
    Preset(main_.db, QStringLiteral("Class"), QStringLiteral("Code"), {}, cboFromClass, cboToClass);
    // Only students with GYear 0 count towards the proposed range; a code outside it can still be
    // entered.
    Preset(main_.db, QStringLiteral("Student"), QStringLiteral("Code"), QStringLiteral("GYear=0"), cboFromCode, cboToCode);
    Preset(main_.db, QStringLiteral("Parent"), QStringLiteral("IcNo"), {}, cboFromPrt, cboToPrt);
    Preset(main_.db, QStringLiteral("Teacher"), QStringLiteral("Code"), {}, cboFromTch, cboToTch);
  });

  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  connect(btnDataBase, &QToolButton::clicked, this, [this] { qv::widgets::Guarded([this] { edtDataBaseCustomDlg(); }); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  // Watching one radio button is enough: it toggles both when it is chosen and when CSV replaces
  // it.
  connect(rbXls, &QRadioButton::toggled, this, [this] { rebuildFileName(); });
  connect(pgeFile, &QTabWidget::currentChanged, this, [this] { rebuildFileName(); });
  // Comes when the clerk presses Enter or leaves the box, so folder_ is not updated from
  // half-typed paths.
  connect(edtDataBase, &QLineEdit::editingFinished, this, [this] { typedPath(); });
}

TfrmEx2exc::~TfrmEx2exc() = default;

// The index follows the order in which the tabs were added. The default also covers -1, in step
// with Criteria, which treats no current tab as the student page.
QListWidget* TfrmEx2exc::currentList() const {
  switch (pgeFile->currentIndex()) {
    case 1: return chkPrt;
    case 2: return chkTch;
    default: return chkStu;
  }
}

// Collects the ticked columns in list order, not in the order of ticking, with the range of the
// active page only. The other pages' entries are not read.
TEx2excCriteria TfrmEx2exc::Criteria() const {
  TEx2excCriteria c;
  c.Sheet = static_cast<Page>(std::max(0, pgeFile->currentIndex()));
  QListWidget* list = currentList();
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) {
      c.Fields << list->item(i)->data(Qt::UserRole).toString();
      // Headings are keyed by the column name in capitals, so Name is filed under NAME with the
      // label shown in the list. A lookup must use capitals too.
      c.Headings.insert(c.Fields.last().toUpper(), list->item(i)->text());
    }
  switch (c.Sheet) {
    case Page::Student:
      c.FromClass = cboFromClass->Text().trimmed();
      c.ToClass = cboToClass->Text().trimmed();
      c.FromCode = cboFromCode->Text().trimmed();
      c.ToCode = cboToCode->Text().trimmed();
      c.Standing = static_cast<TEx2excCriteria::Status>(cboStatus->currentData().toInt());
      break;
    case Page::Parents:
      c.FromCode = cboFromPrt->Text().trimmed();
      c.ToCode = cboToPrt->Text().trimmed();
      break;
    case Page::Teacher:
      c.FromCode = cboFromTch->Text().trimmed();
      c.ToCode = cboToTch->Text().trimmed();
      c.Standing = static_cast<TEx2excCriteria::Status>(cboTchSta->currentData().toInt());
      break;
  }
  c.Csv = rbCsv->isChecked();
  // The words for the sexes start as the criteria's own defaults and are replaced here by their
  // translation, so the file follows the interface language.
  c.Male = TranslatedText(c.Male);
  c.Female = TranslatedText(c.Female);
  return c;
}

// Ticks or clears a column by its name, not its label, ignoring case. It works on the active tab
// only, and a name not in the list changes nothing.
void TfrmEx2exc::Tick(const QString& field, bool on) {
  QListWidget* list = currentList();
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0)
      list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Does nothing until a folder is known. After that it replaces the whole text of the box, a typed
// file name included, with the name made from folder, tab caption and file type.
void TfrmEx2exc::rebuildFileName() {
  if (folder_.isEmpty()) return;
  edtDataBase->setText(TEx2excData::FileName(folder_, pgeFile->tabText(pgeFile->currentIndex()), rbCsv->isChecked()));
}

void TfrmEx2exc::SetFolder(const QString& folder) {
  folder_ = folder;
  rebuildFileName();
}

// The folder of a typed path: the path itself when it is a folder, else the folder it names a
// file in (empty when that is no folder).
namespace {
// C:/out/list.csv gives C:/out if that folder exists. A bare list.csv has "." as its path, which
// means the program's current folder, so callers put the data path in front of relative names
// first.
QString FolderOf(const QString& path) {
  if (path.isEmpty()) return {};
  if (QFileInfo(path).isDir()) return path;
  const QString parent = QFileInfo(path).path();
  return QFileInfo(parent).isDir() ? parent : QString();
}
}  // namespace

// Turns the box into a full file name without changing the box. With data path D:/school and CSV
// chosen, "out" becomes D:/school/out; if that is a folder the proposed name is used inside it,
// otherwise the file is D:\school\out.csv on Windows.
QString TfrmEx2exc::ExportFile() const {
  QString typed = QDir::fromNativeSeparators(edtDataBase->text().trimmed());
  if (typed.isEmpty()) return {};
  if (QDir::isRelativePath(typed) && !main_.Session.DataPath.isEmpty()) typed = QDir(main_.Session.DataPath).filePath(typed);
  const bool csv = rbCsv->isChecked();
  // A closing slash means a folder even when none exists there; btnExportClick then reports it as
  // missing instead of writing a file of that name.
  if (QFileInfo(typed).isDir() || typed.endsWith(u'/'))
    return TEx2excData::FileName(typed, pgeFile->tabText(pgeFile->currentIndex()), csv);
  // Only a name without an ending gets one. A typed ending stays whatever type is chosen, and
  // "marks.v2" already counts as having one.
  if (QFileInfo(typed).suffix().isEmpty()) typed += csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
  return QDir::toNativeSeparators(typed);
}

// Remembers the folder of a typed path for later proposals and leaves the text alone. If the
// folder does not exist, the earlier one is kept.
void TfrmEx2exc::typedPath() {
  QString typed = QDir::fromNativeSeparators(edtDataBase->text().trimmed());
  if (typed.isEmpty()) return;
  if (QDir::isRelativePath(typed) && !main_.Session.DataPath.isEmpty()) typed = QDir(main_.Session.DataPath).filePath(typed);
  if (const QString folder = FolderOf(typed); !folder.isEmpty()) folder_ = folder;
}

void TfrmEx2exc::edtDataBaseCustomDlg() {
  // The chooser opens at the folder in the box, else the one chosen before, else the school's.
  QString start = FolderOf(QDir::fromNativeSeparators(ExportFile()));
  if (start.isEmpty()) start = folder_;
  if (start.isEmpty()) start = main_.Session.DataPath;
  const QString chosen = portalfrm::PickFolder(start, this);
  // An empty answer keeps both folder and box. A chosen folder goes through SetFolder, which also
  // writes the proposed file name over the old text.
  if (!chosen.isEmpty()) SetFolder(chosen);
}

// An empty path box ends the click without a message. The target folder is checked before the
// records are opened, so a wrong path does not cost the wait for the data.
void TfrmEx2exc::btnExportClick() {
  const QString file = ExportFile();
  if (file.isEmpty()) return;
  if (!QFileInfo(QFileInfo(QDir::fromNativeSeparators(file)).path()).isDir()) {
    ShowError(QStringLiteral("The folder of %1 is not there: type a folder that is, or choose one with the \"...\" button.")
                  .arg(file));
    return;
  }
  // Taken once and used for both Open and Export, so the records read and the columns written come
  // from the same settings.
  const TEx2excCriteria c = Criteria();
  qv::widgets::Guarded([&] {
    bool any = false;
    {
      // The block ends the wait window before a message or the export itself begins.
      TfrmWaitDlg wait(this);
      wait.show();
      any = data_.Open(c);
    }
    if (!any) {
      ShowInfo(QStringLiteral("No record to export !"));
      return;
    }
    // The completion message depends on Export returning true. It names the row count and path
    // that data_ reports after writing, not the path asked for.
    if (data_.Export(c, file))
      ShowInfo(QStringLiteral("Export completed !\n%1 record(s) written to %2")
                   .arg(data_.WrittenRows())
                   .arg(QDir::toNativeSeparators(data_.Written())));
  });
}
