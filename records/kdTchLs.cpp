/*
 * Collects the criteria for the teacher listing and starts its printing. The constructor builds
 * the controls and, when the database is connected, fills the session list, the teacher codes and
 * the code range. Criteria turns the state of the controls into one plain value, and btnPrintClick
 * hands that value to data_, which builds the rows the report pipeline reads. Multi Selection and
 * the code range exclude each other, so chkMultiClick clears or restores the range and switches
 * the controls that go with it.
 */
#include "kdTchLs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>
#include <QSqlQuery>

#include "framework/FormFuc.h"
#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/Translatable.h"

namespace {
// The type list's items and the letters they select.
const char* kTypes[][2] = {{"Guru Besar", "G"}, {"Teacher", "T"}, {"Staff", "S"}, {"JuruTeknik", "J"}, {"Guard", "D"}};
}  // namespace

// The controls come first, then the pipeline and the report variables, then FormCreate; the
// database is read last because cboSession and rngCode must exist before they can be filled.
TrepTchLs::TrepTchLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repTchLs"));
  setWindowTitle(QStringLiteral("Teacher Listing"));

  QGridLayout* g = CriteriaLayout();
  // rngCode supplies both code boxes; cboFromCode and cboToCode are only pointers to its combos,
  // kept so that chkMultiClick can reach one of them directly.
  rngCode = new TCodeRange(QStringLiteral("Teacher ID"), gbCriteria);
  cboFromCode = rngCode->FromCombo();
  cboToCode = rngCode->ToCombo();
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  cboOrderBy->addItems({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Position")});
  qv::widgets::SetFixedItems(cboOrderBy);
  qv::widgets::SetItemDictionaryKey(cboOrderBy, QStringLiteral("Position"), QStringLiteral("Position (post)"));
  chkCheckDate = new QCheckBox(QStringLiteral("Check Date"), gbCriteria);
  chkCheckDate->setObjectName(QStringLiteral("chkCheckDate"));
  dtpFrom = new qv::widgets::DateBox(gbCriteria);
  dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
  dtpTo = new qv::widgets::DateBox(gbCriteria);
  dtpTo->setObjectName(QStringLiteral("dtpTo"));
  // Both dates start disabled to agree with the unchecked Check Date box; from then on
  // chkCheckDateClick passes the state of the box to CheckDateRange.
  for (QDateEdit* d : {dtpFrom, dtpTo}) {
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setEnabled(false);
  }
  cboStatus = new QComboBox(gbCriteria);
  cboStatus->setObjectName(QStringLiteral("cboStatus"));
  // Each status carries a letter as its item data. Criteria reads that letter and not the caption,
  // so the shown text can change without changing the filter.
  cboStatus->addItem(QStringLiteral("Current"), QStringLiteral("C"));
  cboStatus->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
  cboStatus->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  qv::widgets::SetFixedItems(cboStatus);
  cboSession = new QComboBox(gbCriteria);
  cboSession->setObjectName(QStringLiteral("cboSession"));
  // ALL stands first, so it is the selection at the start. Its data is the text Criteria compares
  // with before it decides to leave the session out.
  cboSession->addItem(QStringLiteral("ALL"), QStringLiteral("ALL"));
  qv::widgets::SetFixedItems(cboSession);
  chkMulti = new QCheckBox(QStringLiteral("Multi Selection"), gbCriteria);
  chkMulti->setObjectName(QStringLiteral("chkMulti"));
  lstType = new QListWidget(gbCriteria);
  lstType->setObjectName(QStringLiteral("lstType"));
  for (const auto& t : kTypes) {
    QListWidgetItem* it = qv::widgets::AddFixedItem(lstType, QString::fromLatin1(t[0]), QString::fromLatin1(t[1]));
    // The new item is already counted here, so count() is 1 for the first entry alone: Guru Besar
    // starts checked and the other four start unchecked.
    it->setCheckState(lstType->count() == 1 ? Qt::Checked : Qt::Unchecked);
  }
  // Under Multi Selection the From box's search dialog picks several current teachers.
  rngCode->SetPicker([this] { return main_.db; }, QStringLiteral("SELECT Code, Name FROM Teacher WHERE QDate is null ORDER BY Code"),
                     {{QStringLiteral("CODE"), 12, QStringLiteral("Code")}, {QStringLiteral("NAME"), 40, QStringLiteral("Name")}},
                     QStringLiteral("Teacher ID"));

  g->addWidget(new QLabel(rngCode->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngCode, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 1, 0);
  g->addWidget(cboOrderBy, 1, 1);
  g->addWidget(chkCheckDate, 2, 0);
  g->addWidget(new QLabel(QStringLiteral("Starting Date"), gbCriteria), 2, 1);
  g->addWidget(dtpFrom, 2, 2);
  g->addWidget(dtpTo, 2, 3);
  g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), 3, 0);
  g->addWidget(cboStatus, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("Session"), gbCriteria), 3, 2);
  g->addWidget(cboSession, 3, 3);
  g->addWidget(chkMulti, 4, 0);
  g->addWidget(lstType, 5, 0, 1, 2);
  // The clicked signal follows a user's click but not a setChecked call, so code that changes a
  // box itself has to call the handler as well.
  connect(chkCheckDate, &QCheckBox::clicked, this, [this] { chkCheckDateClick(); });
  connect(chkMulti, &QCheckBox::clicked, this, [this] { chkMultiClick(); });

  // plMaster_ owns the pipeline and AddPipeline receives a plain pointer. The member is declared
  // after data_, so it is destroyed before the data set it was built on.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  // btnPrintClick fills these two variables under the same names, so a renamed variable has to be
  // changed in both places.
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);

  FormCreate();

  // Without a connection the window still opens, with ALL as its one session and no teacher codes.
  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      main_.OpenOrRefresh({main_.tblTchSess});
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code, Name FROM Teacher WHERE QDate is null ORDER BY Code"));
      QStringList codes;
      while (q.next()) codes << q.value(0).toString();
      // The session code is stored as the field's own value, not as text, and Criteria passes it
      // on in that form.
      if (SqlTable* sessions = main_.tblTchSess; sessions->Active())
        for (sessions->First(); !sessions->Eof(); sessions->Next())
          cboSession->addItem(sessions->FieldValue(QStringLiteral("Description")).toString(),
                              sessions->FieldValue(QStringLiteral("Code")));
      rngCode->SetCodes(codes);
    });
    ResetRange();
  }
}

