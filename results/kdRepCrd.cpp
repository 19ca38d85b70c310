/*
 * Prints report cards with their subjects and honours, either built in one go by PrepareData() or
 * a part at a time through PrepareParts(). In parts, the card pipeline drives the work: when it
 * runs out of rows it calls nextPart(), which refills the card and subject tables, and a new walk
 * starts from the first part again. The honours are read once beforehand and looked up by student
 * code as the cards pass. FinishParts() must follow the output, because it writes the yearly
 * grades back and takes the wait window down.
 */
#include "kdRepCrd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "results/AnalysisRep.h"
#include "results/SheetCrit.h"
#include "framework/LookDlg.h"
#include "framework/RbStore.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/WaitDlg.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

namespace {
// plMaster, the cards of tblMaster. While a print walks the cards a part at a time, the next part
// refills the work tables once the cards before it are printed, and a new walk starts again
// from the first part; a part that cannot be built ends the report with its message.
class TCardPipeline : public qv::report::DatasetPipeline {
 public:
  // Both callbacks are kept and run during later walks, so whatever they capture must live as long
  // as the pipeline.
  TCardPipeline(const QString& name, Dataset* cards, std::function<void()> restart, std::function<bool()> nextPart)
      : DatasetPipeline(name, cards), restart_(std::move(restart)), nextPart_(std::move(nextPart)) {}
  // The callback runs before the base reset, so the base starts on the tables as the callback
  // leaves them. In parts they are empty then, and the first next() fetches the first part.
  void reset() override {
    failure_.clear();
    restart_();
    DatasetPipeline::reset();
  }
  bool next() override {
    // With parts of 2 and 3 cards in all, the third call finds no row, loads the next part and
    // returns its first card; the fourth finds no further part and ends. Being a loop, it also
    // passes over a part that brings no rows.
    while (!DatasetPipeline::next()) {
      // After a failure the walk stays ended until reset() clears the message, so the failed part
      // isn't asked for again.
      if (!failure_.isEmpty()) return false;
      try {
        if (!nextPart_()) return false;
      } catch (const EAbort&) {
        failure_ = QStringLiteral("Operation aborted");
        return false;
      } catch (const EQuorvelError& e) {
        failure_ = e.Message();
        return false;
      } catch (const std::exception& e) {
        failure_ = QString::fromLocal8Bit(e.what());
        return false;
      }
      // The base reset moves to the top of the refilled table. The class's own reset() would throw
      // the walk back to the first part.
      DatasetPipeline::reset();
    }
    return true;
  }
  // next() returns false both at a normal end and after a failure; the text tells them apart, as
  // it is empty after a normal end.
  QString failure() const override { return failure_; }

 private:
  std::function<void()> restart_;
  std::function<bool()> nextPart_;
  QString failure_;
};
}  // namespace

