/*
 * Builds the criteria controls of a staff-time report from its descriptor, fills them from the
 * database and turns the user's choices into one TTchRepCriteria for the report's builder. The
 * constructor makes just the controls the descriptor asks for, so an optional pointer stays null
 * and the later methods test it to tell the variants apart. CreateCriteria has to run after the
 * constructor, since it fills the edits and lists made there. Criteria and SessionText read the
 * controls afresh on each call. Print ties it together: range check, build, report variables, then
 * the base print.
 */
#include "TchRepCrit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>

#include "framework/RepCrit.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/Translatable.h"

namespace {
// Makes one end of the teacher range. The lookup table is attached later, in CreateCriteria, once
// the connection is known to be open.
TCritCodeEdit* TeacherEdit(QWidget* parent, const char* name) {
  auto* e = new TCritCodeEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->LookupField = QStringLiteral("CODE");
  e->NotFoundLabel = QStringLiteral("Code");
  e->Caption = QStringLiteral("Teacher ID");
  e->Selected = {{QStringLiteral("CODE"), 12, QStringLiteral("Code")}, {QStringLiteral("NAME"), 40, QStringLiteral("Name")}};
  e->Edit()->setMaxLength(10);
  // textEdited comes from the user's typing and not from setText, so writing the capitals back
  // does not call this again. setText also moves the cursor to the end, hence the saved position:
  // typing "b" inside "AC" gives "ABC" with the cursor still after the B.
  QObject::connect(e->Edit(), &QLineEdit::textEdited, e->Edit(), [edit = e->Edit()](const QString& t) {
    if (t != t.toUpper()) {
      const int pos = edit->cursorPosition();
      edit->setText(t.toUpper());
      edit->setCursorPosition(pos);
    }
  });
  return e;
}

QDateEdit* DateEdit(QWidget* parent, const char* name, const QDate& d) {
  auto* e = new qv::widgets::DateBox(d, parent);
  e->setObjectName(QLatin1String(name));
  return e;
}
}  // namespace

