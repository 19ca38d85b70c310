#pragma once
// The splash window shown while the program starts (it removes itself once it has been painted
// and the start-up next handles its events) and the about box.
#include <QDialog>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

class TfrmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmSplash(QWidget* parent = nullptr);
  static constexpr int PictureWidth = 430;
  static constexpr int PictureHeight = 180;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool painted_ = false;
};

// The computer's memory, from the kernel's /proc/meminfo.
struct TMemoryStatus {
  qint64 TotalBytes = 0;
  int LoadPercent = 0;  // memory in use, per cent
  static TMemoryStatus Read(const QString& meminfoPath = QStringLiteral("/proc/meminfo"));
};
// "2,097,152 KB" for 2147483648 bytes.
QString FormatMemoryKB(qint64 bytes);

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAbout(QWidget* parent = nullptr);
  QLabel* lblApplTitle = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblBuild = nullptr;
  QLabel* lblUserID = nullptr;
  QLabel* lblDefDrive = nullptr;
  QLabel* lblDataPath = nullptr;
  QLabel* lblPhysMem = nullptr;
  QLabel* lblFreeRes = nullptr;
  QPushButton* btnOk = nullptr;
};
