// The Fast Edit page of the student window (the column sets, their cell editors, the seat
// renumbering and the print selection) and the Support and Dependent grids of the Detail page.
#include "kdStu.h"

#include <QActionGroup>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include "framework/FormFuc.h"
#include "framework/LookCbo.h"
#include "framework/LookCboDlg.h"
#include "framework/Translat.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/PictureMask.h"
#include "platform/widgets/Tag.h"
#include "platform/widgets/Translatable.h"

using namespace qv::widgets;

namespace {

using TColumnSet = TStuColumnSet;
// The class methods below reach the sets through this accessor; it forwards to the one public
// list, so menu, titles and grid cannot disagree.
const QList<TColumnSet>& ColumnSets() { return StudentColumnSets(); }

}  // namespace

// The fast-edit column sets in menu order. The student's portal password is not among them: a
// password is never shown in a grid.
const QList<TStuColumnSet>& StudentColumnSets() {
  // Built at the first call and kept for the life of the program, so pointers and references into
  // it stay valid. Each entry is the tag, the menu caption and the columns (field, width, title).
  // Code recognises a set by its tag, not by its position: 7, 8, 10 and 11 are tested below, so a
  // row may be moved to reorder the menu, but a changed tag needs those tests changed too.
  static const QList<TStuColumnSet> sets{
      {0, "Contact", {{"HADDR1", 30, "Address 1"}, {"HADDR2", 30, "Address 2"}, {"HADDR3", 30, "Address 3"}, {"POSCOD", 6, "Poscode"},
                      {"DISTRICT", 30, "Town"}, {"STATE", 5, "State"}, {"HTEL", 16, "Tel No."}}},
      {1, "Personal", {{"HEALTHREM", 10, "Health Info."}, {"DISTCEKM", 8, "Distance"}, {"TRANSPORT", 8, "Transport"}, {"BLOODTYPE", 10, "Blood"},
                       {"BEHAVIOUR", 12, "Behaviour"}, {"JOBTYPE", 8, "Career"}, {"CHILDNO", 8, "Position"}, {"YATIM", 8, "Orphan"}}},
      {2, "Hostel", {{"HOS_TYPE", 16, "Hostel Type"}, {"HOS_NAME", 30, "Hostel Name"}, {"HOS_ADDR", 50, "Hostel Address"}}},
      {3, "OKU", {{"OKU", 5, "OKU"}, {"OKUCARD", 14, "Card No."}, {"OKUCAT", 22, "Category"}}},
      {4, "Duty", {{"DUTY1", 22, "Duty 1"}, {"DUTY2", 22, "Duty 2"}, {"DUTY3", 22, "Duty 3"}}},
      {20, "Note", {{"Note1", 50, "Note 1"}, {"Note2", 50, "Note 2"}}},
      {14, "Secondary School", {{"SECDRSCH", 15, "Secondary School"}}},
      {13, "Sport Group", {{"SGROUP", 12, "Sport Group"}}},
      {17, "Result Group", {{"ResultGrp", 20, "Result Group"}}},
      {18, "User Name", {{"UserName", 30, "User Name"}}},
      {12, "Quit Info", {{"QDATE", 10, "Quit Date"}, {"QUITTO", 22, "Quit To"}, {"QREM", 50, "Reason"}}},
      {5, "UPSR", {{"UPSRYEAR", 6, "Year"}, {"UPSRNO", 14, "Candidate's No."}, {"UPSRKOD", 10, "Code"}, {"UPSRB2", 3, "BM (Pemahaman)"},
                   {"UPSRB1", 3, "BM (Penulisan)"}, {"UPSRC2", 3, "BC (Pemahaman)"}, {"UPSRC1", 3, "BC (Penulisan)"},
                   {"UPSRE", 3, "BI (Pemahaman)"}, {"UPSRE1", 3, "BI (Penulisan)"}, {"UPSRM", 3, "Maths"}, {"UPSRS", 3, "Science"},
                   {"UPSRP", 3, "PAFA"}, {"UPSRSP", 3, "PEKA"}}},
      {9, "BM Exam", {{"M1GRED4", 3, "Yr.4 (Penulisan)"}, {"M4GRED4", 3, "Yr.4 (Pertuturan)"}, {"M1GRED5", 3, "Yr.5 (Penulisan)"},
                      {"M4GRED5", 3, "Yr.5 (Pertuturan)"}, {"M1GRED6", 3, "Yr.6 (Penulisan)"}, {"M4GRED6", 3, "Yr.6 (Pertuturan)"}}},
      {6, "Co-Curriculum", {{"EXC1", 8, "U/Troop"}, {"UNIFTAL", 8, "Talented"}, {"UNIFINT", 6, "Grade"}, {"EXC2", 8, "Society"},
                            {"SOCITAL", 8, "Talented"}, {"SOCIINT", 6, "Grade"}, {"EXC3", 8, "Sport"}, {"SPORTAL", 8, "Talented"},
                            {"SPORINT", 6, "Grade"}, {"EXC4", 8, "Others"}, {"EXC5", 8, "Others"}}},
      {16, "Assessment", {{"EXC1", 8, "U/Troop"}, {"EXC1P", 10, "Title"}, {"EXC1C", 10, "Stage"}, {"EXC1A", 10, "Achieve"},
                          {"EXC2", 8, "Society"}, {"EXC2P", 10, "Title"}, {"EXC2C", 10, "Stage"}, {"EXC2A", 10, "Achieve"},
                          {"EXC3", 8, "Sport"}, {"EXC3P", 10, "Title"}, {"EXC3C", 10, "Stage"}, {"EXC3A", 10, "Achieve"}}},
      {15, "Librarian", {{"LIB", 9, "Librarian"}}},
      {7, "Print Select", {{"PRINTSEL", 12, "Print Select"}}},
      {10, "Next Year Class", {{"NEWCLASS", 15, "Next Year Class"}}},
      {11, "Class", {{"CLASS", 6, "Class"}}},
      {8, "Seq No.", {{"SEQNO", 7, "Seq No."}}},
  };
  return sets;
}

