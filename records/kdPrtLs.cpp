/*
 * Prints parents with their children: the criteria controls are read into a TPrtLsCriteria, data_
 * builds the work rows from it, and the base class prints them through two pipelines. Each time
 * the master pipeline reaches a parent it has data_ open that parent's children, which the detail
 * pipeline then delivers. Construction has a fixed order: controls first, then connection,
 * pipelines and report variables, then FormCreate(), and last the code list and range from the
 * database. The report type chooses both the layout and the type code in the criteria.
 */
#include "kdPrtLs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/LookDlg.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/Translatable.h"

namespace {
// The children pipeline: SEX prints "L" for "M" and "P" otherwise.
class ChildPipeline : public qv::report::DatasetPipeline {
 public:
  using DatasetPipeline::DatasetPipeline;
  // The column is recognised by its name in any case, so its position in the dataset may change.
  // Blanks around the letter are trimmed: "M " still gives "L", while a null or empty sex falls to
  // "P".
  QVariant value(int column) const override {
    const QVariant v = DatasetPipeline::value(column);
    if (fieldNames().value(column).compare(QLatin1String("SEX"), Qt::CaseInsensitive) == 0)
      return v.toString().trimmed() == u"M" ? QStringLiteral("L") : QStringLiteral("P");
    return v;
  }
};

}  // namespace

