#include "PictureMask.h"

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

PictureValidator::PictureValidator(const QString& mask, QObject* parent)
    : QValidator(parent), mask_(mask) {}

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
