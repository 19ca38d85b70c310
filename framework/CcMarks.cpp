/*
 * Computes co-curricular marks by plain arithmetic with no stored state; Total calls Average,
 * which calls TypeMark for each kind.
 */
#include "CcMarks.h"

int CcTypeIndex(const QString& ccType) {
  if (ccType == u"U") return 0;
  if (ccType == u"C") return 1;
  if (ccType == u"S") return 2;
  return -1;
}

double CcAttendanceRatio(int meetings, int absent, int maxDays) {
  if (meetings <= 0) return 1.0;
  const int attended = meetings - absent;
  // Reaching maxDays counts as full attendance: 40 meetings, 10 absences and maxDays 30 give 1.0,
  // but 11 absences give 29 / 40 = 0.725.
  if (maxDays == 0 || attended < maxDays) return double(attended) / meetings;
  return 1.0;
}

double CcAttendanceMark(double ratio, bool ccm110) { return ratio * (ccm110 ? 40 : 50); }

double TCcMark::TypeMark(int type) const {
  const double sum = Types[std::size_t(type)].Sum();
  return Ccm110 ? sum / 1.1 : sum;
}

double TCcMark::Average() const {
  const double u = TypeMark(0), c = TypeMark(1), s = TypeMark(2);
  // The two best of three, compared in this order.
  double best;
  // Marks of 70, 80 and 60 take the else branch; 70 > 60 adds 80 + 70, an average of 75.
  if (u > c)
    best = c > s ? u + c : u + s;
  else
    best = u > s ? c + u : c + s;
  return best / 2;
}

double TCcMark::Total() const { return Average() + Bonus; }
