/*
 * Builds and runs a window of nine tab pages over the settings of one standard: six pages are
 * grids, three are panels on the same result row. The pages share the form's data source, which
 * PageControl1Change points at the table of the page entered, after posting the row of the page
 * left. fdsMasterStateChange then locks or unlocks the page's controls by the state of that table.
 * The DefTest boxes and the sort buttons are filled by LoadDefTestBoxes and write back through
 * their own handlers. The tables and the "Generate ALL" work belong to the data module.
 */
#include "kdStd.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QStyle>
#include <QShowEvent>
#include <QHeaderView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/ProgressDlg.h"
#include "framework/StdBar.h"
#include "framework/kdStdDm.h"
#include "framework/kvDBFrm.h"
#include "framework/General.h"
#include "framework/kvMainDm.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/PictureMask.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBCheckBox;
using qv::widgets::DBEdit;
using qv::widgets::DBGrid;
using qv::widgets::DBMaskEdit;
using qv::widgets::Guarded;
using qv::widgets::NavBtn;

namespace {
// The pages in their order, with their tags.
enum Page { tsSubject, tsSubjTest, tsTest, tsGrade, tsTPGrade, tsResultDef, tsSorting, tsCc, tsGradeCc, PageCount };
// One tag for each Page, in the same order. Tag 0 gives the navigator insert and delete, a tag
// above 0 shows "Generate ALL", and sBtnGenClick picks the work by it: tsTPGrade has tag 6 and so
// runs GenerateAllTPGrades. Result Default and Co-Curriculum share tag 3, so both run the same
// copy.
constexpr int kPageTags[PageCount] = {0, -1, 1, 2, 6, 3, 4, 3, 5};

// The place in these two lists is the value stored in MAINORDER and BYGENDER: 1 is "Student ID"
// and 2 is "P -> L". Another order would change the meaning of rows already stored.
const QStringList kSortBy{QStringLiteral("Student Name"), QStringLiteral("Student ID")};
const QStringList kGenderOrder{QStringLiteral("None"), QStringLiteral("L -> P"), QStringLiteral("P -> L")};

// The DefTest boxes of the "Result Default" page: name, caption, bit, column (0 semester 1,
// 1 semester 2, 2 the year, 3 the test ranking), row in the column, shown only.
struct TBitBoxDef {
  const char* name;
  const char* caption;
  int bit, column, row;
  bool shownOnly;
};
// The 18 test boxes take bits 0 to 17 as column * 6 + t: the third test of semester 2 is 1 * 6 + 2
// = bit 8, named "chkTest9" and captioned "Test 3". The ranking boxes follow with bits 18 to 25.
// The bits are stored in DEFTEST, so a box may move on the page but must keep its bit.
QList<TBitBoxDef> BitBoxDefs() {
  static const char* tests[] = {"Test 1", "Test 2", "Test 3", "Test 4", "Test 5", "Test 6"};
  static const char* names[] = {"chkTest1",  "chkTest2",  "chkTest3",  "chkTest4",  "chkTest5",  "chkTest6",
                                "chkTest7",  "chkTest8",  "chkTest9",  "chkTest10", "chkTest11", "chkTest12",
                                "chkTest13", "chkTest14", "chkTest15", "chkTest16", "chkTest17", "chkTest18"};
  QList<TBitBoxDef> out;
  // Tests 4 to 6 of semester 1 (bits 3 to 5) are marked shown only: their boxes display the stored
  // bits but cannot be clicked.
  for (int column = 0; column < 3; ++column)
    for (int t = 0; t < 6; ++t) out << TBitBoxDef{names[column * 6 + t], tests[t], column * 6 + t, column, t, column == 0 && t >= 3};
  out << TBitBoxDef{"chkClsRank1", "Class Ranking", 18, 0, 6, false} << TBitBoxDef{"chkStdRank1", "Standard Ranking", 19, 0, 7, false}
      << TBitBoxDef{"chkClsRank2", "Class Ranking", 20, 1, 6, false} << TBitBoxDef{"chkStdRank2", "Standard Ranking", 21, 1, 7, false}
      << TBitBoxDef{"chkClsRank3", "Class Ranking", 22, 2, 6, false} << TBitBoxDef{"chkStdRank3", "Standard Ranking", 23, 2, 7, false}
      << TBitBoxDef{"chkClsTestR", "By Class", 24, 3, 0, false} << TBitBoxDef{"chkStdTestR", "By Standard", 25, 3, 1, false};
  return out;
}

// Hands the widget back, so that it can be named inside the expression that creates it.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

// The object name is "chk" and the field name; SetPageEditMode finds "chkCCM110" by it, so
// renaming a field here also means changing the name there.
DBCheckBox* Check(const char* field, const QString& caption) {
  auto* c = Bound(new DBCheckBox(caption), field);
  c->setObjectName(QStringLiteral("chk") + QLatin1String(field));
  c->ValueChecked = 1;
  c->ValueUnchecked = 0;
  return c;
}

// Named "edt" and the field name, by which SetPageEditMode finds "edtPASSGRD". The data source is
// not set here: it comes with the BindFields call in the constructor.
DBEdit* Edit(const char* field, const QString& mask) {
  auto* e = Bound(new DBMaskEdit(mask), field);
  e->setObjectName(QStringLiteral("edt") + QLatin1String(field));
  return e;
}
}  // namespace

