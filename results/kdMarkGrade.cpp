/*
 * Lets the user pick classes, tests, a year, an order and either a subject range or a ticked list
 * of subjects, then prints the grade counts built by data_. The order does double duty: it goes
 * into the criteria for the build and, through cboOrderChange, selects the report key and layout.
 * The multi-selection box switches between the two ways of naming subjects and refills the list
 * from the database. btnPrintClick takes one Criteria snapshot for both the build and the
 * headings.
 */
#include "kdMarkGrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "results/AnalysisRep.h"
#include "platform/widgets/Translatable.h"

namespace {
QSpinBox* GradeSpin(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  // Set before the value, because a new QSpinBox stops at 99 and would cut a year down to that.
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}
}  // namespace

TrepMarkGrade::TrepMarkGrade(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repMarkGrade"));
  setWindowTitle(QStringLiteral("Mark Analyse By Grade"));
  SetConnection(main.db);
  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  rngSubj = new TCodeRange(QStringLiteral("Subject"), gbCriteria, 6, QStringLiteral("cboFromSubj"), QStringLiteral("cboToSubj"));
  rngSubj->SetExistsCheck(QStringLiteral("Code"));
  spnFromTest = GradeSpin(gbCriteria, "spnFromTest", 1, 6, 1);
  spnToTest = GradeSpin(gbCriteria, "spnToTest", 1, 6, 6);
  spnFromYear = GradeSpin(gbCriteria, "spnFromYear", 1900, 2900, WorkYear(main));
  cboOrder = new QComboBox(gbCriteria);
  cboOrder->setObjectName(QStringLiteral("cboOrder"));
  // The items stand in the order of TMarkGradeData::Orders(), so the current index serves as the
  // order number in Criteria and LayoutName. Sorting or inserting items in the combo alone would
  // pair an order with the wrong layout.
  cboOrder->addItems(TMarkGradeData::Orders());
  qv::widgets::SetFixedItems(cboOrder);
  chkMultiSel = new QCheckBox(QStringLiteral("Multi Selection"), gbCriteria);
  chkMultiSel->setObjectName(QStringLiteral("chkMultiSel"));
  clbSubject = new QListWidget(gbCriteria);
  clbSubject->setObjectName(QStringLiteral("clbSubject"));
  clbSubject->setFlow(QListView::TopToBottom);
  clbSubject->setWrapping(true);
  clbSubject->setMaximumHeight(110);
  // Starts disabled to match the unticked box; chkMultiSelClick keeps exactly one of the list and
  // the subject range enabled.
  clbSubject->setEnabled(false);

  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(rngSubj->Caption(), gbCriteria), 1, 0);
  g->addWidget(rngSubj, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Test #"), gbCriteria), 2, 0);
  auto* tests = new QHBoxLayout;
  tests->addWidget(spnFromTest);
  tests->addWidget(new QLabel(QStringLiteral("To"), gbCriteria));
  tests->addWidget(spnToTest);
  tests->addStretch();
  g->addLayout(tests, 2, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), 3, 0);
  g->addWidget(spnFromYear, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 4, 0);
  g->addWidget(cboOrder, 4, 1, 1, 2);
  g->addWidget(chkMultiSel, 4, 3);
  g->addWidget(clbSubject, 5, 0, 1, 4);
  // Connected after the combo is filled, so adding the items does not trigger cboOrderChange; the
  // constructor calls it once itself, when the title and the report are set up.
  connect(cboOrder, &QComboBox::currentIndexChanged, this, &TrepMarkGrade::cboOrderChange);
  // clicked fires on user action only; a setChecked from code would not refill the list or switch
  // the controls.
  connect(chkMultiSel, &QCheckBox::clicked, this, &TrepMarkGrade::chkMultiSelClick);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 30);  // the longest order caption has 27
  AddReportVariable(QStringLiteral("Range_Class"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Subject"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Test"), FieldType::String, 100);
  FormCreate();
  cboOrderChange();

  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      rngClass->SetCodes(TableCodes(*db, QStringLiteral("Class")));
      rngSubj->SetCodes(TableCodes(*db, QStringLiteral("Subject")));
    });
  }
}

// Kept in the source file, where DatasetPipeline is a complete type for unique_ptr to delete.
TrepMarkGrade::~TrepMarkGrade() = default;

// An index outside the list, such as -1 for no selection, gives an empty caption and so just "By
// ".
QString TrepMarkGrade::LayoutName(int order) { return QStringLiteral("By ") + TMarkGradeData::Orders().value(order); }

