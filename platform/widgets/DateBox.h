#pragma once
// The program's date box for criteria and settings (a QDateEdit): "dd/MM/yyyy" with its calendar,
// and a whole date typed after Ctrl+A is that date (WholeDateTyping). Every window's QDateEdit is
// one of these. Header only.
#include <QDate>
#include <QDateEdit>

#include "platform/widgets/WholeDateTyping.h"

namespace qv::widgets {

class DateBox : public QDateEdit {
 public:
  explicit DateBox(QWidget* parent = nullptr) : QDateEdit(parent) { init(); }
  explicit DateBox(const QDate& date, QWidget* parent = nullptr) : QDateEdit(date, parent) { init(); }

 private:
  void init() {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    WholeDateTyping::Install(this);
  }
};

}  // namespace qv::widgets
