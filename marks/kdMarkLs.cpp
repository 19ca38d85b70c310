/*
 * Shows the criteria window of a mark sheet report, builds the report's data from it and sends it
 * to print or preview. The constructor lays out the boxes, wraps the datasets of data_ in
 * pipelines for the report and fills the code ranges when the database is connected. Criteria
 * reads the boxes into one plain value, PrepareData builds the datasets and heading variables from
 * that value, and btnPrintClick goes on to print only if that succeeded. ShowMarkListing presets
 * the boxes to one sheet through SetSheet and then either shows the window or prints straight
 * away.
 */
#include "kdMarkLs.h"

#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/FormFuc.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

// data_ is declared before the pipelines in the class, so it is built before them and destroyed
// after them; the pipelines are given its datasets and must not outlive it.
TrepMarkLs::TrepMarkLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repMarkLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Mark Sheet Listing"));

  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngSubj = new TCodeRange(QStringLiteral("Subject"), gbCriteria, 6, QStringLiteral("cboFromSubj"), QStringLiteral("cboToSubj"));
  rngClass->SetExistsCheck(QStringLiteral("Class"));
  rngSubj->SetExistsCheck(QStringLiteral("Subject"));
  auto spin = [this](const char* name, int from, int to, int value) {
    auto* s = new QSpinBox(gbCriteria);
    s->setObjectName(QLatin1String(name));
    // The range has to come before the value: a new QSpinBox covers 0 to 99 and clamps what it is
    // given, so a year such as 2024 would end up as 99.
    s->setRange(from, to);
    s->setValue(value);
    return s;
  };
  const QDate work = main_.Session.Today();
  spnFromYear = spin("spnFromYear", 1900, 2900, work.year());
  spnFromTest = spin("spnFromTest", 1, 6, 1);
  spnToTest = spin("spnToTest", 1, 6, 6);
  cboOrder = new QComboBox(gbCriteria);
  cboOrder->setObjectName(QStringLiteral("cboOrder"));
  cboOrder->addItems({QStringLiteral("Class"), QStringLiteral("Subject")});
  qv::widgets::SetFixedItems(cboOrder);
  chkGrp = new QCheckBox(QStringLiteral("Group into Pass and Fail"), gbCriteria);
  chkGrp->setObjectName(QStringLiteral("chkGrp"));
  int r = 0;
  // Places one criteria line and moves r on. A single box spans columns 1 to 3, so its right edge
  // lines up with the second box of a "To" pair, which sits in column 3.
  auto row = [&](const QString& caption, QWidget* a, QWidget* b = nullptr) {
    g->addWidget(new QLabel(caption, gbCriteria), r, 0);
    if (b) {
      g->addWidget(a, r, 1);
      g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), r, 2);
      g->addWidget(b, r, 3);
    } else {
      g->addWidget(a, r, 1, 1, 3);
    }
    ++r;
  };
  row(rngClass->Caption(), rngClass);
  row(rngSubj->Caption(), rngSubj);
  row(QStringLiteral("Year"), spnFromYear);
  row(QStringLiteral("Test#"), spnFromTest, spnToTest);
  row(QStringLiteral("Order By"), cboOrder);
  g->addWidget(chkGrp, r++, 1, 1, 3);

  using qv::report::DatasetPipeline;
  plMaster_ = std::make_unique<DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  plSource_ = std::make_unique<DatasetPipeline>(QStringLiteral("plSource"), data_.Source());
  plPass_ = std::make_unique<DatasetPipeline>(QStringLiteral("plPass"), data_.Pass());
  plFail_ = std::make_unique<DatasetPipeline>(QStringLiteral("plFail"), data_.Fail());
  plAbsent_ = std::make_unique<DatasetPipeline>(QStringLiteral("plAbsent"), data_.Absent());
  // Each sheet's lines are read as the report reaches it.
  plMaster_->onTraversal = [this](qv::report::ReportPipeline& p) {
    // Fields are looked up by name in the pipeline's current record, so the order of the master's
    // columns does not matter here.
    auto v = [&p](const char* f) { return p.value(p.fieldIndex(QLatin1String(f))); };
    // Class, subject, year and test number together identify the sheet whose lines are opened.
    data_.OpenLines(v("CLASS").toString(), v("SUBJECT").toString(), v("TESTYEAR").toInt(), v("TESTNO").toInt());
  };
  for (auto* p : {plMaster_.get(), plDetail_.get(), plSource_.get(), plPass_.get(), plFail_.get(), plAbsent_.get()})
    AddPipeline(p);
  // These variables are only declared here; PrepareData gives them their values before each print.
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  for (const char* n : {"Range_Class", "Range_Subject", "Range_Test"})
    AddReportVariable(QLatin1String(n), FieldType::String, 100);

  FormCreate();

  // Without a connection the window still opens, with no codes to pick and no preset ranges.
  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      // Collects the first column of a query as text, in the order the query returns it.
      auto codes = [db](const QString& sql) {
        QStringList out;
        QSqlQuery q = db->Execute(sql);
        while (q.next()) out << q.value(0).toString();
        return out;
      };
      rngClass->SetCodes(codes(QStringLiteral("SELECT Code FROM Class ORDER BY Code")));
      rngSubj->SetCodes(codes(QStringLiteral("SELECT Code FROM Subject ORDER BY Code")));
      // The preset class range considers codes from 1A to 6Z only, although the pick list above
      // offers every class. A class 0A can therefore be chosen by hand but never becomes the
      // preset start.
      const QVariantList cls = GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"),
                                            QStringLiteral("Code >= ? AND Code <= ?"), {QStringLiteral("1A"), QStringLiteral("6Z")});
      rngClass->SetRange(cls.value(0).toString(), cls.value(1).toString());
      // Subjects have no such condition, so the preset runs from the lowest code to the highest.
      const QVariantList subj = GetMinMaxKey(*db, QStringLiteral("Subject"), QStringLiteral("Code"), QString());
      rngSubj->SetRange(subj.value(0).toString(), subj.value(1).toString());
    });
  }
}

