/*
 * Builds the settings form in code: four tabs of editors, all bound to the single data source
 * dsHeadCDef of the form's own data module. Column names come from the UPSR paper definitions, and
 * object names are a prefix plus the column name. A change of tab or dataset state ends in
 * SetPageEditMode, which decides which tab accepts input. The order of the tabs matters, because
 * pages_, the tab index and the list of first editors are matched by position.
 */
#include "kdStdHC.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/LookCboDlg.h"
#include "framework/StdBar.h"
#include "framework/UpsrPapers.h"
#include "framework/kdStdDm.h"
#include "framework/kvDBFrm.h"
#include "framework/kvMainDm.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBCheckBox;
using qv::widgets::DBComboBox;
using qv::widgets::DBEdit;
using qv::widgets::DBMaskEdit;
using qv::widgets::Guarded;
using qv::widgets::NavBtn;

namespace {
// Returns the widget it was given, so naming can be wrapped around a constructor call. The names
// are more than labels: SetPageEditMode finds the editor to focus by them.
template <class W>
W* Named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}

// The column LASTYEAR gives an editor named "edtLASTYEAR". With shownOnly the editor is read-only
// and also refuses focus, so tabbing passes over it.
DBEdit* Number(const QString& field, const QString& mask, bool shownOnly = false) {
  auto* e = Named(Bound(new DBMaskEdit(mask), field.toUtf8().constData()), QStringLiteral("edt") + field);
  e->setMaximumWidth(60);
  if (shownOnly) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
  }
  return e;
}

// Splits the pairs into two parallel lists, the text shown and the value stored, so entry i of one
// belongs to entry i of the other.
DBComboBox* Codes(const QString& field, const QList<QPair<QString, QString>>& items) {
  auto* c = Named(Bound(new DBComboBox, field.toUtf8().constData()), QStringLiteral("cbo") + field);
  QStringList texts;
  QVariantList values;
  for (const auto& [text, value] : items) {
    texts << text;
    values << value;
  }
  c->SetItems(texts, values);
  qv::widgets::SetFixedItems(c);
  return c;
}

// Both ends are included: Tests(4, 6) offers "Test 4" to "Test 6" with the values "T4" to "T6".
QList<QPair<QString, QString>> Tests(int from, int to) {
  QList<QPair<QString, QString>> out;
  for (int t = from; t <= to; ++t) out.append({QStringLiteral("Test %1").arg(t), QStringLiteral("T%1").arg(t)});
  return out;
}

// "B2" becomes "Bahasa Malaysia - Comprehension"; "M" has no row text and becomes plain "Maths".
QString Caption(const QString& paper) {
  const QString row = TfrmStdHC::PaperRow(paper);
  return row.isEmpty() ? TfrmStdHC::PaperGroup(paper) : TfrmStdHC::PaperGroup(paper) + QStringLiteral(" - ") + row;
}
}  // namespace

// The languages go by first letter, so "E" and "E1" share a group. "M" has to match exactly, and
// whatever is left over, an unknown code included, is labelled "Science".
QString TfrmStdHC::PaperGroup(const QString& paper) {
  if (paper.startsWith(u'B')) return QStringLiteral("Bahasa Malaysia");
  if (paper.startsWith(u'C')) return QStringLiteral("Bahasa Cina");
  if (paper.startsWith(u'E')) return QStringLiteral("Bahasa English");
  return paper == QLatin1String("M") ? QStringLiteral("Maths") : QStringLiteral("Science");
}

// The digit alone does not decide the row: English comprehension is "E" without a digit, while
// "E1" is composition like "B1" and "C1".
QString TfrmStdHC::PaperRow(const QString& paper) {
  if (paper == QLatin1String("B2") || paper == QLatin1String("C2") || paper == QLatin1String("E")) return QStringLiteral("Comprehension");
  if (paper == QLatin1String("B1") || paper == QLatin1String("C1") || paper == QLatin1String("E1")) return QStringLiteral("Composition");
  return {};
}

