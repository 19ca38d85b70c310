/*
 * Prints a year's monthly attendance for a range of classes. The constructor lays out the
 * criteria, adds the pipeline and, given a live connection, fills the class range from the
 * database. A print checks the range first, then builds the data, sets the title for the year and
 * passes on to the base class.
 */
#include "kdAttMthCLs.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "attendance/AttRepFuc.h"
#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

TrepAttMthCLs::TrepAttMthCLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repAttMthCLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Monthly Attendance By Cass"));
  rngClass = new TCodeRange(QStringLiteral("Class ID"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboClass2"));
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  spnFromYear = new QSpinBox(gbCriteria);
  spnFromYear->setObjectName(QStringLiteral("spnFromYear"));
  spnFromYear->setRange(1900, 2900);
  spnFromYear->setValue(main.Session.Today().year());
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Class"), gbCriteria), 0, 0);
  // The range takes columns 1 and 2, so the spare width goes to column 3.
  g->addWidget(rngClass, 0, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), 1, 0);
  g->addWidget(spnFromYear, 1, 1);
  g->setColumnStretch(3, 1);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  FormCreate();
  // The report's layouts and settings stay under the name the window first had (its layout
  // folder "Monthly Attendance By Cass", where schools keep their own); the window reads right.
  setWindowTitle(QStringLiteral("Monthly Attendance By Class"));

  // Without a live connection the window still opens, but the class range gets no codes and no
  // starting values.
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      rngClass->SetCodes(ClassCodes(*db));
      // The first value is the lowest code and the second the highest, so the range starts with
      // all classes: with 1A, 1B and 6C it reads 1A to 6C. QList::value gives an empty QVariant
      // for a missing entry, so a short list leads to empty text and not to a bad index.
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"), QString());
      rngClass->SetRange(mm.value(0).toString(), mm.value(1).toString());
    });
}

TrepAttMthCLs::~TrepAttMthCLs() = default;

TAttMthCCriteria TrepAttMthCLs::Criteria() const { return {rngClass->From(), rngClass->To(), spnFromYear->value(), {}}; }

void TrepAttMthCLs::btnPrintClick(QAbstractButton* sender) {
  const TAttMthCCriteria c = Criteria();
  // A range that fails the check stops the print before any data is built.
  if (!CheckRange(c.FromClass, c.ToClass, QStringLiteral("Class ID"))) return;
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), TAttMthCData::Title(c.Year));
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
