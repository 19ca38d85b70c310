#pragma once
// THemImport, the import of new students from the HEM system: the rows of its table TMurid whose
// standard ("KodTingkatan/Tahun", D1 .. D6) lies in the class range become Student rows, their
// fathers and mothers Parent rows (when no row of that IC is on file), and the rows of its table
// TBantuan SuppTrx rows. The HEM database is reached through the ODBC user data source "Hem".
//
// A HEM pupil whose IC or birth-certificate number a pupil of the school already holds is that
// pupil: he is not added again. Preview reads HEM first and counts, before anything is stored, the
// pupils that are new, already in the school, and already there with data that differ from HEM's
// (his own, his aid entries or a parent's), and names the new pupils whose class (the standard and
// the letter of HEM's class name) the school has no open class of: those are never added. The run then adds the new ones and either brings those
// that differ up to HEM's data (a HEM field left empty never empties what the school holds; the
// class, code, seat, registration number and dates stay the school's) or leaves them as they are.
// An address is fitted into the three lines of 35 characters (FitAddress); what cannot fit is
// named in the notes.
//
// The whole import is one transaction: a row that fails leaves nothing behind. The students are read
// and inserted row by row, each text checked against its column first, so a row the school
// cannot store (too long, a NUL character, text the source could not decode) stops the import at
// once with the HEM student and field named. Each student is
// inserted under a temporary code; at the end only the students this import inserted get their
// codes, counted from the starting ID through the open classes of the standards in class-position
// order (then any other class), and their sequence numbers after the class's own, in the order
// the standard's result settings give (by name, or by sex and name). A new code that some student
// already has stops the import.
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include "framework/Session.h"

class DbConnection;
class QSqlQuery;
class QSqlRecord;
class TNulFields;

// Opens the ODBC user data source "Hem" (another name only where a caller must reach another
// source) under the connection name given; any failure gives
// ODBC User data source "Hem" not found !
QSqlDatabase OpenHemDataSource(const QString& connectionName, const QString& dataSource = QStringLiteral("Hem"));

struct THemImportCriteria {
  QString FromClass, ToClass;
  QString StartID;  // the first new student code
};

// What HEM holds for the class range, against the school (THemImport::Preview).
struct THemPreview {
  int Rows = 0;           // HEM rows of the range
  int New = 0;            // pupils the school does not hold
  int There = 0;          // pupils the school holds already
  int Differ = 0;         // of those, with data that differ from HEM's
  int Repeated = 0;       // rows of a pupil an earlier row of HEM already gave
  int ParentsDiffer = 0;  // parents on file whose data differ from HEM's
  // New pupils of a class the school does not have open: never added ("160101-08-1002 BETA in 4C").
  QStringList NoClass;
  bool Changes() const { return New > 0 || Differ > 0 || ParentsDiffer > 0; }
};

// What to do with a pupil (or parent) the school holds whose data differ from HEM's.
enum class THemExisting { Leave, Update };

// An address fitted into three lines of at most `width` characters: split at commas, a part
// longer than a line split again at blanks, parts joined again (", ") where lines are short.
// `Left` is what could not fit (empty when all did).
struct THemAddress {
  QStringList Lines;  // always three
  QString Left;
};

class THemImport {
 public:
  // The session is the login's: a run needs the right of the text-file import and export window.
  THemImport(DbConnection& school, QSqlDatabase hem, TSessionInfo session);

  // The class range's fault, or the missing starting ID; empty when the import may run.
  static QString Check(const THemImportCriteria& c);
  // The class range's fault alone: what HEM is counted with before any pupil is added.
  static QString CheckClasses(const THemImportCriteria& c);
  // The order of the students in their classes, by the RESULTDEF row of the first standard at or
  // after the start class's: " ORDER BY Name", " ORDER BY Sex DESC, Name", " ORDER BY Sex, Name"
  // or nothing.
  QString OrderClause(const QString& fromClass) const;
  // "Import HEM from Class 1A to 6Z ? ( ORDER BY Name )"
  QString Question(const THemImportCriteria& c) const;
  // Reads HEM's rows of the range and counts them against the school; stores nothing.
  THemPreview Preview(const THemImportCriteria& c);
  // The question with the counts of the preview, and what each answer does.
  QString Question(const THemImportCriteria& c, const THemPreview& p) const;
  // Runs the import; answers the number of students inserted. Throws on any failure, after
  // rolling everything back.
  int Run(const THemImportCriteria& c, THemExisting existing = THemExisting::Leave);
  // What the last run did: "Pupils added: 3 (S0100 to S0102)." and so on, one line each.
  QStringList Summary() const;
  int Added() const { return static_cast<int>(newCodes_.size()); }
  const QStringList& UpdatedCodes() const { return updated_; }
  int Left() const { return left_; }
  int ParentsUpdated() const { return parentsUpdated_; }
  int ParentsAdded() const { return parentsAdded_; }
  // The addresses of the last run that did not fit their three lines, each with what was left out.
  const QStringList& AddressNotes() const { return addressNotes_; }

  // The codes the last run gave, in the order given (for the caller's message).
  const QStringList& NewCodes() const { return newCodes_; }
  // The HEM pupils the last run did not add for want of an open class of theirs in the school,
  // each with his class ("Not added, as the school has no class of theirs: ..."); empty when none.
  QStringList UnknownClassNotes() const;
  // The line naming the pupils of a class the school does not have, for a question or a summary.
  static QString NoClassLine(const QStringList& pupils);

