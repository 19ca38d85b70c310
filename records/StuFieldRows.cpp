/*
 * Builds forms from rows of definitions and afterwards connects their lists and lookups to the
 * shared code tables. Add makes the control of a row, binds it to its field and names it by a
 * prefix and that field; Page puts such a form on a scrolling tab. Add also collects the code
 * lists and lookups, and Setup goes through these collections, choosing the table by the bound
 * field. Setup therefore has to run after the pages are built, as controls added later are left
 * without a table.
 */
#include "StuFieldRows.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/FieldBinding.h"
#include "framework/LookCbo.h"
#include "framework/LookCboDlg.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/Tag.h"
#include "records/PrtFields.h"
#include "platform/widgets/Translatable.h"

using namespace qv::widgets;

// The answer is null for an empty list of rows; for a lookup with a description it is the code
// control, not the description.
QWidget* TStuFieldRows::Add(QFormLayout* form, const QList<TFieldRow>& rows) {
  QWidget* last = nullptr;
  for (const TFieldRow& r : rows) {
    const QString field = QString::fromLatin1(r.field);
    const QString caption = QString::fromLatin1(r.caption);
    switch (r.kind) {
      case TRowKind::Edit:
      case TRowKind::ReadOnly: {
        auto* e = Bound(new DBEdit, r.field);
        e->setObjectName(QStringLiteral("edt") + field);
        if (r.extra) e->SetPicture(QString::fromLatin1(r.extra));
        if (r.maxLength > 0) e->setMaxLength(r.maxLength);
        if (r.kind == TRowKind::ReadOnly) {
          e->setReadOnly(true);
          // Kept from taking the focus by Tab or mouse as well, since it only shows a value.
          e->setFocusPolicy(Qt::NoFocus);
        }
        form->addRow(caption, e);
        last = e;
        break;
      }
      case TRowKind::Date: {
        auto* d = Bound(new DBDateEdit, r.field);
        d->setObjectName(QStringLiteral("edt") + field);
        form->addRow(caption, d);
        last = d;
        break;
      }
      case TRowKind::Number: {
        auto* n = Bound(new DBNumberEdit, r.field);
        n->setObjectName(QStringLiteral("edt") + field);
        form->addRow(caption, n);
        last = n;
        break;
      }
      case TRowKind::List:
      case TRowKind::Fixed: {
        auto* c = Bound(new DBComboBox, r.field);
        c->setObjectName(QStringLiteral("cbo") + field);
        if (r.kind == TRowKind::Fixed) {
          QStringList texts;
          QVariantList codes;
          // Splits "Male=M;Female=F" into the texts Male, Female and the codes M, F. The code is
          // all that follows the first "=", and an item without one gets an empty code.
          for (const QString& item : QString::fromUtf8(r.extra).split(u';')) {
            texts << item.section(u'=', 0, 0);
            codes << item.section(u'=', 1);
          }
          c->SetItems(texts, codes);
          // Words shown in the language of the interface (the code is stored); the paper codes
          // ("011 & 012") read the same in every language.
          if (!QString::fromUtf8(r.extra).contains(u'&')) qv::widgets::SetFixedItems(c);
        } else {
          // Left without items here; Setup fills it once the code tables are at hand.
          lists << c;
        }
        form->addRow(caption, c);
        last = c;
        break;
      }
      case TRowKind::Lookup:
      case TRowKind::LookupDlg: {
        TLookupComboDlg* c = r.kind == TRowKind::Lookup ? new TLookupCombo : new TLookupComboDlg;
        Bound(c, r.field);
        c->setObjectName(QStringLiteral("cbo") + field);
        if (r.maxLength > 0) c->Edit()->setMaxLength(r.maxLength);
        lookups << c;
        if (r.extra) {
          // The description is a bound field of its own, named by extra, and shares the form row
          // with the code.
          auto* desc = Bound(new DBEdit, r.extra);
          desc->setObjectName(QStringLiteral("edt") + QString::fromLatin1(r.extra));
          form->addRow(caption, DescribedLookup(c, desc));
        } else {
          form->addRow(caption, c);
        }
        last = c;
        break;
      }
      case TRowKind::Check: {
        auto* c = Bound(new DBCheckBox, r.field);
        c->setObjectName(QStringLiteral("chk") + field);
        c->ValueChecked = 1;
        c->ValueUnchecked = 0;
        form->addRow(caption, c);
        last = c;
        break;
      }
      case TRowKind::Memo: {
        auto* m = Bound(new DBMemo, r.field);
        m->setObjectName(QStringLiteral("mem") + field);
        m->setMinimumHeight(60);
        form->addRow(caption, m);
        last = m;
        break;
      }
    }
  }
  return last;
}

