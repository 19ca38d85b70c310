#pragma once
// The progress window of long database operations, driven through TProgressDlg. At most one
// progress window is up at a time, over the middle of the main window. There are no worker
// threads: the window is repainted at once whenever it changes. Work that lets the window live
// (Live, or Cancellable) also lets the window system draw it as it comes up and now and then
// while it runs; other work (a delete's scan) runs none of the events waiting meanwhile.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "platform/db/StatementPulse.h"

class TLoggedTable;
struct TBatchProgress;

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProgress(QWidget* parent = nullptr);
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* btnCancel = nullptr;  // shown for work that can be cancelled

  // The window stays up while its work runs (it holds the input of the program's other windows):
  // Escape or closing it asks for Cancel where the work offers it, else does nothing. Only the
  // work closes it.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;
};

class TProgressDlg : public QObject {
  Q_OBJECT
 public:
  explicit TProgressDlg(QObject* owner = nullptr);
  ~TProgressDlg() override;

  QString Caption() const { return caption_; }
  void SetCaption(const QString& c);
  QString Label1() const { return label1_; }
  void SetLabel1(const QString& text);
  QString Label2() const { return label2_; }
  void SetLabel2(const QString& text);
  // Where the window goes when both are set (not below 0) and it is not centred; by default it
  // comes up over the middle of the main window (of the screen while there is none).
  int TopPos = -1;
  int LeftPos = -1;
  bool Center = false;  // centred on the screen
  // The window offers "Cancel" and, while up, holds the input of the program's other windows.
  bool Cancellable = false;
  // The work lets the window system's events (not the user's clicks and keys) through while it
  // runs: the window is drawn as it comes up and at its steps. Cancellable work always does.
  bool Live = false;

  void Show(bool hideBar = false);
  void Close();
  void SetProgress(int percent);
  void SetStatus(const QString& text, int percent);

  bool IsShowing() const { return !form_.isNull(); }
  // Lets the window take the clicks waiting for it, then answers whether Cancel was pressed.
  bool CancelRequested();
  // For work that runs on without an event loop: draws the window and hears Cancel at most every
  // tenth of a second (every time with force); throws EAbort (the silent stop) once Cancel was
  // pressed.
  void Pulse(bool force = false);
  bool Cancelled() const { return cancelled_; }
  int Position() const;
  TfrmProgress* Form() const { return form_; }

  // The one progress window of the program, if any.
  static TfrmProgress* Current();

 private:
  void repaint();
  void place();
  // Lets the window system draw the window (Live work): at each step shown, and at most every
  // tenth of a second between them (force false: a statement's beat); a window that holds the
  // program's input (modal) takes the clicks waiting for it too.
  void letDraw(bool force);
  void growToText();
  bool live() const { return Live || Cancellable; }
  qint64 lastDraw_ = -1;
  QString caption_, label1_, label2_;
  QPointer<TfrmProgress> form_;
  bool cancelled_ = false;
};

// Shows the progress a data module reports (its OnProgress callback) in the progress window
// while the object lives; the window closes and the callback is cleared when it goes, however
// the work ended:
//   TShowProgress shown(dm->OnProgress, QStringLiteral("Delete"));
//   dm->Delete();
class TShowProgress {
 public:
  using Callback = std::function<void(int percent, const QString& text)>;
  TShowProgress(Callback& slot, const QString& caption);
  ~TShowProgress();
  TShowProgress(const TShowProgress&) = delete;
  TShowProgress& operator=(const TShowProgress&) = delete;
  // The window offers Cancel; the answer tells the work whether it was pressed.
  std::function<bool()> CancelCheck();
  // The window offers Cancel and the work is stopped by it: each step reported and each
  // statement run draws the window now and then and, once Cancel was pressed, throws EAbort; a
  // transaction about to be committed is undone instead. The window owner catches EAbort and
  // says what was kept.
  void StopOnCancel();
  // The window has no Cancel and the work waits long between its steps (on the backup program):
  // the window is drawn as it comes up and now and then while the work runs.
  void DrawWhileWorking();
  bool Cancelled() const { return dlg_.Cancelled(); }
  TProgressDlg& Dialog() { return dlg_; }

 private:
  Callback& slot_;
  TProgressDlg dlg_;
  std::unique_ptr<StatementPulse> pulse_;
};

// A delete of the logged table shows, while it is written, the progress its data module reports
// through the slot (e.g. the where-used scan it runs before the delete).
void ShowProgressOnDelete(TLoggedTable& table, TShowProgress::Callback& slot, const QString& caption);

// Shows in `dlg` what a batch document reports through its OnProgress: the window opens with the
// report's caption and first line at the first step, follows the status lines and closes when
// the work has finished.
void ShowBatchProgress(TProgressDlg& dlg, const TBatchProgress& p);
