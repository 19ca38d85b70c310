/*
 * Maintains users, groups and their rights in one dialog with a page for each kind of record.
 * reload fills the lists, showCurrent copies the selected row into the edits and the rights panel,
 * and setEditMode enables what the current state permits. Insert and Edit start an edit that ends
 * with Post or Cancel. Three flags steer this: editing_ protects typed input from being reloaded,
 * inserting_ opens the code field, and groupApplied_ tells the save that a group's rights were
 * loaded. loading_ keeps the change handlers quiet while code fills the controls.
 */
#include "User.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "UsrRight.h"
#include "framework/LookDlg.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/DataLink.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/Translatable.h"

namespace {
QLineEdit* upperEdit(QWidget* parent, const char* name, int maxLen) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setValidator(new qv::widgets::UpperCaseValidator(e));
  e->setMaxLength(maxLen);
  return e;
}
}  // namespace

TfrmUser::TfrmUser(DbConnection& db, const QList<TFormRights>& grantable, QWidget* parent)
    : QDialog(parent), dm_(db), grantable_(grantable) {
  // Without SysMem the data module keeps its own default session and lock folder.
  if (SysMem) {
    dm_.Session = SysMem->Session();
    dm_.LockFolder = SysMem->LockFolder;
  }
  setObjectName(QStringLiteral("frmUser"));
  setWindowTitle(QStringLiteral("Setup User"));
  pgc = new QTabWidget(this);

  auto* users = new QWidget;
  users->setObjectName(QStringLiteral("tabUsers"));
  lstUsers = new QListWidget(users);
  lstUsers->setObjectName(QStringLiteral("lstUsers"));
  edtCode = upperEdit(users, "edtCode", 10);
  edtName = new QLineEdit(users);
  edtName->setObjectName(QStringLiteral("edtName"));
  edtName->setMaxLength(70);
  edtPasswd = new QLineEdit(users);
  edtPasswd->setObjectName(QStringLiteral("edtPasswd"));
  edtPasswd->setEchoMode(QLineEdit::Password);
  edtConfirm = new QLineEdit(users);
  edtConfirm->setObjectName(QStringLiteral("edtConfirm"));
  edtConfirm->setEchoMode(QLineEdit::Password);
  chkSupervisor = new QCheckBox(QStringLiteral("Supervisor"), users);
  chkSupervisor->setObjectName(QStringLiteral("chkSupervisor"));
  chkService = new QCheckBox(QStringLiteral("Service Login"), users);
  chkService->setObjectName(QStringLiteral("chkService"));
  cboGroup = new QComboBox(users);
  cboGroup->setObjectName(QStringLiteral("cboGroup"));
  btnGrpDefault = new QPushButton(QStringLiteral("Group Default"), users);
  btnGrpDefault->setObjectName(QStringLiteral("btnGrpDefault"));
  auto* uf = new QFormLayout;
  uf->addRow(QStringLiteral("User"), edtCode);
  uf->addRow(QStringLiteral("Name"), edtName);
  uf->addRow(QStringLiteral("Password"), edtPasswd);
  uf->addRow(QStringLiteral("Confirm Password"), edtConfirm);
  uf->addRow(QString(), chkSupervisor);
  uf->addRow(QString(), chkService);
  uf->addRow(QStringLiteral("Group"), cboGroup);
  uf->addRow(QString(), btnGrpDefault);
  auto* ul = new QHBoxLayout(users);
  ul->addWidget(lstUsers, 1);
  ul->addLayout(uf, 2);
  pgc->addTab(users, QStringLiteral("Users"));

  auto* groups = new QWidget;
  groups->setObjectName(QStringLiteral("tabGroups"));
  lstGroups = new QListWidget(groups);
  lstGroups->setObjectName(QStringLiteral("lstGroups"));
  edtGrpCode = upperEdit(groups, "edtGrpCode", 8);
  edtDescription = new QLineEdit(groups);
  edtDescription->setObjectName(QStringLiteral("edtDescription"));
  edtDescription->setMaxLength(30);
  auto* gf = new QFormLayout;
  gf->addRow(QStringLiteral("Group"), edtGrpCode);
  gf->addRow(QStringLiteral("Description"), edtDescription);
  auto* gl = new QHBoxLayout(groups);
  gl->addWidget(lstGroups, 1);
  gl->addLayout(gf, 2);
  pgc->addTab(groups, QStringLiteral("Groups"));

  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // A QPushButton in a dialog is auto-default otherwise, and Enter in an edit could then press
    // one of these, such as Insert or Delete.
    b->setAutoDefault(false);
    return b;
  };
  btnInsert = button("btnInsert", QStringLiteral("Insert"));
  btnEdit = button("btnEdit", QStringLiteral("Edit"));
  btnDelete = button("btnDelete", QStringLiteral("Delete"));
  btnPost = button("btnPost", QStringLiteral("Post"));
  btnCancelEdit = button("btnCancelEdit", QStringLiteral("Cancel"));
  btnRefresh = button("btnRefresh", QStringLiteral("Refresh"));
  btnFirst = button("btnFirst", QStringLiteral("First"));
  btnPrior = button("btnPrior", QStringLiteral("Prior"));
  btnNext = button("btnNext", QStringLiteral("Next"));
  btnLast = button("btnLast", QStringLiteral("Last"));
  sBtnSearch = button("sBtnSearch", QStringLiteral("Search"));
  sBtnSearch->setToolTip(QStringLiteral("Find record (F5)"));
  sBtnClose = button("sBtnClose", QStringLiteral("Close"));
  auto* nav = new QHBoxLayout;
  for (QPushButton* b : {btnInsert, btnDelete, btnEdit, btnPost, btnCancelEdit, btnRefresh}) nav->addWidget(b);
  nav->addSpacing(12);
  for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast}) nav->addWidget(b);
  nav->addStretch();
  nav->addWidget(sBtnSearch);
  nav->addWidget(sBtnClose);

  Rights = new TRightsPanel(QStringLiteral("Available Rights"), QStringLiteral("Granted Rights"), this);
  Rights->SetTranslated(true);  // the windows' captions

  auto* lay = new QVBoxLayout(this);
  lay->addLayout(nav);
  lay->addWidget(pgc);
  lay->addWidget(Rights, 1);
  resize(720, 640);

  connect(btnInsert, &QPushButton::clicked, this, &TfrmUser::Insert);
  connect(btnEdit, &QPushButton::clicked, this, &TfrmUser::Edit);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmUser::Delete);
  connect(btnPost, &QPushButton::clicked, this, [this] { Post(); });
  connect(btnCancelEdit, &QPushButton::clicked, this, &TfrmUser::Cancel);
  connect(sBtnClose, &QPushButton::clicked, this, &QDialog::close);
  connect(btnRefresh, &QPushButton::clicked, this, &TfrmUser::Refresh);
  connect(btnFirst, &QPushButton::clicked, this, &TfrmUser::First);
  connect(btnPrior, &QPushButton::clicked, this, &TfrmUser::Prior);
  connect(btnNext, &QPushButton::clicked, this, &TfrmUser::Next);
  connect(btnLast, &QPushButton::clicked, this, &TfrmUser::Last);
  connect(sBtnSearch, &QPushButton::clicked, this, &TfrmUser::Search);
  // The keys every window's navigator has: F2 Insert, F3 Delete, F4 Edit, Ctrl+Enter Post,
  // Ctrl+U Cancel, Ctrl+R Refresh, Ctrl+PgUp/PgDn First/Last, F5 Search. Each works only where
  // its button does.
  const std::pair<QKeySequence, QPushButton*> keys[] = {
      {QKeySequence(Qt::Key_F2), btnInsert},
      {QKeySequence(Qt::Key_F3), btnDelete},
      {QKeySequence(Qt::Key_F4), btnEdit},
      {QKeySequence(Qt::CTRL | Qt::Key_Return), btnPost},
      {QKeySequence(Qt::CTRL | Qt::Key_Enter), btnPost},
      {QKeySequence(Qt::CTRL | Qt::Key_U), btnCancelEdit},
      {QKeySequence(Qt::CTRL | Qt::Key_R), btnRefresh},
      {QKeySequence(Qt::CTRL | Qt::Key_PageUp), btnFirst},
      {QKeySequence(Qt::CTRL | Qt::Key_PageDown), btnLast},
      {QKeySequence(Qt::Key_F5), sBtnSearch},
  };
  // Return and the keypad's Enter are different keys in Qt, which is why Post has two entries in
  // the table. Going through the button means that the enabled states set by setEditMode govern
  // the keys too.
  for (const auto& [key, button] : keys) {
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, button, [b = button] {
      if (b->isEnabled()) b->click();
    });
  }
  connect(btnGrpDefault, &QPushButton::clicked, this, &TfrmUser::ApplyGroup);
  // Picking a group during an edit loads its rights at once. The loading_ test matters in Insert,
  // which resets this box when editing_ is already true. A blank choice leaves the rights list as
  // it is.
  connect(cboGroup, &QComboBox::currentTextChanged, this, [this](const QString& g) {
    if (editing_ && !loading_ && !g.trimmed().isEmpty()) ApplyGroup();
  });
  // A supervisor has no service login, group or individual rights, so ticking the box clears them.
  // Unticking the other box fires its handler with on = false, which does nothing, so the two
  // handlers do not chase each other.
  connect(chkSupervisor, &QCheckBox::toggled, this, [this](bool on) {
    if (editing_ && !loading_ && on) {
      chkService->setChecked(false);
      cboGroup->setCurrentText(QString());
      Rights->ClearGranted();
    }
  });
  // The service row is no supervisor and holds no group or rights (the service user has all).
  connect(chkService, &QCheckBox::toggled, this, [this](bool on) {
    if (editing_ && !loading_ && on) {
      chkSupervisor->setChecked(false);
      cboGroup->setCurrentText(QString());
      Rights->ClearGranted();
    }
  });
  connect(lstUsers, &QListWidget::currentRowChanged, this, [this] { showCurrent(); });
  connect(lstGroups, &QListWidget::currentRowChanged, this, [this] { showCurrent(); });
  connect(pgc, &QTabWidget::currentChanged, this, [this] { showCurrent(); });
  // Comes last so that the widgets and connections exist; through showCurrent it also reaches
  // setEditMode, which gives the buttons their first state.
  reload();
}

