#pragma once
// The co-curricular mark of a student, shared by the year end, the co-curricular reports and the
// report card. A student has three kinds of activity, uniformed unit (U), club (C) and sport (S);
// each kind's mark is the sum of six parts (attendance, stage, achievement, placing, commitment
// and contribution), divided by 1.1 under the 110-mark scheme (ResultDef.CcM110 = 1). The
// student's mark is the average of the two best kinds plus the bonus.
#include <QString>
#include <array>

// The index of a kind code ("U" 0, "C" 1, "S" 2), -1 for any other code.
int CcTypeIndex(const QString& ccType);

// The attendance ratio of an activity group met `meetings` times: 1 when it never met or the
// student attended at least maxDays meetings (maxDays 0: no such limit), else attended / meetings.
double CcAttendanceRatio(int meetings, int absent, int maxDays);
// The attendance part of a kind's mark: the ratio of 40 under the 110-mark scheme, else of 50.
double CcAttendanceMark(double ratio, bool ccm110);

// The six parts of one kind's mark.
struct TCcParts {
  double Hd = 0;  // attendance
  double Lb = 0;  // stage
  double Cp = 0;  // achievement
  double Jw = 0;  // placing
  double Km = 0;  // commitment
  double Kd = 0;  // contribution
  double Sum() const { return Hd + Lb + Cp + Jw + Km + Kd; }
};

struct TCcMark {
  bool Ccm110 = false;
  std::array<TCcParts, 3> Types{};  // U, C, S
  double Bonus = 0;
  // A kind's mark: its parts' sum, divided by 1.1 under the 110-mark scheme.
  double TypeMark(int type) const;
  // The average of the two best kinds' marks.
  double Average() const;
  // Average() + Bonus.
  double Total() const;
};
