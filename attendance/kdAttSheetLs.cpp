/*
 * Prints the monthly attendance sheet of one class. The constructor makes the criteria, ties the
 * master, footer and summary datasets to the report through a pipeline each, and reads the classes
 * and the line count from the database when it is connected. PrepareData builds the three
 * datasets' data and the title, and btnPrintClick goes on to the base class only if there are
 * master records.
 */
#include "kdAttSheetLs.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QSqlQuery>
#include <utility>

#include "framework/CodeCombo.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

namespace {
// Sets the range before the value: QSpinBox starts with 0 to 99, so the year would otherwise be
// cut to 99 and then raised to the lower limit. A value outside the range is moved to its nearest
// end.
QSpinBox* Spin(QWidget* parent, const char* name, int from, int to, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setRange(from, to);
  s->setValue(value);
  return s;
}
}  // namespace

TrepAttSheetLs::TrepAttSheetLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repAttSheetLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Attendance Sheet"));

  const QDate work = main_.Session.Today();
  spnMonth = Spin(gbCriteria, "spnMonth", 1, 12, work.month());
  spnYear = Spin(gbCriteria, "spnYear", 1997, 2050, work.year());
  // 55 lines hold unless the database gives a positive count further down.
  spnTotLin = Spin(gbCriteria, "spnTotLin", 1, 99, 55);
  cboClass = new TCodeCombo(gbCriteria, QStringLiteral("cboClass"), 2);
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  cboOrderBy->addItems({QStringLiteral("Student ID"), QStringLiteral("Student Name"), QStringLiteral("Student ID & Sex"),
                        QStringLiteral("Student Name & Sex")});
  qv::widgets::SetFixedItems(cboOrderBy);
  cboOrderBy->setCurrentIndex(1);
  cboOrderBy->hide();

  QGridLayout* g = CriteriaLayout();
  int r = 0;
  // The first pair spells out its type so that the braced list can be deduced; the others convert
  // to it, which lets spin boxes and the combo share one loop as QWidget pointers.
  for (auto [caption, w] : {std::pair<const char*, QWidget*>{"Month", spnMonth}, {"Year", spnYear}, {"Class", cboClass},
                            {"Total Line", spnTotLin}}) {
    g->addWidget(new QLabel(QLatin1String(caption), gbCriteria), r, 0);
    // The row number goes up only after its use here, so label and field share a row: Month is on
    // row 0 and Total Line on row 3.
    g->addWidget(w, r++, 1);
  }
  g->setColumnStretch(2, 1);

  using qv::report::DatasetPipeline;
  plMaster_ = std::make_unique<DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plFooter_ = std::make_unique<DatasetPipeline>(QStringLiteral("plFooter"), data_.Footer());
  plSummary_ = std::make_unique<DatasetPipeline>(QStringLiteral("plSummary"), data_.Summary());
  // Only plain pointers are handed over; the unique_ptr members go on owning the pipelines.
  for (auto* p : {plMaster_.get(), plFooter_.get(), plSummary_.get()}) AddPipeline(p);

  FormCreate();

  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
      while (q.next()) cboClass->addItem(q.value(0).toString());
      const QVariantList cls = GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"), QString());
      // The class starts at the lowest code, once the list has been filled.
      cboClass->SetCode(cls.value(0).toString());
      // A null or missing RepLine converts to 0 and leaves the 55 in place; 60 replaces it, and
      // 120 is held to the box's limit of 99.
      const int lines = db->Scalar(QStringLiteral("SELECT FIRST 1 RepLine FROM SysConfig")).toInt();
      if (lines > 0) spnTotLin->setValue(lines);
    });
  }
}

TrepAttSheetLs::~TrepAttSheetLs() = default;

TAttSheetCriteria TrepAttSheetLs::Criteria() const {
  TAttSheetCriteria c;
  c.Class = cboClass->Code();
  c.Month = spnMonth->value();
  c.Year = spnYear->value();
  c.TotalLines = spnTotLin->value();
  return c;
}

bool TrepAttSheetLs::PrepareData() {
  // The copy taken here feeds both the build and the title, so they cannot differ in month or
  // year.
  const TAttSheetCriteria c = Criteria();
  if (!GatherReportData([&] { data_.Build(c); }, nullptr)) return false;
  // Only the master decides whether there is something to print; the footer and summary are not
  // looked at.
  if (data_.Master()->IsEmpty()) {
    ShowError(QStringLiteral("No Record to print !!! "));
    return false;
  }
  SetReportVariable(QStringLiteral("Rep_Title"), AttSheetTitle(c.Month, c.Year));
  return true;
}

void TrepAttSheetLs::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