// The Users tab is added first, hence index 0; changing the tab order would swap the meaning of
// every page test.
bool TfrmUser::UsersPage() const { return pgc->currentIndex() == 0; }

QListWidget* TfrmUser::pageList() const { return UsersPage() ? lstUsers : lstGroups; }

// An empty result means that no row is selected; Delete stops on it.
QString TfrmUser::CurrentCode() const {
  const QListWidgetItem* item = pageList()->currentItem();
  return item ? item->text() : QString();
}

// Targets outside the list are pulled back to its ends: with five rows, Next on row 4 asks for 5
// and stays on 4, and Prior on row 0 asks for -1 and stays on 0. The empty list is excluded first
// because std::clamp needs a lower bound no greater than the upper one.
void TfrmUser::moveTo(int row) {
  QListWidget* l = pageList();
  if (editing_ || l->count() == 0) return;
  l->setCurrentRow(std::clamp(row, 0, l->count() - 1));
}

void TfrmUser::First() { moveTo(0); }
void TfrmUser::Prior() { moveTo(pageList()->currentRow() - 1); }
void TfrmUser::Next() { moveTo(pageList()->currentRow() + 1); }
void TfrmUser::Last() { moveTo(pageList()->count() - 1); }

// Does nothing during an edit. The visible page passes its code to be selected again, and the
// empty argument lets reload keep the other list's own selection.
void TfrmUser::Refresh() {
  if (editing_) return;
  qv::widgets::Guarded([&] {
    if (UsersPage())
      reload(CurrentCode(), {});
    else
      reload({}, CurrentCode());
  });
}

