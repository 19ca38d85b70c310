/*
 * Lists students under their co-curricular units, with the kind of unit steering both the query
 * and the rows. The type box holds a one-letter value that OwnStatementCriteria turns into a
 * condition on the student statement and BuildReportData hands to data_.Build. The same box
 * switches the co-curriculum range on and off. Both methods read the controls afresh, so the
 * statement and the build agree as long as the box does not change between them.
 */
#include "kdStuLsByCC.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TRepCritDef TrepStuByCC::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuByCC");
  d.Caption = QStringLiteral("Student Listing By Co-Curriculum");
  TRepCritRange cc;
  cc.Caption = QStringLiteral("Co-Curriculum");
  cc.Table = QStringLiteral("ExClass");
  cc.Lookup = [](TdmMain& m) -> Dataset* { return m.tblExClass; };
  cc.Columns = {{QStringLiteral("Code"), 7, QStringLiteral("Code")}, {QStringLiteral("Description"), 35, QStringLiteral("Description")}};
  cc.FromName = QStringLiteral("cboFromCC");
  cc.ToName = QStringLiteral("cboToCC");
  cc.MaxLength = 6;  // the column follows the type (OwnStatementCriteria)
  TRepCritRange cls = TRepCritRange::Class();
  cls.Checked = false;
  // The co-curriculum range must stay first: cboTypeChange and OwnStatementCriteria reach its two
  // edits as RangeEdits[0].
  d.Ranges = {cc, cls};
  d.MultiSelection = TRepCritDef::Multi::Hidden;
  d.Orders = {QStringLiteral("Name"), QStringLiteral("Class, Seq#")};
  // The order picked orders the work table; the query is always by class and seat.
  d.OrderClauses = {QStringLiteral(" Order by Class,SeqNo"), QStringLiteral(" Order by Class,SeqNo")};
  return d;
}

TrepStuByCC::TrepStuByCC(TdmMain& main, QWidget* owner) : TrepCrit(main, Definition(), owner), data_(main) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  cboType = new QComboBox(gbCriteria);
  cboType->setObjectName(QStringLiteral("cboType"));
  // The second text of each pair is the item's data, and its first character is what the data
  // class receives, so "Club" goes on as C and "ALL" as A.
  const std::pair<const char*, const char*> types[] = {{"ALL", "A"},   {"Uniform", "U"},  {"Club", "C"},
                                                       {"Sport", "S"}, {"Others 1", "1"}, {"Others 2", "2"}};
  for (const auto& [text, value] : types) cboType->addItem(QString::fromLatin1(text), QString::fromLatin1(value));
  qv::widgets::SetFixedItems(cboType);
  const int row = CriteriaLayout()->rowCount();
  CriteriaLayout()->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), row, 0);
  CriteriaLayout()->addWidget(cboType, row, 1);
  // Connected after the items are in, because the first item added to an empty combo box moves its
  // index from -1 to 0 and would call the slot before CreateCriteria has run.
  connect(cboType, &QComboBox::currentIndexChanged, this, [this] { cboTypeChange(); });
  if (main.db && main.db->Connected()) qv::widgets::Guarded([this] { data_.OpenSharedTables(); });
  CreateCriteria();
  // No index change has fired since the connection, so the starting state is set by hand: "ALL" is
  // current and the co-curriculum edits begin disabled.
  cboTypeChange();
}

TrepStuByCC::~TrepStuByCC() = default;

void TrepStuByCC::cboTypeChange() {
  const bool one = cboType->currentData().toString() != u"A";
  RangeEdits[0].first->setEnabled(one);
  RangeEdits[0].second->setEnabled(one);
}

void TrepStuByCC::OwnStatementCriteria(TStuStatementCriteria& c) const {
  // An empty value counts as A, since at(0) on an empty string is out of bounds. BuildReportData
  // uses the same fallback, and the two must match.
  const QString type = cboType->currentData().toString();
  TStuLsByCCData::AddTypeRange(c, type.isEmpty() ? QChar(u'A') : type.at(0), RangeEdits[0].first->Text().trimmed(),
                               RangeEdits[0].second->Text().trimmed());
}

void TrepStuByCC::BuildReportData(SqlQuery& students) {
  const QString type = cboType->currentData().toString();
  data_.Build(students, type.isEmpty() ? QChar(u'A') : type.at(0),
              cboOrderBy->currentIndex() == 1 ? TStuLsByCCData::Order::ClassSeq : TStuLsByCCData::Order::Name,
              Main().Session.WorkDate, Main().Session.DataPath);
}
