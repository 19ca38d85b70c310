#pragma once
// TdmHDay: the holidays of the school (table HOLIDAY, one row per standard and date) as the
// holiday window edits them, one standard at a time, and the generator's runs that add or remove
// weekend days or every day of a period for several standards at once.
//
// The dates a run works on come from SelectHolidayDates, which needs no database: the Fridays,
// Sundays or chosen Saturday weeks of a year, or every day of a period. A run checks the period
// before it writes anything, then inserts (or deletes) the rows of every chosen standard in one
// transaction; a stored row is never changed, so a second run adds nothing.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "framework/DataModule.h"

class DataSource;
class SqlTable;
class TdmMain;

// The ten standards of the holiday table: stored code, window text ("Standard 1" ...), generator
// text ("Std 1" ...) and listing text ("1" ...), in the order the windows list them.
struct THolidayStandard {
  QString Code, Text, ShortText, ListText;
};
const QList<THolidayStandard>& HolidayStandards();

// What a generator run selects.
struct THolidaySelection {
  int Year = 0;                          // the weekend days are those of this year
  bool Friday = false;                   // every Friday: "JUMAAT"
  bool Sunday = false;                   // every Sunday: "AHAD"
  std::array<bool, 5> SaturdayWeeks{};   // the n-th Saturday of each month: "SABTU"
  bool Period = false;                   // every day from From to To (the weekend marks are then off)
  QDate From, To;
  QString Remark;                        // the period's description; empty: the day's name
};

struct THolidayDate {
  QDate Date;
  QString Description;
  bool operator==(const THolidayDate&) const = default;
};

// The Malay name of the date's weekday ("ISNIN" ... "AHAD").
QString MalayDayName(const QDate& d);
// The week of the month a day falls in: (day - 1) div 7 + 1.
inline int WeekOfMonth(const QDate& d) { return (d.day() - 1) / 7 + 1; }
// The longest period a run accepts, in days between its first and last date.
inline constexpr int MaxHolidayPeriod = 90;
// The dates of a selection in date order (a date selected twice appears once, with the first
// description). A period longer than MaxHolidayPeriod throws EQuorvelError "The Period cannot
// exceed 90 days !", a period description longer than the column's 50 characters is refused (never
// cut); a period that ends before it starts selects nothing.
QList<THolidayDate> SelectHolidayDates(const THolidaySelection& s);

class TdmHDay : public TDataModule {
  Q_OBJECT
 public:
  // Opens the main module's HOLIDAY copy and the holiday table (the main module must be connected).
  explicit TdmHDay(TdmMain& main, QObject* owner = nullptr);
  ~TdmHDay() override;

  SqlTable* tblHoliday = nullptr;  // HOLIDAY by STANDARD;HDATE, filtered to the current standard
  DataSource* dsHoliday = nullptr;

  // Shows only the rows of this standard; a new row takes it.
  void SetStandard(const QString& code);
  QString Standard() const { return standard_; }
  // The office's day: the work date chosen at the login.
  QDate Today() const;

  // The generate rule: the second extra right (bit 5) of the holiday window, a supervisor or the
  // service user. The rights row is read now; an unreadable one is no right.
  bool MayGenerate() const;

  // Adds the selected dates that are not holidays yet to every listed standard (codes), in one
  // transaction; answers the rows added. Refused (ERightsError) without the generate rule; a
  // period over the limit throws before anything is written.
  int Generate(const QStringList& standards, const THolidaySelection& s);
  // Deletes the selected dates of every listed standard, whatever their description, in one
  // transaction; answers the rows deleted. The same checks as Generate.
  int Delete(const QStringList& standards, const THolidaySelection& s);

 private:
  void checkRun(const QStringList& standards) const;
  void refresh();
  TdmMain& main_;
  QString standard_;
};
