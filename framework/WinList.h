#pragma once
// The "Windows List" dialog: every open window of the program but the main window, the list
// itself and a "Please Wait..." window, by caption; the chosen one is brought to the front.
#include <QDialog>
#include <QList>
#include <QPointer>

class QListWidget;
class QPushButton;

class TfrmWinList : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmWinList(QWidget* owner = nullptr);
  QListWidget* lstWindows = nullptr;
  QPushButton* btnSwitchTo = nullptr;
  QPushButton* btnClose = nullptr;
  // The windows listed, in the list's order.
  QList<QPointer<QWidget>> Windows() const { return windows_; }
  QWidget* SelectedWindow() const;

 private:
  QList<QPointer<QWidget>> windows_;
};

void ShowWindowList();
