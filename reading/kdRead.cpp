/*
 * Builds the entry window for a weekly reading sheet and, on top of it, the Jauhari version with
 * its default counts. The base constructor lays out class, year, month and week on Panel2, and the
 * derived one adds its own boxes to the same grid layout. Controls are first only marked with a
 * field name; CreateDataModule() makes the data module and then binds them to its master source.
 * Changing the class looks up the counting unit and shows it on lblBy.
 */
#include "kdRead.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/ClassSheet.h"
#include "framework/FieldBinding.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Tag.h"
#include "reading/kdReadDm.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBComboBox;
using qv::widgets::DBEdit;
using qv::widgets::DBGrid;
using qv::widgets::SetTag;

namespace {
// A count of one to four digits.
const QString kCountMask = QStringLiteral("{{{#[#][#][#]}}}");
}  // namespace

TfrmReadingSheet::TfrmReadingSheet(TdmMain& main, QWidget* owner) : TfrmBatchDoc(main, owner), main_(main) {
  ClassTeachers = TClassTeacher::Form | TClassTeacher::Reading | TClassTeacher::Subject;
  auto* g = new QGridLayout(Panel2);
  auto label = [&](const QString& caption, QWidget* buddy, int row, int col) {
    auto* l = new QLabel(caption, Panel2);
    l->setBuddy(buddy);
    g->addWidget(l, row, col);
  };
  // No data module exists while this constructor runs, so Bound() can only note the field;
  // BindFields() in the derived window's CreateDataModule() makes the link.
  cboClass = Named(Bound(new DBComboBox(Panel2), "Class"), "cboClass");
  SetTag(cboClass, -1);
  auto* edtCDesc = Named(Bound(new DBEdit(Panel2), "ClassDesc"), "edtCDesc");
  edtCDesc->setReadOnly(true);
  edtCDesc->setEnabled(false);
  SetTag(edtCDesc, 99);
  label(QStringLiteral("Class"), cboClass, 0, 0);
  g->addWidget(cboClass, 0, 1);
  g->addWidget(edtCDesc, 0, 2, 1, 4);

  auto* edtYear = Named(Bound(new DBEdit(Panel2), "Year"), "edtYear");
  edtYear->SetPicture(QStringLiteral("####"));
  edtYear->setMaxLength(4);
  SetTag(edtYear, 1);
  spnMonth = Named(Bound(new TBoundSpin(1, 12, Panel2), "Month"), "spnMonth");
  SetTag(spnMonth, 1);
  spnWeek = Named(Bound(new TBoundSpin(1, 5, Panel2), "Week"), "spnWeek");
  SetTag(spnWeek, 1);
  label(QStringLiteral("Year"), edtYear, 1, 0);
  g->addWidget(edtYear, 1, 1);
  label(QStringLiteral("Month"), spnMonth, 1, 2);
  g->addWidget(spnMonth, 1, 3);
  label(QStringLiteral("Week"), spnWeek, 1, 4);
  g->addWidget(spnWeek, 1, 5);
  for (QWidget* w : std::initializer_list<QWidget*>{cboClass, edtYear, spnMonth, spnWeek}) w->setMaximumWidth(120);
  // Column 6 takes up the spare width, between the sheet's fields in columns 0 to 5 and the
  // default box that the derived windows put in column 7.
  g->setColumnStretch(6, 1);
  Panel3->hide();

  HideReGenerate();
  sBtnPrint->hide();
  grdDetail->EnterMovesCells = true;
  grdDetail->AllowInsert = false;
  grdDetail->AllowDelete = true;
  dlgLookup->Selected = {{QStringLiteral("Class"), 8, QStringLiteral("Class")},
                         {QStringLiteral("YyMmW"), 6, QStringLiteral("Period")}};
}

TfrmReadingSheet::~TfrmReadingSheet() = default;

void TfrmReadingSheet::SetCountColumns(const QList<QPair<QString, QString>>& counts) {
  QList<DBGrid::Column> columns{{QStringLiteral("ItemNo"), 4, QStringLiteral("No."), true},
                                {QStringLiteral("StuID"), 10, QStringLiteral("Student ID"), true},
                                {QStringLiteral("StuName"), 28, QStringLiteral("Student Name"), true},
                                {QStringLiteral("StuCName"), 7, QStringLiteral("Name"), true}};
  // Unlike the four student columns, each count column is open for typing and carries the digit
  // mask. The 4 passed on below equals the number of student columns in front.
  for (const auto& [field, title] : counts) columns.append({field, 4, title, false, kCountMask});
  SetDetailColumns(columns, 4);
}