TrepTchLs::~TrepTchLs() = default;

void TrepTchLs::ResetRange() {
  DbConnection* db = main_.db;
  if (!db || !db->Connected()) return;
  // value(0) and value(1) give an empty value when the list is shorter, so a result without keys
  // leads to an empty range instead of a read past the end.
  const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Teacher"), QStringLiteral("Code"), QString());
  rngCode->SetRange(mm.value(0).toString(), mm.value(1).toString());
}

void TrepTchLs::showEvent(QShowEvent* e) {
  TrepRbRep::showEvent(e);
  // A spontaneous show event comes from the window system, for example when a minimized window is
  // restored. The order goes back to ID just when the program shows the window, so a user's choice
  // survives minimizing.
  if (!e->spontaneous()) cboOrderBy->setCurrentIndex(0);
}

void TrepTchLs::chkCheckDateClick() {
  CheckDateRange(chkCheckDate->isChecked(), dtpFrom, dtpTo);
}

// Multi Selection replaces the range, the date window, the status and the types, so these are
// switched off together; session and order stay usable in both modes.
void TrepTchLs::chkMultiClick() {
  const bool multi = chkMulti->isChecked();
  rngCode->SetMultiPick(multi);
  if (multi) {
    rngCode->Clear();
    chkCheckDate->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand to bring the date boxes
    // in line with the cleared check box.
    chkCheckDateClick();
  } else {
    ResetRange();
  }
  // The From box is left enabled because its dialog is where the teachers are picked.
  cboToCode->setEnabled(!multi);
  lstType->setEnabled(!multi);
  cboStatus->setEnabled(!multi);
  chkCheckDate->setEnabled(!multi);
}

// Fields are filled even when their check box is off: the dates are copied without Check Date and
// the picked codes without Multi Selection. The flags CheckDate and Multi tell the reader of the
// value which fields count.
TTchLsCriteria TrepTchLs::Criteria() const {
  TTchLsCriteria c;
  c.FromCode = rngCode->From();
  c.ToCode = rngCode->To();
  c.Multi = chkMulti->isChecked();
  c.Codes = SelectedCodes();
  c.CheckDate = chkCheckDate->isChecked();
  c.FromDate = dtpFrom->date();
  c.ToDate = dtpTo->date();
  for (int i = 0; i < lstType->count(); ++i)
    if (lstType->item(i)->checkState() == Qt::Checked) c.Types << lstType->item(i)->data(Qt::UserRole).toString();
  // For ALL the field keeps its initial value, which stands for no choice of session.
  if (cboSession->currentData().toString() != QLatin1String("ALL")) c.Session = cboSession->currentData();
  const QString status = cboStatus->currentData().toString();
  c.State = status == u"C" ? TTchLsCriteria::Status::Current
            : status == u"Q" ? TTchLsCriteria::Status::Quit
                             : TTchLsCriteria::Status::All;
  // Any text other than Name or Position gives the order by ID, so an empty selection is covered
  // too.
  const QString order = qv::widgets::CurrentDesignText(cboOrderBy);
  c.OrderBy = order == u"Name" ? TTchLsCriteria::Order::Name
              : order == u"Position" ? TTchLsCriteria::Order::Position
                                     : TTchLsCriteria::Order::ID;
  return c;
}

// The criteria are read once, so the rows and the printed range line come from the same values.
// When GatherReportData returns false, nothing is set and nothing is printed.
void TrepTchLs::btnPrintClick(QAbstractButton* sender) {
  const TTchLsCriteria c = Criteria();
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(cboOrderBy));
  // With the codes T001 and T050 the line reads "Teacher: From T001 To T050".
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Teacher: From ") + c.FromCode + QStringLiteral(" To ") + c.ToCode);
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
