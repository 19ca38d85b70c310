/*
 * Builds the controls for one parent's row and ties them by column name to a data source, so that
 * several windows can share the same set. The constructor creates and places everything: the
 * particulars and photo on the top widget, then three pages for the tab control. Setup comes
 * afterwards and gives the lists and lookups their code tables; until then they have nothing to
 * offer. SetEditing switches the input on and off as the parent's state changes. FillCodeList also
 * stands alone and keeps any combo box in step with a code table.
 */
#include "PrtFields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/FieldBinding.h"
#include "framework/LookCbo.h"
#include "framework/PhotoBox.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Tag.h"

using namespace qv::widgets;

// Fills the list now and again on each change of the table. A row with code 01 and description
// Father becomes the item "Father<TAB>01" with the value 01. A null list or table is ignored.
void FillCodeList(DBComboBox* list, Dataset* table, const char* codeField, const char* descField, const QString& type) {
  if (!list || !table) return;
  const QString code = QString::fromLatin1(codeField);
  const QString desc = descField ? QString::fromLatin1(descField) : QString();
  // Captures by value because the lambda outlives this call as the handler of the table's signal.
  const auto fill = [list, table, code, desc, type] {
    // A closed table leaves the list as it is; the connection made below fills it once the table
    // reports a change while open.
    if (!table->Active()) return;
    QStringList texts;
    QVariantList values;
    // The code field has to exist, while the other two are optional: without the description field
    // the code itself is shown, and without ExType no row is filtered out. The positions are
    // looked up on each fill, so they fit the table as it is then.
    const int c = table->FieldByName(code).Index();
    const Field* d = desc.isEmpty() ? nullptr : table->FindField(desc);
    const Field* t = type.isEmpty() ? nullptr : table->FindField(QStringLiteral("ExType"));
    // Rows are read by index, which leaves the current row of the shared table alone for whoever
    // else is using it.
    for (int i = 0; i < table->RecordCount(); ++i) {
      if (t && table->RowValue(i, t->Index()).toString() != type) continue;
      const QString value = table->RowValue(i, c).toString();
      texts << (d ? table->RowValue(i, d->Index()).toString() + u'\t' + value : value);
      values << value;
    }
    // Texts and values run in parallel, the same index meaning the same row, so a row that is
    // skipped must be skipped in both.
    list->SetItems(texts, values);
  };
  fill();
  // The list follows its code table: a code added or changed in the code table's window while
  // this one is open is offered at once (the shared table is read again after each change).
  constexpr const char* kFollowed = "qvCodeListTable";
  // The table followed so far is remembered on the list itself. Dropping its connection first
  // means that a second call, with the same table or another one, does not leave two handlers
  // filling the list.
  auto* followed = list->property(kFollowed).value<QObject*>();
  if (followed) QObject::disconnect(followed, nullptr, list, nullptr);
  // The list is the context object, so Qt ends the connection when the list is destroyed and fill
  // does not run on a dead control.
  QObject::connect(table, &Dataset::DataSetChanged, list, fill);
  list->setProperty(kFollowed, QVariant::fromValue<QObject*>(table));
}

namespace {

// The columns in the order the controls are built.
const char* const kColumns[] = {
    "ICNO", "REFNO", "NAME", "CNAME", "RELATION", "NATION", "NACERT", "OLDIC", "OCCUP", "OccupDesc", "OCCUPLD", "INCOME",
    "PSTATUS", "TANGGN", "RACE", "RELIGION",
    // Contact Info.
    "ADDR1", "ADDR2", "ADDR3", "POSCOD", "DISTRICT", "STATE", "StateDesc", "HPHONE", "HTEL", "COUNTRY", "CountryDesc",
    // Employer Info.
    "EPNAME", "EPADDR1", "EPADDR2", "EPADDR3", "EPPOSCOD", "EPDISTRICT", "EPSTATE", "EPStateDesc", "OTEL", "INCTAXNO"};

// Places label/control pairs on a grid, two pairs a row.
class TGridRows {
 public:
  TGridRows(QWidget* page, QGridLayout* grid) : page_(page), grid_(grid) {}
  // The pair at the left (col 0) or right (col 1) of the current row.
  void Put(const QString& caption, QWidget* w, int col = 0) {
    // Each pair takes two grid columns: col 0 uses 0 and 1, col 1 uses 2 and 3. The row does not
    // advance by itself, so the right pair can follow the left one; Next moves on.
    grid_->addWidget(new QLabel(caption, page_), row_, col * 2);
    grid_->addWidget(w, row_, col * 2 + 1);
    columns_[col != 0] << w;
  }
  void Put(const QString& caption, QLayout* l, int col = 0) {
    grid_->addWidget(new QLabel(caption, page_), row_, col * 2);
    grid_->addLayout(l, row_, col * 2 + 1);
    // Only the first widget of the layout joins the tab chain. For a lookup that is meant to be
    // the code control, with the description beside it left out.
    if (l->count() > 0 && l->itemAt(0)->widget()) columns_[col != 0] << l->itemAt(0)->widget();
  }
  void Next() { ++row_; }
  int Row() const { return row_; }
  // Tab goes down the left column, then down the right one, as the eye reads the page.
  void ChainColumns() const {
    // Call it after the last Put, as a control added later would not be in the chain. On the
    // particulars the order runs from Parent I/C down to Religion and then on to Ref No. at the
    // top right.
    QWidget* prev = nullptr;
    for (const QList<QWidget*>& column : columns_)
      for (QWidget* w : column) {
        if (prev) QWidget::setTabOrder(prev, w);
        prev = w;
      }
  }

