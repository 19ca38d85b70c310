/*
 * Builds a report's criteria window from a TRepCritDef and turns what the user enters into the
 * statement that feeds the report. The constructor makes just the controls the definition asks
 * for, so the optional ones stay null and are tested before use. CreateCriteria then opens the
 * shared tables, fills in defaults and sets the report key. Printing runs through PrepareData,
 * which checks the criteria, builds the statement and opens students_, and the report variables
 * are set last. RangeEdits runs parallel to def_.Ranges, and the same index is used for both
 * throughout.
 */
#include "RepCrit.h"

#include "FormFuc.h"

#include <algorithm>
#include <tuple>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>
#include <QSpinBox>

#include "General.h"
#include "SqlFuc.h"
#include "SysMems.h"
#include "kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

// Builds the key a report's layouts are filed under. With the caption "Marks" and the choice
// "Name", ByOrder gives "Marks - By Name" and ByType "Marks - Name". BaseWithRepType gives an
// empty key while no type is chosen. Changing a pattern changes the key, so layouts filed under
// the old one would no longer be matched.
QString RepKeyFor(TRepKeyPolicy policy, const QString& formName, const QString& caption, const QString& choice) {
  switch (policy) {
    case TRepKeyPolicy::Base: return formName + u'-' + caption;
    case TRepKeyPolicy::ByOrder: return caption + QStringLiteral(" - By ") + choice;
    case TRepKeyPolicy::ByType: return caption + QStringLiteral(" - ") + choice;
    case TRepKeyPolicy::TypeAlone: return choice;
    case TRepKeyPolicy::BaseWithRepType: return choice.isEmpty() ? QString() : formName + u'-' + choice;
  }
  return {};
}

// A ready-made range over the Class table. Its Column, "Class", makes StatementCriteria put the
// codes in FromClass and ToClass instead of adding an entry to Ranges.
TRepCritRange TRepCritRange::Class(const QString& defaultWhere) {
  TRepCritRange r;
  r.Caption = QStringLiteral("Class");
  r.Table = QStringLiteral("Class");
  r.DefaultWhere = defaultWhere;
  // A function rather than a pointer, because the range is described before any TdmMain is at
  // hand.
  r.Lookup = [](TdmMain& m) -> Dataset* { return m.tblClass; };
  r.Columns = {{QStringLiteral("Code"), 5, QStringLiteral("Code")}, {QStringLiteral("CDesc"), 20, QStringLiteral("Description")}};
  r.Column = QStringLiteral("Class");
  r.FromName = QStringLiteral("cboFromClass");
  r.ToName = QStringLiteral("cboToClass");
  r.FromParam = QStringLiteral("StaClass");
  r.ToParam = QStringLiteral("EndClass");
  r.MaxLength = 2;
  return r;
}

// Without MultiPick, or when there is no table, no key field or the box is read-only, the ordinary
// single lookup runs. Otherwise the dialog returns whole rows and the codes go to OnPicked; the
// box itself is not written here. False means the dialog gave no pick, and OnPicked is not called.
bool TCritCodeEdit::DropDown() {
  if (!MultiPick) return TLookupComboDlg::DropDown();
  if (!LookupTable() || LookupField.isEmpty() || ReadOnly()) return TLookupComboDlg::DropDown();
  QVariantList values;
  QStringList names;
  QList<QVariantList> picked;
  if (!ShowLookupDialog(LookupTable(), DialogOptions(true), values, names, &picked)) return false;
  // The column names are searched in upper case, so "Code" is looked up as "CODE". If it is not
  // among them, the first column is taken as the code.
  const qsizetype col = names.indexOf(LookupField.toUpper());
  QStringList codes;
  for (const QVariantList& row : picked) codes << row.value(col < 0 ? 0 : col).toString();
  if (OnPicked) OnPicked(codes);
  return true;
}