  // The pupils of the last run whose HEM texts hold letters Malay, Chinese and Tamil writing do not
  // use (what a data source gives for bytes it could not decode), each with the HEM fields to
  // check; empty when none.
  QStringList TextNotes() const;
  // What the clerk should know of the pupils' starting date: the work date they were given when the
  // school has no semester start yet and HEM gave no entry date; empty otherwise.
  QString RegDateNote() const { return workDateGiven_ ? regDateNote_ : QString(); }
  // The HEM codes the school's code tables have no code for: what was left empty or kept.
  QStringList UnmappedCodeNotes() const;
  // An IC or birth-certificate number as it identifies a person: its letters and digits, in
  // capitals ("150523-10-5893" and "150523105893" are one number).
  static QString IdKey(const QString& id);

  // An address fitted into the three address lines of 35 characters.
  static THemAddress FitAddress(const QString& address, int width = 35);

 private:
  // One value of a row as it goes to a column of the school, with the HEM field it came from (none
  // for what the import makes itself: only a HEM text is checked).
  // `given` is false where HEM left the field empty: such a value never replaces what the school
  // holds. `keep` marks a column that stays the school's for a pupil already there.
  struct ColumnValue {
    ColumnValue(const char* c, QVariant v, QString s = {}, bool g = true, bool k = false)
        : column(c), value(std::move(v)), source(std::move(s)), given(g), keep(k) {}
    const char* column;
    QVariant value;
    QString source;
    bool given = true;
    bool keep = false;
  };
  enum class Mode { Preview, Leave, Update };
  // Checks each HEM text against its column (EQuorvelError naming the field).
  void check(const QString& table, const QList<ColumnValue>& values);
  // Inserts a row after checking it.
  void insertChecked(const QString& table, const QList<ColumnValue>& values);
  // The values HEM gives that differ from the row the key names (the keep columns aside).
  QList<ColumnValue> differing(const QString& table, const QString& keyColumn, const QString& key,
                               const QList<ColumnValue>& values);
  void update(const QString& table, const QString& keyColumn, const QString& key, const QList<ColumnValue>& values);
  QString mapped(const QString& table, const QString& column, const QVariant& smm);
  QString nextTempCode(QString& counter);
  // One pass over HEM's rows of the range: counts them (Preview) or imports them.
  int pass(const THemImportCriteria& c, Mode mode, THemPreview* preview);
  // One HEM student: inserted with his parents and aid rows under a new temporary code (returned),
  // or, when the school holds him, compared and brought up to HEM's data as the mode says.
  QString importRow(const QSqlRecord& r, const QVariant& regDate, QString& counter, QSqlQuery& aid, const TNulFields& aidNuls,
                    Mode mode, THemPreview* preview);
  QList<ColumnValue> studentValues(const QSqlRecord& r, const QString& code, const QVariant& regDate, const QString& cls);
  QList<ColumnValue> parentValues(const QSqlRecord& r, const QString& icNo, bool father);
  // The parent: inserted when not on file; when on file with data that differ, counted (and
  // updated when the mode says). A parent of a pupil left as he is (store false) is neither added
  // nor changed.
  void handleParent(const QSqlRecord& r, const QString& icNo, bool father, Mode mode, bool store, THemPreview* preview);
  // The pupil of the school a HEM row is (his code), or empty.
  QString existingPupil(const QSqlRecord& r) const;
  void remember(const QSqlRecord& r, const QString& code);
  // A parent's IC number as HEM gives it, as the school keeps it when it holds him already.
  QString parentIc(const QString& hem) const;
  QString fitted(const QString& address, const QString& field, const QString& who, QStringList& lines);
  void renumber(const THemImportCriteria& c, const QStringList& imported);
  DbConnection& db_;
  QSqlDatabase hem_;
  TSessionInfo session_;
  QStringList newCodes_;
  QStringList newClasses_;  // the class of each new code, in the same order
  QString regDateNote_;
  bool workDateGiven_ = false;  // a pupil added without HEM's entry date got the date of the note
  QStringList rowSuspects_;                           // the HEM fields of the row being imported
  QSet<QString> cutFields_;                           // its HEM fields the data source cut at a NUL
  QList<std::pair<QString, QStringList>> suspects_;   // pupil code -> HEM fields to check
  QHash<QString, QString> finalCode_;                 // temporary code -> the code given
  QHash<QString, QHash<QString, int>> lengths_;  // text column lengths by table
  QHash<QString, QString> pupilById_;             // IC or birth-certificate number (IdKey) -> pupil code
  QHash<QString, QPair<QString, QString>> pupilIds_;  // pupil code -> his IC and birth-certificate number as kept
  QHash<QString, QString> parentByKey_;           // a parent's IC number (IdKey) -> as the school keeps it
  QMap<QString, QSet<QString>> unmapped_;         // HEM codes no code of the school's tables stands for, by table
  QSet<QString> leavers_;                         // codes of pupils who have left the school
  QSet<QString> parentsSeen_;                     // parents met in this pass
  QSet<QString> newPupils_;                       // the (temporary) codes of the pupils this pass adds
  QStringList updated_;                           // codes of pupils brought up to HEM's data
  QStringList leftLeavers_;                       // HEM pupils who are pupils that left the school
  QStringList noClass_;                           // new HEM pupils of a class the school does not have
  QHash<QString, bool> openClass_;                // class code -> an open class of the school
  int repeated_ = 0;                              // rows repeating a pupil an earlier row added
  int left_ = 0;                                  // pupils already there, left as they were
  int parentsUpdated_ = 0;
  int parentsAdded_ = 0;
  QStringList addressNotes_;
};