// The order of the steps matters. BuildStdBar supplies the standard box and the page control, the
// data module must exist before the grids take its sources, and the signals are connected after
// the tabs are added. The standard is set before the first page is shown, so that its table is
// opened for that standard.
TfrmStdSub::TfrmStdSub(TdmMain& main, QWidget* owner) : TfrmRecord(owner), main_(main) {
  setObjectName(QStringLiteral("frmStdSub"));
  setWindowTitle(QStringLiteral("Standard Maintenance"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  SetPosition(TPosition::poDesktopCenter);
  DBNavigator2->hide();
  sBtnSearch->hide();
  sBtnPrint->setText(QStringLiteral("Print"));
  sBtnPrint->setToolTip(QStringLiteral("Print (Hot-Key: F6)"));

  // The top bar: the standard first, "Generate ALL" after the navigator.
  const TStdBar stdBar = BuildStdBar(this, [this] { fdsMasterStateChange(); }, {.genToolTip = false, .printKey = true});
  cboStd = stdBar.cboStd;
  sBtnGen = stdBar.sBtnGen;
  PageControl1 = stdBar.PageControl1;
  // A null field means that the row as a whole changed, for example after a move or a refresh. The
  // change of a single field does not reload the boxes, and the grid pages have no use for them.
  fdsMaster->OnDataChange = [this](DataSource&, Field* f) {
    if (!f && PageTag(PageControl1->currentIndex()) >= 3 && PageTag(PageControl1->currentIndex()) <= 4) LoadDefTestBoxes();
  };
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };

  CreateDataModule();

  // The grid pages.
  auto grid = [this](const char* name, DataSource* src, const QList<DBGrid::Column>& cols) {
    // Created without a parent; the grid becomes part of the window when its tab page's layout
    // takes it in further down.
    auto* g = Named(new DBGrid, name);
    g->EnterMovesCells = true;
    g->setAlternatingRowColors(true);
    g->SetDataSource(src);
    g->SetColumns(cols);
    return g;
  };
  const QList<QPair<QString, QString>> types{{QStringLiteral("Mark"), QStringLiteral("M")},
                                             {QStringLiteral("Grade"), QStringLiteral("G")},
                                             {QStringLiteral("TP"), QStringLiteral("T")}};
  // Shared by both subject grids. fdsMasterStateChange fixes the first three columns of grdStd
  // outside an insert, so a column added here means changing that number too.
  const QList<DBGrid::Column> subjectCols{{QStringLiteral("SUBJECT"), 9, QStringLiteral("Code"), false},
                                          {QStringLiteral("SUBJDESC"), 29, QStringLiteral("Desc. (B.Mal)"), true},
                                          {QStringLiteral("SUBJCDESC"), 13, QStringLiteral("Desc. (B.Cina)"), true}};
  grdStd = grid("grdStd", dm_->dsStd,
                subjectCols + QList<DBGrid::Column>{{QStringLiteral("SUBTYPE"), 9, QStringLiteral("Type"), false},
                                                    {QStringLiteral("CALC"), 6, QStringLiteral("Calc"), false},
                                                    {QStringLiteral("TOPSUBJ"), 6, QStringLiteral("Tops"), false},
                                                    {QStringLiteral("PRIOORD"), 7, QStringLiteral("Priority"), false},
                                                    {QStringLiteral("NOANLYS"), 6, QStringLiteral("Omit"), false},
                                                    {QStringLiteral("UPSRSUB"), 6, QStringLiteral("UPSR"), false}});
  // The code (typed only in a new row): upper case, with the subject lookup on its button.
  auto subject = [this](QWidget* parent) {
    auto* c = new TLookupComboDlg(parent);
    c->setObjectName(QStringLiteral("cboSubject"));
    c->SetLookupTable(main_.tblSubject);
    c->LookupField = QStringLiteral("CODE");
    c->Caption = QStringLiteral("Lookup Subject");
    c->Selected = {{QStringLiteral("CODE"), 8, QStringLiteral("Code")},
                   {QStringLiteral("DESCRIPTION"), 35, QStringLiteral("Description")},
                   {QStringLiteral("CDESC"), 12, QStringLiteral("Desc. (B.Cina)")}};
    c->UnboundDisplayLabel = QStringLiteral("Code");
    c->Edit()->setValidator(new qv::widgets::PictureValidator(QStringLiteral("*!"), c->Edit()));
    return c;
  };
  // The data module says when the code is unknown or already in the standard.
  grdStd->SetCellEditor(QStringLiteral("SUBJECT"), LookupCellEditor(subject, false));
  grdStd->SetFixedComboMap(QStringLiteral("SUBTYPE"), types);
  for (const char* f : {"CALC", "TOPSUBJ", "NOANLYS", "UPSRSUB"}) grdStd->SetCheckBoxField(QLatin1String(f), 1, 0);
  // The priority is edited in a spin box from 0 to 5. Text that is no number, an empty cell
  // included, opens as 0, and a larger value is brought into the range: "9" opens as 5.
  DBGrid::CellEditor spin;
  spin.create = [](QWidget* parent) -> QWidget* {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QStringLiteral("spnPRIOORD"));
    s->setRange(0, 5);
    return s;
  };
  spin.setText = [](QWidget* editor, const QString& text) {
    if (auto* s = qobject_cast<QSpinBox*>(editor)) s->setValue(text.toInt());
  };
  spin.text = [](QWidget* editor) -> QString {
    auto* s = qobject_cast<QSpinBox*>(editor);
    return s ? QString::number(s->value()) : QString();
  };
  grdStd->SetCellEditor(QStringLiteral("PRIOORD"), spin);

  // This grid stands on the same source as grdStd, so both pages share one current row. The type
  // is shown only here; it is edited on the Subject page.
  QList<DBGrid::Column> testCols = subjectCols;
  testCols << DBGrid::Column{QStringLiteral("SUBTYPE"), 9, QStringLiteral("Type"), true};
  for (int t = 1; t <= 6; ++t)
    testCols << DBGrid::Column{QStringLiteral("TESTNO%1").arg(t), 6, QStringLiteral("Test %1").arg(t), false};
  grdSubj = grid("grdSubj", dm_->dsStd, testCols);
  grdSubj->SetFixedComboMap(QStringLiteral("SUBTYPE"), types);
  for (int t = 1; t <= 6; ++t) grdSubj->SetCheckBoxField(QStringLiteral("TESTNO%1").arg(t), 1, 0);
  grdSubj->AllowInsert = grdSubj->AllowDelete = false;

  grdTest = grid("grdTest", dm_->dsTest,
                 {{QStringLiteral("TESTNO"), 7, QStringLiteral("Test #"), true},
                  {QStringLiteral("TDESC"), 36, QStringLiteral("Description"), false},
                  {QStringLiteral("PERCENT"), 9, QStringLiteral("Percent"), false},
                  {QStringLiteral("CLOSED"), 7, QStringLiteral("Closed"), true}});
  // "Yes" for a closed test; a double click on that cell opens or closes the test (a double click
  // elsewhere edits the cell, as in every grid).
  grdTest->SetFixedComboMap(QStringLiteral("CLOSED"), {{QStringLiteral("Yes"), QStringLiteral("1")}, {QString(), QStringLiteral("0")}});
  // CLOSED is a shown-only column, so its double click goes to ToggleTestClosed instead of a cell
  // editor. The test is by field name and not by column number, so it still holds when columns are
  // moved.
  connect(grdTest, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    const Field* f = grdTest->ColumnField(index.column());
    if (f && f->FieldName().compare(QLatin1String("CLOSED"), Qt::CaseInsensitive) == 0) grdTestDblClick();
  });
  // The three grade tables have the same columns. The grade itself is shown only; what is edited
  // is the range of marks from and to.
  auto bands = [&](const char* name, DataSource* src) {
    DBGrid* g = grid(name, src,
                     {{QStringLiteral("GRADE"), 7, QStringLiteral("Grade"), true},
                      {QStringLiteral("MARKFROM"), 10, QStringLiteral("From"), false},
                      {QStringLiteral("MARKTO"), 10, QStringLiteral("To"), false}});
    g->SetPictureMask(QStringLiteral("GRADE"), QStringLiteral("*!"));
    return g;
  };
  grdGrade = bands("grdGrade", dm_->dsGrade);
  grdTPGrade = bands("grdTPGrade", dm_->dsTPGrade);
  grdGradeCc = bands("grdGradeCc", dm_->dsGradeCc);
  // Rows are added and deleted on the Subject page alone, which matches the navigator buttons
  // PageControl1Change gives to tag 0.
  for (DBGrid* g : {grdSubj, grdTest, grdGrade, grdTPGrade, grdGradeCc}) g->AllowInsert = g->AllowDelete = false;

  // "Result Default": the result row's edits and boxes, and the DefTest boxes.
  auto* result = new QWidget;
  {
    auto* g = new QGridLayout(result);
    auto* edits = new QGridLayout;
    edits->addWidget(new QLabel(QStringLiteral("Pass Level Mark")), 0, 0);
    // Each bracketed # is one digit that may be left out, so the mask takes up to three digits or
    // nothing at all.
    edits->addWidget(Edit("PASSLEV", QStringLiteral("[#][#][#]")), 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("Pass Grade")), 1, 0);
    edits->addWidget(Edit("PASSGRD", QStringLiteral("*!")), 1, 1);
    edits->addWidget(new QLabel(QStringLiteral("Pass Level TP")), 2, 0);
    edits->addWidget(Edit("PASSLEVTP", QStringLiteral("[#]")), 2, 1);
    g->addLayout(edits, 0, 0);
    auto* checks = new QVBoxLayout;
    checks->addWidget(Check("ALLTEST", QStringLiteral("Yearly Average")));
    checks->addWidget(new QLabel(QStringLiteral("(Based on All Test Total Marks / Total No. of Test)")));
    checks->addWidget(Check("ALLTESTS", QStringLiteral("Semester Average")));
    checks->addWidget(Check("ALLTESTP", QStringLiteral("Base on subject percent")));
    checks->addWidget(Check("TOPSUBJ", QStringLiteral("Top Subject Ranking")));
    checks->addWidget(Check("PRIOSUBJ", QStringLiteral("Priority Subject Ranking")));
    checks->addWidget(Check("SUBJTYAVR", QStringLiteral("Test Subject yearly average")));
    checks->addWidget(Check("SUBJHLM", QStringLiteral("Subject highest / lowest")));
    g->addLayout(checks, 0, 1);
    // Indexed by the column of TBitBoxDef, so the titles and names below must keep the order
    // semester 1, semester 2, year, test ranking.
    QGroupBox* columns[4];
    const char* titles[] = {"Semester 1", "Semester 2", "Whole Year", "Test Ranking"};
    const char* names[] = {"gbSemester1", "gbSemester2", "gbYear", "gbTestRanking"};
    auto* row = new QHBoxLayout;
    for (int c = 0; c < 4; ++c) {
      columns[c] = Named(new QGroupBox(QLatin1String(titles[c])), names[c]);
      new QVBoxLayout(columns[c]);
      row->addWidget(columns[c]);
    }
    // Within a group box the boxes stand in the order of this list, since each one is added at the
    // end of its layout.
    for (const TBitBoxDef& d : BitBoxDefs()) {
      auto* box = Named(new QCheckBox(QLatin1String(d.caption)), d.name);
      box->setEnabled(!d.shownOnly);
      columns[d.column]->layout()->addWidget(box);
      bitBoxes_ << BitBox{box, d.bit};
      // Copied out because d refers into a list that is gone when the loop ends, while the handler
      // runs much later.
      const int bit = d.bit;
      connect(box, &QCheckBox::toggled, this, [this, bit](bool on) { dm_->SetDefTestBit(bit, on); });
    }
    g->addLayout(row, 1, 0, 1, 2);
    g->setRowStretch(2, 1);
  }

  // "Seq No. Sorting Order": the order of the seat numbers, and "Sort".
  auto* sorting = new QWidget;
  {
    auto* g = new QHBoxLayout(sorting);
    // Builds one group of radio buttons in which the index of the button is the value written to
    // the field. The buttons have the group box as their parent, and that makes them exclude each
    // other.
    auto group = [&](const char* name, const QString& title, const QStringList& items, QList<QRadioButton*>& buttons,
                     const char* field) {
      auto* box = Named(new QGroupBox(title), name);
      auto* v = new QVBoxLayout(box);
      for (int i = 0; i < items.size(); ++i) {
        auto* rb = new QRadioButton(items[i], box);
        rb->setObjectName(QLatin1String(name) + QString::number(i));
        buttons << rb;
        v->addWidget(rb);
        // A choice toggles two buttons, the one going off and the one going on; the test of "on"
        // lets one of them write. loading_ keeps LoadDefTestBoxes from writing back what it has
        // just read, and outside an edit there is no row to write to.
        connect(rb, &QRadioButton::toggled, this, [this, i, field](bool on) {
          Dataset* ds = dm_->tblResult;
          if (on && !loading_ && ds->IsEditing()) ds->FieldByName(QLatin1String(field)).SetValue(i);
        });
      }
      g->addWidget(box);
    };
    group("rgSortBy", QStringLiteral("Sort By"), kSortBy, rbSortBy_, "MAINORDER");
    group("rgGender", QStringLiteral("Gender Order"), kGenderOrder, rbGender_, "BYGENDER");
    auto* sort = Named(new QPushButton(QStringLiteral("Sort")), "bBtnSort");
    connect(sort, &QPushButton::clicked, this, &TfrmStdSub::bBtnSortClick);
    g->addWidget(sort, 0, Qt::AlignTop);
    g->addStretch();
  }

  // "Co-Curriculum".
  auto* cc = new QWidget;
  {
    auto* g = new QGridLayout(cc);
    g->addWidget(Check("CCM110", QStringLiteral("Mark -110")), 0, 0, 1, 2);
    auto* days = new QGroupBox(QStringLiteral("Max Days (Attendance)"));
    auto* d = new QGridLayout(days);
    int r = 0;
    for (const auto& [field, caption] : {std::pair{"MAXDAYS_U", "Uniform"}, {"MAXDAYS_C", "Club"}, {"MAXDAYS_S", "Sport"}}) {
      // The label and its edit share row r, which moves on only in the second call.
      d->addWidget(new QLabel(QLatin1String(caption)), r, 0);
      d->addWidget(Edit(field, QStringLiteral("[#][#][#]")), r++, 1);
    }
    g->addWidget(days, 1, 0, 1, 2);
    g->setRowStretch(2, 1);
    g->setColumnStretch(2, 1);
  }

  // The entries must stand in the order of Page: the tab index is used as a Page value throughout,
  // and pages_ is filled in the same order for PageGrid and SetPageEditMode.
  const struct {
    const char* name;
    const char* caption;
    QWidget* content;
  } pages[PageCount] = {{"tsSubject", "Subject", grdStd},          {"tsSubjTest", "Subject (Test)", grdSubj},
                        {"tsTest", "Test", grdTest},               {"tsGrade", "Result Grade", grdGrade},
                        {"tsTPGrade", "TP Grade", grdTPGrade},     {"tsResultDef", "Result Default", result},
                        {"tsSorting", "Seq No. Sorting Order", sorting}, {"tsCc", "Co-Curriculum", cc},
                        {"tsGradeCc", "Grade Co-C", grdGradeCc}};
  for (const auto& p : pages) {
    auto* page = Named(new QWidget, p.name);
    auto* v = new QVBoxLayout(page);
    v->addWidget(p.content);
    pages_ << p.content;
    PageControl1->addTab(page, QLatin1String(p.caption));
  }
  // Comes after the tabs are added, because the edits and boxes of the result row are not children
  // of this window before that.
  BindFields(this, dm_->dsResult);

  connect(cboStd, &QComboBox::currentIndexChanged, this, [this] { cboStdChange(); });
  connect(sBtnGen, &QToolButton::clicked, this, &TfrmStdSub::sBtnGenClick);
  // Adding the first tab to an empty page control already sends currentChanged, so the connection
  // waits until the tabs are in place.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmStdSub::PageControl1Change);
  // Leaving a grid posts its pending row.
  WatchStdGridExit(this, [this](DBGrid* g) { grdExit(g); });

  // No signal has reached the handlers yet, so the standard and the first page are set up by
  // direct calls.
  Guarded([this] {
    dm_->SetStandard(qv::widgets::CurrentDesignText(cboStd));
    PageControl1Change(tsSubject);
  });
  // Loaded once the grids have their columns.
  LoadGridLayout(this, true);
  AttachFormDataSources(this);
  NavHotKey()->LoadUserRights(Connection());
}

