#pragma once
// The next-year class of each student of one standard, worked out in memory: the placement the
// new-class process writes into STUDENT.NEWCLASS. Seven methods:
//
//   Direct (N)     the student's own class letter in the next standard (3B -> 4B)
//   Ranking (R)    next year's classes filled in rank order, a fixed number of students each (the
//                  TotStu of the first class, else the students per class); beyond the last
//                  class a student keeps his own letter
//   P+S (S)        the premier classes filled in rank order, each with its TotStu; the rest
//                  dealt out over the ordinary classes
//   P+D (D)        the premier classes filled in rank order; the rest keep their class letter,
//                  except a letter that is a premier class's, which gives no class
//   S+S (S2)       the premier classes dealt out until their capacity (the sum of their TotStu)
//                  is reached; the rest dealt out over the ordinary classes
//   P+S (Sex) (PS) as P+S, but the rest dealt out girls first, then the boys, each from the
//                  first ordinary class
//   S+S (Sex) (SS) as S+S, the rest dealt out by sex as P+S (Sex)
//
// Dealing out goes in serpentine order over the classes (1, 2, 3, 3, 2, 1, 1, 2 ...). A round of
// dealing, once begun, is dealt to its end; the premier deal begins no round once its capacity
// is reached. The premier classes are the next standard's rows with Status "P", the ordinary
// ones the others, each in ClassPos order. When students remain with no ordinary class to take
// them, the premier classes take them again from the first; with no class at all they get none.
// Standard 6 (and any class that is not of standard 1 to 5) gets no next-year class.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class TPromotionType { Direct, Ranking, PremierDeal, PremierKeep, DealDeal, PremierDealBySex, DealDealBySex };

// The method of its code ("N", "R", "S", "D", "S2", "PS", "SS"), none for another text.
std::optional<TPromotionType> PromotionTypeOfCode(const QString& code);
QString PromotionTypeCode(TPromotionType type);

// A ranked student: his ID, his current class and his sex ("F" a girl, anything else counted
// with the boys).
struct TPlaceStudent {
  QString Code;
  QString Class;
  QString Sex;
};

// A row of NEWCLASS: a class of the coming year.
struct TNewClassRow {
  QString Code;
  int TotStu = 0;
  QString Status;
  int ClassPos = 0;
};

// "2" for "1" ... "6" for "5"; empty for standard 6 and anything else.
QString NextStandard(const QString& standard);

// The next-year class of each student of `standard` (given in rank order, best first; for
// Direct in any order), in the students' order; empty where a student gets none. `classes` are
// the next standard's NEWCLASS rows (any order).
QStringList PlaceNextYearClasses(TPromotionType type, const QString& standard, const QList<TPlaceStudent>& students,
                                 const QList<TNewClassRow>& classes, int studentsPerClass);
