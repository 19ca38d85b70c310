/*
 * Prints the comment codes of a chosen range. The constructor ties one pipeline to the master
 * dataset of data_ and, when connected, offers the codes found in Comen; a click on print builds
 * the rows, sets the report variables and passes on to the base class.
 */
#include "kdComLs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/DataLink.h"

TrepComenLs::TrepComenLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main.db) {
  setObjectName(QStringLiteral("repComenLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Comment Listing"));

  QGridLayout* g = CriteriaLayout();
  rngCode = new TCodeRange(QStringLiteral("Code"), gbCriteria, 6);
  g->addWidget(new QLabel(rngCode->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngCode, 0, 1);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);

  FormCreate();

  // Without a connection the range just stays without codes.
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Comen ORDER BY Code"));
      QStringList codes;
      while (q.next()) codes << q.value(0).toString();
      rngCode->SetCodes(codes);  // From the lowest code, To the highest
    });
}

TrepComenLs::~TrepComenLs() = default;

TComLsCriteria TrepComenLs::Criteria() const { return {rngCode->From(), rngCode->To()}; }

void TrepComenLs::btnPrintClick(QAbstractButton* sender) {
  // The criteria are read once and used for both the rows and the printed range, so the heading
  // cannot differ from what was gathered.
  const TComLsCriteria c = Criteria();
  // When gathering fails or finds nothing to print, the click ends here and the report variables
  // keep their earlier values.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Code: From ") + c.FromCode + QStringLiteral(" To ") + c.ToCode);
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
  TrepRbRep::btnPrintClick(sender);
}