 private:
  QWidget* page_;
  QGridLayout* grid_;
  int row_ = 0;
  QList<QWidget*> columns_[2];
};

}  // namespace

QStringList TParentFields::BoundColumns() {
  QStringList out;
  for (const char* c : kColumns) out << QString::fromLatin1(c);
  return out;
}

// Creates the controls in reading order and stores those that Setup, SetEditing or the window need
// later. The other controls are reached through their object names. Their Qt parents own them, so
// this object deletes none of them.
TParentFields::TParentFields(QWidget* topWidget, QTabWidget* pageControl, const Names& names)
    : top(topWidget), pages(pageControl) {
  const char* src = names.source;
  // Makes an edit bound to one column. The picture is an input mask and is set only where one is
  // given.
  auto edit = [src](QWidget* parent, const QByteArray& name, const QByteArray& field, const QString& picture = {}) {
    auto* e = Bound(new DBEdit(parent), field.constData(), src);
    e->setObjectName(QLatin1String(name));
    if (!picture.isEmpty()) e->SetPicture(picture);
    return e;
  };
  auto number = [src](QWidget* parent, const char* name, const char* field) {
    auto* e = Bound(new DBNumberEdit(parent), field, src);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  auto list = [src](QWidget* parent, const char* name, const char* field) {
    auto* c = Bound(new DBComboBox(parent), field, src);
    c->setObjectName(QLatin1String(name));
    return c;
  };
  // A lookup control with its description beside it (read-only, shown in every state).
  auto lookup = [src](QWidget* parent, TLookupComboDlg* c, const QByteArray& name, const QByteArray& field,
                      const QByteArray& descName, const QByteArray& descField) {
    Bound(c, field.constData(), src);
    c->setObjectName(QLatin1String(name));
    auto* desc = Bound(new DBEdit(parent), descField.constData(), src);
    desc->setObjectName(QLatin1String(descName));
    return DescribedLookup(c, desc);
  };
  const QString icPicture = QStringLiteral("*[&,#,;#,;&]");
  const QString posPicture = QStringLiteral("#####");

  // ---- The particulars, beside the photo.
  auto* g = new QGridLayout(top);
  // From here on, each r.Next() closes a row; two Puts without one between them share a row, the
  // second at column 1.
  TGridRows r(top, g);
  edtIcNo = edit(top, "edtIcNo", "ICNO", icPicture);
  r.Put(QStringLiteral("Parent I/C"), edtIcNo);
  r.Put(QStringLiteral("Ref No."), edit(top, "edtRefNo", "REFNO"), 1);
  r.Next();
  edtName = edit(top, "edtName", "NAME");
  r.Put(QStringLiteral("Name (B.Mal)"), edtName);
  r.Put(QStringLiteral("Name (Chinese)"), edit(top, "edtCName", "CNAME"), 1);
  r.Next();
  cboRelation = list(top, "cboRelation", "RELATION");
  cboNation = list(top, "cboNation", "NATION");
  r.Put(QStringLiteral("Relation"), cboRelation);
  r.Put(QStringLiteral("Nationality"), cboNation, 1);
  r.Next();
  edtNaCert = edit(top, "edtNaCert", "NACERT", QStringLiteral("*[&,#,;/]"));
  r.Put(QStringLiteral("Nationality Cert#"), edtNaCert);
  r.Put(QStringLiteral("I/C No. (Old)"), edit(top, "edtOldIC", "OLDIC"), 1);
  r.Next();
  cboOccup = new TLookupComboDlg(top);
  r.Put(QStringLiteral("Occupation"), lookup(top, cboOccup, "cboOccup", "OCCUP", "edtOccupDesc", "OccupDesc"));
  r.Put(QStringLiteral("Occupation LDesc."), edit(top, "edtOccupLD", "OCCUPLD"), 1);
  r.Next();
  cboStatus = list(top, "cboStatus", "PSTATUS");
  r.Put(QStringLiteral("Income"), number(top, "edtIncome", "INCOME"));
  r.Put(QStringLiteral("Status"), cboStatus, 1);
  r.Next();
  cboRace = list(top, "cboRace", "RACE");
  cboReligion = list(top, "cboReligion", "RELIGION");
  r.Put(QStringLiteral("Family support#"), number(top, "edtTanggn", "TANGGN"));
  r.Put(QStringLiteral("Race"), cboRace, 1);
  r.Next();
  r.Put(QStringLiteral("Religion"), cboReligion);
  r.ChainColumns();
  imgPhoto = new TPhotoBox(names.photo, {110, 140}, top);
  imgPhoto->DialogTitle = QStringLiteral("Editing Parent Image");
  // The photo stands in column 4, right of the two pairs, and spans all rows used. Religion is in
  // row 7 and no Next follows it, so the span is 7 + 1 = 8 rows.
  g->addWidget(imgPhoto, 0, 4, r.Row() + 1, 1, Qt::AlignTop);
  // Only the control columns stretch; the caption columns keep their natural width.
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);

  // An inner page of label/control pairs, kept at the top; `fill` puts the pairs.
  auto fieldPage = [](const char* name, const auto& fill) {
    // Made without a parent; addTab below hands the page over to the tab control.
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(page);
    TGridRows r(page, grid);
    fill(page, r);
    r.ChainColumns();
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The row below the last pair takes the spare height, which keeps the pairs together at the
    // top. On the contact page the last pair is in row 5, so row 6 stretches.
    grid->setRowStretch(r.Row() + 1, 1);
    return page;
  };
  // The address rows of the home and of the employer: three lines, the postcode and town, then
  // the state with the control `beside` makes at its right. The employer's controls and columns
  // carry the prefixes ("edtEpAddr1" on EPADDR1, "cboEpState" on EPSTATE with "EPStateDesc").
  auto address = [&](QWidget* page, TGridRows& r, const QByteArray& namePrefix, const QByteArray& fieldPrefix,
                     const QString& besideCaption, const auto& beside) {
    // The prefix goes between the kind and the rest: "edt", "Ep" and "Addr1" give "edtEpAddr1".
    // With empty prefixes the same call gives "edtAddr1" on ADDR1.
    auto name = [&](const char* kind, const QByteArray& what) { return kind + namePrefix + what; };
    auto field = [&](const QByteArray& column) { return fieldPrefix + column; };
    for (int i = 1; i <= 3; ++i) {
      const QByteArray n = QByteArray::number(i);
      // Only the first of the three lines has a caption; the other two get an empty label so that
      // the columns stay aligned.
      r.Put(i == 1 ? QStringLiteral("Address") : QString(), edit(page, name("edt", "Addr" + n), field("ADDR" + n)));
      r.Next();
    }
    r.Put(QStringLiteral("Poscode"), edit(page, name("edt", "PosCod"), field("POSCOD"), posPicture));
    r.Put(QStringLiteral("Town"), edit(page, name("edt", "District"), field("DISTRICT")), 1);
    r.Next();
    auto* state = new TLookupCombo(page);
    r.Put(QStringLiteral("State"), lookup(page, state, name("cbo", "State"), field("STATE"), name("edt", "StateDesc"),
                                          field("StateDesc")));
    // beside is called only now, so its control is created after the state's and lands on the same
    // row.
    r.Put(besideCaption, beside(), 1);
    // Ends on a fresh row, so the caller can Put its next pair without calling Next first.
    r.Next();
    return state;
  };

  // ---- Contact Info.
  tsContact = fieldPage("tsContact", [&](QWidget* page, TGridRows& r) {
    // The state control is returned so that the home's and the employer's can be kept apart; Setup
    // needs both.
    cboState = address(page, r, {}, {}, QStringLiteral("H/P No."), [&] { return edit(page, "edtHPhone", "HPHONE"); });
    r.Put(QStringLiteral("Tel No. (Home)"), edit(page, "edtHTel", "HTEL"));
    cboCountry = new TLookupCombo(page);
    r.Put(QStringLiteral("Country"), lookup(page, cboCountry, "cboCountry", "COUNTRY", "edtCountryDesc", "CountryDesc"), 1);
  });

  // ---- Employer Info.
  tsEmployer = fieldPage("tsEmployer", [&](QWidget* page, TGridRows& r) {
    // The employer's name takes row 0, so its address block starts in row 1.
    r.Put(QStringLiteral("Name"), edit(page, "edtEpName", "EPNAME"));
    r.Next();
    cboEpState = address(page, r, "Ep", "EP", QStringLiteral("Tel No. (Office)"),
                         [&] { return edit(page, "edtOTel", "OTEL"); });
    r.Put(QStringLiteral("Income Tax No."), edit(page, "edtIncTaxNo", "INCTAXNO"));
  });

  // ---- Student Info.: the parent's students.
  tsStudent = new QWidget;
  tsStudent->setObjectName(QStringLiteral("tsStudent"));
  grdStudent = new DBGrid(tsStudent);
  grdStudent->setObjectName(names.studentGrid);
  // The grid only shows the parent's students; their data is not changed from here.
  grdStudent->SetEditing(false);
  SetTag(grdStudent, 99);
  (new QVBoxLayout(tsStudent))->addWidget(grdStudent);

  // The order of these calls is the order of the tabs.
  pages->addTab(tsContact, QStringLiteral("Contact Info."));
  pages->addTab(tsEmployer, QStringLiteral("Employer Info."));
  pages->addTab(tsStudent, QStringLiteral("Student Info."));
}

