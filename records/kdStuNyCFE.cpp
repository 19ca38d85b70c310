/*
 * Sets up the shared student field editor so that one value, next year's class, can be typed for
 * the ranked students of a standard. Columns() describes the fields of the edit dataset, the
 * constructor adds the standard selector, the grid layout and the class lookup, and
 * GenerateQuery() supplies the rows. A change of the selector goes to the base class through
 * CriterionChanged, and the query takes the standard from the selector each time it is generated.
 * The field names in the column list, the grid and the SQL have to agree.
 */
#include "kdStuNyCFE.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>

#include "framework/LookCbo.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/PictureMask.h"

using qv::widgets::DBGrid;

namespace {
// NEWCLASS is the only entry that also names a table column; the other fields are shown for
// reference and are read-only in the grid.
QList<TStuEditColumn> Columns() {
  return {{QStringLiteral("STUID"), FieldType::String, 10},
          {QStringLiteral("NAME"), FieldType::String, 70},
          {QStringLiteral("CNAME"), FieldType::String, 12},
          {QStringLiteral("SEX"), FieldType::String, 1},
          {QStringLiteral("CLASS"), FieldType::String, 2},
          {QStringLiteral("STDRANK"), FieldType::Smallint},
          {QStringLiteral("NEWCLASS"), FieldType::String, 2, QStringLiteral("NewClass")},
          {QStringLiteral("MARK"), FieldType::Float}};
}
}  // namespace

TfrmEdtNyC::TfrmEdtNyC(TdmMain& main, QWidget* owner)
    : TfrmStuFieldEdit(main, QStringLiteral("frmEdtNyC"), QStringLiteral("Edit Student Next Year Class"),
                       QStringLiteral("Post Next Year Class"), QStringLiteral("STUID"), Columns(), owner) {
  // The class table feeds the lookup in the NEWCLASS cells, so it is opened before the grid can
  // create an editor.
  if (main.db && main.db->Connected()) qv::widgets::Guarded([&main] { main.OpenOrRefresh({main.tblClass}); });
  spnStd = new QSpinBox(this);
  spnStd->setObjectName(QStringLiteral("spnStd"));
  spnStd->setRange(1, 6);
  spnStd->setValue(1);
  CriteriaBar()->insertWidget(0, new QLabel(QStringLiteral("Standard"), this));
  CriteriaBar()->insertWidget(1, spnStd);
  // Connected after the range and starting value are set, so neither can trigger CriterionChanged
  // during construction.
  connect(spnStd, &QSpinBox::valueChanged, this, &TfrmEdtNyC::CriterionChanged);

  // Three decimals keep close marks apart: 87.5 shows as 87.500.
  DataModule()->tblEdit->FieldByName(QStringLiteral("MARK")).DisplayFormat = QStringLiteral("0.000");
  SetGridColumns({{QStringLiteral("STUID"), 10, QStringLiteral("Student ID"), true},
                  {QStringLiteral("NAME"), 34, QStringLiteral("Name"), true},
                  {QStringLiteral("CNAME"), 10, QStringLiteral("(Chinese)"), true},
                  {QStringLiteral("SEX"), 4, QStringLiteral("Sex"), true},
                  {QStringLiteral("CLASS"), 5, QStringLiteral("Class"), true},
                  {QStringLiteral("MARK"), 8, QStringLiteral("Mark"), true},
                  {QStringLiteral("STDRANK"), 9, QStringLiteral("Standard #"), true},
                  {QStringLiteral("NEWCLASS"), 14, QStringLiteral("Next Year Class")}},
                 7);
  // The editor factory is stored and runs later, when a cell is edited. A QPointer becomes null if
  // the table is destroyed first, where a plain pointer would dangle.
  QPointer<Dataset> classes(main.tblClass);
  grdEdit->SetCellEditor(QStringLiteral("NEWCLASS"), LookupCellEditor(
                                                         [classes](QWidget* parent) {
                                                           auto* c = new TLookupCombo(parent);
                                                           c->setObjectName(QStringLiteral("cboNewClassFE"));
                                                           c->SetLookupTable(classes);
                                                           c->LookupField = QStringLiteral("Code");
                                                           c->Caption = QStringLiteral("Lookup Class");
                                                           c->Selected = {{QStringLiteral("Code"), 6, QStringLiteral("Class")},
                                                                          {QStringLiteral("CDesc"), 30, QStringLiteral("Description")}};
                                                           // With validation off the lookup only suggests
                                                           // codes; one without a row in the class table stays
                                                           // as typed.
                                                           c->Validation = false;
                                                           c->Edit()->setValidator(new qv::widgets::PictureValidator(QStringLiteral("*!"), c->Edit()));
                                                           // Matches the two characters that Columns() gives
                                                           // NEWCLASS; change both together.
                                                           c->Edit()->setMaxLength(2);
                                                           return c;
                                                         },
                                                         false));
}

TfrmEdtNyC::~TfrmEdtNyC() = default;

bool TfrmEdtNyC::GenerateQuery(QString& sql, QVariantList& params) {
  // The standard comes from the ranking row, not from the student's class. The inner join drops
  // ranking rows without a student, and GYear=0 drops those who have left. Students without a rank
  // come last and equal ranks go by ID: ranks 2, none, 1, 2 are listed as 1, 2, 2, none.
  sql = QStringLiteral(
      "SELECT r.StuID, s.Name, s.CName, s.Sex, s.Class, s.NewClass, r.StdRank, r.Mark "
      "FROM StuRank3 r JOIN Student s ON s.Code=r.StuID "
      "WHERE r.Standard=? AND s.GYear=0 ORDER BY r.StdRank NULLS LAST, r.StuID");
  // A selector whose text has been cleared counts as standard 1, so the query always has a value
  // for its one parameter.
  params = {spnStd->text().trimmed().isEmpty() ? QStringLiteral("1") : spnStd->text().trimmed()};
  return true;
}
