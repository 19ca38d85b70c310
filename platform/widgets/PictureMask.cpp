#include "PictureMask.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace qv::widgets {

struct PictureMask::Node {
  enum Kind { Digit, Letter, LetterUp, Any, AnyUp, Literal, Group, Optional, Repeat } kind = Literal;
  QChar ch;
  std::vector<std::vector<Node>> alts;  // Group / Optional: alternatives; Repeat: one sequence
  int count = -1;                       // Repeat: times, -1 any number
};

namespace {
using Node = PictureMask::Node;
using Seq = std::vector<Node>;
using Alts = std::vector<Seq>;

class Parser {
 public:
  explicit Parser(const QString& s) : s_(s) {}
  bool ok = true;

  // Alternatives up to the closing character (0 at the top level).
  Alts parseAlts(QChar close) {
    Alts alts;
    alts.push_back(parseSeq(close));
    while (i_ < s_.size() && s_[i_] == u',') {
      ++i_;
      alts.push_back(parseSeq(close));
    }
    if (close.isNull()) {
      if (i_ != s_.size()) ok = false;
    } else if (i_ < s_.size() && s_[i_] == close) {
      ++i_;
    } else {
      ok = false;
    }
    return alts;
  }

 private:
  Seq parseSeq(QChar close) {
    Seq seq;
    while (i_ < s_.size()) {
      const QChar c = s_[i_];
      if (c == u',' || (!close.isNull() && c == close)) break;
      if (c == u'}' || c == u']') {  // a closer that does not belong here
        ok = false;
        ++i_;
        continue;
      }
      seq.push_back(parseItem());
    }
    return seq;
  }

  Node parseItem() {
    const QChar c = s_[i_++];
    Node n;
    switch (c.unicode()) {
      case u'#': n.kind = Node::Digit; break;
      case u'?': n.kind = Node::Letter; break;
      case u'&': n.kind = Node::LetterUp; break;
      case u'@': n.kind = Node::Any; break;
      case u'!': n.kind = Node::AnyUp; break;
      case u';':
        n.kind = Node::Literal;
        if (i_ < s_.size()) n.ch = s_[i_++];
        else ok = false;
        break;
      case u'{':
        n.kind = Node::Group;
        n.alts = parseAlts(u'}');
        break;
      case u'[':
        n.kind = Node::Optional;
        n.alts = parseAlts(u']');
        break;
      case u'*': {
        n.kind = Node::Repeat;
        int count = -1;
        while (i_ < s_.size() && s_[i_].isDigit()) {
          count = (count < 0 ? 0 : count * 10) + s_[i_].digitValue();
          ++i_;
        }
        n.count = count;
        if (i_ >= s_.size()) {
          ok = false;
          break;
        }
        n.alts.push_back(Seq{parseItem()});
        break;
      }
      default:
        n.kind = Node::Literal;
        n.ch = c;
    }
    return n;
  }

  const QString& s_;
  qsizetype i_ = 0;
};

// Backtracking matcher: continuation style, so groups, options and repeats try every way. A way
// that failed is not tried again: a continuation carries an id that stands for what it does (the
// same rest of the mask after the same enclosing parts gets the same id), and a part of the mask
// that failed at a text position with a continuation of that id fails there again. Without it a
// mask of n optional characters ("[@]" n times, a code table's text column) tries 2^n ways on a
// text longer than n, and the window hangs.
class Matcher {
 public:
  explicit Matcher(const QString& text) : t_(text) {}
  bool partial = false;  // the text ran out where the mask wanted more
  QString out;
  QString partialOut;    // the text as normalised on the first way that ran out

  struct K {
    std::function<bool(qsizetype)> f;
    int id = 0;  // 0: the end of the whole mask
    bool operator()(qsizetype p) const { return f(p); }
  };

  bool alts(const Alts& a, qsizetype pos, const K& k) {
    for (const Seq& s : a)
      if (seq(s, 0, pos, k)) return true;
    return false;
  }

  bool seq(const Seq& s, size_t i, qsizetype pos, const K& k) {
    if (i == s.size()) return k(pos);
    const Tried tried{&s, i, pos, k.id};
    if (failed_.count(tried)) return false;
    const Node& n = s[i];
    const K rest{[&](qsizetype p) { return seq(s, i + 1, p, k); }, id(k.id, &s, qsizetype(i + 1), -1)};
    bool ok = false;
    switch (n.kind) {
      case Node::Group:
        ok = alts(n.alts, pos, rest);
        break;
      case Node::Optional:
        ok = alts(n.alts, pos, rest) || rest(pos);
        break;
      case Node::Repeat:
        ok = repeat(n, n.count, pos, rest);
        break;
      default:
        ok = one(n, pos, rest);
    }
    if (!ok) failed_.insert(tried);
    return ok;
  }

 private:
  using Tried = std::tuple<const void*, size_t, qsizetype, int>;
  using Cont = std::tuple<int, const void*, qsizetype, qsizetype>;