// Needs the controls made by the constructor. Calling it again is harmless for the lists, since
// FillCodeList replaces its earlier connection.
void TParentFields::Setup(TdmMain& main) {
  // The lists, from the shared code tables.
  FillCodeList(cboNation, main.tblNation, "Nation", "");
  // The defaults Code and Description apply to these tables. The nationality list differs: its
  // table is read by the Nation field, and the empty description makes it show the stored value
  // alone.
  FillCodeList(cboRelation, main.tblRelation);
  FillCodeList(cboStatus, main.tblPStatus);
  FillCodeList(cboRace, main.tblRace);
  FillCodeList(cboReligion, main.tblReligion);
  // The lookups: a code their table does not hold is refused when the control is left.
  struct TLookupDef {
    TLookupComboDlg* control;
    Dataset* table;
    const char* caption;
  };
  // The home's and the employer's state share one code table but are separate controls, so each
  // needs its own setup.
  for (const TLookupDef& d : {TLookupDef{cboOccup, main.tblOccup, "Occupation"}, TLookupDef{cboState, main.tblState, "State"},
                              TLookupDef{cboCountry, main.tblCtry, "Country"}, TLookupDef{cboEpState, main.tblState, "State"}}) {
    d.control->SetLookupTable(d.table);
    d.control->LookupField = QStringLiteral("CODE");
    // The label used in the refusal message, which then reads "Code <code> Not Found !".
    d.control->NotFoundLabel = QStringLiteral("Code");
    d.control->Caption = QLatin1String(d.caption);
    // The columns offered when choosing a code: field, width and title.
    d.control->Selected = {{QStringLiteral("CODE"), 8, QStringLiteral("Code")},
                           {QStringLiteral("DESCRIPTION"), 35, QStringLiteral("Description")}};
  }
}

// Works on two levels: the particulars are switched control by control, because the photo beside
// them must be left alone, while the inner pages are switched whole and Qt passes that on to their
// children.
void TParentFields::SetEditing(bool editing, bool inserting) {
  for (QWidget* w : top->findChildren<QWidget*>()) {
    // Captions and other plain widgets are not data aware and keep their state; the photo box is
    // left out by name.
    if (w == imgPhoto || !dynamic_cast<DataAware*>(w)) continue;
    w->setEnabled(editing);
  }
  // Has to come after the loop, which has just enabled the IC along with the rest. With editing
  // true and inserting false it is disabled again, so the IC of an existing parent stays as it is.
  edtIcNo->setEnabled(editing && inserting);
  tsContact->setEnabled(editing);
  tsEmployer->setEnabled(editing);
  // The reverse of the other pages: the students can be browsed only while the parent is not being
  // edited.
  tsStudent->setEnabled(!editing);
}
