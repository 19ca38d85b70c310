#pragma once
// What the staff-time reports share without a window: their criteria (a teacher range, the types
// and sessions chosen, the dates, the order), the conditions those add to a statement as bound
// values, the teacher types offered, and the descriptions of a teacher's session and position.
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class DbConnection;

struct TTchRepCriteria {
  QString FromCode, ToCode;
  QStringList Types;     // the type letters chosen; none: every type
  QStringList Sessions;  // the session codes chosen; none: every session
  QDate Date;            // the day, or the period's first day
  QDate EndDate;         // the period's last day
  int Order = 0;         // the order's item
  bool ViewAll = false;  // the daily log: every entry, only the teachers who signed
};

// The type list's items and the letters they select: "Guru Besar" G, "Teacher" T, "Staff" S,
// "JuruTeknik" J, "Guard" D.
const QList<QPair<QString, QString>>& TchTypeItems();

// " AND <alias>TchType IN (?, ...)" and " AND <alias>Session IN (?, ...)" for the types and the
// sessions chosen (nothing for none), their values appended to params.
QString TchCondition(const TTchRepCriteria& c, const QString& alias, QVariantList& params);

// "Teacher: From <from> To <to>".
QString TchRangeText(const TTchRepCriteria& c);

// Checks the teacher range ("Teacher ID"); throws EQuorvelError with the range's fault.
void CheckTeacherRange(const TTchRepCriteria& c);

// The descriptions of the sessions (TchSess) and positions (TchPos), read once.
class TTchDescriptions {
 public:
  explicit TTchDescriptions(DbConnection& db);
  QString Session(const QString& code) const { return sessions_.value(code.trimmed()); }
  QString PosTitle(const QString& code) const { return positions_.value(code.trimmed()).first; }
  // The position's OrdNum (0 when none): the sort key of "Position".
  int Position(const QString& code) const { return positions_.value(code.trimmed()).second; }

 private:
  QHash<QString, QString> sessions_;
  QHash<QString, QPair<QString, int>> positions_;
};

// A teacher of a report's teacher list.
struct TTchListRow {
  QString Code, Name, CName, TchType, Session, PosTitle;
  QDate RegDate, QuitDate;
};
// The teachers of the range, types and sessions chosen who had not quit by quitAfter (QDate null or
// after it) and, when regBy is a date, were registered by then; in code order.
std::vector<TTchListRow> TeacherList(DbConnection& db, const TTchRepCriteria& c, const QDate& quitAfter, const QDate& regBy = {});

// The time of an entry as the listings print it: "hh:mm:ss" (the weekly sheet: "hh:mm AM").
QString LogTimeText(const QDateTime& t);
QString WeekTimeText(const QDateTime& t);
