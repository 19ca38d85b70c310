/*
 * Criteria window that prints teacher cards either for a code range with filters or for a list of
 * picked teachers. The chkMultiSel box switches between the two ways and enables or disables the
 * filters to match. On print, Criteria turns the controls into a TTchCardCriteria, data_ builds
 * the rows from it, and the base class prints them through plMaster_. The constructor also works
 * without an open database, but then the lookups and the session list are not filled.
 */
#include "kdTchCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>

#include "framework/FormFuc.h"
#include "attendance/TchRepCriteria.h"
#include "framework/RepCrit.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

namespace {
// Shared set-up for the From and To boxes. The lookup table is not set here; the constructor adds
// it once sqlTch has been opened.
TCritCodeEdit* TeacherEdit(QWidget* parent, const char* name) {
  auto* e = new TCritCodeEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->LookupField = QStringLiteral("CODE");
  e->NotFoundLabel = QStringLiteral("Code");
  e->Caption = QStringLiteral("Teacher ID");
  e->Selected = {{QStringLiteral("CODE"), 12, QStringLiteral("Code")}, {QStringLiteral("NAME"), 40, QStringLiteral("Name")}};
  e->Edit()->setMaxLength(10);
  return e;
}
}  // namespace

TrepTchCard::TrepTchCard(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repTchCard"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Teacher Card"));

  cboFromCode = TeacherEdit(gbCriteria, "cboFromCode");
  cboToCode = TeacherEdit(gbCriteria, "cboToCode");
  cboFromCode->OnPicked = [this](const QStringList& codes) { cboFromCodeCloseDialog(codes); };
  chkMultiSel = new QCheckBox(QStringLiteral("Multi Selection"), gbCriteria);
  chkMultiSel->setObjectName(QStringLiteral("chkMultiSel"));
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  cboOrderBy->addItems({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Position")});
  qv::widgets::SetFixedItems(cboOrderBy);
  qv::widgets::SetItemDictionaryKey(cboOrderBy, QStringLiteral("Position"), QStringLiteral("Position (post)"));
  chkDate = new QCheckBox(QStringLiteral("Check Date"), gbCriteria);
  chkDate->setObjectName(QStringLiteral("chkDate"));
  auto date = [this](const char* name) {
    auto* e = new qv::widgets::DateBox(main_.Session.Today(), gbCriteria);
    e->setObjectName(QLatin1String(name));
    // Both date boxes start disabled to match chkDate, which starts unchecked.
    e->setEnabled(false);
    return e;
  };
  dtpStaDate = date("dtpStaDate");
  dtpEndDate = date("dtpEndDate");
  cboStatus = new QComboBox(gbCriteria);
  cboStatus->setObjectName(QStringLiteral("cboStatus"));
  // The letter stored with each item is what Criteria reads, so the choice does not depend on the
  // text shown.
  cboStatus->addItem(QStringLiteral("Current"), QStringLiteral("C"));
  cboStatus->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
  cboStatus->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  qv::widgets::SetFixedItems(cboStatus);
  cboSession = new QComboBox(gbCriteria);
  cboSession->setObjectName(QStringLiteral("cboSession"));
  cboSession->addItem(QStringLiteral("ALL"), QStringLiteral("ALL"));
  qv::widgets::SetFixedItems(cboSession);
  clbType = new QListWidget(gbCriteria);
  clbType->setObjectName(QStringLiteral("clbType"));
  for (const auto& [text, letter] : TchTypeItems()) {
    QListWidgetItem* it = qv::widgets::AddFixedItem(clbType, text, letter);
    // The item has already been added when count is read, so count is 1 for the first type alone:
    // that one starts checked and the rest unchecked.
    it->setCheckState(clbType->count() == 1 ? Qt::Checked : Qt::Unchecked);
  }
  // Shown as on the original card window; it takes no part in the selection.
  lstPrintFor = new QListWidget(gbCriteria);
  lstPrintFor->setObjectName(QStringLiteral("lstPrintFor"));
  for (const char* item : {"Teacher", "Staff", "ALL", "Technic"}) qv::widgets::AddFixedItem(lstPrintFor, QLatin1String(item));

  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Teacher ID"), gbCriteria), 0, 0);
  g->addWidget(cboFromCode, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 0, 2);
  g->addWidget(cboToCode, 0, 3);
  g->addWidget(chkMultiSel, 0, 4);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 1, 0);
  g->addWidget(cboOrderBy, 1, 1);
  g->addWidget(chkDate, 2, 0);
  g->addWidget(new QLabel(QStringLiteral("Starting Date"), gbCriteria), 2, 1);
  g->addWidget(dtpStaDate, 2, 2);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 2, 3);
  g->addWidget(dtpEndDate, 2, 4);
  g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), 3, 0);
  g->addWidget(cboStatus, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("Session"), gbCriteria), 3, 2);
  g->addWidget(cboSession, 3, 3);
  g->addWidget(clbType, 4, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Print for"), gbCriteria), 4, 2, Qt::AlignTop);
  g->addWidget(lstPrintFor, 4, 3);
  g->setColumnStretch(5, 1);
  connect(chkDate, &QCheckBox::clicked, this, [this] { chkDateClick(); });
  connect(chkMultiSel, &QCheckBox::clicked, this, [this] { chkMultiSelClick(); });

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 40);
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  FormCreate();
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      main_.OpenOrRefresh({main_.tblRace, main_.tblReligion, main_.tblState, main_.tblTchSess, main_.tblTchPos, main_.sqlTch});
      cboFromCode->SetLookupTable(main_.sqlTch);
      cboToCode->SetLookupTable(main_.sqlTch);
      SqlTable* sessions = main_.tblTchSess;
      // The session list is the fixed "ALL" followed by the table's rows, with the description
      // shown and the trimmed code kept as item data.
      for (sessions->First(); !sessions->Eof(); sessions->Next())
        cboSession->addItem(sessions->FieldValue(QStringLiteral("Description")).toString(),
                            sessions->FieldValue(QStringLiteral("Code")).toString().trimmed());
    });
  resetRange();
}