// def is moved into def_, so the body must read def_; the parameter no longer holds the descriptor
// by then.
TrepTchCrit::TrepTchCrit(TdmMain& main, TTchCritDef def, QWidget* owner) : TrepRbRep(owner), main_(main), def_(std::move(def)) {
  setObjectName(def_.FormName);
  SetConnection(main.db);
  setWindowTitle(def_.Caption);

  QGridLayout* g = CriteriaLayout();
  // The current grid line. The last control of a line moves it on, so an option the descriptor
  // leaves out takes no line and leaves no gap.
  int row = 0;
  cboFromCode = TeacherEdit(gbCriteria, "cboFromCode");
  cboToCode = TeacherEdit(gbCriteria, "cboToCode");
  g->addWidget(new QLabel(QStringLiteral("Teacher ID"), gbCriteria), row, 0);
  g->addWidget(cboFromCode, row, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), row, 2);
  g->addWidget(cboToCode, row++, 3);

  const QDate today = main.Session.Today();
  if (def_.Period) {
    dtpStaDate = DateEdit(gbCriteria, "dtpStaDate", QDate(today.year(), today.month(), 1));
    // daysInMonth follows the month's real length: on 10 February 2024 the period runs from 1 to
    // 29 February.
    dtpEndDate = DateEdit(gbCriteria, "dtpEndDate", QDate(today.year(), today.month(), today.daysInMonth()));
    g->addWidget(new QLabel(QStringLiteral("Date"), gbCriteria), row, 0);
    g->addWidget(dtpStaDate, row, 1);
    g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), row, 2);
    g->addWidget(dtpEndDate, row++, 3);
  } else {
    dtpStaDate = DateEdit(gbCriteria, "dtpStaDate", today);
    g->addWidget(new QLabel(QStringLiteral("Date"), gbCriteria), row, 0);
    g->addWidget(dtpStaDate, row++, 1);
  }

  if (!def_.Orders.isEmpty()) {
    cboOrderBy = new QComboBox(gbCriteria);
    cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
    cboOrderBy->addItems(def_.Orders);
    qv::widgets::SetFixedItems(cboOrderBy);
    qv::widgets::SetItemDictionaryKey(cboOrderBy, QStringLiteral("Position"), QStringLiteral("Position (post)"));
    g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), row, 0);
    g->addWidget(cboOrderBy, row++, 1);
  }
  if (def_.SessionKind == TTchCritDef::Sessions::Combo) {
    cboSession = new QComboBox(gbCriteria);
    cboSession->setObjectName(QStringLiteral("cboSession"));
    // Criteria compares the item's data "ALL", not its shown text, to recognise that no session is
    // chosen.
    cboSession->addItem(QStringLiteral("ALL"), QStringLiteral("ALL"));
    qv::widgets::SetFixedItems(cboSession);
    g->addWidget(new QLabel(QStringLiteral("Session"), gbCriteria), row, 0);
    g->addWidget(cboSession, row++, 1);
  }
  if (def_.ViewAll) {
    chkViewAll = new QCheckBox(QStringLiteral("View all log time (Those teachers not log in will not show)"), gbCriteria);
    chkViewAll->setObjectName(QStringLiteral("chkViewAll"));
    g->addWidget(chkViewAll, row++, 0, 1, 4);
  }

  clbType = new QListWidget(gbCriteria);
  clbType->setObjectName(QStringLiteral("clbType"));
  const auto& types = TchTypeItems();
  // Bounded by the descriptor and by the list itself, so a TypeCount that is too large does no
  // harm. With TypeCount 3 the items G, T and S are offered, with G and T checked.
  for (int i = 0; i < def_.TypeCount && i < types.size(); ++i) {
    QListWidgetItem* it = qv::widgets::AddFixedItem(clbType, types[i].first, types[i].second);
    it->setCheckState(i < 2 ? Qt::Checked : Qt::Unchecked);
  }
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), row, 0, Qt::AlignTop);
  g->addWidget(clbType, row, 1);
  if (def_.SessionKind == TTchCritDef::Sessions::List) {
    clbSession = new QListWidget(gbCriteria);
    clbSession->setObjectName(QStringLiteral("clbSession"));
    g->addWidget(new QLabel(QStringLiteral("Session"), gbCriteria), row, 2, Qt::AlignTop);
    g->addWidget(clbSession, row, 3);
    if (def_.SessionDblClick) connect(clbSession, &QListWidget::itemDoubleClicked, this, [this] { clbSessionDblClick(); });
  }
  // The controls use columns 0 to 3; the empty fifth column takes the spare width and keeps them
  // together on the left.
  g->setColumnStretch(4, 1);
}

TrepTchCrit::~TrepTchCrit() = default;

// Without an open connection this stops after the base create step: the code edits stay blank, a
// session list stays empty and a session drop-down holds "ALL" alone.
void TrepTchCrit::CreateCriteria() {
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 40);
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Sess"), FieldType::String, 200);
  FormCreate();
  DbConnection* db = main_.db;
  if (!db || !db->Connected()) return;
  qv::widgets::Guarded([&] {
    main_.OpenOrRefresh({main_.tblTchSess, main_.tblTchPos, main_.sqlTch});
    cboFromCode->SetLookupTable(main_.sqlTch);
    cboToCode->SetLookupTable(main_.sqlTch);
    // The presets come from the Teacher table itself, not from the lookup query. value() yields an
    // empty variant past the end of a list, so a result without keys leaves the edits blank
    // instead of failing.
    const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Teacher"), QStringLiteral("Code"), QString());
    cboFromCode->Edit()->setText(mm.value(0).toString());
    cboToCode->Edit()->setText(mm.value(1).toString());
    SqlTable* sessions = main_.tblTchSess;
    for (sessions->First(); !sessions->Eof(); sessions->Next()) {
      const QString code = sessions->FieldValue(QStringLiteral("Code")).toString().trimmed();
      const QString text = sessions->FieldValue(QStringLiteral("Description")).toString();
      if (clbSession) {
        auto* it = new QListWidgetItem(code + QStringLiteral(": ") + text, clbSession);
        // The code goes into the criteria and the bare description into the printed session text,
        // so neither has to be cut out of the shown "code: description".
        it->setData(Qt::UserRole, code);
        it->setData(Qt::UserRole + 1, text);
        // The item has already added itself to the list through its constructor, so a count of 1
        // means this is the first session.
        it->setCheckState(def_.FirstSessionChecked && clbSession->count() == 1 ? Qt::Checked : Qt::Unchecked);
      }
      if (cboSession) cboSession->addItem(text, code);
    }
  });
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored. Skipping it keeps the order the user picked; a show by the program sets the
// descriptor's order again.
void TrepTchCrit::showEvent(QShowEvent* e) {
  TrepRbRep::showEvent(e);
  if (!e->spontaneous() && cboOrderBy) cboOrderBy->setCurrentIndex(def_.OrderAtShow);
}

