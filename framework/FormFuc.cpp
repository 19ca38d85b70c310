#include "FormFuc.h"

#include <QDateEdit>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QScreen>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QLayout>
#include <QMainWindow>
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/widgets/FrameMove.h"
#include "platform/widgets/MsgDlg.h"
#include "General.h"
#include "SysMems.h"
#include "Translat.h"
#include "WaitDlg.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "platform/data/Dataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/FitScreen.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Tag.h"

using qv::widgets::GetTag;

namespace {
QPointer<QWidget>& mainForm() {
  static QPointer<QWidget> f;
  return f;
}
QList<QPointer<QWidget>>& hiddenForms() {
  static QList<QPointer<QWidget>> l;
  return l;
}
SetUserRightsHandler& rightsHandler() {
  static SetUserRightsHandler h;
  return h;
}
qint64 serialOf(QWidget* w) {
  static qint64 next = 1;
  QVariant v = w->property("qvFormSerial");
  if (!v.isValid()) {
    v = next++;
    w->setProperty("qvFormSerial", v);
  }
  return v.toLongLong();
}
// Windows are numbered when first shown (or first listed), which gives the screen's form order.
class FormOrderWatcher : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!o->isWidgetType() || !static_cast<QWidget*>(o)->isWindow()) return false;
    if (e->type() == QEvent::Show) {
      serialOf(static_cast<QWidget*>(o));
      o->setProperty("qvCloseSeen", false);
    } else if (e->type() == QEvent::Close) {
      // Whether it frees itself once closed (Qt clears the attribute as it schedules the delete).
      o->setProperty("qvCloseSeen", static_cast<QWidget*>(o)->testAttribute(Qt::WA_DeleteOnClose));
    }
    return false;
  }
};
void watchFormOrder() {
  static FormOrderWatcher* watcher = nullptr;
  if (!watcher && qApp) {
    watcher = new FormOrderWatcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
  }
}
bool isForm(const QWidget* w) {
  if (!w->isWindow() || qobject_cast<const QMenu*>(w)) return false;
  // A window closed a moment ago that frees itself is gone already, though not yet deleted.
  if (w->isHidden() && w->property("qvCloseSeen").toBool()) return false;
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
    case Qt::Sheet:
    case Qt::Drawer:
      return true;
    default:
      return false;
  }
}
// The main window's own windows. A module window opened by ShowForm has the main window as its
// parent only to stay above it: it is closed and hidden with the others.
bool ownedByMain(const QWidget* w) {
  QWidget* main = mainForm();
  return main && w->parentWidget() == main && !w->property("qvModuleForm").toBool();
}
}  // namespace

// ----- messages of the widget layer ---------------------------------------------------------------

void InstallWidgetMessages() {
  static const bool done = [] {
    SetMessageTitle([] { return AppTitleWithoutVersion(); });
    return true;
  }();
  (void)done;
  watchFormOrder();
}

namespace {
const bool widgetMessagesInstalled = (InstallWidgetMessages(), true);
}

// ----- windows ----------------------------------------------------------------------------------

TPosition FormPosition(const QWidget* form) {
  const QVariant v = form ? form->property("Position") : QVariant();
  return v.isValid() ? TPosition(v.toInt()) : TPosition::poDesigned;
}

void SetMainForm(QWidget* form) { mainForm() = form; }
QWidget* MainForm() { return mainForm(); }

QList<QWidget*> ScreenForms() {
  watchFormOrder();
  QList<QWidget*> forms;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (isForm(w)) forms.append(w);
  // A top-level window owned by another is listed too (owned module windows).
  std::stable_sort(forms.begin(), forms.end(),
                   [](QWidget* a, QWidget* b) { return serialOf(a) < serialOf(b); });
  return forms;
}

int FormCount() { return int(ScreenForms().size()); }