namespace {
TCritCodeEdit* MakeCodeEdit(QWidget* parent, const QString& name, int maxLength, const QList<TLookupColumn>& columns,
                            const QString& caption) {
  auto* e = new TCritCodeEdit(parent);
  e->setObjectName(name);
  e->LookupField = QStringLiteral("Code");
  e->NotFoundLabel = QStringLiteral("Code");
  e->Selected = columns;
  e->Caption = caption;
  if (maxLength > 0) e->Edit()->setMaxLength(maxLength);
  // Turns typed letters into capitals. textEdited is not emitted by setText, so the handler does
  // not call itself and text set by the program is left alone. setText moves the cursor to the
  // end, hence the saved position: without it, typing in the middle of a code would jump.
  QObject::connect(e->Edit(), &QLineEdit::textEdited, e->Edit(), [edit = e->Edit()](const QString& t) {
    if (t != t.toUpper()) {
      const int pos = edit->cursorPosition();
      edit->setText(t.toUpper());
      edit->setCursorPosition(pos);
    }
  });
  return e;
}
}  // namespace

// def is moved into def_ at the start, so the body must read def_ and not the parameter.
TrepCrit::TrepCrit(TdmMain& main, TRepCritDef def, QWidget* owner)
    : TrepRbRep(owner), main_(main), def_(std::move(def)), students_(std::make_unique<SqlQuery>()) {
  setObjectName(def_.FormName);
  setWindowTitle(def_.Caption);
  SetConnection(main_.db);
  students_->Name = QStringLiteral("sqlMaster");
  students_->SetConnection(main_.db);

  QGridLayout* g = CriteriaLayout();
  int row = 0;
  // Puts both boxes on the current row but does not advance it; the caller does that, which lets
  // the student range add a check box in column 4 of the same row.
  auto pair = [&](const QString& caption, QWidget* from, QWidget* to) {
    g->addWidget(new QLabel(caption, gbCriteria), row, 0);
    g->addWidget(from, row, 1);
    g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), row, 2);
    g->addWidget(to, row, 3);
  };
  for (const TRepCritRange& r : def_.Ranges) {
    TCritCodeEdit* from = MakeCodeEdit(gbCriteria, r.FromName, r.MaxLength, r.Columns, r.Caption);
    TCritCodeEdit* to = MakeCodeEdit(gbCriteria, r.ToName, r.MaxLength, r.Columns, r.Caption);
    // MakeCodeEdit has set "Code"; the range's own key field replaces it.
    from->LookupField = to->LookupField = r.KeyField;
    if (r.Lookup) {
      from->SetLookupTable(r.Lookup(main_));
      to->SetLookupTable(r.Lookup(main_));
    }
    RangeEdits.append(qMakePair(from, to));
    pair(r.Caption, from, to);
    ++row;
  }
  if (def_.StudentRange) {
    const QList<TLookupColumn> cols{{QStringLiteral("CODE"), 12, QStringLiteral("Code")},
                                    {QStringLiteral("NAME"), 40, QStringLiteral("Name")}};
    cboFromCode = MakeCodeEdit(gbCriteria, QStringLiteral("cboFromCode"), 10, cols, QStringLiteral("Student ID"));
    cboToCode = MakeCodeEdit(gbCriteria, QStringLiteral("cboToCode"), 10, cols, QStringLiteral("Student ID"));
    cboFromCode->LookupField = cboToCode->LookupField = QStringLiteral("CODE");
    cboFromCode->SetLookupTable(main_.sqlStu);
    cboToCode->SetLookupTable(main_.sqlStu);
    // Just the From box reports a pick, since a multiple selection is shown there and the To box
    // is disabled meanwhile.
    cboFromCode->OnPicked = [this](const QStringList& codes) { cboFromCodeCloseDialog(codes); };
    pair(QStringLiteral("Student ID"), cboFromCode, cboToCode);
    if (def_.MultiSelection != TRepCritDef::Multi::None) {
      chkMultiSel = new QCheckBox(QStringLiteral("Multi Selection"), gbCriteria);
      chkMultiSel->setObjectName(QStringLiteral("chkMultiSel"));
      // A setting other than Visible still creates the box, hidden, so code can switch it on
      // although the user cannot. As clicked is used and not toggled, a setChecked from code does
      // not run chkMultiSelClick.
      chkMultiSel->setVisible(def_.MultiSelection == TRepCritDef::Multi::Visible);
      g->addWidget(chkMultiSel, row, 4);
      connect(chkMultiSel, &QCheckBox::clicked, this, [this] { chkMultiSelClick(); });
    }
    ++row;
  }
  if (def_.StatusBox != TRepCritDef::Status::None) {
    cboStatus = new QComboBox(gbCriteria);
    cboStatus->setObjectName(QStringLiteral("cboStatus"));
    // The letter stored with each item is what StatementCriteria reads, so the shown text can
    // change without touching the query.
    cboStatus->addItem(QStringLiteral("Current"), QStringLiteral("C"));
    cboStatus->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
    cboStatus->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
    qv::widgets::SetFixedItems(cboStatus);
    cboStatus->setEnabled(def_.StatusBox == TRepCritDef::Status::Enabled);
    g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), row, 0);
    g->addWidget(cboStatus, row++, 1);
  }
  if (def_.CheckDate) {
    chkDate = new QCheckBox(def_.CheckDateCaption, gbCriteria);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    dtpStaDate = new qv::widgets::DateBox(gbCriteria);
    dtpStaDate->setObjectName(QStringLiteral("dtpStaDate"));
    dtpEndDate = new qv::widgets::DateBox(gbCriteria);
    dtpEndDate->setObjectName(QStringLiteral("dtpEndDate"));
    g->addWidget(chkDate, row++, 1);
    pair(QStringLiteral("Starting Date"), dtpStaDate, dtpEndDate);
    ++row;
    // toggled also fires when code changes the mark, so the two date boxes follow when multiple
    // selection clears it.
    connect(chkDate, &QCheckBox::toggled, this, [this] { chkDateClick(); });
  }
  if (def_.Lines) {
    spnTotLin = new QSpinBox(gbCriteria);
    spnTotLin->setObjectName(QStringLiteral("spnTotLin"));
    spnTotLin->setRange(1, 99);
    g->addWidget(new QLabel(QStringLiteral("Total Line"), gbCriteria), row, 0);
    g->addWidget(spnTotLin, row++, 1);
  }
  if (!def_.Orders.isEmpty()) {
    cboOrderBy = new QComboBox(gbCriteria);
    cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
    cboOrderBy->addItems(def_.Orders);
    qv::widgets::SetFixedItems(cboOrderBy);
    g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), row, 0);
    g->addWidget(cboOrderBy, row++, 1);
  }
  if (!def_.RepTypes.isEmpty()) {
    cboRepType = new QComboBox(gbCriteria);
    cboRepType->setObjectName(QStringLiteral("cboRepType"));
    cboRepType->addItems(def_.RepTypes);
    qv::widgets::SetFixedItems(cboRepType);
    g->addWidget(new QLabel(QStringLiteral("Report Type"), gbCriteria), row, 0);
    g->addWidget(cboRepType, row++, 1);
  }
  dtpPrintDate = new qv::widgets::DateBox(main_.Session.Today(), gbCriteria);
  dtpPrintDate->setObjectName(QStringLiteral("dtpPrintDate"));
  if (def_.PrintDate) {
    g->addWidget(new QLabel(QStringLiteral("Print Date"), gbCriteria), row, 0);
    g->addWidget(dtpPrintDate, row++, 1);
  } else {
    dtpPrintDate->hide();  // kept for the variable Print_Date
  }
  // The two range dates are null when the definition has no date check.
  for (QDateEdit* d : {dtpStaDate, dtpEndDate, dtpPrintDate}) {
    if (!d) continue;
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
  }

  // Declared here and given their values in btnPrintClick; the names must agree in both places.
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Date"), FieldType::Date);
}

