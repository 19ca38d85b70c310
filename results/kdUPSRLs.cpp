/*
 * Prints UPSR results for students chosen either by code and class range or by picking them one by
 * one. The multi-selection box switches between the two ways and resets what the other left
 * behind; the lookup dialog fills the code box and, for several students, MultiSelection. On
 * print, Criteria copies the controls and picks into one struct, data_ builds from it, and the
 * passes figures go into report variables before the base class prints. The report type decides
 * the layout.
 */
#include "kdUPSRLs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "framework/LookDlg.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/MsgDlg.h"
#include "results/AnalysisRep.h"
#include "platform/widgets/Translatable.h"

TrepUPSRAchie::TrepUPSRAchie(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repUPSRAchie"));
  setWindowTitle(QStringLiteral("UPSR Achievement"));
  SetConnection(main.db);
  QGridLayout* g = CriteriaLayout();
  rngCode = new TCodeRange(QStringLiteral("Student ID"), gbCriteria, 10);
  // The check accepts whatever is in the box during multi-selection, because the box then holds a
  // quoted list and not one code. Without a connection it accepts too, as there is nothing to look
  // up. The lambda reads chkMultiSel, which is created further down, so it must not run before
  // then.
  rngCode->SetExistsCheck(QStringLiteral("Code"), [this](const QString& code) {
    DbConnection* db = main_.db;
    return chkMultiSel->isChecked() || !db || !db->Connected() ||
           db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code = ?"), {code}).toInt() > 0;
  });
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  auto combo = [this](const char* name) {
    auto* c = new QComboBox(gbCriteria);
    c->setObjectName(QLatin1String(name));
    return c;
  };
  cboOrderBy = combo("cboOrderBy");
  cboOrderBy->addItems(TUpsrLsData::Orders());
  qv::widgets::SetFixedItems(cboOrderBy);
  cboStatus = combo("cboStatus");
  // The letter kept as item data is what Criteria passes on as Status; the text is for display.
  cboStatus->addItem(QStringLiteral("Current"), QStringLiteral("C"));
  cboStatus->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
  cboStatus->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  qv::widgets::SetFixedItems(cboStatus);
  cboRepType = combo("cboRepType");
  cboRepType->addItems(ReportTypes());
  qv::widgets::SetFixedItems(cboRepType);
  chkMultiSel = new QCheckBox(QStringLiteral("Multi Selection"), gbCriteria);
  chkMultiSel->setObjectName(QStringLiteral("chkMultiSel"));
  dtpPrintDate = new qv::widgets::DateBox(main.Session.Today(), gbCriteria);
  dtpPrintDate->setObjectName(QStringLiteral("dtpPrintDate"));
  auto* btnPick = new QPushButton(QStringLiteral("..."), gbCriteria);
  btnPick->setObjectName(QStringLiteral("btnPick"));
  btnPick->setMaximumWidth(30);
  rngCode->InsertAfterFrom(btnPick);

  g->addWidget(new QLabel(rngCode->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngCode, 0, 1, 1, 3);
  g->addWidget(chkMultiSel, 0, 4);
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 1, 0);
  g->addWidget(rngClass, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 2, 0);
  g->addWidget(cboOrderBy, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), 2, 2);
  g->addWidget(cboStatus, 2, 3);
  g->addWidget(new QLabel(QStringLiteral("Report Type"), gbCriteria), 3, 0);
  g->addWidget(cboRepType, 3, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Print Date"), gbCriteria), 4, 0);
  g->addWidget(dtpPrintDate, 4, 1);
  connect(btnPick, &QPushButton::clicked, this, &TrepUPSRAchie::pickStudents);
  connect(chkMultiSel, &QCheckBox::clicked, this, &TrepUPSRAchie::chkMultiSelClick);
  connect(cboRepType, &QComboBox::currentIndexChanged, this, &TrepUPSRAchie::cboRepTypeChange);
  connect(cboStatus, &QComboBox::currentIndexChanged, this, &TrepUPSRAchie::cboRepTypeChange);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  // btnPrintClick cuts the range text to this same length, so change both together. The fixed
  // words "Student: From " and " To " take 14 + 4 = 18 characters, which leaves 82 for the
  // contents of the two code boxes.
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Date"), FieldType::DateTime);
  // Declares a variable for each passes field; btnPrintClick later fills them by name from the map
  // that Passes returns.
  for (const TRepVarDef& f : UpsrPassesFields()) AddReportVariable(f.Name, f.Type, f.Size);
  FormCreate();
  // The handler was connected after the combo boxes were filled, so the layout for the first type
  // has to be chosen by this call.
  cboRepTypeChange();

  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      // The list offers students with GYear 0, while the check above looks in the whole Student
      // table, so the code of a former student can still be typed in.
      rngCode->SetCodes(TableCodes(*db, QStringLiteral("Student"), QStringLiteral("GYear = 0")));
      const QStringList classes = TableCodes(*db, QStringLiteral("Class"), QStringLiteral("ClassStd = ?"), {QStringLiteral("6")});
      rngClass->SetCodes(TableCodes(*db, QStringLiteral("Class")));
      // Starts with the first and last class of ClassStd 6, though all classes can be chosen. If
      // there are none, both ends are empty; last() must not be called on an empty list.
      rngClass->SetRange(classes.value(0), classes.isEmpty() ? QString() : classes.last());
    });
  }
}

// Needs the complete DatasetPipeline type, which the header only forward-declares.
TrepUPSRAchie::~TrepUPSRAchie() = default;

