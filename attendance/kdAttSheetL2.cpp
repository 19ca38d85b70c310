/*
 * Prints the attendance sheet summary of one month for a range of classes. The constructor
 * prepares the criteria, the summary pipeline and, when connected, the class codes with their
 * lowest and highest as the starting range. PrepareData builds the lines and title and can be
 * called without printing; btnPrintClick prints only when it returns true.
 */
#include "kdAttSheetL2.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QSqlQuery>

#include "attendance/AttSheetData.h"
#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

TrepAttSheetL2::TrepAttSheetL2(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repAttSheetL2"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Attendance Sheet Summary"));

  const QDate work = main_.Session.Today();
  // Makes a named spin box in the criteria group. The range goes in before the value, because a
  // new QSpinBox stops at 99 and would cut a year down to that.
  auto spin = [this](const char* name, int from, int to, int value) {
    auto* s = new QSpinBox(gbCriteria);
    s->setObjectName(QLatin1String(name));
    s->setRange(from, to);
    s->setValue(value);
    return s;
  };
  spnMonth = spin("spnMonth", 1, 12, work.month());
  // A work date outside these years is moved to the nearest limit by QSpinBox: 2051 shows as 2050.
  spnYear = spin("spnYear", 1997, 2050, work.year());
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboClass"), QStringLiteral("cboClass2"));
  rngClass->SetExistsCheck(QStringLiteral("Class"));

  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Month"), gbCriteria), 0, 0);
  g->addWidget(spnMonth, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), 1, 0);
  g->addWidget(spnYear, 1, 1);
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 2, 0);
  g->addWidget(rngClass, 2, 1, 1, 2);
  g->setColumnStretch(3, 1);

  plSummary_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plSummary"), data_.Summary());
  AddPipeline(plSummary_.get());

  FormCreate();

  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      QStringList codes;
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
      while (q.next()) codes << q.value(0).toString();
      // The codes are loaded before the starting range is set from the same table, so both ends
      // are among the codes offered.
      rngClass->SetCodes(codes);
      const QVariantList cls = GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"), QString());
      rngClass->SetRange(cls.value(0).toString(), cls.value(1).toString());
    });
  }
}

TrepAttSheetL2::~TrepAttSheetL2() = default;

TAttSheetSumCriteria TrepAttSheetL2::Criteria() const {
  TAttSheetSumCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.Month = spnMonth->value();
  c.Year = spnYear->value();
  return c;
}

bool TrepAttSheetL2::PrepareData() {
  const TAttSheetSumCriteria c = Criteria();
  // Nothing after this runs on a failed build, so the emptiness test below looks only at data from
  // a finished one.
  if (!GatherReportData([&] { data_.Build(c); }, nullptr)) return false;
  // A build can succeed and still give no lines; that is reported here and counts as nothing to
  // print.
  if (data_.Summary()->IsEmpty()) {
    ShowError(QStringLiteral("No Record to print !!! "));
    return false;
  }
  // The title uses the month and year copied before the build, so it agrees with the lines.
  SetReportVariable(QStringLiteral("Rep_Title"), AttSheetTitle(c.Month, c.Year));
  return true;
}

void TrepAttSheetL2::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