// Defined here because unique_ptr can delete students_ only where SqlQuery is a complete type.
TrepCrit::~TrepCrit() = default;

// Must run after construction and before the window is used. Without a connection, or if opening
// the tables fails, the remaining steps still run, so the window appears without that data. The
// combo boxes are connected after the defaults are in, and the closing rekey() sets the first key
// from the final choices.
void TrepCrit::CreateCriteria() {
  DbConnection* db = main_.db;
  if (db && db->Connected()) {
    qv::widgets::Guarded([&] {
      QList<Dataset*> shared{main_.tblSysCnf};
      if (def_.StudentRange) shared << main_.sqlStu;
      for (const TRepCritRange& r : def_.Ranges)
        if (r.Lookup) shared << r.Lookup(main_);
      main_.OpenOrRefresh(shared);
    });
  }
  FormCreate();
  setDefaults();
  if (cboOrderBy) connect(cboOrderBy, &QComboBox::currentIndexChanged, this, [this] { rekey(); });
  if (cboRepType) connect(cboRepType, &QComboBox::currentIndexChanged, this, [this] { rekey(); });
  rekey();
}

// Opens each range at the lowest and highest code on file, so an untouched window covers
// everything its default condition admits. value() gives an empty text when the result is short.
// Students are limited to GYear=0 here, unlike the wider range chkMultiSelClick fills in.
void TrepCrit::setDefaults() {
  DbConnection* db = main_.db;
  if (db && db->Connected()) {
    qv::widgets::Guarded([&] {
      for (qsizetype i = 0; i < def_.Ranges.size(); ++i) {
        const TRepCritRange& r = def_.Ranges[i];
        const QVariantList mm = GetMinMaxKey(*db, r.Table, r.KeyField, r.DefaultWhere, r.DefaultParams);
        RangeEdits[i].first->AssignText(mm.value(0).toString());
        RangeEdits[i].second->AssignText(mm.value(1).toString());
      }
      if (def_.StudentRange) {
        const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Student"), QStringLiteral("Code"), QStringLiteral("GYear=0"));
        cboFromCode->AssignText(mm.value(0).toString());
        cboToCode->AssignText(mm.value(1).toString());
      }
    });
  }
  if (spnTotLin) {
    int repLine = 0;
    if (main_.tblSysCnf && main_.tblSysCnf->Active() && !main_.tblSysCnf->IsEmpty())
      repLine = main_.tblSysCnf->FieldByName(QStringLiteral("RepLine")).AsInteger();
    // A RepLine that is missing, zero or negative gives 55 lines. The spin box holds the result
    // within 1 to 99, so 120 becomes 99.
    spnTotLin->setValue(repLine > 0 ? repLine : 55);
  }
  dtpPrintDate->setDate(main_.Session.Today());
  if (chkDate) {
    chkDate->setChecked(false);
    // Called directly because setChecked(false) emits nothing when the box was already clear, and
    // the date boxes would keep their old state.
    chkDateClick();
  }
}

