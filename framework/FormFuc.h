#pragma once
// The glue between the modules and the window layer: opening a module window (one per name, at
// most ten windows), placing it under the main window, closing, hiding and showing all module
// windows, the "Set User Rights" command of every window, the tag rules that enable controls and
// choose the first focus, grid layouts kept in the registry store, the reading of a user's
// per-form rights. (The stored credentials and the login check are in Credentials.h.)
//
// Tag rules (the absolute value of a control's Tag, the dynamic property "Tag" of
// platform/widgets/Tag.h):
//   1  enabled only while a record is being inserted (key fields)
//   8  enabled while inserting when the user is a supervisor, and always for the service user
//   9  enabled only for the service user
//   negative  candidate for the first focus: the first enabled control with a negative Tag
//   99 left alone (a tab sheet that keeps its own Enabled, a grid that keeps no stored layout)
//   0  a data-aware control whose Tag is 0 takes the Tag of its field (AttachFormDataSources)
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QDateEdit;

class DbConnection;
class QTabWidget;
class Dataset;
namespace qv::widgets {
class DBGrid;
}

// Routes the message boxes of the widget layer through MessageDlg (platform/widgets/MsgDlg.h), so one
// hook answers every box. Runs when the framework is loaded; calling it again does nothing.
void InstallWidgetMessages();

// ----- windows ----------------------------------------------------------------------------------

// The window positions a form may ask for; PlaceBelowMainForm moves only a "designed" one.
// A widget that is not a Tfrm gives its position through the dynamic property "Position".
enum class TPosition { poDesigned, poScreenCenter, poDesktopCenter, poMainFormCenter };
TPosition FormPosition(const QWidget* form);

// The main window (set by the shell when it creates it), or none.
void SetMainForm(QWidget* form);
QWidget* MainForm();

// Every open form of the program, hidden ones included (the windows of kind window, dialog and
// tool window; menus, tool tips and popups are no forms), in the order they were first seen.
QList<QWidget*> ScreenForms();
int FormCount();

// The first open form whose objectName equals name, ignoring case; or none.
QWidget* FindFormByName(const QString& name);

// The window limit: ShowForm refuses while more than this many forms exist.
inline constexpr int MaxOpenForms = 10;

using FormFactory = std::function<QWidget*(QWidget* owner)>;

// Makes a top-level window that has an owner a dialog of it (with its title bar's minimize,
// maximize and close buttons), which a window manager keeps above the owner whatever is clicked.
void KeepAboveOwner(QWidget* form);

// Opens a module window: more than ten forms open -> "Too many forms opened !" and none; a form
// of that name open -> brought to the front and returned; otherwise the "Please Wait..." window
// shows while the factory creates it as a window of owner (an owner that is no window, such as
// the application, or none: of the main window, so it stays above the main window), the form
// takes the name, is placed below the main window and shown modeless. Such a module window is
// closed and hidden by CloseAllForms and HideAllForms whatever its owner.
QWidget* ShowForm(QObject* owner, const FormFactory& create, const QString& name);
template <class TForm>
TForm* ShowForm(QObject* owner, const QString& name) {
  return qobject_cast<TForm*>(ShowForm(
      owner, [](QWidget* parent) -> QWidget* { return new TForm(parent); }, name));
}

// Shows a form modally with the busy cursor while it is made (reusing an open form of that
// name) and returns when it is closed: a dialog through exec, any other window shown
// application-modal and waited for until it is hidden or freed. No window limit. Answers the
// form when it still exists (the caller owns it then), none when it freed itself on closing.
QWidget* ShowFormModal(QObject* owner, const FormFactory& create, const QString& name);

// Centres the form horizontally and puts it just below the main window (below its menu and tool
// bars when it spans the screen), kept above the bottom of the screen's available area (the
// panels of the desktop) less 3 pixels; made lower when it is taller than the room there. When
// there is a main window and it is not the form.
void PlaceInMainWorkArea(QWidget* form);
// The same, only for a form whose position is the designed one.
void PlaceBelowMainForm(QWidget* form);
// Shows the form, restores it when minimised, raises and activates it.
void BringFormToFront(QWidget* form);

// Closes every form that is neither the main window nor owned by it. With confirm, when more
// than one such window is open, asks "All Windows Will Be Closed !" first (false: nothing closed).
bool CloseAllForms(bool confirm);
void HideAllForms();
void ShowAllForms();  // the ones HideAllForms hid

