#pragma once
// TfrmWaitDlg: the small "Please Wait..." window shown while a window is being created or a
// report's data is gathered. While it is up every other window of the program is disabled (the
// user cannot click elsewhere); hiding or destroying it enables them again and reactivates the
// window that was active. There are no worker threads: the creator shows it, does the work and
// destroys it (also after an error; a std::unique_ptr does that).
#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;
class QFrame;

class TfrmWaitDlg : public QDialog {
  Q_OBJECT
 public:
  // The standard animations of old; only the look of the animation differs.
  enum class Animation { FindFolder, FindFile, FindComputer, CopyFiles, CopyFile, RecycleFile };

  explicit TfrmWaitDlg(QWidget* owner = nullptr);
  ~TfrmWaitDlg() override;

  void SelectAnimation(Animation a);
  Animation CurrentAnimation() const { return animation_; }
  // The windows it disabled (for tests and the window list).
  QList<QPointer<QWidget>> DisabledWindows() const { return disabled_; }

  // The picture of the animation (the style's own icons, which every platform draws) and the
  // moving dots beside it (plain text: no character a font may lack).
  QLabel* imgAnimate = nullptr;
  QLabel* Animate1 = nullptr;
  QFrame* paBtns = nullptr;
  QPushButton* btnCancel = nullptr;
  void btnCancelClick();
  // Offers "Cancel" below the animation (work that looks at Cancelled() now and then).
  void ShowCancel();
  // Whether Cancel was pressed, or the window offering it closed with Esc. (Its result cannot
  // tell: "none" and Rejected are both 0.)
  bool Cancelled() const { return cancelled_; }
  void reject() override;
  // Says what the window waits for, on a line of its own above the animation.
  void SetWaitText(const QString& text);
  QLabel* lblWhat = nullptr;
  // For work that runs on without an event loop: draws the window and hears Cancel at most every
  // tenth of a second (every time with force); throws EAbort (the silent stop) once Cancel was
  // pressed.
  void Pulse(bool force = false);
  // The width a window needs for its title to read whole in the window manager's frame, beside
  // the frame's icon and buttons.
  static int TitleWidth(const QString& title);

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void enableOthers();
  // Wide enough for its title and its words (never a word cut), on one line up to a width and
  // wrapped beyond it, never wider or taller than the screen; centred on it.
  void fitSize();
  void tick();
  QPointer<QWidget> previousActive_;
  QList<QPointer<QWidget>> disabled_;
  QTimer* timer_ = nullptr;
  Animation animation_ = Animation::FindFolder;
  int frame_ = 0;
  bool cancelled_ = false;
  qint64 lastPulse_ = -1;
};