// A deleted grid leaves its parent's list of children, so Qt does not delete it a second time
// afterwards.
TfrmStdSub::~TfrmStdSub() {
  // The grids write their layouts while the tables they show still exist.
  qDeleteAll(findChildren<DBGrid*>());
}

// The widening is done once, at the first show the program itself asks for. A spontaneous event
// comes from the window system, for example when a minimized window is restored, and must not undo
// the size the user gave.
void TfrmStdSub::showEvent(QShowEvent* e) {
  if (!widened_ && !e->spontaneous()) {
    // A grid asks for a usual size, not for its columns: the window asks for the width that shows
    // every column of its grids (in the language it opens in), and the fitting to the screen
    // keeps it inside the free part.
    widened_ = true;
    ensurePolished();
    QList<QPair<DBGrid*, int>> was;
    for (DBGrid* g : findChildren<DBGrid*>()) {
      g->ensurePolished();
      const QHeaderView* rows = g->verticalHeader();
      // The frame on both sides, the row header if shown, all columns and a vertical scroll bar.
      // With a frame of 1, no row header, 600 of columns and a scroll bar of 17 this is 2 + 0 +
      // 600 + 17 = 619.
      const int whole = 2 * g->frameWidth() + (rows->isHidden() ? 0 : rows->sizeHint().width()) +
                        g->horizontalHeader()->length() + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
      was.append({g, g->minimumWidth()});
      // The larger minimum is set for the measuring only: it carries the width through the nested
      // layouts into sizeHint, and it is put back below so that the window can still be made
      // narrower.
      g->setMinimumWidth(std::max(g->minimumWidth(), whole));
    }
    // Layouts keep their computed sizes; without this the hint could still be the one from before
    // the new minimums.
    for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
    // WA_Resized means that a size was set explicitly, and the window is then not made smaller
    // than that size.
    const QSize wanted = testAttribute(Qt::WA_Resized) ? sizeHint().expandedTo(size()) : sizeHint();
    for (const auto& [g, width] : was) g->setMinimumWidth(width);
    for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
    resize(wanted);
  }
  // Called after the resize, so that the base class works with the widened window.
  TfrmRecord::showEvent(e);
}

