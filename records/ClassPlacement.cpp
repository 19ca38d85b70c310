/*
 * Works out next-year class codes in memory, in a result list parallel to the ranked students.
 * Direct and Ranking finish early; the other methods walk one index down the ranking, through the
 * premier classes first and then the ordinary ones, until everybody is dealt with or a pass places
 * nobody. A code is the next standard's digit followed by the last letter of a class code.
 */
#include "ClassPlacement.h"

#include <algorithm>

namespace {
struct TCodeName {
  TPromotionType type;
  const char* code;
};
// Both conversions read this one table, so a new method needs just one row here to have its code
// known in each direction.
constexpr TCodeName kCodes[] = {
    {TPromotionType::Direct, "N"},       {TPromotionType::Ranking, "R"},
    {TPromotionType::PremierDeal, "S"},  {TPromotionType::PremierKeep, "D"},
    {TPromotionType::DealDeal, "S2"},    {TPromotionType::PremierDealBySex, "PS"},
    {TPromotionType::DealDealBySex, "SS"},
};

QString Letter(const QString& cls) { return cls.trimmed().right(1).toUpper(); }

// Deals `who` (indexes into the placement) in serpentine order over `over`.
void Deal(QStringList& out, const QList<int>& who, const QList<TNewClassRow>& over, const QString& next) {
  const int n = int(over.size());
  if (n == 0) return;
  for (int k = 0; k < who.size(); ++k) {
    // With classes A, B and C, k = 3 gives round 1 and pos 0, hence index 3 - 1 - 0 = 2: the
    // fourth student joins the third in C, and the seventh starts again at A.
    const int round = k / n;
    const int pos = k % n;
    out[who[k]] = next + Letter(over[round % 2 == 0 ? pos : n - 1 - pos].Code);
  }
}

bool Fills(TPromotionType type) {
  return type == TPromotionType::PremierDeal || type == TPromotionType::PremierKeep ||
         type == TPromotionType::PremierDealBySex;
}
bool BySex(TPromotionType type) {
  return type == TPromotionType::PremierDealBySex || type == TPromotionType::DealDealBySex;
}
}  // namespace

std::optional<TPromotionType> PromotionTypeOfCode(const QString& code) {
  for (const TCodeName& c : kCodes)
    if (code == QLatin1String(c.code)) return c.type;
  return std::nullopt;
}

QString PromotionTypeCode(TPromotionType type) {
  for (const TCodeName& c : kCodes)
    if (c.type == type) return QLatin1String(c.code);
  return {};
}

QString NextStandard(const QString& standard) {
  if (standard.size() != 1 || standard[0] < u'1' || standard[0] > u'5') return {};
  return QString(QChar(standard[0].unicode() + 1));
}

QStringList PlaceNextYearClasses(TPromotionType type, const QString& standard, const QList<TPlaceStudent>& students,
                                 const QList<TNewClassRow>& classes, int studentsPerClass) {
  const int n = int(students.size());
  QStringList out;
  for (int i = 0; i < n; ++i) out << QString();
  const QString next = NextStandard(standard);
  if (next.isEmpty()) return out;
  // A blank class gives no code rather than a bare digit.
  auto own = [&](int i) {
    const QString letter = Letter(students[i].Class);
    return letter.isEmpty() ? QString() : next + letter;
  };

  QList<TNewClassRow> ordered = classes;
  // Stable, so classes with equal ClassPos keep the caller's order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TNewClassRow& a, const TNewClassRow& b) { return a.ClassPos < b.ClassPos; });

  if (type == TPromotionType::Direct) {
    for (int i = 0; i < n; ++i) out[i] = own(i);
    return out;
  }
  if (type == TPromotionType::Ranking) {
    // With 30 to a class, k = 65 gives 65 / 30 = 2, the third class. A size of zero or less sends
    // each student to the own-letter branch.
    const int size = !ordered.isEmpty() && ordered.first().TotStu > 0 ? ordered.first().TotStu : studentsPerClass;
    for (int k = 0; k < n; ++k) {
      const int at = size > 0 ? k / size : int(ordered.size());
      out[k] = at < ordered.size() ? next + Letter(ordered[at].Code) : own(k);
    }
    return out;
  }

  QList<TNewClassRow> premier, ordinary;
  for (const TNewClassRow& c : ordered) (c.Status.trimmed().toUpper() == u"P" ? premier : ordinary).append(c);
  QStringList premierLetters;
  for (const TNewClassRow& c : premier) premierLetters << Letter(c.Code);

  int k = 0;  // the best-ranked student not yet placed
  while (k < n) {
    const int passStart = k;
    // The premier classes: filled class after class, or dealt out up to their capacity.
    if (Fills(type)) {
      for (const TNewClassRow& c : premier)
        for (int t = 0; t < c.TotStu && k < n; ++t) out[k++] = next + Letter(c.Code);
    } else {
      int capacity = 0;
      for (const TNewClassRow& c : premier) capacity += std::max(0, c.TotStu);
      const int p = int(premier.size());
      // Capacity is tested only between rounds: with two classes and a capacity of 5, rounds begin
      // at 0, 2 and 4 dealt, so six students are placed.
      for (int dealt = 0, round = 0; p > 0 && k < n && dealt < capacity; ++round)
        for (int j = 0; j < p && k < n; ++j, ++dealt) out[k++] = next + Letter(premier[round % 2 == 0 ? j : p - 1 - j].Code);
    }
    // The rest of the standard.
    if (type == TPromotionType::PremierKeep) {
      for (; k < n; ++k) {
        const QString letter = Letter(students[k].Class);
        out[k] = premierLetters.contains(letter) ? QString() : own(k);
      }
    } else if (!ordinary.isEmpty()) {
      QList<int> girls, others;
      // Indexes are appended in rank order. For methods that ignore sex the girls' list stays
      // empty and everybody is dealt from the other.
      for (int i = k; i < n; ++i) (BySex(type) && students[i].Sex.trimmed().toUpper() == u"F" ? girls : others).append(i);
      Deal(out, girls, ordinary, next);
      Deal(out, others, ordinary, next);
      k = n;
    }
    // Without ordinary classes and with no premier places, k would never advance and the loop
    // would not end.
    if (k == passStart) break;  // no class took anybody
  }
  return out;
}
