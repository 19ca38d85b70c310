/*
 * Collects a class range, a year and an activity type, has the data object analyse them into a
 * work table, and prints that table as a report. The constructor connects the table to the report
 * once; each run then validates the range, rebuilds the rows and sets the titles in PrepareData.
 * Printing goes on to the base class only when that succeeds. Classes the analysis leaves out are
 * named to the user, but do not stop the report.
 */
#include "kdCcGrade.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

TrepCcGrade::TrepCcGrade(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repCcGrade"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Co-Curriculum Analyse By Grade"));
  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  if (main.db && main.db->Connected())
    qv::widgets::Guarded([&] {
      // The codes are compared as text, so "2B" is offered while "7A" or "P1" is not.
      rngClass->LoadCodes(*main.db, QStringLiteral("SELECT Code FROM Class WHERE Code >= '1A' AND Code <= '6Z' ORDER BY Code"));
    });
  // The check looks in the whole Class table, not just the codes offered above, so it would accept
  // an existing "7A". Without a connection no code counts as existing.
  rngClass->SetExistsCheck(QStringLiteral("Code"), [this](const QString& code) {
    return main_.db && main_.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Class WHERE Code = ?"), {code}).toInt() > 0;
  });
  spnFromYear = new QSpinBox(gbCriteria);
  spnFromYear->setObjectName(QStringLiteral("spnFromYear"));
  spnFromYear->setRange(1900, 2050);
  spnFromYear->setValue(main.Session.Today().year());
  cboExType = new QComboBox(gbCriteria);
  cboExType->setObjectName(QStringLiteral("cboExType"));
  // The letter is the item data that Criteria passes on: "ALL" sends "A" and "Sport" sends "S".
  const std::pair<const char*, const char*> types[] = {{"ALL", "A"}, {"Uniform", "U"}, {"Club", "C"}, {"Sport", "S"}};
  for (const auto& [text, value] : types) cboExType->addItem(QString::fromLatin1(text), QString::fromLatin1(value));
  qv::widgets::SetFixedItems(cboExType);
  g->addWidget(new QLabel(QStringLiteral("Class"), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), 1, 0);
  g->addWidget(spnFromYear, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), 2, 0);
  g->addWidget(cboExType, 2, 1);

  // Points at the table inside data_, which is declared before the pipeline and so outlives it.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Range_Class"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Test"), FieldType::String, 100);
  FormCreate();
}

TrepCcGrade::~TrepCcGrade() = default;

// The values fill the struct by position: from class, to class, year, type.
TCcGradeCriteria TrepCcGrade::Criteria() const {
  return {rngClass->From(), rngClass->To(), spnFromYear->value(), cboExType->currentData().toString()};
}

bool TrepCcGrade::PrepareData() {
  // The range is validated before anything is read, so a faulty one ends the run here and leaves
  // the rows of the last build alone.
  if (!qv::widgets::Guarded([this] { rngClass->Validate(); })) return false;
  const TCcGradeCriteria c = Criteria();
  // The work table is passed along as well, so that a build without rows can be refused.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return false;
  // The classes analysed print; the user hears of those left out first.
  if (!data_.Warnings().isEmpty()) ShowError(data_.Warnings().join(u'\n'));
  // The chosen type ends the title: with "Club" it reads "Pencapaian Ko-Kurrikulum Murid (Club)".
  SetReportVariable(QStringLiteral("Rep_Title"),
                    QStringLiteral("Pencapaian Ko-Kurrikulum Murid (") + qv::widgets::CurrentDesignText(cboExType) + u')');
  // Taken from the same criteria copy that Build received, so the heading matches the rows.
  // Classes 1A to 5C give "Class: From 1A To 5C".
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: ") + QString::number(c.Year));
  return true;
}

void TrepCcGrade::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
