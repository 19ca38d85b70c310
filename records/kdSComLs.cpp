/*
 * Prints student comments for a class range, a year and a semester: the controls are read into a
 * TSComLsCriteria, data_ builds the master rows from it, and the base class prints them through
 * plMaster_. The report variables are declared in the constructor and filled only after a
 * successful build. The class list is loaded last, and only with an open connection; without one
 * the window still opens with an empty range.
 */
#include "kdSComLs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/Translatable.h"
#include "platform/widgets/DataLink.h"
#include "records/kdComDm.h"

TrepSComLs::TrepSComLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main.db) {
  setObjectName(QStringLiteral("repSComLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Student Comment Listing"));

  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"),
                            QStringLiteral("cboToClass"));
  speYear = new QSpinBox(gbCriteria);
  speYear->setObjectName(QStringLiteral("speYear"));
  // Must come before setValue(): a spin box starts with the range 0 to 99 and would cut a year
  // such as 2024 down to 99.
  speYear->setRange(1900, 2900);
  const QDate work = main_.Session.Today();
  speYear->setValue(work.year());
  cboSmes = new QComboBox(gbCriteria);
  cboSmes->setObjectName(QStringLiteral("cboSmes"));
  // The semester number travels as item data, because position and number differ: the third item
  // has index 2 but stands for 4.
  for (int s : {1, 2, 4}) qv::widgets::AddFixedItem(cboSmes, TdmComen::SemesterText(s), s);
  cboSmes->setCurrentIndex(0);
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), 1, 0);
  g->addWidget(speYear, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Semester #"), gbCriteria), 1, 2);
  g->addWidget(cboSmes, 1, 3);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  for (const char* v : {"Range_Class", "Range_Subject", "Range_Test"})
    AddReportVariable(QString::fromLatin1(v), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);

  FormCreate();

  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
      QStringList codes;
      while (q.next()) codes << q.value(0).toString();
      rngClass->SetCodes(codes);  // From the lowest class, To the highest
    });
}

// Defined here, where DatasetPipeline is complete, as the unique_ptr member needs.
TrepSComLs::~TrepSComLs() = default;

TSComLsCriteria TrepSComLs::Criteria() const {
  TSComLsCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.Year = speYear->value();
  c.Semester = cboSmes->currentData().toInt();
  return c;
}

void TrepSComLs::btnPrintClick(QAbstractButton* sender) {
  const TSComLsCriteria c = Criteria();
  // The criteria were copied before this, so the texts set below describe the rows just built. A
  // false result ends the command before anything is printed.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Range_Class"),
                    QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: %1; Smester#: %2")
                                                      .arg(c.Year)
                                                      .arg(TdmComen::SemesterText(c.Semester)));
  TrepRbRep::btnPrintClick(sender);
}
