#pragma once
// The top bar the per-standard settings windows share: "Standard" and its combo (cboStd, the
// standards 1 to 6) before the editing navigator, "Generate ALL" (sBtnGen) after it, the page
// control (PageControl1) below the bar, and the window's fdsMaster. The navigator, the print
// button (when the window prints) and the rights button join the window's keys; the navigator's
// Refresh first refreshes the shared data sets; the window menu gains "Set User Rights".
#include <QList>
#include <functional>

class QComboBox;
class QTabWidget;
class QToolButton;
class DataSource;
class TfrmRecord;
class TdmStdSub;
namespace qv::widgets {
class DBGrid;
}

struct TStdBar {
  QComboBox* cboStd = nullptr;
  QToolButton* sBtnGen = nullptr;
  QTabWidget* PageControl1 = nullptr;
};

struct TStdBarOptions {
  bool genToolTip = true;   // "Generate ALL" also as the button's tool tip
  bool printKey = true;     // the print button answers the print key
};

// Builds the bar on `form` (which lays out only the bar and the page control); `stateChange`
// runs on every state change of fdsMaster.
TStdBar BuildStdBar(TfrmRecord* form, std::function<void()> stateChange, TStdBarOptions options = {});
// Points fdsMaster (unlinked while it changes) and the editing navigator at `src`.
void ShowStdBarSource(TfrmRecord* form, DataSource* src);
// Leaving one of the window's grids for a control outside it calls `exit` with that grid. The
// grids are `grids()` when given, else all the window's grids.
void WatchStdGridExit(TfrmRecord* form, std::function<void(qv::widgets::DBGrid*)> exit,
                      std::function<QList<qv::widgets::DBGrid*>()> grids = {});
// The standard chosen in cboStd: a pending row of the standard shown is posted first (when it is
// refused, that standard stays in the combo); then `dm` takes the standard, fdsMaster's data set
// is refreshed or opened and `then` runs, under one guard.
void ChangeStdBarStandard(TfrmRecord* form, QComboBox* cboStd, TdmStdSub* dm, std::function<void()> then = {});
// The question before "Generate ALL", followed by what it copies where that is given: true when
// the user goes on.
bool ConfirmGenerateAll(const QString& copies = {});