// Lets the user pick a record from a lookup list read fresh from the database, then selects the
// same code in the page's list. Closing the lookup without a choice changes nothing.
void TfrmUser::Search() {
  if (editing_) return;
  qv::widgets::Guarded([&] {
    SqlQuery q;
    q.SetConnection(&dm_.Connection());
    TLookupDialogOptions opts;
    if (UsersPage()) {
      q.SetSQL(QStringLiteral("SELECT Code, Name, Supervisor, User_Group FROM Users ORDER BY Code"));
      opts.Selected = {{QStringLiteral("CODE"), 10, QStringLiteral("User")},
                       {QStringLiteral("NAME"), 30, QStringLiteral("Name")},
                       {QStringLiteral("SUPERVISOR"), 10, QStringLiteral("Supervisor")},
                       {QStringLiteral("USER_GROUP"), 10, QStringLiteral("Group")}};
      opts.Caption = QStringLiteral("Users");
    } else {
      q.SetSQL(QStringLiteral("SELECT Code, Description FROM UsrGrp ORDER BY Code"));
      opts.Selected = {{QStringLiteral("CODE"), 10, QStringLiteral("Group")},
                       {QStringLiteral("DESCRIPTION"), 30, QStringLiteral("Description")}};
      opts.Caption = QStringLiteral("Groups");
    }
    q.Open();
    QVariantList values;
    QStringList names;
    if (!ShowLookupDialog(&q, opts, values, names)) return;
    const QString code = values.value(names.indexOf(QStringLiteral("CODE"))).toString().trimmed();
    // A row added by another workstation since the list was read is listed first.
    if (pageList()->findItems(code, Qt::MatchExactly).isEmpty()) {
      if (UsersPage())
        reload(code, {});
      else
        reload({}, code);
    }
    // Searched again because reload deletes and recreates the list items. If the code is still not
    // there, the present selection stays.
    const auto found = pageList()->findItems(code, Qt::MatchExactly);
    if (!found.isEmpty()) pageList()->setCurrentItem(found.first());
  });
}