QWidget* FindFormByName(const QString& name) {
  for (QWidget* w : ScreenForms())
    if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

void KeepAboveOwner(QWidget* form) {
  // A plain top-level window is not kept above the window that owns it by a window manager (a
  // click on the owner would hide it behind): as a dialog of its owner it is, and it keeps its
  // title bar's buttons.
  if (!form || !form->parentWidget() || form->windowType() != Qt::Window) return;
  const Qt::WindowFlags hints = form->windowFlags() & ~Qt::WindowType_Mask;
  form->setWindowFlags(Qt::Dialog | hints | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                       Qt::WindowCloseButtonHint);
}

QWidget* ShowForm(QObject* owner, const FormFactory& create, const QString& name) {
  if (FormCount() > MaxOpenForms) {
    MessageDlg(TMsgKind::Information, QStringLiteral("Too many forms opened !"));
    return nullptr;
  }
  if (QWidget* open = FindFormByName(name)) {
    BringFormToFront(open);
    return open;
  }
  QWidget* form = nullptr;
  {
    auto wait = std::make_unique<TfrmWaitDlg>();
    wait->SelectAnimation(TfrmWaitDlg::Animation::FindFile);
    wait->show();
    wait->repaint();
    // Without a window for owner (the application, none) the window belongs to the main window,
    // so it stays above it when the main window is clicked.
    QWidget* parent = qobject_cast<QWidget*>(owner);
    if (!parent) parent = MainForm();
    form = create(parent);
  }  // the wait window goes, also when creating failed
  if (!form) return nullptr;
  form->setProperty("qvModuleForm", true);
  if (!name.isEmpty()) form->setObjectName(name);
  if (!form->isWindow()) form->setWindowFlag(Qt::Window, true);
  KeepAboveOwner(form);
  serialOf(form);
  PlaceBelowMainForm(form);
  form->show();
  form->raise();
  form->activateWindow();
  return form;
}

namespace {
// Ends a modal wait when its window is hidden (closing hides it) or destroyed.
class ModalWaiter : public QObject {
 public:
  ModalWaiter(QWidget* form, QEventLoop& loop) : loop_(loop) {
    form->installEventFilter(this);
    connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Hide && !static_cast<QWidget*>(watched)->isVisible()) loop_.quit();
    return false;
  }

 private:
  QEventLoop& loop_;
};
}  // namespace

QWidget* ShowFormModal(QObject* owner, const FormFactory& create, const QString& name) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  QWidget* form = FindFormByName(name);
  if (!form) {
    form = create(qobject_cast<QWidget*>(owner));
    if (!form) return nullptr;
    if (!name.isEmpty()) form->setObjectName(name);
    if (!form->isWindow()) form->setWindowFlag(Qt::Window, true);
    KeepAboveOwner(form);
  }
  PlaceBelowMainForm(form);
  QApplication::restoreOverrideCursor();
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  // A window freed when it closes (every Tfrm) is gone afterwards: the caller gets none.
  const QPointer<QWidget> alive(form);
  if (auto* dlg = qobject_cast<QDialog*>(form)) {
    dlg->exec();
  } else {
    // Any other window is shown application-modal and waited for, as a dialog is, until it is
    // hidden, closed or freed.
    QEventLoop loop;
    ModalWaiter waiter(form, loop);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    if (alive && alive->isVisible()) loop.exec(QEventLoop::DialogExec);
    // A window that closed itself for good is freed now, not after the caller has it back.
    if (alive) QCoreApplication::sendPostedEvents(alive, QEvent::DeferredDelete);
  }
  return alive.data();
}

namespace {
// The top of the main window's work area on the screen, below its menu and tool bars, when the
// main window is shown with them and is not `form`.
std::optional<int> mainWorkAreaTop(const QWidget* form) {
  const auto* bars = qobject_cast<const QMainWindow*>(MainForm());
  if (!bars || bars == form || !bars->centralWidget() || !bars->isVisible()) return std::nullopt;
  return bars->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
}
}  // namespace

void PlaceBelowMainForm(QWidget* form) {
  if (form && FormPosition(form) == TPosition::poDesigned) PlaceInMainWorkArea(form);
}

void PlaceInMainWorkArea(QWidget* form) {
  QWidget* main = MainForm();
  if (!main || !form || form == main) return;
  const QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect geo = screen->geometry();
  const QRect avail = screen->availableGeometry();
  const QRect frame = main->geometry().marginsAdded(WindowFrame(main));
  // The desktop's panels at the bottom take the place of the task bar of old.
  const int bottom = avail.y() + avail.height() - 3;
  int top = frame.y() + frame.height() + 1;
  // The form's frame counts, also before it is shown (as the window manager framed the others).
  const QMargins frameOf = WindowFrame(form);
  const int extra = frameOf.top() + frameOf.bottom();
  // Below the main window's strip of menu and bars at the top of the screen, which stays in
  // sight; a main window that spans the screen has its work area (the central widget) below its
  // menu and tool bars. A window taller than the room there is made lower (never starting below
  // half the screen).
  const bool strip = frame.height() <= avail.height() / 2 && frame.top() <= avail.top() + 1;
  const std::optional<int> work = frame.height() > avail.height() / 2 ? mainWorkAreaTop(form) : std::nullopt;
  if (strip || work) {
    if (work) top = *work + 1;
    top = std::min(top, avail.top() + avail.height() / 2 + 1);
    if (top + form->height() + extra > bottom)
      form->resize(form->width(), std::max(form->minimumHeight(), bottom - top - extra));
  }
  const int width = form->width() + frameOf.left() + frameOf.right();
  const int height = form->height() + extra;
  const int left = geo.x() + (geo.width() - width) / 2;
  if (top + height > bottom) top = bottom - height;
  MoveFrameTo(form, QPoint(left, top));
}

