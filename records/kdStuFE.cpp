// The Fast Edit page of the student window (the column sets, their cell editors, the seat
// renumbering and the print selection) and the Support and Dependent grids of the Detail page.
#include "kdStu.h"

#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"

using namespace qv::widgets;

namespace {

struct TColumnSet {
  int tag;
  const char* caption;
  QList<DBGrid::Column> columns;
};

// The fast-edit column sets in menu order. The student's portal password is not among them: a
// password is never shown in a grid.
const QList<TColumnSet>& ColumnSets() {
  static const QList<TColumnSet> sets{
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

const TColumnSet* FindSet(int tag) {
  for (const TColumnSet& s : ColumnSets())
    if (s.tag == tag) return &s;
  return nullptr;
}

QStringList Codes(Dataset* table, const char* field = "Code") {
  QStringList out;
  if (!table || !table->Active()) return out;
  for (int i = 0; i < table->RecordCount(); ++i) out << table->RowValue(i, table->FieldByName(QString::fromLatin1(field)).Index()).toString();
  return out;
}

}  // namespace

// ---------------------------------------------------------------- building

void TfrmStu::BuildFastEdit() {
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
  auto* group = new QActionGroup(mnuStuFE);
  for (const TColumnSet& s : ColumnSets()) {
    QAction* a = mnuStuFE->addAction(QString::fromLatin1(s.caption));
    a->setCheckable(true);
    a->setData(s.tag);
    group->addAction(a);
    setActions_ << a;
    connect(a, &QAction::triggered, this, [this, tag = s.tag] { Guarded([this, tag] { mniPersonalClick(tag); }); });
    if (s.tag == 10) mniNextYear_ = a;
    if (s.tag == 11) mniClass_ = a;
    if (s.tag == 8) mniSeqNo_ = a;
  }
  mnuSortBy = mnuStuFE->addMenu(QStringLiteral("- Sort By"));
  mnuSortBy->setObjectName(QStringLiteral("mnuSortBy"));
  const QStringList sorts{QStringLiteral("Student Name"), QStringLiteral("Student ID"), QStringLiteral("L->P; Student Name"),
                          QStringLiteral("P->L; Student Name"), QStringLiteral("L->P; Student ID"), QStringLiteral("P->L; Student ID")};
  for (int i = 0; i < sorts.size(); ++i)
    connect(mnuSortBy->addAction(sorts[i]), &QAction::triggered, this, [this, i] { mniStuNameClick(i); });
  mnuSortBy->addSeparator();
  connect(mnuSortBy->addAction(QStringLiteral("Refresh")), &QAction::triggered, this, [this] { Guarded([this] { mniRefreshClick(); }); });
  mnuSortBy->menuAction()->setVisible(false);
  connect(btnColumnSets, &QToolButton::clicked, this,
          [this] { mnuStuFE->popup(btnColumnSets->mapToGlobal(QPoint(0, btnColumnSets->height()))); });
  connect(btnSelect, &QPushButton::clicked, this, [this] { Guarded([this] { btnSelectClick(); }); });
  connect(btnDeSel, &QPushButton::clicked, this, [this] { Guarded([this] { btnDeSelClick(); }); });
  grdFastEdit->installEventFilter(this);
}

void TfrmStu::FillFastEditLists() {
  grdFastEdit->SetComboItems(QStringLiteral("STATE"), Codes(main_.tblState));
  grdFastEdit->SetComboItems(QStringLiteral("HEALTHREM"), Codes(main_.tblSick));
  grdFastEdit->SetComboItems(QStringLiteral("TRANSPORT"), Codes(main_.tblTrans));
  grdFastEdit->SetComboItems(QStringLiteral("BLOODTYPE"), Codes(main_.tblBloodT));
  grdFastEdit->SetComboItems(QStringLiteral("BEHAVIOUR"), {QString(), "A", "B", "C", "D", "E"});
  grdFastEdit->SetComboItems(QStringLiteral("JOBTYPE"), Codes(main_.tblJobTyp));
  grdFastEdit->SetComboItems(QStringLiteral("HOS_TYPE"), Codes(main_.tblHosTyp));
  grdFastEdit->SetComboItems(QStringLiteral("OKUCAT"), Codes(main_.tblOKUCat));
  grdFastEdit->SetComboItems(QStringLiteral("UPSRKOD"), {QString(), "1", "2"});
  for (const char* e : {"EXC1", "EXC2", "EXC3", "EXC4", "EXC5"}) grdFastEdit->SetComboItems(QString::fromLatin1(e), Codes(main_.tblExClass));
  for (const char* e : {"EXC1P", "EXC2P", "EXC3P"}) grdFastEdit->SetComboItems(QString::fromLatin1(e), Codes(main_.tblExClassP));
  for (const char* e : {"EXC1C", "EXC2C", "EXC3C"}) grdFastEdit->SetComboItems(QString::fromLatin1(e), Codes(main_.tblExC));
  for (const char* e : {"EXC1A", "EXC2A", "EXC3A"}) grdFastEdit->SetComboItems(QString::fromLatin1(e), Codes(main_.tblExA));
  grdFastEdit->SetComboItems(QStringLiteral("SGROUP"), Codes(main_.tblSportGrp));
  grdFastEdit->SetComboItems(QStringLiteral("NEWCLASS"), Codes(main_.tblClass));
  grdFastEdit->SetComboItems(QStringLiteral("CLASS"), Codes(main_.tblClass));
  for (const char* b : {"YATIM", "OKU", "UNIFTAL", "SOCITAL", "SPORTAL", "PRINTSEL", "LIB"})
    grdFastEdit->SetComboItems(QString::fromLatin1(b), {QStringLiteral("0"), QStringLiteral("1")});
  for (const char* m : {"HADDR1", "HADDR2", "HADDR3", "DISTRICT", "STATE", "HTEL", "UPSRNO", "UPSRP", "UPSRSP"})
    grdFastEdit->SetPictureMask(QString::fromLatin1(m), QStringLiteral("*!"));
  grdFastEdit->SetPictureMask(QStringLiteral("POSCOD"), QStringLiteral("#####"));
  grdFastEdit->SetPictureMask(QStringLiteral("SEQNO"), QStringLiteral("#[#]"));
  grdFastEdit->SetPictureMask(QStringLiteral("UPSRYEAR"), QStringLiteral("#[###]"));
  for (const char* g : {"UPSRB1", "UPSRB2", "UPSRC1", "UPSRC2", "UPSRE", "UPSRM", "UPSRS", "UNIFINT", "SOCIINT", "SPORINT",
                        "M1GRED4", "M1GRED5", "M1GRED6", "M4GRED4", "M4GRED5", "M4GRED6"})
    grdFastEdit->SetPictureMask(QString::fromLatin1(g), QStringLiteral("&"));
}

// ---------------------------------------------------------------- column sets

void TfrmStu::mniPersonalClick(int tag) {
  const TColumnSet* set = FindSet(tag);
  if (!set) return;
  columnSet_ = tag;
  QList<DBGrid::Column> cols{{"CODE", 10, "Student ID", true}, {"NAME", 22, "Student Name", true}, {"SEX", 10, "Sex", true}};
  cols += set->columns;
  grdFastEdit->SetColumns(cols);
  grdFastEdit->SetCol(3);
  for (QAction* a : setActions_) a->setChecked(a->data().toInt() == tag);
  const bool sortable = (tag == 8 && privileged()) || (secuChk() == 1 && cboKelas->currentText() == ownClass_ && !ownClass_.isEmpty());
  mnuSortBy->menuAction()->setVisible(sortable);
  btnSelect->setVisible(tag == 7);
  btnDeSel->setVisible(tag == 7);
  if (PageControl1->currentWidget() == tsFastEdit) grdFastEdit->setFocus();
}

// ---------------------------------------------------------------- fast edit: renumber, selection

void TfrmStu::mniStuNameClick(int tag) {
  static const char* const captions[] = {"Student Name", "Student ID", "L->P; Student Name", "P->L; Student Name",
                                         "L->P; Student ID", "P->L; Student ID"};
  const QString cls = cboKelas->currentText();
  if (MessageDlg(TMsgKind::Information,
                 QStringLiteral("Sorting Student Seq No. for Class ") + cls + QStringLiteral(" ?") + QChar(10) +
                     QStringLiteral("(Order By ") + QString::fromLatin1(captions[tag]) + u')',
                 QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  QString error;
  {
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

void TfrmStu::mniRefreshClick() {
  if (main_.sqlStu->Active()) main_.sqlStu->Refresh();
  dm_->tblStu->Refresh();
}

void TfrmStu::SelectPrint(bool selected) {
  const QString caption = selected ? QStringLiteral("Select all for......") : QStringLiteral("Deselect all for......");
  const QString prompt = QStringLiteral("(C)lass/(S)td./(A)ll Std.?");
  std::optional<QString> answer;
  if (InputBox) {
    answer = InputBox(caption, prompt, QStringLiteral("C"));
  } else {
    bool ok = false;
    const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QStringLiteral("C"), &ok);
    if (ok) answer = text;
  }
  if (!answer) return;
  dm_->tblStu->CheckBrowseMode();
  dm_->SetPrintSelection(*answer, cboKelas->currentText(), selected);
}

void TfrmStu::btnSelectClick() { SelectPrint(true); }
void TfrmStu::btnDeSelClick() { SelectPrint(false); }

// ---------------------------------------------------------------- support and dependant grids

void TfrmStu::BuildSupportGrids() {
  auto gridPage = [this](const QString& caption, const char* name) {
    auto* page = new QWidget;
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
}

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
  grdSupport->SetComboItems(QStringLiteral("SUPPID"), Codes(main_.tblSupport));
}