TfrmStdHC::TfrmStdHC(TdmMain& main, QWidget* owner) : TfrmRecord(owner), main_(main) {
  setObjectName(QStringLiteral("frmStdHC"));
  setWindowTitle(QStringLiteral("Head Count Maintenance"));
  SetPosition(TPosition::poDesktopCenter);
  DBNavigator2->hide();
  sBtnSearch->hide();
  sBtnPrint->hide();

  const TStdBar stdBar = BuildStdBar(this, [this] { fdsMasterStateChange(); }, {.genToolTip = false, .printKey = false});
  cboStd = stdBar.cboStd;
  sBtnGen = stdBar.sBtnGen;
  PageControl1 = stdBar.PageControl1;

  // The form owns its data module, so moving it to another standard does not disturb other users
  // of TdmStdSub.
  dm_ = new TdmStdSub(main_, this);

  // "TOV, ATI"
  auto* tov = Named(new QWidget, QStringLiteral("tsTOV"));
  {
    auto* h = new QHBoxLayout(tov);
    auto* gTov = new QGroupBox(QStringLiteral("TOV"));
    auto* g = new QGridLayout(gTov);
    g->addWidget(new QLabel(QStringLiteral("Last Year")), 0, 0);
    g->addWidget(Number(QStringLiteral("LASTYEAR"), QStringLiteral("####")), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Test No.")), 1, 0);
    g->addWidget(Codes(QStringLiteral("TESTNO"), Tests(1, 6) + QList<QPair<QString, QString>>{{QStringLiteral("Semester 1"), QStringLiteral("S1")},
                                                                                               {QStringLiteral("Semester 2"), QStringLiteral("S2")},
                                                                                               {QStringLiteral("Yearly"), QStringLiteral("S3")}}),
                 1, 1);
    for (const auto& [field, caption] : {std::pair{"USECURY", "Use Current Year"}, {"CANEDIT", "Allow Edit"}}) {
      auto* c = Named(Bound(new DBCheckBox(QLatin1String(caption)), field), QStringLiteral("chk") + QLatin1String(field));
      c->ValueChecked = 1;
      c->ValueUnchecked = 0;
      // rowCount() is read before each insertion, so the boxes land in rows 2 and 3, below the two
      // labelled editors, and span both columns.
      g->addWidget(c, g->rowCount(), 0, 1, 2);
    }
    auto* gAti = new QGroupBox(QStringLiteral("ATI"));
    auto* a = new QGridLayout(gAti);
    // Entry k holds the choices of column ATI(k+1). The lists overlap on purpose of choice, not of
    // order: "Test 3" can be picked for the first three and "Test 4" for the last three.
    const QList<QList<QPair<QString, QString>>> lists{
        Tests(1, 3), Tests(1, 4) + QList<QPair<QString, QString>>{{QStringLiteral("Semester 1"), QStringLiteral("S1")}}, Tests(3, 6),
        Tests(4, 6) + QList<QPair<QString, QString>>{{QStringLiteral("Semester 2"), QStringLiteral("S2")},
                                                     {QStringLiteral("Yearly"), QStringLiteral("S3")}}};
    for (int k = 0; k < 4; ++k) {
      a->addWidget(new QLabel(QStringLiteral("Test No. %1").arg(k + 1)), k, 0);
      a->addWidget(Codes(QStringLiteral("ATI%1").arg(k + 1), lists[k]), k, 1);
    }
    h->addWidget(gTov);
    h->addWidget(gAti);
    h->addStretch();
  }

  // "UPSR (Best Year)"
  auto* best = Named(new QWidget, QStringLiteral("tsBest"));
  {
    auto* g = new QGridLayout(best);
    int col = 1;
    for (const char* h : {"A", "B", "C", "D", "E", "Total"}) g->addWidget(new QLabel(QLatin1String(h)), 0, col++);
    int row = 1;
    for (const QString& code : PaperRows()) {
      // The pointer is used directly, so a code added to PaperRows must also be known to
      // FindUpsrPaper.
      const TUpsrPaper* p = FindUpsrPaper(code);
      g->addWidget(new QLabel(Caption(code)), row, 0);
      // Restarts at 1 for each paper; after the five grades it stands at 6, under the "Total"
      // heading.
      col = 1;
      for (const char* grade : {"A", "B", "C", "D", "E"})
        g->addWidget(Number(p->SettingColumn(QLatin1String(grade)).toUpper(), QStringLiteral("[#][#][#]")), row, col++);
      g->addWidget(Number(p->SettingColumn(QStringLiteral("T")).toUpper(), QStringLiteral("[#][#][#][#]"), true), row, col);
      ++row;
    }
    g->setRowStretch(row, 1);
  }

  // Makes a subject lookup for one column. The same column appears on both "ETR %" tabs, so the
  // suffix keeps the object names apart: "cboUPSRB2S" and "cboUPSRB2S_A".
  auto subject = [this](const QString& field, const QString& nameSuffix) {
    auto* c = Named(Bound(new TLookupComboDlg, field.toUtf8().constData()), QStringLiteral("cbo") + field + nameSuffix);
    c->SetLookupTable(main_.tblSubject);
    c->LookupField = QStringLiteral("CODE");
    c->NotFoundLabel = QStringLiteral("Code");
    c->Caption = QStringLiteral("Lookup Subject");
    c->Selected = {{QStringLiteral("CODE"), 8, QStringLiteral("Code")},
                   {QStringLiteral("DESCRIPTION"), 35, QStringLiteral("Description")},
                   {QStringLiteral("CDESC"), 12, QStringLiteral("CDesc")}};
    c->Edit()->setMaxLength(6);
    // Subject codes are capitals: "math" typed is "MATH".
    c->Edit()->setValidator(new qv::widgets::UpperCaseValidator(c->Edit()));
    return c;
  };

  // "ETR %": two rows of the three languages, then Maths and Science.
  auto* etr = Named(new QWidget, QStringLiteral("tsETR"));
  {
    auto* g = new QGridLayout(etr);
    const QStringList groups{QStringLiteral("Bahasa Malaysia"), QStringLiteral("Bahasa Cina"), QStringLiteral("Bahasa English")};
    // A language takes two grid columns, subject and rate, after the row label: for i = 1 the
    // heading covers columns 3 and 4, where the editors below are placed as 1 + 2 * i and 2 + 2 *
    // i.
    for (int i = 0; i < 3; ++i) g->addWidget(new QLabel(groups[i]), 0, 1 + 2 * i, 1, 2);
    // The order inside a row has to follow groups, since the same index i picks the heading and
    // the paper.
    const QList<QStringList> rows{{"B2", "C2", "E"}, {"B1", "C1", "E1"}};
    for (int r = 0; r < 2; ++r) {
      g->addWidget(new QLabel(r == 0 ? QStringLiteral("Comprehension") : QStringLiteral("Composition")), 1 + r, 0);
      for (int i = 0; i < 3; ++i) {
        const TUpsrPaper* p = FindUpsrPaper(rows[r][i]);
        g->addWidget(subject(p->SettingColumn(QStringLiteral("S")).toUpper(), {}), 1 + r, 1 + 2 * i);
        g->addWidget(Number(p->SettingColumn(QStringLiteral("R")).toUpper(), QStringLiteral("[#][#]")), 1 + r, 2 + 2 * i);
      }
    }
    // Rows 0 to 2 hold the headings and the two language rows, so Maths starts at row 3.
    int r = 3;
    for (const QString& code : {QStringLiteral("M"), QStringLiteral("S")}) {
      const TUpsrPaper* p = FindUpsrPaper(code);
      g->addWidget(new QLabel(PaperGroup(code)), r, 0);
      g->addWidget(subject(p->SettingColumn(QStringLiteral("S")).toUpper(), {}), r, 1);
      g->addWidget(Number(p->SettingColumn(QStringLiteral("R")).toUpper(), QStringLiteral("[#][#]")), r, 2);
      ++r;
    }
    g->setRowStretch(r, 1);
  }

  // "ETR % (Advance)"
  auto* adv = Named(new QWidget, QStringLiteral("tsAdvance"));
  {
    auto* v = new QVBoxLayout(adv);
    auto* g = new QGridLayout;
    int col = 1;
    for (const char* h : {"Subject", "A%", "B%", "C%", "Pass%", "Default%"}) g->addWidget(new QLabel(QLatin1String(h)), 0, col++);
    auto* gTov = new QGroupBox(QStringLiteral("TOV"));
    // Disabled on its own account, so the group stays disabled when SetPageEditMode enables the
    // page around it.
    gTov->setEnabled(false);
    auto* t = new QGridLayout(gTov);
    col = 0;
    for (const char* h : {"A%", "B%", "C%", "Pass%", "Total"}) t->addWidget(new QLabel(QLatin1String(h)), 0, col++);
    int row = 1;
    // Both grids are filled in one pass with the same row number. The right-hand grid has no paper
    // labels of its own and relies on this to line up with the left one.
    for (const QString& code : PaperRows()) {
      const TUpsrPaper* p = FindUpsrPaper(code);
      g->addWidget(new QLabel(Caption(code)), row, 0);
      g->addWidget(subject(p->SettingColumn(QStringLiteral("S")).toUpper(), QStringLiteral("_A")), row, 1);
      col = 2;
      for (const char* r : {"AR", "BR", "CR", "PR"})
        g->addWidget(Number(p->SettingColumn(QLatin1String(r)).toUpper(), QStringLiteral("[#][#][#]")), row, col++);
      g->addWidget(Number(p->SettingColumn(QStringLiteral("SR")).toUpper(), QStringLiteral("[#][#]")), row, col);
      col = 0;
      for (const char* r : {"AR", "BR", "CR", "PR"})
        t->addWidget(Number(p->TovColumn(QLatin1String(r)).toUpper(), QStringLiteral("[#][#][#]"), true), row, col++);
      t->addWidget(Number(p->TotStuColumn().toUpper(), QStringLiteral("[#][#][#][#]"), true), row, col);
      ++row;
    }
    auto* h = new QHBoxLayout;
    h->addLayout(g);
    h->addWidget(gTov);
    v->addLayout(h);
    v->addWidget(new QLabel(QStringLiteral("Note: A%, B%, C% and Pass% are base on no. of Student")));
    v->addWidget(new QLabel(QStringLiteral("Default% is ETR default rate for grade (A)")));
    v->addWidget(new QLabel(QStringLiteral("Use report Head Count 5 to update (order by Standard)")));
    v->addStretch();
  }

  // This order fixes the tab index. It has to agree with the list of first editors in
  // SetPageEditMode, so a tab added or moved here needs the same change there.
  for (const auto& [page, caption] : {std::pair{tov, "TOV, ATI"}, {best, "UPSR (Best Year)"}, {etr, "ETR %"}, {adv, "ETR % (Advance)"}}) {
    pages_ << page;
    page->setEnabled(false);
    PageControl1->addTab(page, QLatin1String(caption));
  }
  BindFields(this, dm_->dsHeadCDef);

  // Connected after the tabs are added, because adding the first tab can itself emit
  // currentChanged. The first load is done explicitly below instead.
  connect(cboStd, &QComboBox::currentIndexChanged, this, [this] { cboStdChange(); });
  connect(sBtnGen, &QToolButton::clicked, this, &TfrmStdHC::sBtnGenClick);
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmStdHC::PageControl1Change);
  Guarded([this] {
    // The standard is chosen first, so that the dataset opened by PageControl1Change already
    // belongs to it.
    dm_->SetStandard(qv::widgets::CurrentDesignText(cboStd));
    PageControl1Change(0);
  });
  AttachFormDataSources(this);
  NavHotKey()->LoadUserRights(Connection());
}