QWidget* TStuFieldRows::Page(QTabWidget* pages, const QString& caption, const QList<TFieldRow>& rows, int tag) {
  auto* page = new QWidget;
  // Spaces, dots, slashes and hyphens are dropped from the object name: "Contact Info." gives
  // "tsContactInfo".
  page->setObjectName(QStringLiteral("ts") + QString(caption).remove(u' ').remove(u'.').remove(u'/').remove(u'-'));
  if (tag) SetTag(page, tag);
  auto* scroll = new QScrollArea(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget;
  auto* form = new QFormLayout(inner);
  Add(form, rows);
  // setWidget makes the scroll area the owner of inner, which was created without a parent.
  scroll->setWidget(inner);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(scroll);
  pages->addTab(page, caption);
  return page;
}

// Matches on the upper-cased name of the field a control is bound to, so the definitions may write
// it in either case. A control whose field has no branch or entry here is left as Add made it.
void TStuFieldRows::Setup(TdmMain& main) {
  for (DBComboBox* c : lists) {
    const QString f = BoundField(c).toUpper();
    // Whole names are tested first, then the EXC pattern by its last letter: EXC1P takes
    // tblExClassP, EXC1C takes tblExC and EXC1A takes tblExA.
    if (f == QLatin1String("RACE")) FillCodeList(c, main.tblRace);
    else if (f == QLatin1String("RELIGION")) FillCodeList(c, main.tblReligion);
    else if (f == QLatin1String("NATION")) FillCodeList(c, main.tblNation, "Nation", "");
    else if (f == QLatin1String("TRANSPORT")) FillCodeList(c, main.tblTrans);
    else if (f == QLatin1String("HOS_TYPE")) FillCodeList(c, main.tblHosTyp);
    else if (f == QLatin1String("OKUCAT")) FillCodeList(c, main.tblOKUCat);
    else if (f == QLatin1String("BLOODTYPE")) FillCodeList(c, main.tblBloodT);
    else if (f == QLatin1String("GUARDTYPE")) FillCodeList(c, main.tblGuard);
    else if (f == QLatin1String("SGROUP")) FillCodeList(c, main.tblSportGrp);
    else if (f.startsWith(QLatin1String("EXC")) && f.endsWith(u'P')) FillCodeList(c, main.tblExClassP);
    else if (f.startsWith(QLatin1String("EXC")) && f.endsWith(u'C')) FillCodeList(c, main.tblExC);
    else if (f.startsWith(QLatin1String("EXC")) && f.endsWith(u'A')) FillCodeList(c, main.tblExA);
  }
  struct TLookupDef {
    const char* field;
    // A pointer to member names the table without needing a module, so the static list serves
    // whichever main is passed to Setup.
    SqlTable* TdmMain::*table;
    const char* caption;
    const char* desc;
    int codeWidth, descWidth;
  };
  // NEWCLASS and CLASS open the same table under different captions, and their text column is
  // CDESC where the others use DESCRIPTION.
  static const TLookupDef defs[] = {
      {"COUNTRY", &TdmMain::tblCtry, "Country", "DESCRIPTION", 8, 35},
      {"STATE", &TdmMain::tblState, "State", "DESCRIPTION", 8, 35},
      {"HEALTHREM", &TdmMain::tblSick, "Health Information", "DESCRIPTION", 8, 35},
      {"JOBTYPE", &TdmMain::tblJobTyp, "Career", "DESCRIPTION", 8, 35},
      {"NEWCLASS", &TdmMain::tblClass, "Next Year Class", "CDESC", 6, 35},
      {"CLASS", &TdmMain::tblClass, "Class", "CDESC", 6, 35},
      {"SECDRSCH", &TdmMain::tblSecSch, "Lookup", "DESCRIPTION", 10, 30},
      {"EXC1", &TdmMain::tblExClass, "Uniform Troop", "DESCRIPTION", 8, 35},
      {"EXC2", &TdmMain::tblExClass, "Club / Society", "DESCRIPTION", 8, 35},
      {"EXC3", &TdmMain::tblExClass, "Sport / Games", "DESCRIPTION", 8, 35},
      {"EXC4", &TdmMain::tblExClass, "Others", "DESCRIPTION", 8, 35},
      {"EXC5", &TdmMain::tblExClass, "Others", "DESCRIPTION", 8, 35},
      {"DUTYC1", &TdmMain::tblDuty, "Duty", "DESCRIPTION", 8, 35},
      {"DUTYC2", &TdmMain::tblDuty, "Duty", "DESCRIPTION", 8, 35},
  };
  for (TLookupComboDlg* c : lookups) {
    const QString f = BoundField(c).toUpper();
    for (const TLookupDef& d : defs) {
      // Each field name occurs once in defs, so at most one entry applies to a lookup.
      if (f != QLatin1String(d.field)) continue;
      c->SetLookupTable(main.*(d.table));
      c->LookupField = QStringLiteral("CODE");
      c->NotFoundLabel = QStringLiteral("Code");  // "Code <text> Not Found !"
      c->Caption = QString::fromLatin1(d.caption);
      // The columns of the lookup's list with their widths; for STATE these are CODE at 8 and
      // DESCRIPTION at 35.
      c->Selected = {{QStringLiteral("CODE"), d.codeWidth, QStringLiteral("Code")},
                     {QString::fromLatin1(d.desc), d.descWidth, QStringLiteral("Description")}};
    }
  }
}