// Sets the report key from the current choice. ByOrder follows the order box and the three type
// policies follow the type box; where that box does not exist, the key stays as it was.
void TrepCrit::rekey() {
  switch (def_.KeyPolicy) {
    case TRepKeyPolicy::Base: return;  // the base create step's key
    case TRepKeyPolicy::ByOrder:
      if (cboOrderBy) SetReportID(RepKeyFor(def_.KeyPolicy, objectName(), windowTitle(), qv::widgets::CurrentDesignText(cboOrderBy)));
      return;
    case TRepKeyPolicy::ByType:
    case TRepKeyPolicy::TypeAlone:
    case TRepKeyPolicy::BaseWithRepType:
      if (cboRepType)
        SetReportID(RepKeyFor(def_.KeyPolicy, objectName(), windowTitle(),
                              cboRepType->currentIndex() < 0 ? QString() : qv::widgets::CurrentDesignText(cboRepType)));
      return;
  }
}

void TrepCrit::showEvent(QShowEvent* e) {
  TrepRbRep::showEvent(e);
  // A spontaneous show comes from the window system, such as restoring a minimised window, and
  // must not undo the user's choice. The index is clamped: with three orders, an OrderAtShow of 5
  // selects index 2. Under ByOrder a changed index also changes the report key.
  if (!e->spontaneous() && cboOrderBy && cboOrderBy->count() > 0)
    cboOrderBy->setCurrentIndex(std::clamp(def_.OrderAtShow, 0, int(cboOrderBy->count()) - 1));
}

void TrepCrit::chkDateClick() {
  if (!chkDate) return;
  CheckDateRange(chkDate->isChecked(), dtpStaDate, dtpEndDate);
}

