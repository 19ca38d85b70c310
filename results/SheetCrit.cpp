#include "SheetCrit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/MsgDlg.h"
#include "results/AnalysisRep.h"

namespace {
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption, bool on) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QLatin1String(name));
  c->setChecked(on);
  return c;
}
}  // namespace

void TSheetCriteria::MakeChecks(QWidget* parent) {
  Grade = Check(parent, "chkGrade", QStringLiteral("Print not calculate as grade"), false);
  Calc = Check(parent, "chkCalc", QStringLiteral("Re-Calculate"), true);
}

void TSheetCriteria::MakeRanges(QWidget* parent, const TdmMain& main, std::function<DbConnection*()> connection) {
  Class = new TCodeRange(QStringLiteral("Class"), parent, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  Code = new TCodeRange(QStringLiteral("Student ID"), parent, 10);
  Class->SetExistsCheck(QStringLiteral("Code"));
  Code->SetExistsCheck(QStringLiteral("Code"), [connection = std::move(connection)](const QString& code) {
    DbConnection* db = connection();
    return !db || !db->Connected() || db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code = ?"), {code}).toInt() > 0;
  });
  Status = new QComboBox(parent);
  Status->setObjectName(QStringLiteral("cboStatus"));
  Status->addItem(QStringLiteral("Current"), QStringLiteral("C"));
  Status->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
  Status->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  RepType = new QComboBox(parent);
  RepType->setObjectName(QStringLiteral("cboRepType"));
  RepType->addItems({QStringLiteral("Listing"), QStringLiteral("Form")});
  Year = new QSpinBox(parent);
  Year->setObjectName(QStringLiteral("spnYear"));
  Year->setRange(1900, 2900);
  Year->setValue(WorkYear(main));
}

void TSheetCriteria::LoadCodes(DbConnection& db) const {
  Class->SetCodes(TableCodes(db, QStringLiteral("Class")));
  const QVariantList cls = GetMinMaxKey(db, QStringLiteral("Class"), QStringLiteral("Code"), QStringLiteral("Code >= ? AND Code <= ?"),
                                        {QStringLiteral("1A"), QStringLiteral("6Z")});
  Class->SetRange(cls.value(0).toString(), cls.value(1).toString());
  Code->SetCodes(TableCodes(db, QStringLiteral("Student"), QStringLiteral("GYear = 0")));
}

void TSheetCriteria::Validate() const {
  Class->Validate();
  Code->Validate();
}

TStudentSelection TSheetCriteria::Selection() const {
  TStudentSelection sel;
  sel.FromCode = Code->From();
  sel.ToCode = Code->To();
  sel.FromClass = Class->From();
  sel.ToClass = Class->To();
  sel.Status = Status->currentData().toString();
  sel.NotGraduated = true;
  return sel;
}

void TSheetCriteria::Apply(TSheetOptions& o) const {
  o.Year = Year->value();
  o.Recalc = !Calc || Calc->isChecked();
  o.GradeForNotCalc = Grade->isChecked();
}

void TSheetCriteria::DropUnused(bool repType, bool calc) {
  if (repType) {
    delete RepType;
    RepType = nullptr;
  }
  if (calc) {
    delete Calc;
    Calc = nullptr;
  }
}

void ShowMissingResultDefaults(const QStringList& standards) {
  if (standards.isEmpty()) return;
  ShowInfo(QStringLiteral("No Result Default for Standard ") + standards.join(QStringLiteral(", ")) +
           QStringLiteral(" ! Its students are not printed."));
}