// Passes on the key for the chosen order, its layout name and the names of all the layouts. The
// key is the window title, " - " and the layout name, for example "Mark Analyse By Grade - By
// Std,Subject,Class,Test#", so a changed title or order caption also changes the key.
void TrepMarkGrade::cboOrderChange() {
  QStringList names;
  for (int i = 0; i < TMarkGradeData::Orders().size(); ++i) names << LayoutName(i);
  KeyTypeLayout(*this, windowTitle() + QStringLiteral(" - ") + LayoutName(cboOrder->currentIndex()),
                LayoutName(cboOrder->currentIndex()), names);
}

// Unticking re-enables the range but leaves the list as it is. Ticking rebuilds the list from the
// class range as it stands at that moment, so earlier hand-made ticks are dropped and a class
// range changed later takes effect at the next tick.
void TrepMarkGrade::chkMultiSelClick() {
  const bool multi = chkMultiSel->isChecked();
  rngSubj->setEnabled(!multi);
  clbSubject->setEnabled(multi);
  if (!multi) {
    rngSubj->FromCombo()->setFocus();
    return;
  }
  // Cleared before the connection test, so without a database the list is empty and shows no
  // subjects of an earlier range.
  clbSubject->clear();
  clbSubject->setFocus();
  DbConnection* db = main_.db;
  if (!db || !db->Connected()) return;
  // The first character of a class code is taken as its standard: classes 1A to 3C ask for
  // standards 1 to 3. Whole standards are listed, even when the range covers only some of their
  // classes.
  qv::widgets::Guarded([&] {
    // The subjects of the standards of the class range that are analysed, ticked when they count.
    QSqlQuery q = db->Execute(QStringLiteral("SELECT Subject, Calc FROM StdSubj WHERE Standard >= ? AND Standard <= ? AND "
                                             "NoAnlys = 0 ORDER BY Standard, Subject"),
                              {rngClass->From().left(1), rngClass->To().left(1)});
    QStringList seen;
    while (q.next()) {
      const QString subject = q.value(0).toString().trimmed();
      // A subject taught in several standards is listed once, and the lowest standard decides its
      // tick because the rows come sorted by Standard. With Calc 0 in standard 1 and Calc 1 in
      // standard 2 it starts unticked.
      if (seen.contains(subject)) continue;
      seen << subject;
      // Constructing the item with the list as parent appends it and hands over ownership; clear()
      // deletes it.
      auto* item = new QListWidgetItem(subject, clbSubject);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(q.value(1).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
    }
  });
}

TMarkGradeCriteria TrepMarkGrade::Criteria() const {
  TMarkGradeCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.FromSubj = rngSubj->From();
  c.ToSubj = rngSubj->To();
  c.FromTest = spnFromTest->value();
  c.ToTest = spnToTest->value();
  c.Year = spnFromYear->value();
  c.Order = cboOrder->currentIndex();
  c.MultiSel = chkMultiSel->isChecked();
  // Ticked subjects are collected even when the box is off, since the list keeps its items after
  // unticking; MultiSel tells which of the two selections counts.
  for (int i = 0; i < clbSubject->count(); ++i)
    if (clbSubject->item(i)->checkState() == Qt::Checked) c.Subjects << clbSubject->item(i)->text();
  return c;
}

void TrepMarkGrade::btnPrintClick(QAbstractButton* sender) {
  const TMarkGradeCriteria c = Criteria();
  // Leaves before any heading is set when the gathering reports failure.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  if (const QString m = data_.StoppedMessage(); !m.isEmpty()) ShowInfo(m);
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(cboOrder));
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  // Each code is quoted for the heading text. With 6-character codes, n subjects take 9 + 9n - 1
  // characters: 10 of them need 98 and fit, 11 need 107 and lose the end.
  QStringList quoted;
  for (const QString& s : c.Subjects) quoted << u'\'' + s + u'\'';
  // A long pick is cut to what the variable holds.
  const QString subjects = c.MultiSel ? QStringLiteral("Subject: ") + quoted.join(u',')
                                      : QStringLiteral("Subject: From ") + c.FromSubj + QStringLiteral(" To ") + c.ToSubj;
  SetReportVariable(QStringLiteral("Range_Subject"), subjects.left(100));
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: %1; Test#: From %2 To %3").arg(c.Year).arg(c.FromTest).arg(c.ToTest));
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