// The names of the forms that the rights panel can offer; Post gives them to SaveUser next to the
// granted rights.
QSet<QString> TfrmUser::grantableNames() const {
  QSet<QString> s;
  for (const TFormRights& r : grantable_) s.insert(r.FormName);
  return s;
}

// Reads both lists again and selects the given codes. An empty argument means keeping that list's
// present selection.
void TfrmUser::reload(const QString& selectUser, const QString& selectGroup) {
  loading_ = true;
  // Both current codes must be read before the lists are cleared, since clear() deletes the items
  // that hold them.
  const QString curUser = selectUser.isEmpty() && lstUsers->currentItem() ? lstUsers->currentItem()->text() : selectUser;
  const QString curGroup =
      selectGroup.isEmpty() && lstGroups->currentItem() ? lstGroups->currentItem()->text() : selectGroup;
  lstUsers->clear();
  lstGroups->clear();
  cboGroup->clear();
  // The box is not editable, so setCurrentText works only with an entry that exists. This blank
  // one is what setCurrentText(QString()) selects to show that there is no group.
  cboGroup->addItem(QString());
  for (const TUserRow& u : dm_.Users()) lstUsers->addItem(u.Code);
  for (const TGroupRow& g : dm_.Groups()) {
    lstGroups->addItem(g.Code);
    cboGroup->addItem(g.Code);
  }
  // A code that is no longer in the list, for example after a delete, falls back to row 0, or to
  // -1 when the list is empty.
  auto select = [](QListWidget* l, const QString& text) {
    const auto found = l->findItems(text, Qt::MatchExactly);
    l->setCurrentRow(found.isEmpty() ? (l->count() ? 0 : -1) : l->row(found.first()));
  };
  select(lstUsers, curUser);
  select(lstGroups, curGroup);
  loading_ = false;
  showCurrent();
}

// Shows the selected row of the visible page, or empty fields when there is none. It returns at
// once during an edit, so Post and Cancel must clear editing_ before they rely on it.
void TfrmUser::showCurrent() {
  if (editing_) return;
  loading_ = true;
  QList<TRightsPanel::Entry> entries;
  for (const TFormRights& r : grantable_) entries.append({r.FormName, r.Text, r.Caption});
  if (UsersPage()) {
    const auto row = lstUsers->currentItem() ? dm_.FindUser(lstUsers->currentItem()->text()) : std::nullopt;
    edtCode->setText(row ? row->Code : QString());
    edtName->setText(row ? row->Name : QString());
    // Stored passwords are not shown. Both fields start blank, and Post takes a blank password to
    // mean that none was entered.
    edtPasswd->clear();
    edtConfirm->clear();
    chkSupervisor->setChecked(row && row->Supervisor);
    chkService->setChecked(row && row->Service);
    cboGroup->setCurrentText(row ? row->Group : QString());
    Rights->Load(entries, row ? dm_.UserRights(row->Code) : TRightsMap{});
  } else {
    QString code = lstGroups->currentItem() ? lstGroups->currentItem()->text() : QString();
    QString desc;
    for (const TGroupRow& g : dm_.Groups())
      if (g.Code == code) desc = g.Description;
    edtGrpCode->setText(code);
    edtDescription->setText(desc);
    Rights->Load(entries, code.isEmpty() ? TRightsMap{} : dm_.GroupRights(code));
  }
  loading_ = false;
  // Needed after a mere move as well, because the navigation buttons depend on the row.
  setEditMode();
}