// Fills the combo box and also gives KeyTypeLayout the full set of types, so both work from the
// same names.
QStringList TrepUPSRAchie::ReportTypes() {
  return {QStringLiteral("UPSR Grade Listing"), QStringLiteral("UPSR Grade Analysis"), QStringLiteral("UPSR Certificate"),
          QStringLiteral("UPSR Passes Analysis")};
}

void TrepUPSRAchie::showEvent(QShowEvent* e) {
  TrepRbRep::showEvent(e);
  // Goes back to the first order each time the window is shown, so an order chosen earlier does
  // not carry over.
  cboOrderBy->setCurrentIndex(0);
}

void TrepUPSRAchie::cboRepTypeChange() {
  KeyTypeLayout(*this, qv::widgets::CurrentDesignText(cboRepType), qv::widgets::CurrentDesignText(cboRepType), ReportTypes());
}

// Runs on the user's click and not on setChecked from code. Earlier picks are dropped in both
// directions, so codes from a previous multi-selection can't reach a later print.
void TrepUPSRAchie::chkMultiSelClick() {
  MultiSelection.clear();
  const bool multi = chkMultiSel->isChecked();
  rngCode->ToCombo()->setEnabled(!multi);
  rngClass->setEnabled(!multi);
  cboStatus->setEnabled(!multi);
  if (multi) {
    rngCode->Clear();
    // Just the "from" box stays usable in this mode, since it shows the picked codes.
    rngCode->FromCombo()->setFocus();
  } else if (DbConnection* db = main_.db; db && db->Connected()) {
    // Every student, former ones too.
    qv::widgets::Guarded([&] {
      // The box may still hold a quoted list, so it is replaced by the lowest and highest student
      // code. With no students both values are empty, and so is the range.
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Student"), QStringLiteral("Code"), QString());
      rngCode->SetRange(mm.value(0).toString().trimmed(), mm.value(1).toString().trimmed());
    });
  }
}

void TrepUPSRAchie::pickStudents() {
  DbConnection* db = main_.db;
  if (!db || !db->Connected()) return;
  SqlQuery q;
  q.SetConnection(db);
  q.SetSQL(QStringLiteral("SELECT Code, Name FROM Student WHERE GYear = 0 ORDER BY Code"));
  // A user limited to his classes picks among his pupils alone.
  q.OnFilterRecord = [this](Dataset& row) { return MayReadPupil(row.FieldByName(QStringLiteral("Code")).AsString()); };
  // The filter is set and switched on before Open, so the dialog gets a query that is already
  // restricted.
  q.SetFiltered(true);
  q.Open();
  TLookupDialogOptions opts;
  opts.Selected = {{QStringLiteral("CODE"), 12, QStringLiteral("Code")}, {QStringLiteral("NAME"), 40, QStringLiteral("Name")}};
  opts.Caption = QStringLiteral("Student ID");
  opts.MultiSelect = chkMultiSel->isChecked();
  QVariantList values;
  QStringList names;
  QList<QVariantList> picked;
  // Leaving the dialog without a choice returns here, before anything is changed, so earlier picks
  // and the text in the box stay.
  if (!ShowLookupDialog(&q, opts, values, names, &picked)) return;
  if (chkMultiSel->isChecked()) {
    MultiSelection.clear();
    QStringList quoted;
    for (const QVariantList& row : picked) {
      MultiSelection << row.value(0).toString().trimmed();
      // MultiSelection keeps the bare codes that Criteria passes on, while the box shows them
      // quoted: picking S001 and S007 shows 'S001','S007'.
      quoted << u'\'' + MultiSelection.last() + u'\'';
    }
    rngCode->FromCombo()->setEditText(quoted.join(u','));
  } else {
    rngCode->FromCombo()->setEditText(values.value(0).toString().trimmed());
  }
}

// Both the range and the picked codes are copied in either mode, so MultiSel has to go with them
// to tell which choice was made.
TUpsrLsCriteria TrepUPSRAchie::Criteria() const {
  TUpsrLsCriteria c;
  c.FromCode = rngCode->From();
  c.ToCode = rngCode->To();
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.Status = cboStatus->currentData().toString();
  c.Order = cboOrderBy->currentIndex();
  c.MultiSel = chkMultiSel->isChecked();
  c.Codes = MultiSelection;
  c.PrintDate = dtpPrintDate->date();
  return c;
}

void TrepUPSRAchie::btnPrintClick(QAbstractButton* sender) {
  const TUpsrLsCriteria c = Criteria();
  // Nothing selected says so; a listing left empty by missing result settings still prints the
  // passes analysis, after saying why.
  if (!GatherReportData([&] { data_.Build(c); }, nullptr)) return;
  if (data_.StudentsFound() == 0) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  if (const QString m = data_.MissingMessage(); !m.isEmpty()) ShowInfo(m);
  const QVariantMap passes = data_.Passes();
  // Set on each print whatever the report type, so the figures in the variables belong to this
  // build and not to an earlier one.
  for (auto it = passes.begin(); it != passes.end(); ++it) SetReportVariable(it.key(), it.value());
  SetReportVariable(QStringLiteral("Rep_Title"), qv::widgets::CurrentDesignText(cboRepType));
  SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(cboOrderBy));
  // A long pick is cut to what the variable holds.
  SetReportVariable(QStringLiteral("Rep_Range"), (QStringLiteral("Student: From ") + qv::widgets::CurrentDesignText(rngCode->FromCombo()) +
                                                  QStringLiteral(" To ") + qv::widgets::CurrentDesignText(rngCode->ToCombo()))
                                                     .left(100));
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? SysMem->CompanyInfo.State : QString());
  // The variable is a date and time; with an empty QTime, Qt sets the time to midnight.
  SetReportVariable(QStringLiteral("Print_Date"), QDateTime(c.PrintDate, QTime()));
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