namespace {

// A null result means that no set has the tag; otherwise the pointer refers into the static list
// and must not be deleted.
const TColumnSet* FindSet(int tag) {
  // The loop variable has to be a reference: its address is returned, and the address of a copy
  // would dangle.
  for (const TColumnSet& s : ColumnSets())
    if (s.tag == tag) return &s;
  return nullptr;
}

// A code cell typed through the lookup control over its code table (a drop-down combo, or with
// `dialog` the lookup edit with its search dialog): upper case, at most `size` characters, and a
// code the table lacks refused with "Code <code> Not Found !" (the cell keeps its value).
DBGrid::CellEditor CodeCellEditor(const QString& field, Dataset* table, const QString& descField, const QString& caption,
                                  bool dialog, int size) {
  // The factory below can run long after this call, whenever an editor is wanted. The guarded
  // pointer turns null if the table is destroyed meanwhile, where a plain one would dangle.
  QPointer<Dataset> lookup(table);
  // Captures by value, because the parameters are gone by the time an editor is made.
  auto make = [=](QWidget* parent) {
    // Both kinds are handled through the TLookupComboDlg pointer, so the set-up that follows is
    // shared and `dialog` changes only the class created.
    TLookupComboDlg* c = dialog ? new TLookupComboDlg(parent) : new TLookupCombo(parent);
    c->setObjectName(QStringLiteral("cbo") + field + QStringLiteral("FE"));
    c->SetLookupTable(lookup);
    c->LookupField = QStringLiteral("Code");
    c->Caption = caption;
    c->Selected = {{QStringLiteral("Code"), 10, QStringLiteral("Code")}, {descField, 30, QStringLiteral("Description")}};
    c->NotFoundLabel = QStringLiteral("Code");
    c->UnboundDisplayLabel = QStringLiteral("Code");
    c->Edit()->setValidator(new PictureValidator(QStringLiteral("*!"), c->Edit()));
    // Zero stands for an unknown field size and leaves the length alone; passing it on would give
    // an edit that takes no character at all.
    if (size > 0) c->Edit()->setMaxLength(size);
    return c;
  };
  return LookupCellEditor(make, true);
}

// The data-aware control that a focused widget is, or belongs to (the edit inside a lookup edit).
DataAware* OwningControl(QWidget* w, const QWidget* window) {
  // Climbs the parents from the widget itself and stops before the window, which is never tested.
  // For the line edit inside a lookup control the first step fails the cast and a parent passes
  // it. A null widget, or one with no data-aware parent, ends in null.
  for (; w && w != window; w = w->parentWidget())
    if (auto* d = dynamic_cast<DataAware*>(w)) return d;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- building

void TfrmStu::BuildFastEdit() {
  // Made without a parent; addTab below hands the page to the tab control. Only widgets and menus
  // are built here, no dataset is touched, so this can run before the data module exists;
  // PageControl1 must exist already.
  tsFastEdit = new QWidget;
  tsFastEdit->setObjectName(QStringLiteral("tsFastEdit"));
  auto* v = new QVBoxLayout(tsFastEdit);
  auto* h = new QHBoxLayout;
  btnColumnSets = new QToolButton(tsFastEdit);
  btnColumnSets->setObjectName(QStringLiteral("btnColumnSets"));
  btnColumnSets->setText(QStringLiteral("..."));
  btnSelect = new QPushButton(QStringLiteral("Select All"), tsFastEdit);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  btnDeSel = new QPushButton(QStringLiteral("Deselect All"), tsFastEdit);
  btnDeSel->setObjectName(QStringLiteral("btnDeSel"));
  h->addWidget(btnColumnSets);
  h->addWidget(btnSelect);
  h->addWidget(btnDeSel);
  h->addStretch();
  v->addLayout(h);
  grdFastEdit = new DBGrid(tsFastEdit);
  grdFastEdit->setObjectName(QStringLiteral("grdFastEdit"));
  grdFastEdit->EnterMovesCells = true;
  grdFastEdit->AllowInsert = false;
  grdFastEdit->AllowDelete = false;
  SetTag(grdFastEdit, 99);
  v->addWidget(grdFastEdit, 1);
  PageControl1->addTab(tsFastEdit, QStringLiteral("Fast Edit"));

  mnuStuFE = new QMenu(this);
  mnuStuFE->setObjectName(QStringLiteral("mnuStuFE"));
  // An action group is exclusive by default, so one column set at most is ticked in the menu.
  auto* group = new QActionGroup(mnuStuFE);
  for (const TColumnSet& s : ColumnSets()) {
    QAction* a = mnuStuFE->addAction(QString::fromLatin1(s.caption));
    a->setCheckable(true);
    // The tag travels with the action; mniPersonalClick compares it to find which one to tick.
    a->setData(s.tag);
    group->addAction(a);
    setActions_ << a;
    connect(a, &QAction::triggered, this, [this, tag = s.tag] { Guarded([this, tag] { mniPersonalClick(tag); }); });
    // These three actions are kept apart by tag, as their place in the menu follows the list and
    // may change.
    if (s.tag == 10) mniNextYear_ = a;
    if (s.tag == 11) mniClass_ = a;
    if (s.tag == 8) mniSeqNo_ = a;
  }
  mnuSortBy = mnuStuFE->addMenu(QStringLiteral("- Sort By"));
  mnuSortBy->setObjectName(QStringLiteral("mnuSortBy"));
  // The index of a text is the sort item handed to mniStuNameClick and on to RenumberSeats, so
  // this order, the captions in mniStuNameClick and the numbers RenumberSeats accepts must stay in
  // step: index 2, for example, is "L->P; Student Name", boys first by name.
  const QStringList sorts{QStringLiteral("Student Name"), QStringLiteral("Student ID"), QStringLiteral("L->P; Student Name"),
                          QStringLiteral("P->L; Student Name"), QStringLiteral("L->P; Student ID"), QStringLiteral("P->L; Student ID")};
  for (int i = 0; i < sorts.size(); ++i)
    connect(mnuSortBy->addAction(sorts[i]), &QAction::triggered, this, [this, i] { mniStuNameClick(i); });
  mnuSortBy->addSeparator();
  connect(mnuSortBy->addAction(QStringLiteral("Refresh")), &QAction::triggered, this, [this] { Guarded([this] { mniRefreshClick(); }); });
  // Hidden until a column set is chosen; mniPersonalClick then decides whether the user gets it.
  mnuSortBy->menuAction()->setVisible(false);
  // The point (0, button height) is the button's lower left corner, so the menu opens right
  // beneath it.
  connect(btnColumnSets, &QToolButton::clicked, this,
          [this] { mnuStuFE->popup(btnColumnSets->mapToGlobal(QPoint(0, btnColumnSets->height()))); });
  connect(btnSelect, &QPushButton::clicked, this, [this] { Guarded([this] { btnSelectClick(); }); });
  connect(btnDeSel, &QPushButton::clicked, this, [this] { Guarded([this] { btnDeSelClick(); }); });
  // The handler connected here also uses the Support and Dependent grids. It does nothing while
  // dm_ is null, so BuildSupportGrids has to run before dm_ is set.
  ConnectGridExits();
}

// Needs the data module and the main module's tables. Editors, lists and masks are registered by
// field name for the columns of all the sets together, which is why mniPersonalClick only has to
// swap the columns.
void TfrmStu::FillFastEditLists() {
  // Every code column is typed through the lookup control over its code table.
  struct TCodeColumn {
    const char* field;
    Dataset* table;
    // The column shown beside the code: the class table calls it CDesc, the other tables
    // Description.
    const char* descField;
    bool dialog;
  };
  // Several fields may share a table: DUTY1 to DUTY3 all look into tblDuty, and EXC1 to EXC5 into
  // tblExClass. A new code column needs a row here as well as its entry in the column sets.
  const TCodeColumn codes[] = {
      {"STATE", main_.tblState, "Description", false},     {"HEALTHREM", main_.tblSick, "Description", false},
      {"TRANSPORT", main_.tblTrans, "Description", false}, {"BLOODTYPE", main_.tblBloodT, "Description", false},
      {"JOBTYPE", main_.tblJobTyp, "Description", false},  {"HOS_TYPE", main_.tblHosTyp, "Description", false},
      {"OKUCAT", main_.tblOKUCat, "Description", false},   {"DUTY1", main_.tblDuty, "Description", false},
      {"DUTY2", main_.tblDuty, "Description", false},      {"DUTY3", main_.tblDuty, "Description", false},
      {"SECDRSCH", main_.tblSecSch, "Description", true},  {"SGROUP", main_.tblSportGrp, "Description", false},
      {"EXC1", main_.tblExClass, "Description", false},    {"EXC2", main_.tblExClass, "Description", false},
      {"EXC3", main_.tblExClass, "Description", false},    {"EXC4", main_.tblExClass, "Description", false},
      {"EXC5", main_.tblExClass, "Description", false},    {"EXC1P", main_.tblExClassP, "Description", false},
      {"EXC2P", main_.tblExClassP, "Description", false},  {"EXC3P", main_.tblExClassP, "Description", false},
      {"EXC1C", main_.tblExC, "Description", false},       {"EXC2C", main_.tblExC, "Description", false},
      {"EXC3C", main_.tblExC, "Description", false},       {"EXC1A", main_.tblExA, "Description", false},
      {"EXC2A", main_.tblExA, "Description", false},       {"EXC3A", main_.tblExA, "Description", false},
      {"NEWCLASS", main_.tblClass, "CDesc", false},        {"CLASS", main_.tblClass, "CDesc", false},
  };
  for (const TCodeColumn& c : codes) {
    const QString field = QString::fromLatin1(c.field);
    // The caption reuses the column's title, so STATE gives "Lookup State"; a field found in no
    // set would show its own name. The search does not stop at a match: EXC1 to EXC3 occur in two
    // sets, with the same title in both, so it makes no difference which one wins.
    QString title = field;
    for (const TColumnSet& set : ColumnSets())
      for (const DBGrid::Column& col : set.columns)
        if (col.field == field) title = col.title;
    // The stored field's size limits what can be typed. A field the table lacks gives 0, which
    // CodeCellEditor takes as no limit.
    const Field* f = dm_->tblStu->FindField(field);
    grdFastEdit->SetCellEditor(field, CodeCellEditor(field, c.table, QString::fromLatin1(c.descField),
                                                     QStringLiteral("Lookup ") + title, c.dialog, f ? f->Size() : 0));
  }
  // The fixed lists store their letter or digit.
  grdFastEdit->SetFixedComboMap(QStringLiteral("BEHAVIOUR"), {{QString(), QString()},
                                                              {QStringLiteral("Amat Baik"), QStringLiteral("A")},
                                                              {QStringLiteral("Baik"), QStringLiteral("B")},
                                                              {QStringLiteral("Sederhana"), QStringLiteral("C")},
                                                              {QStringLiteral("Memuaskan"), QStringLiteral("D")},
                                                              {QStringLiteral("Buruk"), QStringLiteral("E")}});
  grdFastEdit->SetComboMap(QStringLiteral("UPSRKOD"), {{QString(), QString()},
                                                       {QStringLiteral("011 & 012"), QStringLiteral("1")},
                                                       {QStringLiteral("021 & 022"), QStringLiteral("2")}});
  // The pair is the checked and the unchecked value. FocusJump relies on the same coding when it
  // compares OKU with 1.
  for (const char* b : {"YATIM", "OKU", "UNIFTAL", "SOCITAL", "SPORTAL", "PRINTSEL", "LIB"})
    grdFastEdit->SetCheckBoxField(QString::fromLatin1(b), 1, 0);
  for (const char* m : {"HADDR1", "HADDR2", "HADDR3", "DISTRICT", "HTEL", "UPSRNO", "UPSRP", "UPSRSP"})
    grdFastEdit->SetPictureMask(QString::fromLatin1(m), QStringLiteral("*!"));
  grdFastEdit->SetPictureMask(QStringLiteral("POSCOD"), QStringLiteral("#####"));
  // The bracketed digit is optional, so a seat number has one or two digits: 7 and 42 fit, 100
  // does not.
  grdFastEdit->SetPictureMask(QStringLiteral("SEQNO"), QStringLiteral("#[#]"));
  grdFastEdit->SetPictureMask(QStringLiteral("UPSRYEAR"), QStringLiteral("#[###]"));
  for (const char* g : {"UPSRB1", "UPSRB2", "UPSRC1", "UPSRC2", "UPSRE", "UPSRM", "UPSRS", "UNIFINT", "SOCIINT", "SPORINT",
                        "M1GRED4", "M1GRED5", "M1GRED6", "M4GRED4", "M4GRED5", "M4GRED6"})
    grdFastEdit->SetPictureMask(QString::fromLatin1(g), QStringLiteral("&"));
}

// ---------------------------------------------------------------- column sets

void TfrmStu::mniPersonalClick(int tag) {
  // An unknown tag leaves before anything has changed, so the grid and columnSet_ keep the
  // previous set.
  const TColumnSet* set = FindSet(tag);
  if (!set) return;
  columnSet_ = tag;
  // The identifying columns come first in every set, so the user sees whose row is being edited.
  // They are joined to the set's columns in a local list and the shared set stays untouched: tag 8
  // ends up with four columns, CODE, NAME, SEX and SEQNO.
  QList<DBGrid::Column> cols{{"CODE", 10, "Student ID", true}, {"NAME", 22, "Student Name", true}, {"SEX", 10, "Sex", true}};
  cols += set->columns;
  grdFastEdit->SetColumns(cols);
  // The titles in the language of the interface, as every caption.
  TranslateControl(grdFastEdit);
  // CODE, NAME and SEX take places 0 to 2, so 3 is the first column of the set itself. Another
  // identifying column in front would mean raising this number.
  grdFastEdit->SetCol(3);
  // Needed when the set is chosen by a call and not through the menu. setChecked does not emit
  // triggered, so this cannot call the method again.
  for (QAction* a : setActions_) a->setChecked(a->data().toInt() == tag);
  // Two ways to get the sort menu: a privileged user, only in the Seq No. set; or a user with
  // secuChk() 1 whose own class is the one chosen, in whichever set is shown. The test for an
  // empty ownClass_ keeps a user without a class from matching an empty choice in cboKelas. This
  // governs only what is visible; RenumberSeats checks the edit right itself.
  const bool sortable = (tag == 8 && privileged()) || (secuChk() == 1 && qv::widgets::CurrentDesignText(cboKelas) == ownClass_ && !ownClass_.isEmpty());
  mnuSortBy->menuAction()->setVisible(sortable);
  // The two buttons write the print selection, so they appear only with the set that shows
  // PRINTSEL.
  btnSelect->setVisible(tag == 7);
  btnDeSel->setVisible(tag == 7);
  // Focus is taken only when the page is in front. A set chosen while another page is open must
  // not pull the user away, and a focus change could also post a grid row through the handler in
  // ConnectGridExits.
  if (PageControl1->currentWidget() == tsFastEdit) grdFastEdit->setFocus();
}

// ---------------------------------------------------------------- fast edit: renumber, selection

void TfrmStu::mniStuNameClick(int tag) {
  // Indexed by tag without a range check, so tag must be 0 to 5; the menu built in BuildFastEdit
  // passes just these.
  static const char* const captions[] = {"Student Name", "Student ID", "L->P; Student Name", "P->L; Student Name",
                                         "L->P; Student ID", "P->L; Student ID"};
  // Read once, before the question, so that the class named in it is the class renumbered.
  const QString cls = qv::widgets::CurrentDesignText(cboKelas);
  if (MessageDlg(TMsgKind::Information,
                 QStringLiteral("Sorting Student Seq No. for Class ") + cls + QStringLiteral(" ?") + QChar(10) +
                     QStringLiteral("(Order By ") + QString::fromLatin1(captions[tag]) + u')',
                 QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  // Stays empty when the run succeeds. The text is kept and shown only after the lists have been
  // read again, so the user sees the message over the actual numbers.
  QString error;
  {
    // The inner block ends the busy cursor before the refresh and the message box; in the outer
    // scope it would last while the user reads the message.
    BusyCursor busy;
    try {
      dm_->RenumberSeats(cls, tag);
    } catch (const EQuorvelError& e) {
      error = e.Message();  // the message below names the cause
    }
  }
  // The lists are read again either way.
  if (!Guarded([this] { mniRefreshClick(); })) return;
  // A failed run changed nothing and says so.
  if (error.isEmpty()) ShowInfo(QStringLiteral("Sorting process completed."));
  else ShowError(QStringLiteral("Sorting process failed, no seat number was changed :") + QChar(10) + error);
}

// Used by the menu's Refresh and after each renumbering, successful or not. The list refreshed
// first is the main module's sqlStu, not the query of the same name in dm_, and it is skipped
// while closed.
void TfrmStu::mniRefreshClick() {
  if (main_.sqlStu->Active()) main_.sqlStu->Refresh();
  dm_->tblStu->Refresh();
}

void TfrmStu::SelectPrint(bool selected) {
  const QString caption = selected ? QStringLiteral("Select all for......") : QStringLiteral("Deselect all for......");
  const QString prompt = QStringLiteral("(C)lass/(S)td./(A)ll Std.?");
  // Optional, to tell a cancelled question from an empty answer: cancelling stops here, while an
  // empty text goes on to SetPrintSelection, which changes nothing for an answer it does not know.
  std::optional<QString> answer;
  // When the InputBox hook is set it answers in place of the dialog, with the same caption, prompt
  // and default "C".
  if (InputBox) {
    answer = InputBox(caption, prompt, QStringLiteral("C"));
  } else {
    bool ok = false;
    const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QStringLiteral("C"), &ok);
    if (ok) answer = text;
  }
  if (!answer) return;
  // Comes before the selection is written, so that tblStu is not in the middle of editing a row
  // which that change may write too.
  dm_->tblStu->CheckBrowseMode();
  // The result is not used: an answer other than C, S or A simply does nothing. With class "3A", S
  // covers the classes that begin with "3".
  dm_->SetPrintSelection(*answer, qv::widgets::CurrentDesignText(cboKelas), selected);
}

void TfrmStu::btnSelectClick() { SelectPrint(true); }
void TfrmStu::btnDeSelClick() { SelectPrint(false); }

// ---------------------------------------------------------------- support and dependant grids

void TfrmStu::BuildSupportGrids() {
  // Makes one tab holding one grid and returns the grid. The page starts without a parent and is
  // taken over by PageControl2; the grid belongs to the page. Tabs appear in the order of the
  // calls, and a tag of 0 leaves the page untagged.
  auto gridPage = [this](const QString& caption, const char* name, int tag = 0) {
    auto* page = new QWidget;
    if (tag) SetTag(page, tag);
    auto* g = new DBGrid(page);
    g->setObjectName(QString::fromLatin1(name));
    SetTag(g, 99);
    (new QVBoxLayout(page))->addWidget(g);
    PageControl2->addTab(page, caption);
    return g;
  };
  grdSupport = gridPage(QStringLiteral("Support"), "grdSupport");
  grdSupport->EnterMovesCells = true;
  grdDepend = gridPage(QStringLiteral("Dependent"), "grdDepend");
  grdLibrary = gridPage(QStringLiteral("Library Info."), "grdLibrary", 99);
  grdLibrary->SetEditing(false);
}

// The counterpart of BuildSupportGrids, which must have run first: this half needs dm_ and the
// main module's tables. The length limit of the aid code is read from tblSuppTrx with FieldByName,
// so the table must have its SUPPID field by now.
void TfrmStu::LinkSupportGrids() {
  grdSupport->SetDataSource(dm_->dsSuppTrx);
  grdSupport->SetColumns({{"SUPPID", 35, "Code"}, {"SRP", 5, "SRP"}, {"SR1", 5, "SR1"},
                           {"SR2", 5, "SR2"}, {"SR3", 5, "SR3"}, {"SR4", 5, "SR4"},
                           {"SR5", 5, "SR5"}, {"SR6", 5, "SR6"}});
  grdDepend->SetDataSource(dm_->dsDepdTrx);
  grdDepend->SetColumns({{"DEPDIC", 14, "I/C#"}, {"DEPDNAME", 25, "Name"},
                          {"DEPDAGE", 5, "Age"}, {"DEPDSTD", 5, "Std"},
                          {"DEPDREL", 2, "Relation"}, {"SCHNAME", 22, "School"},
                          {"AMOUNT", 10, "Amt"}});
  for (const char* f : {"DEPDIC", "DEPDNAME", "DEPDSTD"}) grdDepend->SetPictureMask(QString::fromLatin1(f), QStringLiteral("*!"));
  grdDepend->SetPictureMask(QStringLiteral("DEPDAGE"), QStringLiteral("#[#]"));
  // The aid code through the lookup control over the aid table; the flags are check boxes.
  grdSupport->SetCellEditor(QStringLiteral("SUPPID"), CodeCellEditor(QStringLiteral("SUPPID"), main_.tblSupport,
                                                                     QStringLiteral("Description"), QStringLiteral("Lookup Support"),
                                                                     false, dm_->tblSuppTrx->FieldByName(QStringLiteral("SUPPID")).Size()));
  // Coded like the check boxes of the fast-edit grid: 1 for checked, 0 for unchecked.
  for (const char* f : {"SRP", "SR1", "SR2", "SR3", "SR4", "SR5", "SR6"}) grdSupport->SetCheckBoxField(QString::fromLatin1(f), 1, 0);
  grdDepend->EnterMovesCells = true;
}

// ---------------------------------------------------------------- leaving a grid, focus jumps

void TfrmStu::ConnectGridExits() {
  // The signal reports every focus change in the application, hence the filter that follows.
  // Passing `this` as context ends the connection when the window is destroyed.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Qt passes null for old or now when the application gains or loses the focus, so switching to
    // another program posts nothing. A move into another window, or any move while a modal dialog
    // is open, is not a departure from the grid either.
    if (!dm_ || !old || !now || now->window() != this || QApplication::activeModalWidget()) return;
    // Leaving a grid posts the row being edited there; a refused row keeps the focus in the grid.
    const std::pair<DBGrid*, Dataset*> grids[] = {
        {grdFastEdit, dm_->tblStu}, {grdSupport, dm_->tblSuppTrx}, {grdDepend, dm_->tblDepdTrx}};
    for (const auto& [grid, ds] : grids) {
      // A cell editor is a descendant of its grid, so going from the grid to its editor, or
      // between editors, does not count as leaving.
      const auto inGrid = [grid](const QWidget* w) { return w == grid || grid->isAncestorOf(w); };
      // Only one grid can be the one left, so the first match ends the handler, and FocusJump is
      // not tried after a grid was posted.
      if (inGrid(old) && !inGrid(now)) {
        PostLeavingGrid(grid, ds, posting_);
        return;
      }
    }
    // Reached when no grid was left, which includes moves from one cell to another inside a grid.
    FocusJump(old);
  });
}

// Finds the first control in the window bound to this source and field, ignoring case. The source
// has to match too, because student and parent both have a NATION field. Controls that refuse
// focus are passed over, except lookup controls, whose inner edit takes it instead. Null when
// there is none.
QWidget* TfrmStu::FieldControl(DataSource* source, const QString& field) const {
  for (QWidget* w : findChildren<QWidget*>()) {
    auto* d = dynamic_cast<DataAware*>(w);
    if (d && d->Link().GetDataSource() == source && d->Link().DataField().compare(field, Qt::CaseInsensitive) == 0 &&
        (w->focusPolicy() != Qt::NoFocus || qobject_cast<TLookupComboDlg*>(w)))
      return w;
  }
  return nullptr;
}

// Runs after Qt has already moved the focus, so a jump overrides the place the user reached by Tab
// or mouse. The control that was left decides, by its field and current value.
void TfrmStu::FocusJump(QWidget* old) {
  DataAware* left = OwningControl(old, this);
  if (!left || posting_) return;
  DataSource* source = left->Link().GetDataSource();
  // Upper case, because the comparisons below are exact while a control may name its field in any
  // case.
  const QString field = left->Link().DataField().toUpper();
  Dataset* ds = source ? source->DataSet() : nullptr;
  // Only a row being edited causes a jump; when merely browsing, f stays null and the focus
  // remains where the user put it.
  Field* f = ds && ds->IsEditing() ? ds->FindField(field) : nullptr;
  if (!f) return;
  const QString value = f->AsString();
  // Empty means no jump. A foreign NATION leads to NACERT for a parent and to BAREA otherwise; the
  // hostel and OKU rules apply to the student's source alone. An OKU of 1 gives no target, so the
  // user goes on normally, and anything else leads to JOBTYPE.
  QString target;
  if (field == QLatin1String("NATION") && dm_->ForeignNation(value))
    target = source == dm_->dsParent ? QStringLiteral("NACERT") : QStringLiteral("BAREA");
  else if (source == dm_->dsStu && field == QLatin1String("HOS_TYPE") && dm_->HostelAsksOku(value))
    target = QStringLiteral("OKU");
  else if (source == dm_->dsStu && field == QLatin1String("OKU") && f->AsInteger() != 1)
    target = QStringLiteral("JOBTYPE");
  if (target.isEmpty()) return;
  // Searches the same source, so a parent's NATION never lands on a student's control. Without a
  // matching control the focus stays put. Setting it emits focusChanged again, and the handler
  // then runs with the control the user had just reached as the old one.
  if (QWidget* w = FieldControl(source, target)) {
    // In a lookup control the typing happens in the inner edit, so that is what gets the focus.
    if (auto* lookup = qobject_cast<TLookupComboDlg*>(w)) lookup->Edit()->setFocus();
    else w->setFocus();
  }
}