// Derives the state of the controls from editing_, inserting_ and the current row. During an edit
// the tabs and lists are locked, so the record being edited cannot change underneath the fields.
void TfrmUser::setEditMode() {
  pgc->tabBar()->setEnabled(!editing_);
  lstUsers->setEnabled(!editing_);
  lstGroups->setEnabled(!editing_);
  Rights->SetEditable(editing_);
  for (QWidget* w : {static_cast<QWidget*>(edtName), static_cast<QWidget*>(edtPasswd), static_cast<QWidget*>(edtConfirm),
                     static_cast<QWidget*>(chkSupervisor), static_cast<QWidget*>(chkService),
                     static_cast<QWidget*>(cboGroup),
                     static_cast<QWidget*>(edtDescription)})
    w->setEnabled(editing_);
  // A code can be typed only for a new record; an existing one keeps its code.
  edtCode->setEnabled(editing_ && inserting_);
  edtGrpCode->setEnabled(editing_ && inserting_);
  btnGrpDefault->setVisible(UsersPage());
  btnGrpDefault->setEnabled(editing_);
  btnInsert->setEnabled(!editing_);
  btnEdit->setEnabled(!editing_);
  btnDelete->setEnabled(!editing_);
  btnPost->setEnabled(editing_);
  btnCancelEdit->setEnabled(editing_);
  btnRefresh->setEnabled(!editing_);
  sBtnSearch->setEnabled(!editing_);
  // In a list of three, row 0 disables First and Prior, and row 2 disables Next and Last. An empty
  // list has row -1 and count 0, which disables all four.
  const int row = pageList()->currentRow(), count = pageList()->count();
  btnFirst->setEnabled(!editing_ && row > 0);
  btnPrior->setEnabled(!editing_ && row > 0);
  btnNext->setEnabled(!editing_ && row >= 0 && row < count - 1);
  btnLast->setEnabled(!editing_ && row >= 0 && row < count - 1);
  if (editing_) {
    // The cursor goes to the first field open for input: the code when inserting, otherwise the
    // name or description.
    QLineEdit* first = UsersPage() ? (inserting_ ? edtCode : edtName) : (inserting_ ? edtGrpCode : edtDescription);
    first->setFocus();
  }
}

// Empties the fields for a new record without touching the list selection, so Cancel can bring the
// previously shown row back.
void TfrmUser::Insert() {
  editing_ = inserting_ = true;
  groupApplied_ = false;
  loading_ = true;
  QList<TRightsPanel::Entry> entries;
  for (const TFormRights& r : grantable_) entries.append({r.FormName, r.Text, r.Caption});
  if (UsersPage()) {
    edtCode->clear();
    edtName->clear();
    edtPasswd->clear();
    edtConfirm->clear();
    chkSupervisor->setChecked(false);
    chkService->setChecked(false);
    cboGroup->setCurrentText(QString());
  } else {
    edtGrpCode->clear();
    edtDescription->clear();
  }
  // An empty rights map puts every grantable form on the available side.
  Rights->Load(entries, {});
  loading_ = false;
  setEditMode();
}

// Starts from what showCurrent has already put into the fields, so nothing is loaded here. Without
// a selected row there is nothing to edit.
void TfrmUser::Edit() {
  if (UsersPage() ? !lstUsers->currentItem() : !lstGroups->currentItem()) return;
  editing_ = true;
  inserting_ = false;
  groupApplied_ = false;
  setEditMode();
}

// Replaces the rights in the panel with those of the chosen group, including changes made by hand
// during this edit. Both the Group Default button and a pick in the group box lead here. Outside a
// user edit, or with a blank group, it does nothing.
void TfrmUser::ApplyGroup() {
  if (!editing_ || !UsersPage()) return;
  const QString group = qv::widgets::CurrentDesignText(cboGroup).trimmed().toUpper();
  if (group.isEmpty()) return;
  QList<TRightsPanel::Entry> entries;
  for (const TFormRights& r : grantable_) entries.append({r.FormName, r.Text, r.Caption});
  // Only the list changes here; the user's stored rows are replaced when the record is posted.
  Rights->Load(entries, dm_.GroupRights(group));
  // Stays set until the edit ends, and Post passes it on to SaveUser.
  groupApplied_ = true;
}