TrepTchCard::~TrepTchCard() = default;

// Sets the range to the lowest and highest teacher code, so that by default it spans the whole
// table. Without an open connection the boxes keep their text.
void TrepTchCard::resetRange() {
  DbConnection* db = main_.db;
  if (!db || !db->Connected()) return;
  qv::widgets::Guarded([&] {
    const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Teacher"), QStringLiteral("Code"), QString());
    cboFromCode->Edit()->setText(mm.value(0).toString());
    cboToCode->Edit()->setText(mm.value(1).toString());
  });
}

void TrepTchCard::showEvent(QShowEvent* e) {
  TrepRbRep::showEvent(e);
  // A spontaneous show comes from the window system, for instance on restoring a minimised window,
  // and keeps the chosen order. A show made by the program goes back to the first one, "ID".
  if (!e->spontaneous()) cboOrderBy->setCurrentIndex(0);
}

void TrepTchCard::chkDateClick() {
  CheckDateRange(chkDate->isChecked(), dtpStaDate, dtpEndDate);
}

void TrepTchCard::chkMultiSelClick() {
  const bool multi = chkMultiSel->isChecked();
  cboFromCode->MultiPick = multi;
  // Picks are dropped on a switch in either direction, so an old list cannot return when multi
  // selection is turned on again.
  Picked.clear();
  if (multi) {
    cboFromCode->Edit()->clear();
    cboToCode->Edit()->clear();
    chkDate->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand to bring the date boxes
    // in line.
    chkDateClick();
  } else {
    resetRange();
  }
  // Picked codes replace the range and its filters, so those controls are locked. Order and
  // session stay open.
  cboToCode->setEnabled(!multi);
  clbType->setEnabled(!multi);
  cboStatus->setEnabled(!multi);
  chkDate->setEnabled(!multi);
}

void TrepTchCard::cboFromCodeCloseDialog(const QStringList& codes) {
  // In range mode the picked rows are ignored here and Picked stays empty.
  if (!chkMultiSel->isChecked()) return;
  Picked = codes;
  // The joined text, such as "T01,T07", is for display; Criteria passes the list in Picked.
  cboFromCode->Edit()->setText(codes.join(u','));
}

// Fills the fields of both ways of selecting, whichever is active; Multi tells the reader which
// set applies.
TTchCardCriteria TrepTchCard::Criteria() const {
  TTchCardCriteria c;
  c.FromCode = cboFromCode->Text().trimmed();
  c.ToCode = cboToCode->Text().trimmed();
  c.Multi = chkMultiSel->isChecked();
  c.Codes = Picked;
  c.CheckDate = chkDate->isChecked();
  c.FromDate = dtpStaDate->date();
  c.ToDate = dtpEndDate->date();
  for (int i = 0; i < clbType->count(); ++i)
    if (clbType->item(i)->checkState() == Qt::Checked) c.Types << clbType->item(i)->data(Qt::UserRole).toString();
  c.Session = cboSession->currentData().toString();
  const QString status = cboStatus->currentData().toString();
  // Anything but "Q" or "A", including no selection at all, counts as Current.
  c.State = status == u"Q"   ? TTchCardCriteria::Status::Quit
            : status == u"A" ? TTchCardCriteria::Status::All
                             : TTchCardCriteria::Status::Current;
  // A combo box without a selection has index -1, which is raised to 0, the order by ID.
  c.Order = std::max(0, cboOrderBy->currentIndex());
  return c;
}

// Checks the input before any data is gathered: multi selection needs at least one picked code,
// while a range must pass CheckRange. The base class prints last, after the rows and the report
// variables are in place.
void TrepTchCard::btnPrintClick(QAbstractButton* sender) {
  const TTchCardCriteria c = Criteria();
  if (c.Multi) {
    if (c.Codes.isEmpty()) {
      ShowError(QStringLiteral("No Record to print !!!"));
      return;
    }
  } else if (!CheckRange(c.FromCode, c.ToCode, QStringLiteral("Teacher ID"))) {
    return;
  }
  // A false answer ends the print here, before any report variable is changed.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(cboOrderBy));
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Teacher: From ") + c.FromCode + QStringLiteral(" To ") + c.ToCode);
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
