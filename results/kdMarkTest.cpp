/*
 * Prints each student's tests of a year side by side, per class and subject. The window shows
 * class range, subject range and year; the test range and the order exist as hidden controls whose
 * fixed values still flow into the criteria and headings. The constructor registers a master and a
 * detail pipeline over data_'s tables, and btnPrintClick fills these before the base class prints.
 */
#include "kdMarkTest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "results/AnalysisRep.h"
#include "platform/widgets/Translatable.h"

TrepMarkTest::TrepMarkTest(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repMarkTest"));
  setWindowTitle(QStringLiteral("Mark Analyse By Test"));
  SetConnection(main.db);
  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  rngSubj = new TCodeRange(QStringLiteral("Subject"), gbCriteria, 6, QStringLiteral("cboFromSubj"), QStringLiteral("cboToSubj"));
  rngSubj->SetExistsCheck(QStringLiteral("Code"));
  auto spin = [this](const char* name, int lo, int hi, int value) {
    auto* s = new QSpinBox(gbCriteria);
    s->setObjectName(QLatin1String(name));
    // Before the value, since a fresh QSpinBox would clamp a year to 99.
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
  };
  spnFromYear = spin("spnFromYear", 1900, 2900, WorkYear(main));
  spnFromTest = spin("spnFromTest", 1, 6, 1);
  spnToTest = spin("spnToTest", 1, 6, 6);
  // Hidden but still read by Criteria: the user cannot change them here, so the build gets tests 1
  // to 6. Changing their start values would change which tests are asked for.
  spnFromTest->setVisible(false);
  spnToTest->setVisible(false);
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  cboOrderBy->addItems({QStringLiteral("Student ID"), QStringLiteral("Student Name"), QStringLiteral("ID & Sex"),
                        QStringLiteral("Name & Sex")});
  qv::widgets::SetFixedItems(cboOrderBy);
  // Not offered to the user, yet its current text is still sent to the report as Rep_Order.
  cboOrderBy->setVisible(false);
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(rngSubj->Caption(), gbCriteria), 1, 0);
  g->addWidget(rngSubj, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), 2, 0);
  g->addWidget(spnFromYear, 2, 1);

  // data_ is declared before both pipelines in the header, so its tables exist when these are made
  // and are destroyed after them.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Range_Class"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Subject"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Test"), FieldType::String, 100);
  FormCreate();
  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      // Only the classes of standards 1 to 6 by default (a bound condition).
      const QStringList classes = TableCodes(*db, QStringLiteral("Class"), QStringLiteral("Code >= ? AND Code <= ?"),
                                             {QStringLiteral("1A"), QStringLiteral("6Z")});
      // All classes stay available for choice; only the preset range is narrowed. If the table
      // holds 1A to 6D and 7A, the range starts as 1A to 6D and 7A can still be picked.
      rngClass->SetCodes(TableCodes(*db, QStringLiteral("Class")));
      // With no class in standards 1 to 6 both ends become empty; the isEmpty test is needed
      // because last() must not be called on an empty list.
      rngClass->SetRange(classes.value(0), classes.isEmpty() ? QString() : classes.last());
      rngSubj->SetCodes(TableCodes(*db, QStringLiteral("Subject")));
    });
  }
}

// Placed here because deleting the pipelines needs the complete DatasetPipeline type.
TrepMarkTest::~TrepMarkTest() = default;

// Puts the hidden order back to "Student ID" at each show event, after the base class has handled
// it.
void TrepMarkTest::showEvent(QShowEvent* e) {
  TrepRbRep::showEvent(e);
  cboOrderBy->setCurrentIndex(0);
}

TMarkTestCriteria TrepMarkTest::Criteria() const {
  // Matched by position to the fields of TMarkTestCriteria: two classes, two subjects, two tests,
  // then the year. Neighbours share a type, so the compiler would not notice a swap.
  return {rngClass->From(), rngClass->To(), rngSubj->From(), rngSubj->To(), spnFromTest->value(), spnToTest->value(),
          spnFromYear->value()};
}

void TrepMarkTest::btnPrintClick(QAbstractButton* sender) {
  const TMarkTestCriteria c = Criteria();
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  // The longest caption, "Student Name", has 12 characters and fits the 20 declared for the
  // variable.
  SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(cboOrderBy));
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  SetReportVariable(QStringLiteral("Range_Subject"), QStringLiteral("Subject: From ") + c.FromSubj + QStringLiteral(" To ") + c.ToSubj);
  // Names the year alone, as the test range is fixed and not shown in the window.
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: %1").arg(c.Year));
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