// Saves the record of the visible page. The result is true when there was nothing to save or the
// save went through; closeEvent and reject keep the window open on false. The flags are cleared
// only after the save, so an error leaves the edit running with its input intact.
bool TfrmUser::Post() {
  if (!editing_) return true;
  return qv::widgets::Guarded([&] {
    if (UsersPage()) {
      TUserRow row;
      row.Code = edtCode->text().trimmed().toUpper();
      row.Name = edtName->text();
      row.Service = chkService->isChecked();
      // Service takes precedence: with both boxes ticked the row is saved as a service user, not a
      // supervisor, and without a group.
      row.Supervisor = chkSupervisor->isChecked() && !row.Service;
      row.Group = row.Supervisor || row.Service ? QString() : qv::widgets::CurrentDesignText(cboGroup).trimmed().toUpper();
      // Stays without a value when the field is blank, so SaveUser can tell no entry from a new
      // password. Both entries are trimmed before they are compared.
      std::optional<QString> password;
      const QString typed = edtPasswd->text().trimmed();
      if (!typed.isEmpty()) {
        if (typed != edtConfirm->text().trimmed()) throw EQuorvelError(QStringLiteral("Cannot Confirm Password !"));
        password = typed;
      }
      // Must come before Granted() is read in the next line, so that such a user is saved without
      // individual rights.
      if (row.Supervisor || row.Service) Rights->ClearGranted();
      dm_.SaveUser(row, inserting_, password, grantableNames(), Rights->Granted(), groupApplied_);
      // Cleared before reload, because showCurrent would otherwise return early and leave the
      // window in edit mode.
      editing_ = inserting_ = groupApplied_ = false;
      reload(row.Code, {});
    } else {
      TGroupRow row{edtGrpCode->text().trimmed().toUpper(), edtDescription->text()};
      dm_.SaveGroup(row, inserting_, Rights->Granted());
      editing_ = inserting_ = false;
      // Also refills the group box on the Users page, so a new group can be chosen there straight
      // away.
      reload({}, row.Code);
    }
  });
}

// Drops the input by showing the selected row again; with editing_ still set, showCurrent would do
// nothing.
void TfrmUser::Cancel() {
  editing_ = inserting_ = groupApplied_ = false;
  showCurrent();
}

// Deletes the selected record after a check and a question. The code is taken once at the start,
// so the check and the delete concern the same record.
void TfrmUser::Delete() {
  const QString code = CurrentCode();
  if (editing_ || code.isEmpty()) return;
  // A delete that would be refused is refused before the question.
  if (UsersPage()) {
    if (!qv::widgets::Guarded([&] { dm_.CheckDeleteUser(code); })) return;
  } else {
    try {
      dm_.CheckDeleteGroup(code);  // a user belongs to it: an information, not an error
    } catch (const EQuorvelError& e) {
      ShowInfo(e.Message());
      return;
    }
  }
  if (!AskYesNo(QStringLiteral("Delete Record ?"))) return;
  qv::widgets::Guarded([&] {
    if (UsersPage())
      dm_.DeleteUser(code);
    else
      dm_.DeleteGroup(code);
  });
  // Runs whether or not the delete succeeded, so the lists show what is stored. A deleted code is
  // not found again and the first row is selected.
  reload();
}

// Yes saves and No discards; a failed save ignores the event, so the window stays open with the
// input. QDialog::closeEvent then calls reject(), where editing_ is already false, so the question
// does not come twice.
void TfrmUser::closeEvent(QCloseEvent* e) {
  if (editing_) {
    if (AskYesNo(QStringLiteral("Save Changes ?"))) {
      if (!Post()) {
        e->ignore();
        return;
      }
    } else {
      Cancel();
    }
  }
  QDialog::closeEvent(e);
}

// Escape reaches a dialog through reject() without a close event, so the same question is needed
// here.
void TfrmUser::reject() {
  if (editing_) {
    if (AskYesNo(QStringLiteral("Save Changes ?"))) {
      if (!Post()) return;
    } else {
      Cancel();
    }
  }
  QDialog::reject();
}

void ShowUserSetup(DbConnection& db, const QWidget* mainMenu) {
  if (!SysMem || !(SysMem->Supervisor || SysMem->ServiceUser)) {
    ShowInfo(QStringLiteral("Access Denied ! You Must Be A Supervisor To Setup User Account."));
    return;
  }
  // Without a main menu there are no forms to collect, and the rights panel has nothing to offer.
  TfrmUser dlg(db, mainMenu ? CollectFormRights(mainMenu) : QList<TFormRights>{});
  TranslateForm(&dlg);
  dlg.exec();
}