TrepRepCrd::TrepRepCrd(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main) {
  setObjectName(QStringLiteral("repRepCrd"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Report Card"));

  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngCode = new TCodeRange(QStringLiteral("Student ID"), gbCriteria, 10);
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  rngCode->SetExistsCheck(QStringLiteral("Code"), [this](const QString& code) {
    // The code passes without a lookup while Multi Selection is ticked, or when no database is
    // connected to look it up in.
    DbConnection* db = Connection();
    return chkMultiSel->isChecked() || !db || !db->Connected() ||
           db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code = ?"), {code}).toInt() > 0;
  });
  rngCode->SetPicker([this] { return Connection(); }, QStringLiteral("SELECT Code, Name, Class FROM Student WHERE GYear = 0 ORDER BY Code"),
                     {{QStringLiteral("CODE"), 12, QStringLiteral("Code")},
                      {QStringLiteral("NAME"), 40, QStringLiteral("Name")},
                      {QStringLiteral("CLASS"), 6, QStringLiteral("Class")}},
                     QStringLiteral("Student ID"));
  cboStatus = new QComboBox(gbCriteria);
  cboStatus->setObjectName(QStringLiteral("cboStatus"));
  // The item data, not the caption, is what checkCriteria() passes on as the status.
  cboStatus->addItem(QStringLiteral("Current"), QStringLiteral("C"));
  cboStatus->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
  cboStatus->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  qv::widgets::SetFixedItems(cboStatus);
  const QDate work = main_.Session.Today();
  spnYear = new QSpinBox(gbCriteria);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  spnYear->setValue(work.year());
  cboPeriod = new QComboBox(gbCriteria);
  cboPeriod->setObjectName(QStringLiteral("cboPeriod"));
  cboPeriod->addItems({QStringLiteral("Semester 1"), QStringLiteral("Semester 2")});
  qv::widgets::SetFixedItems(cboPeriod);
  dtpPrintDate = new qv::widgets::DateBox(work, gbCriteria);
  dtpPrintDate->setObjectName(QStringLiteral("dtpPrintDate"));
  const auto check = [this](const char* name, const QString& caption, bool on) {
    auto* c = new QCheckBox(caption, gbCriteria);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
  };
  chkMultiSel = check("chkMultiSel", QStringLiteral("Multi Selection"), false);
  chkCalc = check("chkCalc", QStringLiteral("Re-Calculate"), true);
  chkGrade = check("chkGrade", QStringLiteral("Print not calculate as grade"), false);
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(rngCode->Caption(), gbCriteria), 1, 0);
  g->addWidget(rngCode, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), 2, 0);
  g->addWidget(cboStatus, 2, 1);
  g->addWidget(chkMultiSel, 2, 3);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), 3, 0);
  g->addWidget(spnYear, 3, 1);
  g->addWidget(chkCalc, 3, 3);
  g->addWidget(new QLabel(QStringLiteral("Period"), gbCriteria), 4, 0);
  g->addWidget(cboPeriod, 4, 1);
  g->addWidget(chkGrade, 4, 3);
  g->addWidget(new QLabel(QStringLiteral("Print Date"), gbCriteria), 5, 0);
  g->addWidget(dtpPrintDate, 5, 1);
  // Cards from the stored results show what the last result calculation stored, attendance too.
  lblStored = new QLabel(QStringLiteral("Without Re-Calculate the cards show the stored results: the marks and the attendance "
                                        "as the last result calculation counted them. After a change of a Starting Date or of "
                                        "the register, tick Re-Calculate or run the result calculation again."),
                         gbCriteria);
  lblStored->setObjectName(QStringLiteral("lblStored"));
  lblStored->setWordWrap(true);
  // Hidden at first, because Re-Calculate starts ticked; the handler below keeps the note opposite
  // to the tick.
  lblStored->setVisible(!chkCalc->isChecked());
  // The note shows whole: the window takes the height its lines need (the controls around it stay).
  connect(chkCalc, &QCheckBox::toggled, lblStored, [this](bool on) {
    lblStored->setVisible(!on);
    QWidget* w = window();
    QLayout* lay = w ? w->layout() : nullptr;
    if (!lay) return;
    // The layout must take in the shown or hidden note before it is measured, or the height would
    // be the old one.
    lay->activate();
    // The note wraps, so its height depends on the width of the window.
    const int need = lay->hasHeightForWidth() ? lay->totalHeightForWidth(w->width()) : lay->totalSizeHint().height();
    // A window of fixed height gets the new height in both directions. One that can be resized
    // only grows: if 420 is needed, a height of 400 becomes 420 and a height of 500 stays.
    if (w->minimumHeight() == w->maximumHeight()) w->setFixedHeight(need);
    else if (need > w->height()) w->resize(w->width(), need);
  });
  g->addWidget(lblStored, 6, 0, 1, 4);

  tblMaster = new MemDataset(this);
  tblMaster->setObjectName(QStringLiteral("tblMaster"));
  DefineRepCrdFields(*tblMaster);
  tblMaster->CreateDataSet();
  tblSubject = new MemDataset(this);
  tblSubject->setObjectName(QStringLiteral("tblSubject"));
  DefineRepCrdSubjectFields(*tblSubject);
  tblSubject->CreateDataSet();
  sqlDetail = new SqlQuery(this);
  sqlDetail->setObjectName(QStringLiteral("sqlDetail"));
  sqlDetail->SetConnection(main.db);
  // Opened without rows for its fields until the cards are built.
  sqlDetail->SetSQL(QStringLiteral("SELECT * FROM HonourD WHERE ExRepCd = 1 AND 1 = 0"));
  using qv::report::DatasetPipeline;
  plMaster_ = std::make_unique<TCardPipeline>(
      QStringLiteral("plMaster"), tblMaster,
      [this] {
        // Without parts the cards stand complete in the work tables, so a new walk must leave them
        // there.
        if (!parts_) return;
        partFailed_ = false;
        parts_->Restart();
        for (MemDataset* t : {tblMaster, tblSubject}) t->EmptyDataSet();
        // plSubject_ is created further down; that is in time, since this callback runs only when
        // a walk starts.
        plSubject_->markRefilled();
      },
      [this] { return nextPart(); });
  plSubject_ = std::make_unique<DatasetPipeline>(QStringLiteral("plSubject"), tblSubject);
  // The honours of the card being printed (those kept under its printed number), from the
  // honours read once per printing.
  plDetail_ = std::make_unique<qv::report::CallbackPipeline>(
      QStringLiteral("plDetail"),
      qv::report::CallbackPipeline::Callbacks{
          [this] { return sqlDetail->FieldNames(); }, [this] { honourRow_ = -1; },
          [this] { return ++honourRow_ < int(cardHonours_.size()); },
          [this](int c) { return honourRow_ >= 0 && honourRow_ < int(cardHonours_.size()) ? cardHonours_[honourRow_].value(c) : QVariant(); }});
  // The column is looked up once here, so the handler below needs no search by name for each card.
  const int codeCol = tblMaster->FieldByName(QStringLiteral("CODE")).Index();
  plMaster_->onTraversal = [this, codeCol](qv::report::ReportPipeline& p) {
    // The code is trimmed as loadHonours() trims its keys, or the two would not match. A student
    // without honours gets an empty list, and row -1 stands before the first honour.
    cardHonours_ = honours_.value(p.value(codeCol).toString().trimmed());
    honourRow_ = -1;
  };
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddPipeline(plSubject_.get());
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Year"), FieldType::Smallint);
  AddReportVariable(QStringLiteral("Print_Date"), FieldType::Date);

  FormCreate();

  // Without a connection the window still opens, with no codes filled in and Semester 1 chosen.
  if (DbConnection* db = Connection(); db && db->Connected()) {
    qv::widgets::Guarded([&] {
      sqlDetail->Open();
      rngClass->SetCodes(TableCodes(*db, QStringLiteral("Class")));
      // The first class of standard 1; a school without one starts at its lowest class.
      QString first = GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"), QStringLiteral("Code >= ? AND Code <= ?"),
                                   {QStringLiteral("1A"), QStringLiteral("1Z")})
                          .value(0)
                          .toString();
      if (first.isEmpty()) first = GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"), QString()).value(0).toString();
      rngClass->SetRange(first, first);
      rngCode->SetCodes(TableCodes(*db, QStringLiteral("Student"), QStringLiteral("GYear = 0")));
      // The semester by today's date.
      QSqlQuery q = db->Execute(QStringLiteral("SELECT StDate1, StDate2 FROM SysConfig"));
      if (q.next()) {
        const QDate today = main_.Session.Today();
        const QDate st2 = q.value(1).toDate();
        // With a second date of 1 July, 30 June gives Semester 1 and 1 July gives Semester 2. An
        // empty or invalid date leaves Semester 1.
        if (st2.isValid() && today >= st2) cboPeriod->setCurrentIndex(1);
      }
    });
  }
  // Connected after the set-up, so the period chosen above doesn't select a layout early; the
  // direct call at the end does it once.
  connect(cboPeriod, &QComboBox::currentIndexChanged, this, &TrepRepCrd::cboPeriodChange);
  connect(rngClass->FromCombo()->lineEdit(), &QLineEdit::editingFinished, this, &TrepRepCrd::cboFromClassExit);
  // clicked comes only from the user, not from setChecked() in code.
  connect(chkMultiSel, &QCheckBox::clicked, this, &TrepRepCrd::chkMultiSelClick);
  cboPeriodChange();
}

