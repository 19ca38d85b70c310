/*
 * Sets up the criteria (two dates and a class range), gathers the rows for them and hands these to
 * the report. The constructor joins the master dataset of data_ to the report through plMaster_.
 * On a print click the controls are read once through Criteria, data_ builds its rows from that
 * copy, and TrepRbRep does the printing. plMaster_ is declared after data_ and so destroyed before
 * it, which keeps the dataset it was given alive for as long as the pipeline.
 */
#include "kdStuAbsAn.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "attendance/AttRepFuc.h"
#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"

TrepStuAbsAn::TrepStuAbsAn(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repStuAbsAn"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Student Absent Analysis"));
  const QDate today = main.Session.Today();
  auto date = [this](const char* name, const QDate& d) {
    auto* e = new qv::widgets::DateBox(d, gbCriteria);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  // The span starts as the whole current month: on 14 February 2024 it runs from 1 to 29 February,
  // since daysInMonth knows leap years.
  dtpStaDate = date("dtpStaDate", QDate(today.year(), today.month(), 1));
  dtpEndDate = date("dtpEndDate", QDate(today.year(), today.month(), today.daysInMonth()));
  rngClass = new TCodeRange(QStringLiteral("Class ID"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Date"), gbCriteria), 0, 0);
  g->addWidget(dtpStaDate, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 0, 2);
  g->addWidget(dtpEndDate, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Class"), gbCriteria), 1, 0);
  g->addWidget(rngClass, 1, 1, 1, 3);
  g->setColumnStretch(4, 1);
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  FormCreate();
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      // Without an open connection the range stays without codes. A value lacking in the
      // GetMinMaxKey answer becomes an empty text, because QVariantList::value gives an invalid
      // QVariant past the end.
      rngClass->SetCodes(ClassCodes(*db));
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"), QString());
      rngClass->SetRange(mm.value(0).toString(), mm.value(1).toString());
    });
}

TrepStuAbsAn::~TrepStuAbsAn() = default;

TStuAbsAnCriteria TrepStuAbsAn::Criteria() const {
  return {rngClass->From(), rngClass->To(), dtpStaDate->date(), dtpEndDate->date()};
}

void TrepStuAbsAn::btnPrintClick(QAbstractButton* sender) {
  const TStuAbsAnCriteria c = Criteria();
  // A refused class range or a gathering that answers false ends the click here, before a report
  // variable is set or the base class prints.
  if (!CheckRange(c.FromClass, c.ToClass, QStringLiteral("Class ID"))) return;
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), QStringLiteral("Analisa Kedatangan Murid"));
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