TrepPrtLs::TrepPrtLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(nullptr) {
  setObjectName(QStringLiteral("repPrtLs"));
  setWindowTitle(QStringLiteral("Parent Report"));
  QGridLayout* g = CriteriaLayout();
  auto combo = [this](const char* name, bool editable) {
    auto* c = new QComboBox(gbCriteria);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    return c;
  };
  rngCode = new TCodeRange(QStringLiteral("Parent I/C"), gbCriteria);
  cboFromCode = rngCode->FromCombo();
  cboToCode = rngCode->ToCombo();
  // Answers true without a query in multi selection or while no connection is open; otherwise the
  // number must occur in Parent. The lambda reads chkMulti when it is called, so it must not run
  // before that box is created further down.
  rngCode->SetExistsCheck(QStringLiteral("I/C No."), [this](const QString& ic) {
    DbConnection* db = Connection();
    return chkMulti->isChecked() || !db || !db->Connected() ||
           db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Parent WHERE IcNo = ?"), {ic}).toInt() > 0;
  });
  cboOrderBy = combo("cboOrderBy", false);
  // Criteria() tells the order by position, 1 being the name, so these two items must keep their
  // places.
  cboOrderBy->addItems({QStringLiteral("I/C No."), QStringLiteral("Name")});
  qv::widgets::SetFixedItems(cboOrderBy);
  cboRepType = combo("cboRepType", false);
  // The item data ("PrtList") goes into the criteria as the type code; the caption ("Listing")
  // makes the report ID and the title.
  cboRepType->addItem(QStringLiteral("Listing"), QStringLiteral("PrtList"));
  cboRepType->addItem(QStringLiteral("Card"), QStringLiteral("PrtCard"));
  cboRepType->addItem(QStringLiteral("Master List"), QStringLiteral("PrtMastLs"));
  cboRepType->addItem(QStringLiteral("Family Info (Current)"), QStringLiteral("PrtFInfo"));
  qv::widgets::SetFixedItems(cboRepType);
  chkMulti = new QCheckBox(QStringLiteral("Multi Selection"), gbCriteria);
  chkMulti->setObjectName(QStringLiteral("chkMulti"));
  chkChildren = new QCheckBox(QStringLiteral("Print children details"), gbCriteria);
  chkChildren->setObjectName(QStringLiteral("chkChildren"));
  chkChildren->setVisible(false);
  // Stays hidden, yet its date is what btnPrintClick() hands to the layouts as Print_Date.
  dtpPrintDate = new qv::widgets::DateBox(main.Session.Today(), gbCriteria);
  dtpPrintDate->setObjectName(QStringLiteral("dtpPrintDate"));
  dtpPrintDate->setVisible(false);
  rngCode->SetPicker([this] { return Connection(); }, QStringLiteral("SELECT IcNo, Name FROM Parent ORDER BY IcNo"),
                     {{QStringLiteral("ICNO"), 20, QStringLiteral("IC#")}, {QStringLiteral("NAME"), 40, QStringLiteral("Name")}},
                     QStringLiteral("Parent I/C"));
  g->addWidget(new QLabel(rngCode->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngCode, 0, 1, 1, 4);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 1, 0);
  g->addWidget(cboOrderBy, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Report Type"), gbCriteria), 1, 3);
  g->addWidget(cboRepType, 1, 4);
  g->addWidget(chkMulti, 2, 1);
  connect(chkMulti, &QCheckBox::clicked, this, &TrepPrtLs::chkMultiClick);
  // Connected after the items were added, so filling the box does not run the handler; the
  // constructor calls it once itself after FormCreate().
  connect(cboRepType, &QComboBox::currentIndexChanged, this, &TrepPrtLs::cboRepTypeChange);

  data_.SetConnection(Connection());
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<ChildPipeline>(QStringLiteral("plDetail"), data_.Children());
  // Looked up once and captured by the handler below, so the master dataset must already have its
  // ICNO field here, before any Build().
  const int icCol = data_.Master()->FieldByName(QStringLiteral("ICNO")).Index();
  plMaster_->onTraversal = [this, icCol](qv::report::ReportPipeline& p) { data_.OpenChildren(p.value(icCol).toString()); };
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  // A row of the report is a parent, by IC number.
  SetRowOwner(plMaster_.get(), TRowOwner::Parent, QStringLiteral("ICNO"));
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Date"), FieldType::Date);

  if (main_.db && main_.db->Connected()) qv::widgets::Guarded([this] { main_.OpenOrRefresh({main_.tblState, main_.sqlParent}); });
  FormCreate();
  cboRepTypeChange();

  if (DbConnection* db = Connection(); db && db->Connected()) {
    qv::widgets::Guarded([&] {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT IcNo FROM Parent ORDER BY IcNo"));
      QStringList codes;
      while (q.next()) codes << q.value(0).toString();
      rngCode->SetCodes(codes);
      // The lowest and the highest number become the range. value() gives an empty QVariant where
      // the list is too short, so an empty table cannot cause an index error.
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Parent"), QStringLiteral("IcNo"), QString());
      rngCode->SetRange(mm.value(0).toString(), mm.value(1).toString());
    });
  }
}

// Defined here because the header only declares DatasetPipeline, and the unique_ptr members need
// the complete type to delete it.
TrepPrtLs::~TrepPrtLs() = default;

// Derives two layout names from the type: "Card" gives the report ID "Parent Card" and the factory
// layout "*Parent Card".
void TrepPrtLs::cboRepTypeChange() {
  const QString key = QStringLiteral("Parent ") + qv::widgets::CurrentDesignText(cboRepType);
  SetReportID(key);
  // Without a layout of the user's own for this type, the type's factory layout.
  const QString factory = QStringLiteral("*") + key;
  // Replaces the template only when it is empty or the factory layout of another type. Going from
  // "Listing" to "Card" swaps "*Parent Listing" for "*Parent Card", while a template whose name
  // does not start with "*Parent " stays chosen.
  if (!btnSetup->isHidden() && Connection() && Connection()->Connected() && ppReport.TemplateName != key &&
      ppReport.TemplateName != factory &&
      (ppReport.TemplateName.isEmpty() || ppReport.TemplateName.startsWith(QStringLiteral("*Parent "))))
    SelectReportFormat(factory, false);
}

// Entering multi selection empties the range and locks the To box. Leaving it sets the range to
// the lowest and highest number in the table, not to what was entered before.
void TrepPrtLs::chkMultiClick() {
  rngCode->SetMultiPick(chkMulti->isChecked());
  if (chkMulti->isChecked()) {
    rngCode->Clear();
    cboToCode->setEnabled(false);
    cboFromCode->setFocus();
  } else {
    cboToCode->setEnabled(true);
    if (DbConnection* db = Connection(); db && db->Connected()) {
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Parent"), QStringLiteral("IcNo"), QString());
      rngCode->SetRange(mm.value(0).toString(), mm.value(1).toString());
    }
  }
}

// Range and picked numbers are both passed on, with Multi beside them; no choice between them is
// made here.
TPrtLsCriteria TrepPrtLs::Criteria() const {
  TPrtLsCriteria c;
  c.FromCode = rngCode->From();
  c.ToCode = rngCode->To();
  c.Multi = chkMulti->isChecked();
  c.Picked = rngCode->Picked();
  c.Type = cboRepType->currentData().toString();
  c.OrderByName = cboOrderBy->currentIndex() == 1;
  c.DataPath = main_.Session.DataPath;
  return c;
}

void TrepPrtLs::btnPrintClick(QAbstractButton* sender) {
  const TPrtLsCriteria c = Criteria();
  // Set again before each build, so that the rows come from the connection in use now and not from
  // the one at construction.
  data_.SetConnection(Connection());
  // When gathering reports false nothing is printed and the report variables keep their earlier
  // values.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  const QString type = qv::widgets::CurrentDesignText(cboRepType);
  SetReportVariable(QStringLiteral("Rep_Title"), QStringLiteral("Parent ") + type);
  SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(cboOrderBy));
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Parent: From ") + qv::widgets::CurrentDesignText(cboFromCode) +
                                                     QStringLiteral(" To ") + qv::widgets::CurrentDesignText(cboToCode));
  // SysMem may be null; the layouts then get an empty state.
  QString state;
  if (SysMem) state = SysMem->CompanyInfo.State;
  SetReportVariable(QStringLiteral("Company_State"), state);
  SetReportVariable(QStringLiteral("Print_Date"), dtpPrintDate->date());
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
