/*
 * Extends the weekly reading sheet to the Nilam 2020 counts: non-book, digital, page, activity and
 * total figures join the eight language counts. The constructor adds the default boxes to the base
 * window's panel, brings back the print button and only then runs FormCreate(), since binding
 * needs the finished controls. The grid is set up in two passes, first all count columns, then the
 * two book totals, which are locked and coloured by whether the data module finds that they
 * differ.
 */
#include "kdRead20.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "reading/kdRead20Dm.h"
#include "shell/FormRegistry.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBEdit;
using qv::widgets::DBGrid;

TfrmRead20::TfrmRead20(TdmMain& main, QWidget* owner) : TfrmReadingSheet(main, owner) {
  setObjectName(QStringLiteral("frmRead20"));
  setWindowTitle(QStringLiteral("Nilam 2020 Processing"));

  auto* defaults = new QGroupBox(QStringLiteral("Default Value"), Panel2);
  defaults->setObjectName(QStringLiteral("gbDefault"));
  auto* d = new QGridLayout(defaults);
  // Creates one default box; the field name also gives the object name, so "NONBOOK" becomes
  // edtNONBOOK.
  auto edit = [&](const char* field, int row, int col) {
    auto* e = Bound(new DBEdit(defaults), field);
    e->setObjectName(QStringLiteral("edt") + QLatin1String(field));
    e->SetPicture(QStringLiteral("[#][#][#]"));
    e->setMaxLength(3);
    e->setMaximumWidth(50);
    d->addWidget(e, row, col);
  };
  d->addWidget(new QLabel(QStringLiteral("Fiction"), defaults), 0, 1);
  d->addWidget(new QLabel(QStringLiteral("non-Fiction"), defaults), 0, 2);
  const char* langs[] = {"Chinese", "Malay", "Inggeris", "Others"};
  const char* fiction[] = {"CHI_BK", "MAL_BK", "ING_BK", "OTH_BK"};
  const char* nonFiction[] = {"CHI_NBK", "MAL_NBK", "ING_NBK", "OTH_NBK"};
  for (int i = 0; i < 4; ++i) {
    d->addWidget(new QLabel(QLatin1String(langs[i]), defaults), i + 1, 0);
    edit(fiction[i], i + 1, 1);
    edit(nonFiction[i], i + 1, 2);
  }
  // From here the captions stand above their boxes, letting one grid column hold two pairs: "Non
  // Book" in row 0 over row 1, "Digital" in row 2 over row 3. "Total" heads two boxes, TOTFICT in
  // row 1 and TOTNFICT in row 2.
  d->addWidget(new QLabel(QStringLiteral("Non Book"), defaults), 0, 3);
  edit("NONBOOK", 1, 3);
  d->addWidget(new QLabel(QStringLiteral("Digital"), defaults), 2, 3);
  edit("DIGITAL", 3, 3);
  d->addWidget(new QLabel(QStringLiteral("Pages"), defaults), 0, 4);
  edit("PAGECNT", 1, 4);
  d->addWidget(new QLabel(QStringLiteral("Activity"), defaults), 2, 4);
  edit("TOTACT", 3, 4);
  d->addWidget(new QLabel(QStringLiteral("Total"), defaults), 0, 5);
  edit("TOTFICT", 1, 5);
  edit("TOTNFICT", 2, 5);

  lblBy = new QLabel(QStringLiteral("By Book#"), Panel2);
  lblBy->setObjectName(QStringLiteral("lblBy"));
  auto* g = static_cast<QGridLayout*>(Panel2->layout());
  g->addWidget(lblBy, 2, 0, 1, 2);
  g->addWidget(defaults, 0, 7, 3, 1);
  connect(cboClass, &QComboBox::currentTextChanged, this, [this] { cboClassChange(); });

  // The base constructor hid this button, so it has to be shown again after that has run. The hot
  // key calls the same method as the button.
  sBtnPrint->show();
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };

  // Has to stay in this constructor: during the base one, virtual calls would not reach the
  // overrides below.
  FormCreate();
  cboClassChange();
}