void TfrmStdSub::CreateDataModule() {
  dm_ = new TdmStdSub(main_, this);
}

// Follows the table of the page now shown; with no source or no table yet, a null dataset is
// passed on.
DbConnection* TfrmStdSub::Connection() const { return DatasetConnection(fdsMaster ? fdsMaster->DataSet() : nullptr); }

// Index -1, a page control without a page, gives tag -1, for which no "Generate ALL" is offered.
int TfrmStdSub::PageTag(int page) { return page >= 0 && page < PageCount ? kPageTags[page] : -1; }

// An index outside the lists gives an empty text instead of failing. (1, 2) gives "(Order By P ->
// L; Student ID)", and (0, 0), without a gender order, gives "(Order By Student Name)".
QString TfrmStdSub::SortOrderText(int mainOrder, int byGender) {
  const QString sortBy = kSortBy.value(mainOrder);
  if (byGender < 1) return QStringLiteral("(Order By ") + sortBy + u')';
  return QStringLiteral("(Order By ") + kGenderOrder.value(byGender) + QStringLiteral("; ") + sortBy + u')';
}

// The default covers the three panel pages, which work on the one result row. Pages that share a
// source also share an edit in progress: PageControl1Change posts only when the source differs.
DataSource* TfrmStdSub::PageSource(int page) const {
  switch (page) {
    case tsSubject:
    case tsSubjTest: return dm_->dsStd;
    case tsTest: return dm_->dsTest;
    case tsGrade: return dm_->dsGrade;
    case tsTPGrade: return dm_->dsTPGrade;
    case tsGradeCc: return dm_->dsGradeCc;
    default: return dm_->dsResult;
  }
}