void BringFormToFront(QWidget* form) {
  if (!form) return;
  if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
  form->show();
  form->raise();
  form->activateWindow();
}

bool CloseAllForms(bool confirm) {
  const QList<QWidget*> forms = ScreenForms();
  if (confirm) {
    int count = int(forms.size());
    if (std::any_of(forms.begin(), forms.end(), ownedByMain)) --count;
    if (count > 1 &&
        MessageDlg(TMsgKind::Information, QStringLiteral("All Windows Will Be Closed !"), QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
      return false;
  }
  QList<QPointer<QWidget>> toClose;
  for (QWidget* w : forms)
    if (w != MainForm() && !ownedByMain(w)) toClose.append(w);
  for (const auto& w : toClose)
    if (w) w->close();
  return true;
}

void HideAllForms() {
  for (QWidget* w : ScreenForms()) {
    if (w == MainForm() || ownedByMain(w) || !w->isVisible()) continue;
    hiddenForms().append(w);
    w->hide();
  }
}

void ShowAllForms() {
  for (const auto& w : hiddenForms())
    if (w) w->show();
  hiddenForms().clear();
}

QAction* AddSystemMenuItem(QWidget* form, int id, const QString& caption) {
  if (!form) return nullptr;
  if (QAction* existing = SystemMenuItem(form, id)) return existing;
  if (id == SC_SETUSERRIGHTS) {
    auto* sep = new QAction(form);
    sep->setSeparator(true);
    form->addAction(sep);
  }
  auto* act = new QAction(caption, form);
  act->setObjectName(QStringLiteral("actSysCmd%1").arg(id));
  act->setData(id);
  form->addAction(act);
  if (form->contextMenuPolicy() == Qt::DefaultContextMenu) form->setContextMenuPolicy(Qt::ActionsContextMenu);
  QObject::connect(act, &QAction::triggered, form, [form, id] {
    QMetaObject::invokeMethod(form, "SystemCommand", Qt::DirectConnection, Q_ARG(int, id));
  });
  return act;
}

QAction* SystemMenuItem(const QWidget* form, int id) {
  if (!form) return nullptr;
  for (QAction* a : form->actions())
    if (a->objectName() == QStringLiteral("actSysCmd%1").arg(id)) return a;
  return nullptr;
}

void SetShowSetUserRightsHandler(SetUserRightsHandler handler) { rightsHandler() = std::move(handler); }

void ShowSetUserRights(DbConnection* connection, const QString& formName) {
  if (rightsHandler()) {
    rightsHandler()(connection, formName.toUpper());
    return;
  }
  MessageDlg(TMsgKind::Information, QStringLiteral("Set User Rights is not available !"));
}

// ----- controls ---------------------------------------------------------------------------------

namespace {
std::function<DbConnection*()>& connectionProvider() {
  static std::function<DbConnection*()> p;
  return p;
}
}  // namespace

void SetMainConnectionProvider(std::function<DbConnection*()> provider) { connectionProvider() = std::move(provider); }
DbConnection* MainConnection() { return connectionProvider() ? connectionProvider()() : nullptr; }

void AttachFormDataSources(QWidget* form) {
  if (!form) return;
  for (QObject* o : form->findChildren<QObject*>()) {
    if (o->metaObject()->indexOfMethod("SetLinked(bool)") >= 0)
      QMetaObject::invokeMethod(o, "SetLinked", Qt::DirectConnection, Q_ARG(bool, true));
    if (auto* aware = dynamic_cast<qv::widgets::DataAware*>(o)) {
      Field* f = aware->GetField();
      if (!f && !aware->DataField().isEmpty() && aware->Link().Active())
        throw EDatasetError(QStringLiteral("Field '%1' not found").arg(aware->DataField()));
      if (f && GetTag(o) == 0) qv::widgets::SetTag(o, f->Tag);
    }
  }
}

void DetachFormDataSources(QWidget* form) {
  if (!form) return;
  for (QObject* o : form->findChildren<QObject*>())
    if (o->metaObject()->indexOfMethod("SetLinked(bool)") >= 0)
      QMetaObject::invokeMethod(o, "SetLinked", Qt::DirectConnection, Q_ARG(bool, false));
}


void SetGridEditing(qv::widgets::DBGrid* grid, int state) {
  if (!grid) return;
  const auto st = DataSetState(state);
  if (st == DataSetState::Edit || st == DataSetState::Insert) {
    grid->SetEditing(true);
    if (st == DataSetState::Insert) grid->SetCol(0);
  } else {
    grid->SetEditing(false);
  }
}

void RemoveGridFields(qv::widgets::DBGrid* grid, const QString& fields) {
  if (!grid) return;
  QSet<QString> drop;
  for (const QString& f : fields.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
    drop.insert(f.trimmed().toUpper());
  QStringList kept;
  for (const QString& line : grid->Selected())
    if (!drop.contains(line.section(u'\t', 0, 0).trimmed().toUpper())) kept << line;
  for (const QString& f : drop) {
    grid->SetPictureMask(f, {});
    grid->SetComboItems(f, {});
  }
  grid->SetSelected(kept);
}

bool IsTranslatedTitle(const QString& title, const QString& english) {
  if (!Translator || title.trimmed().isEmpty() || english.trimmed().isEmpty() ||
      title.compare(english, Qt::CaseInsensitive) == 0)
    return false;
  for (int language : {int(TTranslator::Chinese), int(TTranslator::Malay)}) {
    if (Translator->TranslateText(english, TTranslator::English, language).compare(title, Qt::CaseInsensitive) == 0)
      return true;
    const int row = Translator->FindRow(language, title);
    if (row >= 0 && Translator->Rows()[size_t(row)].Col[TTranslator::English].compare(title, Qt::CaseInsensitive) != 0)
      return true;
  }
  return false;
}

void LoadGridLayout(QWidget* form, bool useRegistry) {
  if (!form) return;
  qv::widgets::DBGrid* grid = nullptr;
  for (auto* g : form->findChildren<qv::widgets::DBGrid*>())
    if (GetTag(g) != 99) {
      grid = g;
      break;
    }
  if (!grid) return;
  QHash<QString, QString> design;  // field -> its title as designed
  for (const auto& c : grid->Columns()) design.insert(c.field.trimmed().toUpper(), c.title);
  const QString section = form->objectName() + QStringLiteral("\\") + grid->objectName();
  grid->SetLayoutStorage(useRegistry, section);
  std::unique_ptr<qv::settings::SettingsStore> store;
  if (useRegistry) store = std::make_unique<qv::settings::RegistryKey>();
  else store = std::make_unique<qv::settings::IniFile>();
  QStringList extra;
  const int stored = store->ReadInteger(section, QStringLiteral("Columns"), 0);
  for (int i = 1; i <= stored; ++i) {
    const QString key = QStringLiteral("Column%1").arg(i);
    auto column = qv::widgets::DBGrid::ColumnFromLine(store->ReadString(section, key));
    const QString name = column.field.toUpper();
    if (!name.isEmpty() && !design.contains(name)) extra << name;
    // A layout saved while the header showed another language holds the translated title: the
    // column gets its English title back (the header shows it in the language of the moment).
    if (design.contains(name) && IsTranslatedTitle(column.title, design.value(name))) {
      column.title = design.value(name);
      store->WriteString(section, key, qv::widgets::DBGrid::ColumnLine(column));
    }
  }
  if (!grid->LoadLayout(*store, section)) return;
  if (!extra.isEmpty()) {
    RemoveGridFields(grid, extra.join(u','));
    grid->SaveLayout(*store, section);
  }
}

bool PostLeavingGrid(qv::widgets::DBGrid* grid, Dataset* ds, bool& busy) {
  if (busy || !grid || !ds || !ds->IsEditing()) return true;
  busy = true;
  const auto done = qScopeGuard([&busy] { busy = false; });
  grid->CommitEditor();
  const bool ok = qv::widgets::Guarded([ds] {
    if (ds->IsEditing()) ds->Post();
  });
  if (!ok) grid->setFocus();
  return ok;
}

int GridColumnsWidth(const qv::widgets::DBGrid* grid) {
  int w = 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
  if (!grid->verticalHeader()->isHidden()) w += grid->verticalHeader()->sizeHint().width();
  const QHeaderView* h = grid->horizontalHeader();
  for (int i = 0; i < h->count(); ++i)
    if (!h->isSectionHidden(i)) w += h->sectionSize(i);
  return w;
}

void WidenForGrids(QWidget* form, const qv::widgets::DBGrid* reference) {
  if (!form || !reference || !form->layout()) return;
  // The size the window would open with, then wide enough for the widest grid's columns (as the
  // stored layout left them) with what lies around the reference grid, within the screen.
  const QSize base =
      form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint().expandedTo(form->minimumSizeHint());
  form->resize(base);
  form->layout()->activate();
  int wanted = 0;
  for (const auto* g : form->findChildren<qv::widgets::DBGrid*>()) wanted = std::max(wanted, GridColumnsWidth(g));
  wanted += std::max(0, form->width() - reference->width());
  if (const QScreen* s = form->screen() ? form->screen() : QGuiApplication::primaryScreen())
    wanted = std::min(wanted, s->availableGeometry().width());
  if (wanted > form->width()) form->resize(wanted, form->height());
}

void EnableTabSheets(QTabWidget* pages, bool enabled) {
  if (!pages) return;
  for (int i = 0; i < pages->count(); ++i) {
    QWidget* page = pages->widget(i);
    if (GetTag(page) == 99) continue;
    page->setEnabled(enabled);
    pages->setTabEnabled(i, enabled);
  }
}

QWidget* EnableControlsByTag(QWidget* form, bool inserting) {
  if (!form) return nullptr;
  const bool supervisor = SysMem && SysMem->Supervisor;
  const bool service = SysMem && SysMem->ServiceUser;
  const QList<QWidget*> controls = form->findChildren<QWidget*>();
  for (QWidget* w : controls) {
    switch (std::abs(GetTag(w))) {
      case 1: w->setEnabled(inserting); break;
      case 8: w->setEnabled((inserting && supervisor) || service); break;
      case 9: w->setEnabled(service); break;
      default: break;
    }
  }
  for (QWidget* w : controls)
    if (GetTag(w) < 0 && w->isEnabledTo(form) && w->isEnabled()) return w;
  return nullptr;
}

// ----- rights and accounts ----------------------------------------------------------------------

int GetUserRights(DbConnection* connection, const QString& formName) {
  if (SysMem && SysMem->Supervisor) return AllRights;
  if (!connection || !connection->Connected() || !SysMem) return 0;
  try {
    const QVariant v = connection->Scalar(
        QStringLiteral("SELECT Rights FROM UserRights WHERE Code = ? AND FormName = ?"),
        {SysMem->UserCode, formName.toUpper()});
    bool ok = false;
    const int rights = v.toInt(&ok);
    return ok ? rights : 0;
  } catch (const std::exception&) {
    return 0;  // an unreadable mask is no rights
  }
}

bool MayPrintReport(DbConnection* connection, const QString& formName) {
  if (SysMem && (SysMem->Supervisor || SysMem->ServiceUser)) return true;
  // No settings object: a window made outside the program's start-up (which makes it before any
  // window), with no login whose rows could be read.
  if (!SysMem) return true;
  if (!connection || !connection->Connected()) return false;
  try {
    QSqlQuery q = connection->Execute(QStringLiteral("SELECT Rights FROM UserRights WHERE Code = ? AND FormName = ?"),
                                      {SysMem->UserCode, formName.toUpper()});
    if (!q.next()) return true;
    bool ok = false;
    const int rights = q.value(0).toInt(&ok);
    return ok && TestBit(rights, 3);
  } catch (const std::exception&) {
    return false;
  }
}

QString NoPrintRightMessage() { return QStringLiteral("You have no rights to print record !"); }

void CheckDateRange(bool on, QDateEdit* from, QDateEdit* to) {
  from->setEnabled(on);
  to->setEnabled(on);
  if (!on) return;
  // The month of the work date chosen at the login.
  const QDate today = SysMem ? SysMem->Today() : QDate::currentDate();
  from->setDate(QDate(today.year(), today.month(), 1));
  to->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
}