  // The id of "do `what` (a part of the mask, with its count or start), then `parent`".
  int id(int parent, const void* what, qsizetype a, qsizetype b) {
    const auto [it, added] = ids_.try_emplace(Cont{parent, what, a, b}, int(ids_.size()) + 1);
    Q_UNUSED(added);
    return it->second;
  }

  bool repeat(const Node& n, int left, qsizetype pos, const K& k) {
    if (left == 0) return k(pos);
    if (left > 0)
      return seq(n.alts[0], 0, pos,
                 K{[&](qsizetype p) { return repeat(n, left - 1, p, k); }, id(k.id, &n, left - 1, -1)});
    // Any number: one more (only when it consumes something), else stop here.
    if (seq(n.alts[0], 0, pos, K{[&](qsizetype p) { return p > pos && repeat(n, -1, p, k); }, id(k.id, &n, -1, pos)}))
      return true;
    return k(pos);
  }

  bool one(const Node& n, qsizetype pos, const K& k) {
    if (pos >= t_.size()) {
      if (!partial && out.size() == t_.size()) partialOut = out;
      partial = true;
      return false;
    }
    const QChar c = t_[pos];
    QChar put = c;
    bool fits = false;
    switch (n.kind) {
      case Node::Digit: fits = c.isDigit(); break;
      case Node::Letter: fits = c.isLetter(); break;
      case Node::LetterUp: fits = c.isLetter(); put = c.toUpper(); break;
      case Node::Any: fits = true; break;
      case Node::AnyUp: fits = true; put = c.toUpper(); break;
      case Node::Literal:
        fits = c == n.ch || c.toUpper() == n.ch.toUpper();
        put = n.ch;
        break;
      default: break;
    }
    if (!fits) return false;
    const qsizetype len = out.size();
    out += put;
    if (k(pos + 1)) return true;
    out.truncate(len);
    return false;
  }

  std::set<Tried> failed_;
  std::map<Cont, int> ids_;
  const QString& t_;
};
}  // namespace

PictureMask::PictureMask(const QString& mask) : mask_(mask) {
  Parser p(mask);
  auto alts = std::make_shared<Alts>(p.parseAlts(QChar()));
  valid_ = p.ok;
  if (valid_) alts_ = std::move(alts);
}

PictureMask::~PictureMask() = default;
PictureMask::PictureMask(const PictureMask&) = default;
PictureMask& PictureMask::operator=(const PictureMask&) = default;

PictureMask::Result PictureMask::Check(const QString& text, QString* normalized) const {
  if (mask_.isEmpty() || !alts_) {
    if (normalized) *normalized = text;
    return Result::Complete;
  }
  Matcher m(text);
  const bool full = m.alts(*alts_, 0, Matcher::K{[&](qsizetype p) { return p == text.size(); }});
  if (full) {
    if (normalized) *normalized = m.out;
    return Result::Complete;
  }
  if (m.partial) {
    if (normalized) *normalized = m.partialOut.size() == text.size() ? m.partialOut : text;
    return Result::Partial;
  }
  return Result::Invalid;
}

QString PictureMask::Describe() const {
  if (!alts_) return {};
  // A run of letters and digits in any order ("*[&,#]" of an I/C number): the kinds it takes,
  // with the few signs it takes besides (what is refused is then plain).
  if (Check(QStringLiteral("A")) != Result::Invalid && Check(QStringLiteral("9")) != Result::Invalid &&
      Check(QStringLiteral("9A9A9A9A9A9A")) != Result::Invalid && Check(QStringLiteral("A9A9A9A9A9A9")) != Result::Invalid) {
    QStringList signs;
    for (const QChar c : QStringLiteral("-/., #&"))
      if (Check(QString(c)) != Result::Invalid) signs << (c == u' ' ? QStringLiteral("blanks") : QString(c));
    if (signs.size() > 3) return {};  // text of almost any kind
    if (signs.isEmpty()) return QStringLiteral("letters and digits only");
    return QStringLiteral("letters, digits and %1 only").arg(signs.join(QStringLiteral(" ")));
  }
  // A number mask: digits, with an optional decimal part. The longest run of nines it takes is
  // its largest value; when a shorter one is not complete, it wants exactly that many digits.
  if (Check(QStringLiteral("a")) != Result::Invalid || Check(QStringLiteral("-")) != Result::Invalid) return {};
  constexpr int kMost = 18;
  int digits = 0;
  while (digits < kMost && Check(QString(digits + 1, u'9')) != Result::Invalid) ++digits;
  // A code that starts with a digit and goes on with letters too ("1A" of a class) is no number.
  for (int i = 1; i < std::max(digits, 2); ++i)
    if (Check(QString(i, u'9') + u'A') != Result::Invalid) return i == 1 ? QStringLiteral("a digit first") : QString();
  if (digits == 0 || digits == kMost) return digits ? QStringLiteral("digits only") : QString();
  const QString whole(digits, u'9');
  if (Check(whole) != Result::Complete) return {};
  int decimals = 0;
  while (decimals < kMost && Check(whole + u'.' + QString(decimals + 1, u'9')) == Result::Complete) ++decimals;
  if (decimals == kMost) return {};
  if (decimals == 0 && digits > 1 && Check(QString(digits - 1, u'9')) != Result::Complete)
    return QStringLiteral("%1 digits").arg(digits);
  return QStringLiteral("numbers up to %1").arg(decimals ? whole + u'.' + QString(decimals, u'9') : whole);
}