// The window command that replaces the title-bar menu item: an action of the form (shown in its
// context menu) named "actSysCmd<ID>", after a separator when ID is 1025. A Tfrm answers it
// through Tfrm::SystemCommand; F7 runs command 1025 when the window has no security button.
inline constexpr int SC_SETUSERRIGHTS = 1025;
QAction* AddSystemMenuItem(QWidget* form, int id, const QString& caption);
QAction* SystemMenuItem(const QWidget* form, int id);

// The "Set User Rights" dialog for one window comes with the users module; it installs itself
// here. Without it the command says that the function is not available.
using SetUserRightsHandler = std::function<void(DbConnection* connection, const QString& formName)>;
void SetShowSetUserRightsHandler(SetUserRightsHandler handler);
void ShowSetUserRights(DbConnection* connection, const QString& formName);

// ----- controls, grids --------------------------------------------------------------------------

// The connection of the open school, as its provider answers: the main window installs one that
// answers its main data module's connection while it lives (a test or tool installs its own and
// removes it with an empty function). None without a provider. Rights are read through it when a
// window's dataset has no connection of its own.
void SetMainConnectionProvider(std::function<DbConnection*()> provider);
DbConnection* MainConnection();

// Sets Enabled of every page of the tab widget whose Tag is not 99.
void EnableTabSheets(QTabWidget* pages, bool enabled);
// Enables the form's controls by their Tag (see above) and answers the first control, in
// creation order, with a negative Tag that is enabled afterwards (the one to focus), or none.
QWidget* EnableControlsByTag(QWidget* form, bool inserting);
// Links every form data source of the form (any object of the form with an invokable
// SetLinked(bool), the TFormDataSource of the data forms), then gives every data-aware control
// whose Tag is 0 the Tag of its field. Detach unlinks them (the close handlers call it).
void AttachFormDataSources(QWidget* form);
void DetachFormDataSources(QWidget* form);
// Editing or inserting: the grid's editing option on (inserting: the cursor to the first
// column); any other state: off, with an open cell editor closed.
void SetGridEditing(qv::widgets::DBGrid* grid, int state);  // a DataSetState
// The first grid of the form whose Tag is not 99 takes its stored layout: from the registry
// store (section form name + "\" + grid name) or the ini file. A stored layout may reorder,
// resize, retitle or leave out the designed columns but never adds one: a stored column the
// design lacks is removed and the cleaned layout written back. The grid writes its layout when
// it is destroyed (the window closes). A title stored translated (by an older program that kept
// the header's translation) goes back to the design's English.
void LoadGridLayout(QWidget* form, bool useRegistry);
// True when title is a Chinese or Malay translation of english by the dictionary of the run.
bool IsTranslatedTitle(const QString& title, const QString& english);
// Leaving a grid posts the row of `ds` being edited there. A refusal has shown its message once
// and the focus goes back to the grid for correction. `busy` is on while the post runs, so the
// focus moves the post itself makes start no second one. False when the row was refused.
bool PostLeavingGrid(qv::widgets::DBGrid* grid, Dataset* ds, bool& busy);
// The width a grid needs to show all its columns as they are now: the columns, the row
// indicator, a vertical scroll bar and the frame.
int GridColumnsWidth(const qv::widgets::DBGrid* grid);
// Widens a window not yet shown so the widest of its grids shows all its columns, keeping what
// lies around `reference` (one of them), and never wider than the free part of the screen.
void WidenForGrids(QWidget* form, const qv::widgets::DBGrid* reference);
// Removes the columns of the listed fields ("," or ";" separated, any case) and their cell
// editors (masks, combo lists).
void RemoveGridFields(qv::widgets::DBGrid* grid, const QString& fields);

// ----- rights and accounts ----------------------------------------------------------------------

inline constexpr int AllRights = 2147483647;
// The user's rights mask for one form: a supervisor has every right; anyone else the Rights of
// the UserRights row (Code = user, FormName = the form name in capitals), 0 when there is none.
// Fails closed: no connection, a closed one or a failed read give 0.
int GetUserRights(DbConnection* connection, const QString& formName);
// Whether the user may print from a report window: a supervisor and the service user may; anyone
// else by the "Allow Print" bit of his rights row for the form. A window he holds no rights row
// for was opened by a way that checked his right already (a menu item shown to everyone, or the
// print button of a record window, which needs its own print right): it prints. A failed read
// refuses.
bool MayPrintReport(DbConnection* connection, const QString& formName);
// What a print refused for want of the print right says.
QString NoPrintRightMessage();

// The "Check Date" box of a report's criteria: the two date pickers are enabled with it and, when
// it is ticked, show the month of the work date (its first to its last day).
void CheckDateRange(bool on, QDateEdit* from, QDateEdit* to);