TrepRepCrd::~TrepRepCrd() = default;

// Joins the semester and the first character of the From class: Semester 2 with class 3B gives
// "REPORT CARD S2 D3".
QString TrepRepCrd::LayoutKey() const {
  return QStringLiteral("REPORT CARD S%1 D").arg(cboPeriod->currentIndex() + 1) + rngClass->From().left(1);
}

// Takes the layout made for the standard if the folder holds one, else the general one of the
// semester, such as "*REPORT CARD S2". If the lookup fails, the general name stays too.
void TrepRepCrd::selectLayout() {
  DbConnection* db = Connection();
  if (!db || !db->Connected()) return;
  const QString key = LayoutKey();
  // Shows the name looked for, even when the general layout is used in its place.
  lblRepFmt->setText(key);
  QString name = QStringLiteral("*REPORT CARD S%1").arg(cboPeriod->currentIndex() + 1);
  qv::widgets::Guarded([&] {
    const int folder = RbFolderFor(*db, FolderName);
    if (folder >= 0 && RbLayoutNames(*db, folder).contains(key)) name = key;
  });
  // A layout that is already loaded isn't selected again.
  if (ppReport.TemplateName != name) SelectReportFormat(name, false);
}

void TrepRepCrd::cboPeriodChange() {
  SetReportID(windowTitle() + QStringLiteral(" - ") + qv::widgets::CurrentDesignText(cboPeriod));
  selectLayout();
}