// Switches between a code range and a picked list of students. Picking disables every other
// criterion, since CheckCriteria then checks none of them. Validation goes off as well, because
// the joined list in the From box is not a single code.
void TrepCrit::chkMultiSelClick() {
  if (!chkMultiSel || !cboFromCode) return;
  const bool multi = chkMultiSel->isChecked();
  cboFromCode->MultiPick = multi;
  cboFromCode->Validation = !multi;
  // The From box shows the whole pick, longer than one code.
  cboFromCode->Edit()->setMaxLength(multi ? 32767 : 10);
  cboToCode->setEnabled(!multi);
  for (const auto& [from, to] : RangeEdits) {
    from->setEnabled(!multi);
    to->setEnabled(!multi);
  }
  // Leaving multiple selection enables the status box again only if the definition had it enabled.
  if (cboStatus) cboStatus->setEnabled(!multi && def_.StatusBox == TRepCritDef::Status::Enabled);
  if (chkDate) {
    // The mark is cleared before the box is disabled, and it stays clear when the range comes
    // back.
    if (multi) chkDate->setChecked(false);
    chkDate->setEnabled(!multi);
  }
  if (multi) {
    cboFromCode->SetText(QString());
    cboToCode->SetText(QString());
    cboFromCode->Edit()->setFocus();
    return;
  }
  // Back to a range: every student on file, graduated ones too.
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Student"), QStringLiteral("Code"), QString());
      cboFromCode->SetText(mm.value(0).toString());
      cboToCode->SetText(mm.value(1).toString());
    });
}

// Keeps the codes in Picked, which StatementCriteria passes on as a list, and shows them joined,
// for example "A01, A07". Outside multiple selection the call is ignored.
void TrepCrit::cboFromCodeCloseDialog(const QStringList& codes) {
  if (!chkMultiSel || !chkMultiSel->isChecked()) return;
  Picked = codes;
  cboFromCode->Edit()->setText(codes.join(QStringLiteral(", ")));
}

QString TrepCrit::rangeCode(const TCritCodeEdit* edit) const { return edit ? edit->Text().trimmed() : QString(); }

// Tells an empty table from a range the user left blank. With no connection, no table name or a
// failed query the answer is false, so "nothing on file" is reported only when the query really
// found nothing.
bool TrepCrit::noCodeOnFile(const TRepCritRange& r) const {
  DbConnection* db = main_.db;
  if (!db || !db->Connected() || r.Table.isEmpty()) return false;
  bool none = false;
  qv::widgets::Guarded([&] {
    const QVariantList mm = GetMinMaxKey(*db, r.Table, r.KeyField, r.DefaultWhere, r.DefaultParams);
    none = mm.value(0).toString().trimmed().isEmpty() && mm.value(1).toString().trimmed().isEmpty();
  });
  return none;
}

// Stops at the first problem and shows it. The first loop looks for empty tables in all the
// checked ranges before the second compares any From with its To, so a missing table is reported
// ahead of a badly typed range. The window's own check comes next and the student range last.
bool TrepCrit::CheckCriteria() {
  if (chkMultiSel && chkMultiSel->isChecked()) return true;
  QList<std::tuple<QString, QString, QString>> pairs;
  for (qsizetype i = 0; i < def_.Ranges.size(); ++i) {
    if (!def_.Ranges[i].Checked) continue;
    const QString from = rangeCode(RangeEdits[i].first), to = rangeCode(RangeEdits[i].second);
    // A range the window hides holds every code on file: left empty, there is none yet, which
    // the clerk cannot mend in a box he does not see. A range shown empty where the table holds
    // no code either is told the same: there is nothing to type into it.
    if (from.isEmpty() && to.isEmpty() &&
        ((RangeEdits[i].first && RangeEdits[i].first->isHidden()) || noCodeOnFile(def_.Ranges[i]))) {
      ShowError(QStringLiteral("There is no %1 on file to report on !").arg(def_.Ranges[i].Caption));
      return false;
    }
    pairs.append({from, to, def_.Ranges[i].Caption});
  }
  for (const auto& [from, to, caption] : pairs)
    if (const QString e = CodeRangeError(from, to, caption); !e.isEmpty()) {
      ShowError(e);
      return false;
    }
  if (const QString e = OwnRangeError(); !e.isEmpty()) {
    ShowError(e);
    return false;
  }
  if (def_.StudentRange)
    if (const QString e = CodeRangeError(rangeCode(cboFromCode), rangeCode(cboToCode), QStringLiteral("Student ID")); !e.isEmpty()) {
      ShowError(e);
      return false;
    }
  return true;
}

