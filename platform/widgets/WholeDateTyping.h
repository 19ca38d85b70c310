#pragma once
// A date box (QDateEdit) typed as a whole date, as a clerk types one: Ctrl+A puts the box on its
// day, so that "01032026", "01/03/2026" or "1/3/2026" typed next fills the day, the month and the
// year in turn. Selecting the whole text instead left the box to read the digits as one section,
// which gave another day. The box checks each part against the others while they are typed (a
// 31st in the February it showed, a 29 February before its year is typed) and changed or dropped
// digits then: once the whole date has been typed it is set as typed. Header only.
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QRegularExpression>
#include <optional>

namespace qv::widgets {

class WholeDateTyping : public QObject {
 public:
  // Watches the box (it owns the watcher).
  static void Install(QDateEdit* box) { box->installEventFilter(new WholeDateTyping(box)); }

  // The date of a whole typed date ("ddmmyyyy", or day, month and year parted by "/", "." or
  // "-"); invalid while it is not whole, or no date.
  static QDate Typed(const QString& typed) {
    static const QRegularExpression digits(QStringLiteral("^(\\d\\d)(\\d\\d)(\\d{4})$"));
    static const QRegularExpression parted(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    QRegularExpressionMatch m = digits.match(typed);
    if (!m.hasMatch()) m = parted.match(typed);
    if (!m.hasMatch()) return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* box = qobject_cast<QDateEdit*>(watched);
    if (!box || e->type() != QEvent::KeyPress || passing_) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->matches(QKeySequence::SelectAll)) {
      box->setSelectedSection(QDateTimeEdit::DaySection);
      digitSection_ = QDateTimeEdit::NoSection;
      typed_ = QString();
      return true;
    }
    const QString text = key->text();
    const bool digit = text.size() == 1 && text[0].isDigit();
    const bool stroke = text == u"/" || text == u"." || text == u"-";
    if (!digit && !stroke) {
      typed_.reset();
      digitSection_ = QDateTimeEdit::NoSection;
      return false;
    }
    // A stroke after a day or month whose digits already moved the box on is the stroke the box
    // put in itself: it does not move on again.
    const bool movedOn = digitSection_ != QDateTimeEdit::NoSection && box->currentSection() != digitSection_;
    digitSection_ = digit ? box->currentSection() : QDateTimeEdit::NoSection;
    if (!stroke || !movedOn) {
      passing_ = true;
      QCoreApplication::sendEvent(box, e);
      passing_ = false;
    }
    if (typed_) {
      *typed_ += text;
      if (const QDate whole = Typed(*typed_); whole.isValid() && whole >= box->minimumDate() && whole <= box->maximumDate()) {
        box->setDate(whole);
        box->setSelectedSection(QDateTimeEdit::YearSection);
        typed_.reset();
        digitSection_ = QDateTimeEdit::NoSection;
      }
    }
    return true;
  }

 private:
  using QObject::QObject;
  QDateTimeEdit::Section digitSection_ = QDateTimeEdit::NoSection;
  std::optional<QString> typed_;  // what was typed since Ctrl+A, until the whole date is in
  bool passing_ = false;          // a key handed to the box by the watcher itself
};

}  // namespace qv::widgets