void TrepRepCrd::cboFromClassExit() {
  // Leaving the From box sets both ends to that class, so a wider range has to be chosen in the To
  // box afterwards.
  rngClass->SetRange(rngClass->From(), rngClass->From());
  selectLayout();
}

// With Multi Selection the picked codes alone choose the cards, so the class range, the status and
// the To code are disabled. Unticking it sets the codes to the span from the lowest to the highest
// student code.
void TrepRepCrd::chkMultiSelClick() {
  const bool multi = chkMultiSel->isChecked();
  rngCode->SetMultiPick(multi);
  rngCode->ToCombo()->setEnabled(!multi);
  rngClass->setEnabled(!multi);
  cboStatus->setEnabled(!multi);
  if (multi) {
    rngCode->Clear();
    rngCode->FromCombo()->setFocus();
  } else if (DbConnection* db = Connection(); db && db->Connected()) {
    qv::widgets::Guarded([&] {
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Student"), QStringLiteral("Code"), QString());
      rngCode->SetRange(mm.value(0).toString(), mm.value(1).toString());
    });
  }
}

// Fills sel and o from the controls and returns false, with the message shown, when nothing can be
// printed. The work tables and the earlier parts are touched only after the checks pass.
bool TrepRepCrd::checkCriteria(TStudentSelection& sel, TRepCrdOptions& o) {
  const bool multi = chkMultiSel->isChecked();
  if (!multi && !qv::widgets::Guarded([&] {
        rngClass->Validate();
        rngCode->Validate();
      }))
    return false;
  if (multi && rngCode->Picked().isEmpty()) {
    ShowError(QStringLiteral("No Record to print !!!"));
    return false;
  }
  // The two ways exclude each other: with picked codes the ranges and the status keep their
  // defaults in sel.
  if (multi) {
    sel.Picked = rngCode->Picked();
  } else {
    sel.FromCode = rngCode->From();
    sel.ToCode = rngCode->To();
    sel.FromClass = rngClass->From();
    sel.ToClass = rngClass->To();
    sel.Status = cboStatus->currentData().toString();
  }
  o.Year = spnYear->value();
  o.WorkDate = main_.Session.WorkDate;
  o.Period = cboPeriod->currentIndex() + 1;
  o.Recalc = chkCalc->isChecked();
  o.GradeForNotCalc = chkGrade->isChecked();
  // The cards of an earlier printing are let go before the new ones are built.
  parts_.reset();
  for (MemDataset* t : {tblMaster, tblSubject})
    if (t->Active()) t->EmptyDataSet();
  honours_.clear();
  cardHonours_.clear();
  return true;
}