// Null for the three panel pages, whose content is no grid, and for an index outside the list;
// callers take null as "not a grid page".
DBGrid* TfrmStdSub::PageGrid(int page) const { return qobject_cast<DBGrid*>(pages_.value(page)); }

void TfrmStdSub::cboStdChange() {
  // A pending row of the standard shown is posted first; when it is refused, that standard stays.
  ChangeStdBarStandard(this, cboStd, dm_, [this] { LoadDefTestBoxes(); });
}

void TfrmStdSub::PageControl1Change(int page) {
  if (page == tsSorting && !main_.Session.Privileged()) {
    ShowInfo(QStringLiteral("Denied ! Only Supervisor allow to enter."));
    // The signals are not blocked here: the change back runs this method again for the Subject
    // page, which posts the row of the page left and sets up the bar. That is why this call can
    // simply return.
    PageControl1->setCurrentIndex(tsSubject);
    return;
  }
  // The row being edited on the page left is posted first.
  if (Dataset* ds = fdsMaster->DataSet(); ds && ds->IsEditing() && PageSource(page) != fdsMaster->GetDataSource()) {
    // When the post is refused, the old page comes back with its row still in edit. The signals
    // are blocked because the source and buttons of that page were never changed and need no
    // second setup.
    if (!Guarded([ds] { ds->Post(); })) {
      const QSignalBlocker block(PageControl1);
      PageControl1->setCurrentIndex(lastPage_);
      return;
    }
  }
  // Set only once the page left has let go of its row, so it names the page to go back to on the
  // next refusal.
  lastPage_ = page;
  DataSource* src = PageSource(page);
  ShowStdBarSource(this, src);
  const int tag = PageTag(page);
  if (tag == 0)
    DBNavigator1->SetVisibleButtons(
        {NavBtn::nbInsert, NavBtn::nbDelete, NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  else
    DBNavigator1->SetVisibleButtons({NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  sBtnGen->setVisible(tag > 0);
  // Entering a page reads its table anew. A table still in edit is left alone: going from Subject
  // to Subject (Test) keeps the source, so the row may be half typed at this point.
  Guarded([src] {
    Dataset* ds = src->DataSet();
    if (ds->IsEditing()) return;
    ds->Active() ? ds->Refresh() : ds->Open();
  });
  if (tag == 3 || tag == 4) LoadDefTestBoxes();
  fdsMasterStateChange();
}

// Runs on state changes of the source, through the callback given to BuildStdBar, and at the end
// of a page change. Without a table the state counts as inactive and the page stays locked.
void TfrmStdSub::fdsMasterStateChange() {
  Dataset* ds = fdsMaster->DataSet();
  const DataSetState s = ds ? ds->State() : DataSetState::Inactive;
  if (PageControl1->currentIndex() == tsSubject) {
    // In a new row no column is fixed, so the code can be typed; otherwise the code and its two
    // descriptions are.
    grdStd->SetFixedCols(s == DataSetState::Insert ? 0 : 3);
    // A new row is typed from its first column, the code, whichever column the last one left.
    if (s == DataSetState::Insert) grdStd->SetCol(0);
  }
  SetPageEditMode(s == DataSetState::Edit || s == DataSetState::Insert);
  // A cancelled edit shows the stored bits again.
  if (s == DataSetState::Browse && ds == dm_->tblResult) LoadDefTestBoxes();
}

// A grid is switched through SetGridEditing, while a panel is enabled or disabled as a whole. The
// focus moves only in a visible window, so the calls made during construction leave it alone.
void TfrmStdSub::SetPageEditMode(bool editing) {
  const int page = PageControl1->currentIndex();
  Dataset* ds = fdsMaster->DataSet();
  if (DBGrid* g = PageGrid(page)) {
    SetGridEditing(g, int(ds ? ds->State() : DataSetState::Inactive));
    if (editing && isVisible()) g->setFocus();
    return;
  }
  QWidget* content = pages_.value(page);
  if (!content) return;
  content->setEnabled(editing);
  if (!editing || !isVisible()) return;
  // These names are put together by Edit, the radio group helper and Check; a name that is not
  // found moves no focus.
  const char* focus = page == tsResultDef ? "edtPASSGRD" : page == tsSorting ? "rgSortBy0" : "chkCCM110";
  if (auto* w = content->findChild<QWidget*>(QLatin1String(focus))) w->setFocus();
}

// Without a result row all boxes are cleared and both orders count as 0. A DEFTEST of 262145 is
// 262144 + 1, bits 18 and 0, and ticks "Class Ranking" and "Test 1" of semester 1.
void TfrmStdSub::LoadDefTestBoxes() {
  Dataset* ds = dm_->tblResult;
  if (!ds || !ds->Active()) return;
  const bool empty = ds->IsEmpty();
  const int mask = empty ? 0 : ds->FieldByName(QStringLiteral("DEFTEST")).AsInteger();
  // Setting a box runs its handler, which writes only while the row is edited (the same bits).
  for (const BitBox& b : bitBoxes_) b.box->setChecked(TestBit(mask, b.bit));
  // Holds for the radio buttons below, whose handlers would otherwise write into a row being
  // edited.
  loading_ = true;
  const int mainOrder = empty ? 0 : ds->FieldByName(QStringLiteral("MAINORDER")).AsInteger();
  const int byGender = empty ? 0 : ds->FieldByName(QStringLiteral("BYGENDER")).AsInteger();
  for (int i = 0; i < rbSortBy_.size(); ++i) rbSortBy_[i]->setChecked(i == mainOrder);
  for (int i = 0; i < rbGender_.size(); ++i) rbGender_[i]->setChecked(i == byGender);
  loading_ = false;
}

// A grid that is not on the current page is ignored, since PageControl1Change posts the row of a
// page being left.
void TfrmStdSub::grdExit(DBGrid* grid) {
  if (grid == PageGrid(PageControl1->currentIndex())) PostLeavingGrid(grid, fdsMaster->DataSet(), posting_);
}

void TfrmStdSub::grdTestDblClick() {
  // What was typed in the row goes with it (a refused text stays to be mended).
  if (!grdTest->CommitEditor()) return;
  Guarded([this] { dm_->ToggleTestClosed(); });
}

void TfrmStdSub::bBtnSortClick() {
  // With more than one user counted on the connection, the click ends here before the question is
  // asked.
  if (ConnectedUsers(Connection()) > 1) return;
  Dataset* ds = dm_->tblResult;
  // The order named in the question is read from the row as it stands, so a choice just made in
  // the buttons shows up in it.
  const QString text = SortOrderText(ds->FieldByName(QStringLiteral("MAINORDER")).AsInteger(),
                                     ds->FieldByName(QStringLiteral("BYGENDER")).AsInteger());
  if (MessageDlg(TMsgKind::Information,
                 QStringLiteral("Sorting Student Seq No. for Standard ") + dm_->Standard() + QStringLiteral(" ?\n") + text,
                 QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
    return;
  Guarded([this] {
    bool sorted = false;
    {
      // The progress window is gone before the work is said to be done.
      TShowProgress shown(dm_->OnProgress, QStringLiteral("Sort"));
      // The result decides about the message: false, or an error caught by Guarded, leaves
      // "completed" unsaid.
      sorted = dm_->ResortStudents();
    }
    if (sorted) ShowInfo(QStringLiteral("Sorting process completed."));
  });
}

// Gives the extra text for the "Generate ALL" question. Text that is no number counts as 0 and,
// like standard 6, gives an empty string. "5" gives "Standard 6 takes standard 5's ..." and "2"
// gives "Standards 3 to 6 take standard 2's ...". The wording describes GenerateAllResultDef and
// has to change together with it.
QString TfrmStdSub::ResultDefaultCopies(const QString& standard) {
  const int from = standard.toInt();
  if (from < 1 || from >= 6) return {};  // no standard above: said after the question
  const QString to = from + 1 == 6 ? QStringLiteral("Standard 6 takes") : QStringLiteral("Standards %1 to 6 take").arg(from + 1);
  return to + QStringLiteral(" standard %1's Pass Level Mark, Pass Level TP and the boxes ticked on the Result Default "
                             "page, and Mark -110 and Max Days (Attendance) of the Co-Curriculum page.\n"
                             "Not copied: the Pass Grade and the Seq No. Sorting Order; each standard keeps its own.")
                  .arg(standard);
}

void TfrmStdSub::sBtnGenClick() {
  // True on the Co-Curriculum page as well, which shares tag 3; that is why the text also names
  // the fields of that page.
  const bool resultDefault = PageTag(PageControl1->currentIndex()) == 3;
  if (!ConfirmGenerateAll(resultDefault ? ResultDefaultCopies(dm_->Standard()) : QString())) return;
  Guarded([this] {
    // The row in edit is posted first, so that the work starts from what is on the screen. A
    // refused post leaves the block through Guarded before anything is generated.
    if (Dataset* ds = fdsMaster->DataSet(); ds && ds->IsEditing()) ds->Post();
    TShowProgress shown(dm_->OnProgress, QStringLiteral("Generate ALL"));
    // The cases are the tags of kPageTags, not page numbers; a page given a new tag needs its case
    // here.
    switch (PageTag(PageControl1->currentIndex())) {
      case 1: dm_->GenerateAllTests(); break;
      case 2: dm_->GenerateAllGrades(); break;
      case 3: dm_->GenerateAllResultDef(); break;
      case 4: dm_->GenerateAllSortOrder(); break;
      case 5: dm_->GenerateAllCcGrades(); break;
      case 6: dm_->GenerateAllTPGrades(); break;
      default: return;
    }
    // The work runs in the data module, so the table shown is read again afterwards.
    if (Dataset* ds = fdsMaster->DataSet()) ds->Refresh();
  });
  // The seat numbers renumbered: said once the progress window is gone, also after an error.
  if (PageTag(PageControl1->currentIndex()) == 4) ShowInfo(QStringLiteral("Sorting process completed."));
}

// Also run by the hot-key object through the OnPrint set in the constructor. The report is chosen
// by its name; the call itself passes no standard.
void TfrmStdSub::sBtnPrintClick() {
  ShowReportWindow(this, main_, QStringLiteral("repStdSubLs"));
}
