#pragma once
// The about box (TfrmAbout) and the computer's memory it shows.
#include <QDialog>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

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
