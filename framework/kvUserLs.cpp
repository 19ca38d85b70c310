/*
 * Lets the user choose a code range, a type and an order, and prints the matching users. The
 * constructor builds the controls, connects the data to the report through a pipeline and fills
 * the code range from table Users. On print, Criteria() turns the controls into one structure,
 * data_ is built from it, and the base class prints only when there is at least one record.
 */
#include "kvUserLs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>
#include <QSqlQuery>

#include "CodeRange.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/DataLink.h"
#include "SqlFuc.h"
#include "platform/data/SqlDataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/Translatable.h"

TrepUserLs::TrepUserLs(QWidget* owner) : TrepRbRep(owner), data_(nullptr) {
  setObjectName(QStringLiteral("repUserLs"));
  setWindowTitle(QStringLiteral("User Listing"));

  QGridLayout* g = CriteriaLayout();
  rngCode = new TCodeRange(QStringLiteral("Code"), gbCriteria);
  cboFromCode = rngCode->FromCombo();
  cboToCode = rngCode->ToCombo();
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  cboOrderBy->addItems({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Group")});
  qv::widgets::SetFixedItems(cboOrderBy);
  cboType = new QComboBox(gbCriteria);
  cboType->setObjectName(QStringLiteral("cboType"));
  // The letter stored with each item is what Criteria() reads, so the shown text can change
  // without affecting the selection.
  cboType->addItem(QStringLiteral("Teacher"), QStringLiteral("T"));
  cboType->addItem(QStringLiteral("Others"), QStringLiteral("O"));
  cboType->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  qv::widgets::SetFixedItems(cboType);
  cboType->setCurrentIndex(0);
  g->addWidget(new QLabel(rngCode->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngCode, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 1, 0);
  g->addWidget(cboOrderBy, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), 1, 2);
  g->addWidget(cboType, 1, 3);

  data_.SetConnection(Connection());
  // The pipeline is built on the master dataset of data_. Since plMaster_ is declared after data_
  // in the class, it is destroyed first.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);

  FormCreate();

  // The code range: every user, the codes offered in both combos.
  if (DbConnection* db = Connection(); db && db->Connected()) {
    qv::widgets::Guarded([&] {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Users ORDER BY Code"));
      QStringList codes;
      while (q.next()) codes << q.value(0).toString();
      rngCode->SetCodes(codes);
      // The list is read with value(), so a missing minimum or maximum gives an empty code rather
      // than an index error.
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Users"), QStringLiteral("Code"), QString());
      rngCode->SetRange(mm.value(0).toString(), mm.value(1).toString());
    });
  }
}

// Defined here because the header only forward-declares DatasetPipeline, and the unique_ptr needs
// the complete type to delete it.
TrepUserLs::~TrepUserLs() = default;

void TrepUserLs::showEvent(QShowEvent* e) {
  TrepRbRep::showEvent(e);
  // Showing the window from the program puts the order back to Code; a spontaneous event, such as
  // restoring a minimised window, keeps the user's choice.
  if (!e->spontaneous()) cboOrderBy->setCurrentIndex(0);
}

TUserLsCriteria TrepUserLs::Criteria() const {
  TUserLsCriteria c;
  c.FromCode = rngCode->From();
  c.ToCode = rngCode->To();
  const QString type = cboType->currentData().toString();
  c.Type = type == u"T" ? TUserLsCriteria::Kind::Teacher : type == u"O" ? TUserLsCriteria::Kind::Others : TUserLsCriteria::Kind::All;
  // The order goes by position, so these indexes must follow the sequence of addItems in the
  // constructor. No selection (-1) falls back to Code.
  c.OrderBy = cboOrderBy->currentIndex() == 1   ? TUserLsCriteria::Order::Name
              : cboOrderBy->currentIndex() == 2 ? TUserLsCriteria::Order::Group
                                                : TUserLsCriteria::Order::Code;
  return c;
}

void TrepUserLs::btnPrintClick(QAbstractButton* sender) {
  // Taken once, so the data, the message and the printed range all describe the same selection.
  const TUserLsCriteria c = Criteria();
  data_.SetConnection(Connection());
  if (!GatherReportData([&] { data_.Build(c); }, nullptr)) return;
  if (data_.Master()->IsEmpty()) {
    // Users left out by the Type are named, and the Type that lists them.
    QString said = QStringLiteral("No record to print !");
    qv::widgets::Guarded([&] { said = data_.NothingToPrint(c); });
    ShowInfo(said);
    return;
  }
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Range"), TUserLsData::RangeText(c));
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
  SetPrintDialog(false);
  // Comes last, when the data and the report variables are in place.
  TrepRbRep::btnPrintClick(sender);
}