void TrepRepCrd::setReportVariables(const TRepCrdOptions& o) {
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle() + QStringLiteral(" - ") + qv::widgets::CurrentDesignText(cboPeriod));
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? SysMem->CompanyInfo.State : QString());
  SetReportVariable(QStringLiteral("Print_Year"), o.Year);
  SetReportVariable(QStringLiteral("Print_Date"), dtpPrintDate->date());
}

namespace {
// Standards whose Result Default ticks no test in a period the cards show: what is missing, and
// where the clerk sets it.
void ShowUntestedPeriods(const QMap<QString, QList<int>>& untested) {
  if (untested.isEmpty()) return;
  static const char* const kPeriods[] = {"Semester 1", "Semester 2", "Whole Year"};
  QStringList lines;
  for (auto it = untested.cbegin(); it != untested.cend(); ++it) {
    QStringList periods;
    // The period number is the index into the names, held to 0 to 2 so that it can't run past the
    // list: 5 would read "Whole Year". A line comes out as "Standard 3: Semester 1, Whole Year".
    for (const int p : it.value()) periods.append(QLatin1String(kPeriods[qBound(0, p, 2)]));
    lines.append(QStringLiteral("Standard ") + it.key() + QStringLiteral(": ") + periods.join(QStringLiteral(", ")));
  }
  ShowInfo(QStringLiteral("No test is ticked in Standard Maintenance > Result Default for\n") + lines.join(u'\n') +
           QStringLiteral("\n\nThose marks print empty; a standard with no test ticked for its card is not printed. "
                          "Tick the tests that count on the Result Default page, then print again."));
}
}  // namespace

// Builds the cards in one go and leaves them in the work tables. The reasons for missing cards are
// shown before the empty table ends the call, so the user learns them even when nothing prints.
bool TrepRepCrd::PrepareData() {
  TStudentSelection sel;
  TRepCrdOptions o;
  if (!checkCriteria(sel, o)) return false;
  TRepCrdBuild build;
  const bool ok = GatherReportData(
      [&] {
        build = PrepareReportCards(*Connection(), sel, o, main_.Session.DataPath);
        // The rows are moved out of build; only its lists for the messages are used after this.
        FillWorkTable(*tblMaster, std::move(build.Rows));
        FillWorkTable(*tblSubject, std::move(build.Subjects));
        loadHonours();
      },
      nullptr);
  // As PrepareParts: a known reason for no card is the message, alone.
  const bool explained = !build.MissingStandards.isEmpty() || !build.UntestedPeriods.isEmpty();
  if (ok && tblMaster->IsEmpty() && !explained) ShowInfo(QStringLiteral("No record to print !"));
  ShowMissingResultDefaults(build.MissingStandards);
  ShowUntestedPeriods(build.UntestedPeriods);
  if (!ok || tblMaster->IsEmpty()) return false;
  ShowUndatedSemesters(build.UndatedSemesters);
  setReportVariables(o);
  return true;
}