PictureValidator::PictureValidator(const QString& mask, QObject* parent)
    : QValidator(parent), mask_(mask), edit_(qobject_cast<QLineEdit*>(parent)) {
  if (!edit_) return;
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::inputRejected, this, [this] {
    if (edit_->validator() == this) OnRejected();
  });
}

QString PictureValidator::Hint() const {
  if (lengthRefused_) return QStringLiteral("at most %1 characters").arg(edit_ ? edit_->maxLength() : 0);
  return mask_.Describe();
}

QString PictureValidator::RefusedMessage(const QString& label, const QString& text) const {
  return RefusedKeyMessage(label, Hint(), text);
}

void PictureValidator::OnRejected() {
  lengthRefused_ = edit_->maxLength() > 0 && edit_->text().size() >= edit_->maxLength();
  const bool typed = !key_.isEmpty() && key_.at(0).isPrint();
  // A paste or a drop the mask refuses is taken back whole: nothing of it is lost.
  if (!lengthRefused_ && !typed) return;
  refused_ = true;
  QApplication::beep();
  // The hint under the field: what it takes, until the text is mended, the field is left or a
  // few seconds have passed.
  // A label of the edit's window, not a window of its own: it takes no focus and no activation.
  QWidget* window = edit_->window();
  if (!hint_ || hint_->parentWidget() != window) {
    delete hint_;
    hint_ = new QLabel(window);
    hint_->setObjectName(QStringLiteral("qvPictureHint"));
    hint_->setFocusPolicy(Qt::NoFocus);
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->setForegroundRole(QPalette::ToolTipText);
    hint_->setBackgroundRole(QPalette::ToolTipBase);
    hint_->setAutoFillBackground(true);
    hint_->setFrameShape(QFrame::Box);
    hint_->setMargin(2);
    connect(edit_, &QObject::destroyed, hint_.data(), &QObject::deleteLater);
    auto* timer = new QTimer(hint_);
    timer->setSingleShot(true);
    timer->setInterval(4000);
    connect(timer, &QTimer::timeout, hint_.data(), &QWidget::hide);
  }
  const QString takes = Hint();
  const QString key = !typed || key_.trimmed().isEmpty() || lengthRefused_ ? QString() : QStringLiteral("'%1' refused: ").arg(key_);
  hint_->setText(takes.isEmpty() ? QStringLiteral("%1this field does not take it here").arg(key.isEmpty() ? QStringLiteral("Refused: ") : key)
                                 : QStringLiteral("%1this field takes %2").arg(key, takes));
  hint_->adjustSize();
  // Under the field, kept inside the window.
  QPoint at = edit_->mapTo(window, QPoint(0, edit_->height()));
  at.setX(qBound(0, at.x(), qMax(0, window->width() - hint_->width())));
  if (at.y() + hint_->height() > window->height()) at.setY(edit_->mapTo(window, QPoint(0, 0)).y() - hint_->height());
  hint_->move(at);
  hint_->show();
  hint_->raise();
  hint_->findChild<QTimer*>()->start();
}

void PictureValidator::ClearRefused() {
  refused_ = false;
  if (hint_) hint_->hide();
}

bool PictureValidator::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edit_) {
    if (e->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(e);
      key_ = k->text();
      if (refused_ && MendsRefusedText(edit_, k)) ClearRefused();
    } else if (e->type() == QEvent::KeyRelease) {
      key_.clear();
    } else if (e->type() == QEvent::FocusOut && hint_) {
      hint_->hide();
    }
  }
  return QValidator::eventFilter(watched, e);
}

const PictureValidator* RefusedPicture(const QLineEdit* edit) {
  const auto* v = edit ? qobject_cast<const PictureValidator*>(edit->validator()) : nullptr;
  return v && v->Refused() ? v : nullptr;
}

QString RefusedKeyMessage(const QString& label, const QString& takes, const QString& text) {
  return QStringLiteral("A key typed into %1 was refused%2, so '%3' is not what was typed. Check it and type it again.")
      .arg(label, takes.isEmpty() ? QString() : QStringLiteral(" (it takes %1)").arg(takes), text);
}

bool MendsRefusedText(const QLineEdit* edit, const QKeyEvent* key) {
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
  return !key->text().isEmpty() && key->text().at(0).isPrint() && edit->hasSelectedText() &&
         edit->selectedText() == edit->text();
}

QValidator::State PictureValidator::validate(QString& input, int& pos) const {
  Q_UNUSED(pos);
  if (input.isEmpty()) return Intermediate;
  QString norm;
  switch (mask_.Check(input, &norm)) {
    case PictureMask::Result::Complete:
      if (norm.size() == input.size()) input = norm;
      return Acceptable;
    case PictureMask::Result::Partial:
      if (norm.size() == input.size()) input = norm;
      return Intermediate;
    case PictureMask::Result::Invalid:
      return Invalid;
  }
  return Invalid;
}

}  // namespace qv::widgets
