#pragma once
// Seat numbers (STUDENT.SEQNO): the order the students of a class sit in the registers and
// lists. One rule serves the student window's "Sort" of one class, the re-sort of a standard from
// its result settings and the renumbering of the year end: the current students of the class
// first, 1, 2, 3 ... in the chosen order, then, where asked, those who quit during the year,
// continuing the count. Former students (GYear other than 0) keep their numbers.
#include <QString>

class DbConnection;

// The order of a numbering: by gender (0 none, 1 boys first, 2 girls first) and within it by
// name (main order 0) or by student ID (any other main order). Any other gender order gives
// no order clause (the database's own order).
QString SeatOrderClause(int byGender, int mainOrder);

// Numbers the students of one class in the order of SeatOrderClause: the current ones from 1,
// then, with withQuit, those who quit during the year. Answers how many were numbered. Runs in
// the caller's transaction when there is one, else in its own.
int NumberClassSeats(DbConnection& db, const QString& cls, int byGender, int mainOrder, bool withQuit);

// The seat a student joining a class takes: one after the highest seat of the class's current
// students (those who quit during the year included), 1 for an empty class.
int NextClassSeat(DbConnection& db, const QString& cls);

// Renumbers a standard in one transaction: every student whose class begins with the standard
// loses his number, then each open class whose code begins with the standard (ClassPos order) is
// numbered as NumberClassSeats does. Answers the number of classes numbered. An error rolls every number back.
int RenumberStandardSeats(DbConnection& db, const QString& standard, int byGender, int mainOrder, bool withQuit);

// The intake register (STUNEW, next year's first standard): numbers the new students of one class
// 1, 2, 3 ... in the order of SeatOrderClause. Answers how many were numbered. Runs in the
// caller's transaction when there is one, else in its own.
int NumberIntakeSeats(DbConnection& db, const QString& cls, int byGender, int mainOrder);
