/*
 * Builds a tabbed editor for one configuration row from the table kFields, so that most controls
 * need no code of their own. Edits go into the TdmCnf copy of the row during input and reach the
 * database only when closeQuery posts it. The comm keys and the background picture stay in their
 * widgets until the window closes. The flag loading_ separates values the program shows from
 * values the user enters; code that fills a row control must set it, or the row may count as
 * changed. Save, Esc and the close button share closeQuery, while Cancel bypasses it.
 */
#include "kdCnf.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <algorithm>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "UsrRight.h"
#include "framework/ClockKeys.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "platform/widgets/MsgDlg.h"
#include "framework/Translat.h"
#include "platform/core/Errors.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/TimeBox.h"
#include "platform/widgets/Translatable.h"

namespace {
// The kind picks both the control and the moment its value is stored: Check, Port, Upper, Lines
// and Text at every change, Date and Time when the field is left, since a half-typed one cannot be
// judged.
enum class Kind { Date, Check, Port, Time, Upper, Lines, Text };
struct CnfField {
  const char* Page;
  const char* Caption;
  const char* Field;
  Kind K;
  const char* Group = nullptr;  // the box the field sits in on its page, if any
};
// The order here is the order on the page. A field added here must also be in kColumns of
// kdCnfDm.cpp, or Post will not store it. Page must match a name in kPages exactly, because it is
// the key for finding the form.
constexpr CnfField kFields[] = {
    {"Default", "Starting Date", "STDATE1", Kind::Date, "Semester 1"},
    {"Default", "Ending Date", "ENDATE1", Kind::Date, "Semester 1"},
    {"Default", "Starting Date", "STDATE2", Kind::Date, "Semester 2"},
    {"Default", "Ending Date", "ENDATE2", Kind::Date, "Semester 2"},
    {"Default", "Enable Security Check", "SECUCHK", Kind::Check},
    {"Default", "Next Year Starting Date", "STDATENY", Kind::Date},
    {"Default", "COM Port", "COMPORT", Kind::Port},
    {"Default", "Touch n GO", "TOUCHNGO", Kind::Check},
    {"Default", "Morning Class Time IN", "TIMEI_MOR", Kind::Time},
    {"Default", "Afternoon Class Time IN", "TIMEI_AFN", Kind::Time},
    {"Default", "Enable Attendance Initial", "ABSINIT", Kind::Check},
    {"Default", "Starting ID for New Student", "NEWSTUID", Kind::Upper},
    {"Default", "Report Line", "REPLINE", Kind::Lines},
    {"Default", "Online Student Absent Enquiry", "ABS2WEB", Kind::Check},
    {"Ranking", "Closing Semester 1", "CLOSESM1", Kind::Check},
    {"Ranking", "Closing Test 1", "CLOSETS1", Kind::Check},
    {"Ranking", "Closing Test 2", "CLOSETS2", Kind::Check},
    {"Ranking", "Closing Test 3", "CLOSETS3", Kind::Check},
    {"Ranking", "Closing Test 4", "CLOSETS4", Kind::Check},
    {"Ranking", "Closing Test 5", "CLOSETS5", Kind::Check},
    {"Ranking", "Closing Test 6", "CLOSETS6", Kind::Check},
    {"Bio-Clock", "BioClock IP (Tch)", "BCIPADDR", Kind::Text},
    {"Bio-Clock", "1", "BCIPADDRS", Kind::Text, "BioClock IP (Stu)"},
    {"Bio-Clock", "2", "BCIPADDRS2", Kind::Text, "BioClock IP (Stu)"},
    {"Bio-Clock", "3", "BCIPADDRS3", Kind::Text, "BioClock IP (Stu)"},
    {"Bio-Clock", "4", "BCIPADDRS4", Kind::Text, "BioClock IP (Stu)"},
    {"Bio-Clock", "5", "BCIPADDRS5", Kind::Text, "BioClock IP (Stu)"},
    {"Bio-Clock", "Teacher (TFT)", "BCIPADDRT", Kind::Text},
    {"Bio-Clock", "ZKTeco Face ID unit", "BCFACEID", Kind::Check},
    {"Tessarine", "Student Absent", "TESSARS", Kind::Check},
    {"Tessarine", "Teacher Master", "TESSTCH", Kind::Check},
    {"Tessarine", "Student Master (Include family info update @Parent)", "TESSSTU", Kind::Check},
};
const char* const kPages[] = {"Default", "Ranking", "Bio-Clock", "Background", "Tessarine"};
const QString kReg = QStringLiteral("Default");
}  // namespace

