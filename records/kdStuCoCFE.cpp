/*
 * Builds an edit grid over the talent flag and grade of one co-curricular group, picked in a
 * lookup box on the criteria bar. The constructor sets up that box and a grid whose last two
 * columns have the fixed names UNIFTAL and UNIFINT. GenerateQuery looks up the group's kind, has
 * KindColumns turn it into two Student columns, selects those under the fixed names and directs
 * the writes back to them. Both halves must name the same pair, or grades read from one column
 * would be stored in another.
 */
#include "kdStuCoCFE.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "framework/LookCbo.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/PictureMask.h"

namespace {
// The field names must match the aliases in GenerateQuery's SELECT. UnifTal and UnifInt are
// starting values; GenerateQuery sets the targets again through SetWriteTarget.
QList<TStuEditColumn> Columns() {
  return {{QStringLiteral("CODE"), FieldType::String, 10},
          {QStringLiteral("NAME"), FieldType::String, 70},
          {QStringLiteral("CNAME"), FieldType::String, 12},
          {QStringLiteral("SEX"), FieldType::String, 1},
          {QStringLiteral("CLASS"), FieldType::String, 2},
          {QStringLiteral("SEQNO"), FieldType::Integer},
          {QStringLiteral("UNIFTAL"), FieldType::Smallint, 0, QStringLiteral("UnifTal")},
          {QStringLiteral("UNIFINT"), FieldType::String, 1, QStringLiteral("UnifInt"),
           {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")},
           QStringLiteral("Grade should be A, B, C, D, or E only ! ")}};
}
}  // namespace

TfrmEdtCoC::TfrmEdtCoC(TdmMain& main, QWidget* owner)
    : TfrmStuFieldEdit(main, QStringLiteral("frmEdtCoC"), QStringLiteral("Edit Co-Curriculum Grade"),
                       QStringLiteral("Post Co-Curriculum Talented & Grade"), QStringLiteral("CODE"), Columns(), owner) {
  if (main.db && main.db->Connected()) qv::widgets::Guarded([&main] { main.OpenOrRefresh({main.tblExClass}); });
  cboExC1 = new TLookupCombo(this);
  cboExC1->setObjectName(QStringLiteral("cboExC1"));
  cboExC1->SetLookupTable(main.tblExClass);
  cboExC1->LookupField = QStringLiteral("Code");
  cboExC1->Caption = QStringLiteral("Lookup Co-Curriculum Class");
  cboExC1->Selected = {{QStringLiteral("Code"), 8, QStringLiteral("Code")},
                       {QStringLiteral("Description"), 30, QStringLiteral("Description")}};
  cboExC1->NotFoundLabel = QStringLiteral("Co-Curriculum Class");
  cboExC1->UnboundDisplayLabel = QStringLiteral("Co-Curriculum Class");
  cboExC1->UnboundRequired = true;
  cboExC1->Edit()->setValidator(new qv::widgets::PictureValidator(QStringLiteral("*!"), cboExC1->Edit()));
  cboExC1->Edit()->setMaxLength(6);
  cboExC1->setMinimumWidth(120);
  CriteriaBar()->insertWidget(0, new QLabel(QStringLiteral("Co-Curriculum Class"), this));
  CriteriaBar()->insertWidget(1, cboExC1);
  connect(cboExC1->Edit(), &QLineEdit::textChanged, this, &TfrmEdtCoC::CriterionChanged);

  SetGridColumns({{QStringLiteral("CODE"), 10, QStringLiteral("Student ID"), true},
                  {QStringLiteral("NAME"), 34, QStringLiteral("Name"), true},
                  {QStringLiteral("CNAME"), 10, QStringLiteral("(Chinese)"), true},
                  {QStringLiteral("SEX"), 4, QStringLiteral("Sex"), true},
                  {QStringLiteral("CLASS"), 5, QStringLiteral("Class"), true},
                  {QStringLiteral("SEQNO"), 5, QStringLiteral("Seq#"), true},
                  {QStringLiteral("UNIFTAL"), 8, QStringLiteral("Talented")},
                  {QStringLiteral("UNIFINT"), 6, QStringLiteral("Grade"), false, QStringLiteral("[!]")}},
                 6);
  grdEdit->SetCheckBoxField(QStringLiteral("UNIFTAL"), 1, 0);
}

TfrmEdtCoC::~TfrmEdtCoC() = default;

// Outer blanks and case are ignored, so " u " gives the UnifTal pair. The last pair also catches
// an empty kind, which is what GenerateQuery passes when ExClass has no row for the code.
QPair<QString, QString> TfrmEdtCoC::KindColumns(const QString& exType) {
  const QString kind = exType.trimmed().toUpper();
  if (kind == u"U") return {QStringLiteral("UnifTal"), QStringLiteral("UnifInt")};
  if (kind == u"C") return {QStringLiteral("SociTal"), QStringLiteral("SociInt")};
  return {QStringLiteral("SporTal"), QStringLiteral("SporInt")};
}

bool TfrmEdtCoC::GenerateQuery(QString& sql, QVariantList& params) {
  // A group that fails the box's check stops here, before the query or the write targets are
  // touched.
  if (!cboExC1->ValidateText()) return false;
  const QString group = cboExC1->Text().trimmed().toUpper();
  const auto [talent, grade] =
      KindColumns(Main().db->Scalar(QStringLiteral("SELECT ExType FROM ExClass WHERE Code=?"), {group}).toString());
  // Set again on each run, because the previous group may have been of another kind.
  DataModule()->SetWriteTarget(QStringLiteral("UNIFTAL"), talent);
  DataModule()->SetWriteTarget(QStringLiteral("UNIFINT"), grade);
  // The column names are those of KindColumns.
  sql = QStringLiteral(
            "SELECT Code, Name, CName, Sex, Class, SeqNo, %1 AS UNIFTAL, %2 AS UNIFINT FROM Student "
            "WHERE QDate IS NULL AND GYear=0 AND (ExC1=? OR ExC2=? OR ExC3=?) ORDER BY Class, SeqNo")
            .arg(talent, grade);
  // One value per ExC slot. The group is bound as a parameter; column names cannot be bound, so
  // they go in through arg from the fixed literals of KindColumns.
  params = {group, group, group};
  return true;
}