// Builds no cards for the tables yet: it sets up parts_ and the honours, and the pipeline fetches
// the cards as the output walks them. Returns true only when there is a card to print.
bool TrepRepCrd::PrepareParts(int partSize) {
  TStudentSelection sel;
  TRepCrdOptions o;
  if (!checkCriteria(sel, o)) return false;
  partFailed_ = false;
  if (!GatherReportData(
          [&] {
            // The cards' shared data and the honours read in one state.
            const ReadTransaction reading(*Connection());
            parts_ = std::make_unique<TRepCrdParts>(*Connection(), sel, o, main_.Session.DataPath, partSize);
            loadHonours();
          },
          nullptr)) {
    // Reading the honours can fail after parts_ has been set; dropping it keeps a later walk from
    // using a half-finished preparation.
    parts_.reset();
    return false;
  }
  // Nothing to print for a reason the window knows (no result settings, no test ticked): that
  // reason is the message; "No record to print !" only when the criteria found no card.
  const bool explained = !parts_->MissingStandards().isEmpty() || !parts_->UntestedPeriods().isEmpty();
  if (parts_->Printable() == 0 && !explained) ShowInfo(QStringLiteral("No record to print !"));
  ShowMissingResultDefaults(parts_->MissingStandards());
  ShowUntestedPeriods(parts_->UntestedPeriods());
  if (parts_->Printable() == 0) {
    // Dropped only now, because the messages above read their lists from it.
    parts_.reset();
    return false;
  }
  ShowUndatedSemesters(parts_->UndatedSemesters());
  setReportVariables(o);
  return true;
}

// Refills both work tables with the next part and returns false when there is none. The wait
// window is made for the first part and stays up between parts until the last one, a failure or
// FinishParts().
bool TrepRepCrd::nextPart() {
  if (!parts_ || partFailed_) return false;
  if (!partWait_) {
    partWait_ = std::make_unique<TfrmWaitDlg>(this);
    partWait_->show();
  }
  try {
    qv::widgets::BusyCursor busy;
    TRepCrdBuild part;
    if (!parts_->Next(part)) {
      partWait_.reset();
      return false;
    }
    FillWorkTable(*tblMaster, std::move(part.Rows));
    FillWorkTable(*tblSubject, std::move(part.Subjects));
  } catch (...) {
    // Stops further parts until a new walk clears the flag, and keeps FinishParts() from writing
    // grades. The exception goes on to TCardPipeline::next(), which keeps its message.
    partFailed_ = true;
    partWait_.reset();
    throw;
  }
  // The subject pipeline must be told that its rows have changed; the card pipeline resets itself
  // after this call.
  plSubject_->markRefilled();
  return true;
}

void TrepRepCrd::FinishParts() {
  // A walk that stopped between two parts leaves the wait window up.
  partWait_.reset();
  if (!parts_ || partFailed_) return;
  // The yearly grades of cards not walked (a cancelled dialog, a failed output) are written too,
  // as a completed build writes them; none when a part failed.
  qv::widgets::Guarded([&] {
    TRepCrdBuild rest;
    // Only Semester 2 (index 1) builds the parts still left; their cards are dropped, as the loop
    // is run for the grades gathered on the way. If the parts don't complete, nothing is written.
    if (cboPeriod->currentIndex() >= 1)
      while (!parts_->Complete() && parts_->Next(rest)) {
      }
    if (parts_->Complete()) WriteBackGrades(*Connection(), parts_->GradeWrites());
  });
}

// Reads the honours into lists by student code, so that a card needs no query of its own. The sort
// by StuID and ItemNo keeps each list in item order.
void TrepRepCrd::loadHonours() {
  honours_.clear();
  cardHonours_.clear();
  sqlDetail->Close();
  sqlDetail->SetSQL(QStringLiteral("SELECT * FROM HonourD WHERE ExRepCd = 1 ORDER BY StuID, ItemNo"));
  sqlDetail->Open();
  const int stuCol = sqlDetail->FieldByName(QStringLiteral("StuID")).Index();
  const int columns = sqlDetail->FieldCount();
  for (int row = 0; row < sqlDetail->RecordCount(); ++row) {
    QVector<QVariant> values(columns);
    for (int c = 0; c < columns; ++c) values[c] = sqlDetail->RowValue(row, c);
    // The code is read from the row before append() takes the row over.
    honours_[values[stuCol].toString().trimmed()].append(std::move(values));
  }
}

void TrepRepCrd::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareParts()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
  // Runs once the base class has returned, also after a cancelled output, so that the grades are
  // still written and the wait window goes away.
  FinishParts();
}
