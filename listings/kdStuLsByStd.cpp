/*
 * Sets up the criteria window of a student listing that runs over a range of standards, and hands
 * the chosen options to the data object that builds the rows. The constructor ties that object's
 * master dataset to a pipeline, adds two standard boxes to the frame's criteria and ends with
 * CreateCriteria(). The boxes feed both the range check and the class range of the statement,
 * while BuildReportData() passes the students query on with the line count and the order.
 */
#include "kdStuLsByStd.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/General.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TRepCritDef TrepStuByStd::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuByStd");
  d.Caption = QStringLiteral("Student Listing By Standard");
  d.MultiSelection = TRepCritDef::Multi::Hidden;
  d.Lines = true;
  d.Orders = {QStringLiteral("Name"), QStringLiteral("Class, Code")};
  // Matched to Orders by position: "Name" at index 0 takes " Order by Class,Name".
  d.OrderClauses = {QStringLiteral(" Order by Class,Name"), QStringLiteral(" Order by Class,SeqNo")};
  return d;
}

TrepStuByStd::TrepStuByStd(TdmMain& main, QWidget* owner)
    : TrepCrit(main, Definition(), owner), data_(main, TStuLsGroupData::Listing::Standard) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  cboStaID = new QComboBox(gbCriteria);
  cboStaID->setObjectName(QStringLiteral("cboStaID"));
  cboEndID = new QComboBox(gbCriteria);
  cboEndID->setObjectName(QStringLiteral("cboEndID"));
  for (QComboBox* b : {cboStaID, cboEndID})
    for (char s = '1'; s <= '6'; ++s) b->addItem(QString(QChar::fromLatin1(s)));
  cboStaID->setCurrentIndex(0);
  cboEndID->setCurrentIndex(5);
  // The school's own standards: those of its classes (all six when it has none yet).
  if (main.db && main.db->Connected())
    qv::widgets::Guarded([&] {
      QSqlQuery q = main.db->Execute(QStringLiteral(
          "SELECT MIN(SUBSTRING(Code FROM 1 FOR 1)), MAX(SUBSTRING(Code FROM 1 FOR 1)) FROM Class "
          "WHERE SUBSTRING(Code FROM 1 FOR 1) BETWEEN '1' AND '6'"));
      // MIN and MAX over no rows still answer one row, of nulls, so it is the null test that keeps
      // the preset 1 to 6.
      if (q.next() && !q.value(0).isNull()) {
        cboStaID->setCurrentText(q.value(0).toString().trimmed());
        cboEndID->setCurrentText(q.value(1).toString().trimmed());
      }
    });
  const int row = CriteriaLayout()->rowCount();
  CriteriaLayout()->addWidget(new QLabel(QStringLiteral("Standard"), gbCriteria), row, 0);
  CriteriaLayout()->addWidget(cboStaID, row, 1);
  CriteriaLayout()->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), row, 2);
  CriteriaLayout()->addWidget(cboEndID, row, 3);
  if (main.db && main.db->Connected()) qv::widgets::Guarded([this] { data_.OpenSharedTables(); });
  CreateCriteria();
}

// Defined here because the unique_ptr needs the complete DatasetPipeline to delete it, and the
// header only forward-declares that class.
TrepStuByStd::~TrepStuByStd() = default;

void TrepStuByStd::BuildReportData(SqlQuery& students) {
  data_.Build(students, spnTotLin->value(), cboOrderBy->currentIndex(), Main().Session.WorkDate, Main().Session.DataPath);
}

QString TrepStuByStd::OwnRangeError() const {
  return CodeRangeError(qv::widgets::CurrentDesignText(cboStaID), qv::widgets::CurrentDesignText(cboEndID), QStringLiteral("Standard"));
}

void TrepStuByStd::OwnStatementCriteria(TStuStatementCriteria& c) const {
  // The standards 1 to 6 are the class codes 1A to 6Z.
  c.ClassRange = true;
  // Standards 2 to 4 become the classes "2A" to "4Z".
  c.FromClass = qv::widgets::CurrentDesignText(cboStaID) + u'A';
  c.ToClass = qv::widgets::CurrentDesignText(cboEndID) + u'Z';
}
