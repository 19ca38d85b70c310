/*
 * Lists the codes and descriptions of one code table as a report. The choice of table sets the
 * report key and, when connected, reads the table's codes into the range boxes. At print time the
 * boxes become a TTblLsCriteria, data_ builds its rows from that, and plMaster_ feeds the
 * data_.Master() rows to the report. TableListTypes() is the shared index: a position in
 * cboRepType is also the position in that list. ShowTableListing is the way in from other windows.
 */
#include "kdTblLs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "framework/CodeRange.h"
#include "framework/FormFuc.h"
#include "framework/LookDlg.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

// The order matters: the connection is set before the first table is handled, and the boxes exist
// before FormCreate and cboRepTypeChange run.
TrepTblLs::TrepTblLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main.db) {
  setObjectName(QStringLiteral("repTblLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Table Listing"));
  QGridLayout* g = CriteriaLayout();
  cboRepType = new QComboBox(gbCriteria);
  cboRepType->setObjectName(QStringLiteral("cboRepType"));
  for (const TTblLsType& t : TableListTypes()) cboRepType->addItem(t.Text, t.Table);
  qv::widgets::SetFixedItems(cboRepType);
  rngCode = new TCodeRange(QStringLiteral("Code"), gbCriteria);
  cboOrder = new QComboBox(gbCriteria);
  cboOrder->setObjectName(QStringLiteral("cboOrder"));
  cboOrder->addItems({QStringLiteral("Code"), QStringLiteral("Description")});
  qv::widgets::SetFixedItems(cboOrder);
  // Makes a "..." button bound to one box of the range. Guarded wraps the click, so an error in
  // the lookup does not escape into Qt's event loop.
  auto pick = [this](const char* name, TCodeCombo* box) {
    auto* b = new QPushButton(QStringLiteral("..."), gbCriteria);
    b->setObjectName(QLatin1String(name));
    b->setMaximumWidth(30);
    connect(b, &QPushButton::clicked, this, [this, box] { qv::widgets::Guarded([&] { pickCode(box); }); });
    return b;
  };
  rngCode->InsertAfterFrom(pick("btnPickFrom", rngCode->FromCombo()));
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), 0, 0);
  g->addWidget(cboRepType, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Code"), gbCriteria), 1, 0);
  g->addWidget(rngCode, 1, 1, 1, 3);
  g->addWidget(pick("btnPickTo", rngCode->ToCombo()), 1, 4);
  g->addWidget(new QLabel(QStringLiteral("Order"), gbCriteria), 2, 0);
  g->addWidget(cboOrder, 2, 1);

  // plMaster_ reads from data_, which is declared before it in the class and so outlives it on
  // destruction.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  FormCreate();
  // The box was filled before its signal is connected, so the first table is handled by this
  // direct call, and once only.
  cboRepTypeChange();
  connect(cboRepType, &QComboBox::currentIndexChanged, this, &TrepTblLs::cboRepTypeChange);
}

TrepTblLs::~TrepTblLs() = default;

// currentIndexChanged is emitted only when the index changes. If the table is already the one
// shown, the handler is called directly, so its codes and range are still read again.
bool TrepTblLs::SelectTable(const QString& table) {
  const int i = FindTableListType(table);
  if (i < 0) return false;
  if (cboRepType->currentIndex() == i)
    cboRepTypeChange();
  else
    cboRepType->setCurrentIndex(i);
  return true;
}

// Takes over the table now chosen. The report key and layout are touched only when the key
// differs, while the codes and the range are read again on each call, if there is a connection.
void TrepTblLs::cboRepTypeChange() {
  const QString table = cboRepType->currentData().toString();
  DbConnection* db = Connection();
  const bool connected = db && db->Connected();
  // Without a layout of the user's own for this table, the one factory layout of all tables.
  if (const QString key = TableListTypes().value(cboRepType->currentIndex()).ReportID(); key != ReportKey) {
    // ItemId is cleared first, so that a value of -1 after SetReportID means no layout was set for
    // the new key. Only then, and only if the Setup button is not hidden, is the factory layout
    // selected.
    ItemId = -1;
    SetReportID(key);
    if (connected && ItemId == -1 && !btnSetup->isHidden()) SelectReportFormat(QStringLiteral("*Table Listing"), false);
  }
  if (!connected) return;
  qv::widgets::Guarded([&] {
    data_.SetConnection(db);
    data_.OpenCodes(table);
    QStringList codes;
    SqlQuery& q = *data_.Codes();
    for (q.First(); !q.Eof(); q.Next()) codes << q.FieldByName(QStringLiteral("CODE")).AsString();
    rngCode->SetCodes(codes);
    // value() gives an empty string for a missing entry, so a range list shorter than two leaves
    // that end blank.
    const QStringList range = data_.CodeRange(table);
    rngCode->SetRange(range.value(0), range.value(1));
  });
}

// Does nothing until a table's codes have been read. The query is placed on the box's present code
// first, and the box changes only if the dialog is accepted; CODE is the first field selected,
// hence value 0.
void TrepTblLs::pickCode(TCodeCombo* box) {
  SqlQuery* codes = data_.Codes();
  if (!codes->Active()) return;
  TLookupDialogOptions opts;
  opts.Caption = QStringLiteral("Lookup");
  opts.Selected = {{QStringLiteral("CODE"), 10, QStringLiteral("Code")},
                   {QStringLiteral("DESCRIPTION"), 40, QStringLiteral("Description")}};
  codes->Locate(QStringLiteral("CODE"), box->Code());
  QVariantList values;
  QStringList names;
  if (ShowLookupDialog(codes, opts, values, names)) box->SetCode(values.value(0).toString());
}

TTblLsCriteria TrepTblLs::Criteria() const {
  return {cboRepType->currentData().toString(), rngCode->From(), rngCode->To(), cboOrder->currentIndex() == 1};
}

// The criteria are read once, so the rows and the printed range text agree. With false the report
// variables keep their former values.
bool TrepTblLs::PrepareData() {
  const TTblLsCriteria c = Criteria();
  data_.SetConnection(Connection());
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return false;
  SetReportVariable(QStringLiteral("Rep_Title"), TableListTypes().value(cboRepType->currentIndex()).ReportID());
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Code: From ") + c.FromCode + QStringLiteral(" To ") + c.ToCode);
  SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(cboOrder));
  return true;
}

void TrepTblLs::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  TrepRbRep::btnPrintClick(sender);
}

// A table outside the list is refused before a window is made or an open one is changed.
void ShowTableListing(TdmMain& main, const QString& tableName) {
  if (FindTableListType(tableName) < 0)
    throw EQuorvelError(QStringLiteral("Table ") + tableName + QStringLiteral(" cannot be listed !"));
  // A listing already open is switched to the table; otherwise one is made without an owner and
  // preset to it. Either is shown modally until it is closed; it frees itself then.
  if (auto* listing = qobject_cast<TrepTblLs*>(FindFormByName(QStringLiteral("repTblLs")))) listing->SelectTable(tableName);
  ShowFormModal(
      nullptr,
      [&](QWidget* owner) -> QWidget* {
        auto* made = new TrepTblLs(main, owner);
        made->SelectTable(tableName);
        return made;
      },
      QStringLiteral("repTblLs"));
}