TrepMarkLs::~TrepMarkLs() = default;

TMarkLsCriteria TrepMarkLs::Criteria() const {
  TMarkLsCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.FromSubj = rngSubj->From();
  c.ToSubj = rngSubj->To();
  c.Year = spnFromYear->value();
  c.FromTest = spnFromTest->value();
  c.ToTest = spnToTest->value();
  // Index 1 is "Subject" in the order the items were added; any other index, including -1 for no
  // selection, sorts by class.
  c.SortBy = cboOrder->currentIndex() == 1 ? TMarkLsCriteria::Order::Subject : TMarkLsCriteria::Order::Class;
  c.Group = chkGrp->isChecked();
  return c;
}

// Equal ends narrow each range to one value. The spin boxes clamp what they are given, so a test
// number of 7 would turn into 6 and a year before 1900 into 1900.
void TrepMarkLs::SetSheet(const QString& cls, const QString& subject, int testNo, int testYear) {
  rngClass->SetRange(cls, cls);
  rngSubj->SetRange(subject, subject);
  spnFromTest->setValue(testNo);
  spnToTest->setValue(testNo);
  spnFromYear->setValue(testYear);
}

bool TrepMarkLs::PrepareData() {
  // The criteria are read once, so the data and the headings below describe the same selection.
  const TMarkLsCriteria c = Criteria();
  // A failed or empty build ends here, before the report variables are touched.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return false;
  if (const QString m = data_.UngroupedMessage(); !m.isEmpty()) ShowInfo(m);
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(cboOrder));
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  SetReportVariable(QStringLiteral("Range_Subject"), QStringLiteral("Subject: From ") + c.FromSubj + QStringLiteral(" To ") + c.ToSubj);
  // Gives, for example, "Year: 2024; Test#: From 1 To 6".
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: ") + QString::number(c.Year) + QStringLiteral("; Test#: From ") +
                                                      QString::number(c.FromTest) + QStringLiteral(" To ") + QString::number(c.ToTest));
  return true;
}

void TrepMarkLs::btnPrintClick(QAbstractButton* sender) {
  // The data is rebuilt for each print or preview, so changes made to the boxes since the last one
  // take effect.
  if (!PrepareData()) return;
  SetPrintDialog(false);
  // The base class receives the clicked button, which is how ShowMarkListing chooses between
  // preview and printer.
  TrepRbRep::btnPrintClick(sender);
}

void ShowMarkListing(TdmMain& main, QWidget* owner, const QString& cls, const QString& subject, int testNo, int testYear,
                     bool modal) {
  if (modal) {
    // The factory below sets the criteria only on a window it creates, so one that is already open
    // has to receive them here.
    if (auto* open = qobject_cast<TrepMarkLs*>(FindFormByName(QStringLiteral("repMarkLs"))))
      open->SetSheet(cls, subject, testNo, testYear);
    ShowFormModal(
        owner,
        [&](QWidget* parent) -> QWidget* {
          auto* made = new TrepMarkLs(main, parent);
          made->SetSheet(cls, subject, testNo, testYear);
          return made;
        },
        QStringLiteral("repMarkLs"));
    return;
  }
  // This window is never shown by this function; it exists to carry the criteria and the data
  // through one print.
  auto* rep = new TrepMarkLs(main, owner);
  rep->setAttribute(Qt::WA_DeleteOnClose, true);
  rep->SetSheet(cls, subject, testNo, testYear);
  rep->btnPrintClick(main.Session.ServiceUser ? static_cast<QAbstractButton*>(rep->btnPreview)
                                              : static_cast<QAbstractButton*>(rep->btnPrint));
  // Closing also frees the window because of WA_DeleteOnClose, so rep must not be used after this.
  rep->close();
}