TfrmRead::TfrmRead(TdmMain& main, QWidget* owner) : TfrmReadingSheet(main, owner) {
  setObjectName(QStringLiteral("frmRead"));
  setWindowTitle(QStringLiteral("Jauhari Processing"));

  // The counting unit and the default counts of new rows.
  auto* defaults = Named(new QGroupBox(QStringLiteral("Default Value"), Panel2), "gbDefault");
  auto* d = new QGridLayout(defaults);
  d->addWidget(new QLabel(QStringLiteral("Fiction"), defaults), 0, 1);
  d->addWidget(new QLabel(QStringLiteral("non-Fiction"), defaults), 0, 2);
  const char* langs[] = {"Chinese", "Malay", "Inggeris", "Others"};
  const char* fiction[] = {"CHI_BK", "MAL_BK", "ING_BK", "OTH_BK"};
  const char* nonFiction[] = {"CHI_NBK", "MAL_NBK", "ING_NBK", "OTH_NBK"};
  // Row 0 and column 0 hold the headings, hence the + 1. For i = 1, MAL_BK lands in row 2, column
  // 1 and MAL_NBK in row 2, column 2.
  for (int i = 0; i < 4; ++i) {
    d->addWidget(new QLabel(QLatin1String(langs[i]), defaults), i + 1, 0);
    for (int c = 0; c < 2; ++c) {
      const char* field = c == 0 ? fiction[i] : nonFiction[i];
      auto* e = Bound(new DBEdit(defaults), field);
      e->setObjectName(QStringLiteral("edt") + QLatin1String(field));
      // Each digit is optional, so a default may be left empty or have up to three digits.
      e->SetPicture(QStringLiteral("[#][#][#]"));
      e->setMaxLength(3);
      e->setMaximumWidth(60);
      d->addWidget(e, i + 1, c + 1);
    }
  }
  lblBy = Named(new QLabel(QStringLiteral("By Book#"), Panel2), "lblBy");
  // The cast relies on the base constructor having given Panel2 a QGridLayout; with another layout
  // type it would be undefined behaviour.
  auto* g = static_cast<QGridLayout*>(Panel2->layout());
  g->addWidget(lblBy, 2, 0, 1, 2);
  g->addWidget(defaults, 0, 7, 3, 1);
  connect(cboClass, &QComboBox::currentTextChanged, this, [this] { cboClassChange(); });

  // Called here and not in the base constructor, where virtual calls would not yet reach this
  // class's CreateDataModule() and SetupDetailGrid(). The controls have to exist by now so that
  // they can be bound.
  FormCreate();
  // The signal reports only changes, so the label is also set once for the class the window opens
  // with.
  cboClassChange();
}

TfrmRead::~TfrmRead() = default;

void TfrmRead::CreateDataModule() {
  // The module comes first: SetDocument() takes it and BindFields() needs its dsM.
  dm = new TdmRead(main_, this);
  SetDocument(dm);
  BindFields(this, dm->dsM);
}

void TfrmRead::cboClassChange() {
  const QString cls = qv::widgets::CurrentDesignText(cboClass);
  // With no class or no open connection the label keeps its last text, which is "By Book#" at
  // first.
  if (cls.isEmpty() || !main_.db || !main_.db->Connected()) return;
  qv::widgets::Guarded([&] { lblBy->setText(TReadingSheet::CountingUnit(*main_.db, cls)); });
}

void TfrmRead::SetupDetailGrid() {
  // The fields have the same names as the default boxes, but those are bound to the master source
  // while these columns show each student's own counts.
  SetCountColumns({{QStringLiteral("CHI_BK"), QStringLiteral("f_Chi")},
                   {QStringLiteral("CHI_NBK"), QStringLiteral("n_Chi")},
                   {QStringLiteral("MAL_BK"), QStringLiteral("f_Mal")},
                   {QStringLiteral("MAL_NBK"), QStringLiteral("n_Mal")},
                   {QStringLiteral("ING_BK"), QStringLiteral("f_Ing")},
                   {QStringLiteral("ING_NBK"), QStringLiteral("n_Ing")},
                   {QStringLiteral("OTH_BK"), QStringLiteral("f_Oth")},
                   {QStringLiteral("OTH_NBK"), QStringLiteral("n_Oth")}});
}
