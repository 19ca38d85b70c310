#pragma once
// TfrmSplash, the splash window shown while the program starts: it removes itself once it has
// been painted and the start-up next handles its events.
#include <QWidget>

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
