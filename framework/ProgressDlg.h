#pragma once
// The progress window of long database operations, driven through TProgressDlg. At most one
// progress window is up at a time. There are no worker threads: the window is repainted at
// once whenever it changes.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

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
  int TopPos = 0;
  int LeftPos = 0;
  bool Center = false;
  // The window offers "Cancel" and, while up, holds the input of the program's other windows.
  bool Cancellable = false;

  void Show(bool hideBar = false);
  void Close();
  void SetProgress(int percent);
  void SetStatus(const QString& text, int percent);

  bool IsShowing() const { return !form_.isNull(); }
  // Lets the window take the clicks waiting for it, then answers whether Cancel was pressed.
  bool CancelRequested();
  int Position() const;
  TfrmProgress* Form() const { return form_; }

  // The one progress window of the program, if any.
  static TfrmProgress* Current();

 private:
  void repaint();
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

 private:
  Callback& slot_;
  TProgressDlg dlg_;
};

// A delete of the logged table shows, while it is written, the progress its data module reports
// through the slot (e.g. the where-used scan it runs before the delete).
void ShowProgressOnDelete(TLoggedTable& table, TShowProgress::Callback& slot, const QString& caption);

// Shows in `dlg` what a batch document reports through its OnProgress: the window opens with the
// report's caption and first line at the first step, follows the status lines and closes when
// the work has finished.
void ShowBatchProgress(TProgressDlg& dlg, const TBatchProgress& p);