// The trimmed codes and the item data are taken, not the captions. With no type or session checked
// the list stays empty, which adds no condition to the statement.
TTchRepCriteria TrepTchCrit::Criteria() const {
  TTchRepCriteria c;
  c.FromCode = cboFromCode->Text().trimmed();
  c.ToCode = cboToCode->Text().trimmed();
  for (int i = 0; i < clbType->count(); ++i)
    if (clbType->item(i)->checkState() == Qt::Checked) c.Types << clbType->item(i)->data(Qt::UserRole).toString();
  if (clbSession) {
    for (int i = 0; i < clbSession->count(); ++i)
      if (clbSession->item(i)->checkState() == Qt::Checked) c.Sessions << clbSession->item(i)->data(Qt::UserRole).toString();
  } else if (cboSession && cboSession->currentData().toString() != u"ALL") {
    c.Sessions << cboSession->currentData().toString();
  }
  c.Date = dtpStaDate->date();
  // Without a second date the period is the single day, so EndDate is filled in either case.
  c.EndDate = dtpEndDate ? dtpEndDate->date() : c.Date;
  // A combo box without a selection reports index -1; it is raised to 0, the first order.
  c.Order = cboOrderBy ? std::max(0, cboOrderBy->currentIndex()) : 0;
  c.ViewAll = chkViewAll && chkViewAll->isChecked();
  return c;
}

// Relies on one of the two session controls being there, which the two values of SessionKind
// ensure. Checking "Morning" and "Afternoon" gives "Morning;Afternoon"; with none checked the text
// is empty.
QString TrepTchCrit::SessionText() const {
  if (cboSession) return qv::widgets::CurrentDesignText(cboSession);
  QStringList names;
  for (int i = 0; i < clbSession->count(); ++i)
    if (clbSession->item(i)->checkState() == Qt::Checked) names << clbSession->item(i)->data(Qt::UserRole + 1).toString();
  return names.join(u';');
}

void TrepTchCrit::clbSessionDblClick() {
  if (!clbSession) return;
  for (int i = 0; i < clbSession->count(); ++i) {
    QListWidgetItem* it = clbSession->item(i);
    it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

// The criteria are read once, so the range check, the builder and the printed range work on the
// same values. The window's build function must fill the dataset passed as master, because that is
// the one tested for records.
void TrepTchCrit::Print(QAbstractButton* sender, const std::function<void(const TTchRepCriteria&)>& build, Dataset* master,
                        const QString& title) {
  const TTchRepCriteria c = Criteria();
  if (!CheckRange(c.FromCode, c.ToCode, QStringLiteral("Teacher ID"))) return;
  // When gathering fails or finds nothing, the method ends before a report variable is changed or
  // the base print starts.
  if (!GatherReportData([&] { build(c); }, master)) return;
  SetReportVariable(QStringLiteral("Rep_Title"), title);
  // The variables have to be set before btnPrintClick, which starts the print. A window without an
  // order choice clears Rep_Order.
  SetReportVariable(QStringLiteral("Rep_Order"), cboOrderBy ? qv::widgets::CurrentDesignText(cboOrderBy) : QString());
  SetReportVariable(QStringLiteral("Rep_Range"), TchRangeText(c));
  SetReportVariable(QStringLiteral("Rep_Sess"), SessionText());
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