TfrmRead20::~TfrmRead20() = default;

void TfrmRead20::CreateDataModule() {
  dm = new TdmRead20(main_, this);
  SetDocument(dm);
  BindFields(this, dm->dsM);
}

void TfrmRead20::cboClassChange() {
  const QString cls = qv::widgets::CurrentDesignText(cboClass);
  // Also guards the calls made while the window is still being set up; the label then simply keeps
  // its text.
  if (cls.isEmpty() || !main_.db || !main_.db->Connected()) return;
  qv::widgets::Guarded([&] { lblBy->setText(TReadingSheet::CountingUnit(*main_.db, cls)); });
}

void TfrmRead20::sBtnPrintClick() {
  // Only the form name is handed over, not the class or week of the open sheet.
  ShowReportWindow(this, main_, QStringLiteral("repRead20Ls"));
}

QColor TfrmRead20::CellColor(int row, const QString& field) const {
  // Other columns get an invalid QColor, meaning no colour of their own. When TotalsDiffer() is
  // true for a row, both its TOTBOOK1 and TOTBOOK2 turn red, while its CHI_BK still gets none.
  if (field.compare(QLatin1String("TOTBOOK1"), Qt::CaseInsensitive) != 0 &&
      field.compare(QLatin1String("TOTBOOK2"), Qt::CaseInsensitive) != 0)
    return {};
  return dm && dm->TotalsDiffer(row) ? QColor(Qt::red) : QColor(Qt::black);
}

void TfrmRead20::SetupDetailGrid() {
  SetCountColumns({{QStringLiteral("CHI_BK"), QStringLiteral("f_Chi")},
                   {QStringLiteral("CHI_NBK"), QStringLiteral("n_Chi")},
                   {QStringLiteral("MAL_BK"), QStringLiteral("f_Mal")},
                   {QStringLiteral("MAL_NBK"), QStringLiteral("n_Mal")},
                   {QStringLiteral("ING_BK"), QStringLiteral("f_Ing")},
                   {QStringLiteral("ING_NBK"), QStringLiteral("n_Ing")},
                   {QStringLiteral("OTH_BK"), QStringLiteral("f_Oth")},
                   {QStringLiteral("OTH_NBK"), QStringLiteral("n_Oth")},
                   {QStringLiteral("TOTBOOK1"), QStringLiteral("Tot_Book1")},
                   {QStringLiteral("NONBOOK"), QStringLiteral("n_Book")},
                   {QStringLiteral("DIGITAL"), QStringLiteral("Digital")},
                   {QStringLiteral("TOTFICT"), QStringLiteral("t_Fict")},
                   {QStringLiteral("TOTNFICT"), QStringLiteral("t_NFict")},
                   {QStringLiteral("TOTBOOK2"), QStringLiteral("Tot_Book2")},
                   {QStringLiteral("PAGECNT"), QStringLiteral("Pages")},
                   {QStringLiteral("TOTACT"), QStringLiteral("Activity")}});
  // The calculated totals are shown, never typed.
  QList<DBGrid::Column> cols = grdDetail->Columns();
  // SetCountColumns() makes every count column editable and has no option to lock one, so the two
  // totals are locked afterwards.
  for (int i = 0; i < cols.size(); ++i) {
    const QString f = cols[i].field.toUpper();
    if (f != u"TOTBOOK1" && f != u"TOTBOOK2") continue;
    cols[i].readOnly = true;
  }
  // cols is a local copy, so the locks reach the grid only when it is set again.
  grdDetail->SetColumns(cols);
  // The grid passes a row and a field; only the field's name is needed to choose the colour.
  grdDetail->CellTextColor = [this](int row, Field& field) { return CellColor(row, field.FieldName()); };
}