TBackground TBackground::Read() {
  qv::settings::RegistryKey reg;
  return {reg.ReadString(kReg, QStringLiteral("BackGroundImage"), QStringLiteral("background.jpg")),
          reg.ReadInteger(kReg, QStringLiteral("BackGroundImageStyle"), 0)};
}

TfrmCnf::TfrmCnf(DbConnection& db, QWidget* parent) : QDialog(parent), dm_(std::make_unique<TdmCnf>(db)) {
  setObjectName(QStringLiteral("frmCnf"));
  setWindowTitle(QStringLiteral("System Configuration"));
  pgc = new QTabWidget(this);
  QHash<QString, QFormLayout*> forms;
  for (const char* page : kPages) {
    auto* w = new QWidget;
    // The hyphen is dropped, so Bio-Clock becomes tabBioClock, the name checkKeys searches for
    // when it brings that page to the front.
    w->setObjectName(QStringLiteral("tab") + QString::fromLatin1(page).remove(u'-'));
    auto* f = new QFormLayout(w);
    forms.insert(QLatin1String(page), f);
    pgc->addTab(w, QLatin1String(page));
  }
  // The form a field goes into: its page's, or that of its box on the page.
  QHash<QString, QFormLayout*> boxes;
  // A box is made when the first field of its group arrives, and later fields join it: both
  // Semester 1 dates land in one box. Boxes are found by group name alone, so a name must be
  // unique over all pages.
  auto formOf = [&](const CnfField& def) {
    QFormLayout* page = forms[QLatin1String(def.Page)];
    if (!def.Group) return page;
    const QString group = QLatin1String(def.Group);
    if (!boxes.contains(group)) {
      auto* box = new QGroupBox(group);
      boxes.insert(group, new QFormLayout(box));
      page->addRow(box);
    }
    return boxes[group];
  };
  for (const CnfField& def : kFields) {
    const QString field = QLatin1String(def.Field), caption = QString::fromUtf8(def.Caption);
    QWidget* control = nullptr;
    switch (def.K) {
      case Kind::Check: {
        auto* c = new QCheckBox(caption);
        connect(c, &QCheckBox::toggled, this, [this, field](bool on) {
          if (!loading_) dm_->SetValue(field, on ? 1 : 0);
        });
        formOf(def)->addRow(QString(), c);
        control = c;
        break;
      }
      case Kind::Port: {
        auto* c = new QComboBox;
        // Filled before the connect below, so that adding the first item cannot write a blank port
        // into the row.
        c->addItems({QString(), QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("KEYB")});
        connect(c, &QComboBox::currentTextChanged, this, [this, field](const QString& t) {
          if (!loading_) dm_->SetValue(field, t);
        });
        control = c;
        break;
      }
      case Kind::Date: {
        auto* e = new QLineEdit;
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setMaximumWidth(110);
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
          if (loading_) return;
          const QString text = e->text();
          QDate d;
          // With the mask, an empty edit still returns its slashes, so emptiness is tested by
          // looking for a digit. Without one, d stays invalid and the field is cleared.
          if (text.contains(QRegularExpression(QStringLiteral("\\d")))) {
            d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) {
              ShowError(QStringLiteral("Invalid Date !"));
              e->setFocus();
              return;
            }
          }
          // The null value is still typed as a date, so SetValue runs its date branch, where
          // CheckDate accepts an invalid date. A date that breaks the order throws, and the stored
          // one comes back.
          if (!qv::widgets::Guarded(
                  [&] { dm_->SetValue(field, d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate))); })) {
            const QDate old = dm_->Value(field).toDate();
            loading_ = true;
            e->setText(old.isValid() ? old.toString(QStringLiteral("dd/MM/yyyy")) : QString());
            loading_ = false;
            e->setFocus();
          }
        });
        control = e;
        break;
      }
      case Kind::Time: {
        // Taken when the field is left, typed in any form a time box takes: a time of day or
        // blank; anything else is refused with "Invalid Time !", the stored value comes back and
        // the focus stays.
        auto* e = new qv::widgets::TimeTextBox;
        e->setMaximumWidth(110);
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
          if (loading_) return;
          if (!qv::widgets::Guarded([&] { dm_->SetValue(field, e->text()); })) {
            loading_ = true;
            e->setText(dm_->Value(field).toString().trimmed());
            loading_ = false;
            e->setFocus();
            return;
          }
          // Shows the text as it was stored: 7:45 pm typed here comes back as 07:45 PM.
          loading_ = true;
          e->setText(dm_->Value(field).toString());
          loading_ = false;
        });
        control = e;
        break;
      }
      default: {
        auto* e = new QLineEdit;
        if (def.K == Kind::Upper) {
          e->setMaxLength(10);
          // textEdited comes only from the user's typing, so the setText here does not call this
          // handler again. setText moves the cursor to the end, hence the saved position.
          connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
          });
        }
        if (def.K == Kind::Lines) {
          e->setValidator(new QIntValidator(0, 99, e));
          e->setMaxLength(2);
        }
        if (def.K == Kind::Text) e->setMaxLength(20);
        // textChanged also fires for text set by code, hence the test of loading_. The handler
        // reads the edit itself instead of the signal's argument, so for Kind::Upper the row gets
        // the capitals put there by the handler above. An emptied Lines edit is stored as null,
        // not as 0.
        connect(e, &QLineEdit::textChanged, this, [this, e, field, k = def.K] {
          if (loading_) return;
          if (k == Kind::Lines)
            dm_->SetValue(field, e->text().isEmpty() ? QVariant() : QVariant(e->text().toInt()));
          else
            dm_->SetValue(field, e->text());
        });
        control = e;
        break;
      }
    }
    control->setObjectName(QStringLiteral("ctl") + field);
    QWidget* row = control;
    // A clock's address has its comm key beside it (kept in the ini file, not in the school).
    if (def.K == Kind::Text && QLatin1String(def.Page) == QLatin1String("Bio-Clock")) {
      row = new QWidget;
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      h->addWidget(control, 1);
      auto* key = new QLineEdit;
      key->setObjectName(QStringLiteral("edtKey") + field);
      key->setEchoMode(QLineEdit::Password);
      key->setMaxLength(10);
      // Ten digits can still be too large, for example 9999999999, so checkKeys tests the number
      // again before saving.
      key->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), key));
      key->setMaximumWidth(110);
      key->setToolTip(QStringLiteral("The clock's comm key (0: none; empty: the workstation's key)"));
      h->addWidget(new QLabel(QStringLiteral("Comm Key")));
      h->addWidget(key);
      keys_.insert(field, key);
    }
    if (def.K != Kind::Check) formOf(def)->addRow(caption, row);
    controls_.insert(field, control);
  }

  // Background
  cboBgImg = new QComboBox;
  cboBgImg->setObjectName(QStringLiteral("cboBgImg"));
  cboBgImg->setEditable(true);
  cboBgImg->setMinimumWidth(300);
  auto* btnBg = new QToolButton;
  btnBg->setText(QStringLiteral("..."));
  connect(btnBg, &QToolButton::clicked, this, &TfrmCnf::cboBgImgCustomDlg);
  auto* bgRow = new QHBoxLayout;
  bgRow->addWidget(cboBgImg, 1);
  bgRow->addWidget(btnBg);
  auto* grpStyle = new QGroupBox(QStringLiteral("Style"));
  auto* grid = new QGridLayout(grpStyle);
  rgStyle = new QButtonGroup(this);
  const char* styles[] = {"Normal", "Center", "Stretch", "Tile", "Proportional"};
  // The button id is the style number kept in the registry, so the order of the names must not
  // change. Three fit in a grid row: id 4 goes to row 1, column 1.
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(QLatin1String(styles[i]), grpStyle);
    rgStyle->addButton(r, i);
    grid->addWidget(r, i / 3, i % 3);
  }
  forms[QStringLiteral("Background")]->addRow(QStringLiteral("Background Image"), bgRow);
  forms[QStringLiteral("Background")]->addRow(grpStyle);
  {
    qv::settings::RegistryKey reg;
    cboBgImg->setEditText(reg.ReadString(kReg, QStringLiteral("BackGroundImage"), QString()));
    const int style = reg.ReadInteger(kReg, QStringLiteral("BackGroundImageStyle"), 0);
    // A stored number outside 0 to 4 has no button; then none is checked, and writeRegistry stores
    // 0 unless the user picks one.
    if (auto* b = rgStyle->button(style)) b->setChecked(true);
  }

  // "Set User Rights" as on every window: the button (F7, supervisors and the service user only)
  // and the window command.
  sBtnSetRights = new QPushButton(QStringLiteral("Set User Rights"), this);
  sBtnSetRights->setObjectName(QStringLiteral("sBtnSetRights"));
  sBtnSetRights->setAutoDefault(false);
  sBtnSetRights->setVisible(SysMem && (SysMem->Supervisor || SysMem->ServiceUser));
  connect(sBtnSetRights, &QPushButton::clicked, this, [this] { SystemCommand(SC_SETUSERRIGHTS); });
  auto* f7 = new QShortcut(QKeySequence(Qt::Key_F7), this);
  connect(f7, &QShortcut::activated, this, [this] { SystemCommand(SC_SETUSERRIGHTS); });
  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));

  btnSave = new QPushButton(QStringLiteral("&Save"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  connect(btnSave, &QPushButton::clicked, this, &TfrmCnf::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmCnf::btnCancelClick);
  auto* buttons = qv::widgets::ButtonRow({btnSave, btnCancel}, {sBtnSetRights});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(pgc);
  lay->addLayout(buttons);
  showValues();
  pgc->setCurrentIndex(0);
}

TfrmCnf::~TfrmCnf() = default;

void TfrmCnf::SystemCommand(int id) {
  if (id == SC_SETUSERRIGHTS) ShowSetUserRightsDlg(&dm_->Connection(), objectName());
}

// Setting a control fires the same change signals as the user's input. loading_ stays on for the
// whole pass; without it a null or trimmed text would go back into the row in its shown form and
// mark it changed.
void TfrmCnf::showValues() {
  loading_ = true;
  for (const CnfField& def : kFields) {
    const QString field = QLatin1String(def.Field);
    const QVariant v = dm_->Value(field);
    // The time box is a QLineEdit too and takes the last branch. A port that is not in the list
    // leaves the blank entry selected, without changing the row.
    QWidget* c = controls_.value(field);
    if (auto* chk = qobject_cast<QCheckBox*>(c))
      chk->setChecked(v.toInt() == 1);
    else if (auto* cbo = qobject_cast<QComboBox*>(c))
      cbo->setCurrentText(v.toString().trimmed());
    else if (auto* e = qobject_cast<QLineEdit*>(c))
      e->setText(def.K == Kind::Date ? (v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString())
                                     : v.isNull() ? QString() : v.toString().trimmed());
  }
  for (auto it = keys_.cbegin(); it != keys_.cend(); ++it) {
    // The key in force: the clock's own, else the workstation's (the key older installations kept
    // for every clock), so that the box never looks empty while a key is used.
    it.value()->setText(ClockKeyInForce(dm_->Value(it.key()).toString()));
    // The modified flag tells a key typed by the user from one merely shown. If it were on, a
    // workstation key shown here would be saved as the clock's own.
    it.value()->setModified(false);
  }
  loading_ = false;
}

void TfrmCnf::cboBgImgCustomDlg() {
  const QString file = QFileDialog::getOpenFileName(
      this, QStringLiteral("Background Image"), qv::widgets::CurrentDesignText(cboBgImg),
      QStringLiteral("All (*.jpg *.jpeg *.bmp *.png);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
  if (!file.isEmpty()) cboBgImg->setEditText(file);
}

void TfrmCnf::writeRegistry() {
  qv::settings::RegistryKey reg;
  reg.WriteString(kReg, QStringLiteral("BackGroundImage"), qv::widgets::CurrentDesignText(cboBgImg).trimmed());
  // checkedId gives -1 when no style is checked; max makes that 0, Normal.
  reg.WriteInteger(kReg, QStringLiteral("BackGroundImageStyle"), std::max(0, rgStyle->checkedId()));
}

// Returns true when the window may close; withOk skips the question. The order matters: keys are
// checked before Post and saved after it, so a bad key stops the row from being stored, and a
// refused row leaves the keys unsaved. With nothing changed, only the registry is written.
bool TfrmCnf::closeQuery(bool withOk) {
  // A changed row or comm key, or a new row (it exists only until it is saved).
  const bool keys = std::any_of(keys_.cbegin(), keys_.cend(), [](const QLineEdit* e) { return e->isModified(); });
  if (dm_->Modified() || !dm_->Exists() || keys) {
    if (!withOk && !AskYesNo(QStringLiteral("Save Changes ?"))) return true;  // dropped; registry untouched
    if (!checkKeys()) return false;
    if (!qv::widgets::Guarded([&] { dm_->Post(); })) return false;
    saveKeys();
  }
  writeRegistry();
  return true;
}

// Looks only at keys the user changed. A blank one passes even without an address, as there is no
// number to check. The first bad key ends the pass: its page comes to the front and it gets the
// focus, so the user sees which one is meant.
bool TfrmCnf::checkKeys() {
  for (auto it = keys_.cbegin(); it != keys_.cend(); ++it) {
    const QString key = it.value()->text().trimmed();
    if (!it.value()->isModified() || key.isEmpty()) continue;
    const QString address = qobject_cast<QLineEdit*>(controls_.value(it.key()))->text().trimmed();
    QString error;
    if (!ParseCommKey(key)) error = QStringLiteral("A comm key is a number from 0 to 4294967295.");
    else if (address.isEmpty()) error = QStringLiteral("A comm key needs the address of its clock.");
    if (!error.isEmpty()) {
      if (auto* tab = pgc->findChild<QWidget*>(QStringLiteral("tabBioClock"))) pgc->setCurrentWidget(tab);
      ShowError(error);
      it.value()->setFocus();
      return false;
    }
  }
  return true;
}

// Uses the address now in the edit, so a key typed along with a new address is saved under the new
// one. Must run after checkKeys, which refuses a changed key that has a number but no address.
void TfrmCnf::saveKeys() {
  for (auto it = keys_.cbegin(); it != keys_.cend(); ++it) {
    if (!it.value()->isModified()) continue;
    SaveClockKey(qobject_cast<QLineEdit*>(controls_.value(it.key()))->text(), it.value()->text());
    it.value()->setModified(false);
  }
}

void TfrmCnf::btnSaveClick() {
  if (closeQuery(true)) QDialog::done(QDialog::Accepted);
}

void TfrmCnf::btnCancelClick() {
  dm_->Cancel();
  writeRegistry();
  // The base class is called directly: TfrmCnf::done would run closeQuery for Rejected, and on a
  // new row ask whether to save although the user has just cancelled.
  QDialog::done(QDialog::Rejected);
}

// A refused closeQuery returns before the base class is reached, so the dialog stays open with the
// edits in place.
void TfrmCnf::done(int r) {
  // Esc and the window's close button come here.
  if (r == QDialog::Rejected && !closeQuery(false)) return;
  QDialog::done(r);
}