TfrmStdHC::~TfrmStdHC() = default;

// Yields the connection behind the current master dataset and copes with a master source that is
// not there yet.
DbConnection* TfrmStdHC::Connection() const { return DatasetConnection(fdsMaster ? fdsMaster->DataSet() : nullptr); }

void TfrmStdHC::cboStdChange() {
  Guarded([this] { dm_->SetStandard(qv::widgets::CurrentDesignText(cboStd)); });
}

// The page number is ignored because the four tabs share one row. The navigator offers no insert
// or delete, just edit, post, cancel and refresh.
void TfrmStdHC::PageControl1Change(int) {
  DataSource* src = dm_->dsHeadCDef;
  ShowStdBarSource(this, src);
  DBNavigator1->SetVisibleButtons({NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  sBtnGen->setVisible(true);
  Guarded([src] {
    Dataset* ds = src->DataSet();
    // A tab change in the middle of an edit must not reload the row, or the typed values would be
    // at risk. The call at the end then moves the enabled state to the new tab.
    if (ds->IsEditing()) return;
    ds->Active() ? ds->Refresh() : ds->Open();
  });
  fdsMasterStateChange();
}

// A missing dataset counts as inactive, which leaves all pages disabled.
void TfrmStdHC::fdsMasterStateChange() {
  Dataset* ds = fdsMaster->DataSet();
  const DataSetState s = ds ? ds->State() : DataSetState::Inactive;
  SetPageEditMode(s == DataSetState::Edit || s == DataSetState::Insert);
}

// While the row is edited with tab 2 in front, pages_[2] is enabled and the other three are
// disabled; outside an edit all four are disabled.
void TfrmStdHC::SetPageEditMode(bool editing) {
  const int active = PageControl1->currentIndex();
  for (int i = 0; i < pages_.size(); ++i) pages_[i]->setEnabled(editing && i == active);
  if (!editing || !isVisible()) return;
  // Matched to pages_ by position, with names as Number, Codes and the subject lookup compose
  // them. A name that is not found leaves the focus where it is.
  static const char* const first[] = {"edtLASTYEAR", "edtUPSRB2A", "cboUPSRB2S", "cboUPSRB2S_A"};
  if (auto* w = pages_.value(active) ? pages_[active]->findChild<QWidget*>(QLatin1String(first[active])) : nullptr) w->setFocus();
}

void TfrmStdHC::sBtnGenClick() {
  if (!ConfirmGenerateAll()) return;
  Guarded([this] {
    // A pending edit is posted first, so the copy to the other standards includes it. If posting
    // throws, nothing is generated.
    if (Dataset* ds = fdsMaster->DataSet(); ds && ds->IsEditing()) ds->Post();
    dm_->GenerateAllHeadCountDef();
    // Shows the row as it stands after the generation.
    if (Dataset* ds = fdsMaster->DataSet()) ds->Refresh();
  });
}