// Gathers the controls into plain values, so the statement can be built without knowing the
// window. Controls the definition left out yield neutral values: empty codes, no date check and
// status All.
TStuStatementCriteria TrepCrit::StatementCriteria() const {
  TStuStatementCriteria c;
  c.Multi = chkMultiSel && chkMultiSel->isChecked();
  c.Picked = Picked;
  c.FromCode = rangeCode(cboFromCode);
  c.ToCode = rangeCode(cboToCode);
  c.ClassRange = false;
  for (qsizetype i = 0; i < def_.Ranges.size(); ++i) {
    const TRepCritRange& r = def_.Ranges[i];
    const QString from = rangeCode(RangeEdits[i].first), to = rangeCode(RangeEdits[i].second);
    // The class range has fields of its own; any other range with a column is added with its
    // parameter names. A range without a column adds nothing here and is left to
    // OwnStatementCriteria.
    if (r.Column.compare(QLatin1String("Class"), Qt::CaseInsensitive) == 0) {
      c.ClassRange = true;
      c.FromClass = from;
      c.ToClass = to;
    } else if (!r.Column.isEmpty()) {
      c.Ranges.append({r.Column, r.FromParam, r.ToParam, from, to});
    }
  }
  c.CheckDate = chkDate && chkDate->isChecked();
  if (c.CheckDate) {
    c.FromDate = dtpStaDate->date();
    c.ToDate = dtpEndDate->date();
  }
  c.DateBeforeClass = def_.DateBeforeClass;
  c.OwnClause = def_.OwnClause;
  c.OwnParams = def_.OwnParams;
  const QString status = cboStatus ? cboStatus->currentData().toString() : QStringLiteral("A");
  c.State = status == u"C"   ? TStuStatementCriteria::Status::Current
            : status == u"Q" ? TStuStatementCriteria::Status::Quit
                             : TStuStatementCriteria::Status::All;
  // value() gives an empty clause when no order is selected or the list of clauses is shorter than
  // the list of orders.
  c.OrderClause = cboOrderBy ? def_.OrderClauses.value(cboOrderBy->currentIndex()) : def_.OrderClause;
  c.OrderWhenPicked = def_.OrderWhenPicked;
  // Runs last, so a report can adjust the values already filled in.
  OwnStatementCriteria(c);
  return c;
}

// False stops the printing: the criteria were refused, the statement could not be built, or
// gathering failed. The statement is built before gathering starts, and BuildReportData is skipped
// when no student matches.
bool TrepCrit::PrepareData() {
  if (!CheckCriteria()) return false;
  TStuStatement statement;
  if (!qv::widgets::Guarded([&] { statement = Statement(); })) return false;
  return GatherReportData(
      [&] {
        statement.ApplyTo(*students_);
        students_->Open();
        if (!students_->IsEmpty()) BuildReportData(*students_);
      },
      students_.get());
}

void TrepCrit::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  // The variables are set after the data is ready and before the base class prints, so the layout
  // sees the current values. For codes 100 to 250, Rep_Range reads "Student: From 100 To 250".
  SetReportVariable(QStringLiteral("Rep_Order"), cboOrderBy ? qv::widgets::CurrentDesignText(cboOrderBy) : QString());
  SetReportVariable(QStringLiteral("Rep_Range"),
                    QStringLiteral("Student: From ") + rangeCode(cboFromCode) + QStringLiteral(" To ") + rangeCode(cboToCode));
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? QVariant(SysMem->CompanyInfo.State) : QVariant());
  SetReportVariable(QStringLiteral("Print_Date"), dtpPrintDate->date());
  // Comes after the common variables, so a report can replace one of them.
  SetOwnVariables();
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
