/*
 * Ends a school year in the database. ProcessYearEnd checks that the year can be closed,
 * calculates the results if asked, makes an archive copy and then runs the steps from history to
 * purge in one transaction. The order of the steps carries meaning: histories are built from the
 * yearly tables before purge empties them, and seats are renumbered after promotion and intake
 * have settled the classes. Results and archive lie outside the transaction and outlast a
 * rollback; done_ records which stages were reached, and StoppedMessage words its answer from it.
 */
#include "kdYearEndDm.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <array>

#include "framework/ProcessRun.h"
#include "framework/kvStdFuc.h"
#include "framework/CcMarks.h"
#include "framework/RankTables.h"
#include "framework/ResultCalc.h"
#include "framework/SeatNumbers.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "framework/kvMarkFuc.h"
#include "framework/kvReadFuc.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/db/StatementPulse.h"
#include "shell/DbBackup.h"
#include "shell/UserLock.h"

namespace {

// The yearly tables emptied at the end, in this order (the history tables are never among them).
const char* const kPurgedTables[] = {
    "StuNew",   "MarkSh",   "MarkShD",   "Absent",    "AbsentD",   "StuCome",   "StuComeD",  "StuGrow",
    "StuGrowD", "StuFee",   "StuFeeD",   "StuRank1",  "StuRank2",  "StuRank3",  "StuTsRnk1", "StuTsRnk2",
    "StuTsRnk3", "StuTsRnk4", "StuTsRnk5", "StuTsRnk6", "OmitRnk",  "Holiday",   "ReadNm",    "ReadBk"};
// purge empties these after the reading history. MarkCcD and StuSegkD supply the co-curriculum and
// fitness histories, so they must not be emptied before those steps have read them.
const char* const kPurgedTables2[] = {"HeadCnt", "HeadCntD", "MarkCc", "MarkCcD", "ExAbs",
                                      "ExAbsD",  "StuSegk",  "StuSegkD", "TrxLog", "MarkLog"};

// The STUNEW columns a new student takes into STUDENT (all but Relative).
const QString kIntakeColumns = QStringLiteral(
    "Code, Name, CName, SeqNo, Class, Sex, Race, Religion, Nation, Country, BDate, BArea, BCert, IcNo, RegDate, "
    "RegStd, HAddr1, HAddr2, HAddr3, PosCod, District, State, HTel, Remark, SGroup, Distance, DistceKM, HealthRem, "
    "GuardType, Income, GIcNo, FIcNo, MIcNo, ChildNo, Yatim, OKU, OKUCard, OKUCat, BloodType");

// Accepts the plain digits 0 to 9 and no other digit characters; an empty text gives false, so
// callers can pass a blank class.
bool StartsWithDigit(const QString& s) { return !s.isEmpty() && s[0] >= u'0' && s[0] <= u'9'; }

// Padding blanks would make equal codes differ as hash keys and in comparisons, so codes read from
// the database pass through here. A null value becomes an empty text.
QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }

// "a, b and c" of at most ten names, "..." after them when there are more.
QString NameList(QStringList names) {
  // Duplicates go first, so the limit counts different names. The names are joined by commas
  // alone: twelve names give the first ten followed by three dots.
  names.removeDuplicates();
  const bool more = names.size() > 10;
  if (more) names = names.mid(0, 10);
  return names.join(QStringLiteral(", ")) + (more ? QStringLiteral(" ...") : QString());
}

// The archive copy's name: the database file's stem, the year and ".fdb", in `folder` (with its
// separator) or beside the database.
QString ArchivePath(const QString& databasePath, const QString& folder, int year) {
  // Both kinds of separator are looked for. When there is neither, lastIndexOf gives -1 and the
  // cut becomes 0, so the whole path counts as the file name.
  const qsizetype cut = std::max(databasePath.lastIndexOf(u'/'), databasePath.lastIndexOf(u'\\')) + 1;
  const QString dir = folder.isEmpty() ? databasePath.left(cut)
                                       : (folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/');
  QString name = databasePath.mid(cut);
  // A dot at position 0 belongs to the name and is kept. For C:\data\school.fdb, the year 2024 and
  // no folder the result is C:\data\school2024.fdb.
  if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0) name.truncate(dot);
  return dir + name + QString::number(year) + QStringLiteral(".fdb");
}

}  // namespace

// The year end date is read here already, so the window can show it and decide about its Start
// button before a run begins.
TdmYearEnd::TdmYearEnd(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmYearEnd"));
  if (SysMem) LockFolder = SysMem->LockFolder;
  ReadYearEndDate();
}

TdmYearEnd::~TdmYearEnd() = default;

QDate TdmYearEnd::WorkDate() const { return main_.Session.WorkDate; }

void TdmYearEnd::ReadYearEndDate() {
  // The date is cleared first, so a value from an earlier read does not survive a lost connection.
  // A null EnDate2 also gives an invalid date, which CheckReady refuses.
  yearEndDate_ = QDate();
  if (!Db().Connected()) return;
  yearEndDate_ = Db().Scalar(QStringLiteral("SELECT FIRST 1 EnDate2 FROM SysConfig")).toDate();
}

// The student's next-year class counts only when it leads to a higher standard. From 2B, a next
// class of 3A is taken as it is; an empty one or 2C is passed over, and the student goes to the
// standard IncrementCode gives after 2, keeping the last character B.
QString TdmYearEnd::PromotedClass(const QString& cls, const QString& newClass) {
  const QString standard = cls.left(1);
  if (!newClass.isEmpty() && StartsWithDigit(newClass) && StartsWithDigit(standard) &&
      newClass.left(1).toInt() > standard.toInt())
    return newClass;
  return IncrementCode(standard, 1) + cls.right(1);
}

QString TdmYearEnd::PromotedClassDesc(const QString& oldClass, const QString& oldDesc, const QString& newClass) {
  static const QStringList words{QStringLiteral("Satu"), QStringLiteral("Dua"), QStringLiteral("Tiga"),
                                 QStringLiteral("Empat"), QStringLiteral("Lima"), QStringLiteral("Enam")};
  const int from = oldClass.left(1).toInt(), to = newClass.left(1).toInt();
  // The old description is reused only when both standards lie between 1 and 6 and the rest of the
  // code is the same, as from 2B to 3B. From 2B to 3A the text at the end applies and gives "Tahun
  // 3A".
  if (!oldDesc.isEmpty() && from >= 1 && from <= 6 && to >= 1 && to <= 6 && oldClass.mid(1) == newClass.mid(1)) {
    // A digit is tried before the word, and just its first occurrence is replaced. Replacing one
    // character is enough, because the range test above limits the standard to a single digit.
    QString desc = oldDesc;
    // "1 Bestari" -> "2 Bestari", "1B" -> "2B", "Satu Bestari" -> "Dua Bestari".
    if (const int at = desc.indexOf(QString::number(from)); at >= 0)
      return desc.replace(at, 1, QString::number(to));
    // The word list starts at index 0, hence the minus one. A word written in capitals stays in
    // capitals, so "SATU BESTARI" becomes "DUA BESTARI".
    const QString& word = words[from - 1];
    if (desc.startsWith(word, Qt::CaseInsensitive)) {
      QString next = words[to - 1];
      if (desc.left(word.size()) == word.toUpper()) next = next.toUpper();
      return next + desc.mid(word.size());
    }
  }
  return QStringLiteral("Tahun ") + newClass;
}

// The percentage is cut to a whole number: 3 of 8 gives 37. A total of 0 counts as finished, which
// also avoids a division by zero. Step and status travel in one text, separated by a line break.
void TdmYearEnd::progress(const QString& step, const QString& status, int done, int total) const {
  if (OnProgress) OnProgress(total > 0 ? done * 100 / total : 100, step + u'\n' + status);
}

// ProcessYearEnd calls this before each part of the transaction, with the numbers 7 to 16; without
// a handler nothing happens.
void TdmYearEnd::step(int number) {
  if (OnStep) OnStep(number);
}

// Writes nothing and throws at the first kind of problem it finds, naming the students or
// standards concerned. The date is read again because the setup may have changed since the window
// was opened.
void TdmYearEnd::CheckReady() {
  DbConnection& db = Db();
  ReadYearEndDate();
  if (!yearEndDate_.isValid())
    throw EQuorvelError(QStringLiteral("Last School Date not set ! Please check against the Default Setup."));

  // Nobody else: no lock file but this user's held by a running program, and on a server no
  // other attachment but this login's; the message says who is there and how long idle.
  if (const QString others = OthersLoggedInMessage(db, main_.Session); !others.isEmpty()) throw EQuorvelError(others);

  // The students the promotion places (current, not quit): their classes and next-year classes
  // must name standards.
  QStringList badClass, badNewClass;
  // Only standards that have current students are collected, so a standard without pupils needs no
  // result setting.
  QSet<QString> standards;
  {
    QSqlQuery q = db.Execute(QStringLiteral(
        "SELECT Code, Class, NewClass FROM Student WHERE GYear=0 AND QDate IS NULL ORDER BY Class, SeqNo, Code"));
    while (q.next()) {
      const QString code = Trimmed(q.value(0)), cls = Trimmed(q.value(1)), next = Trimmed(q.value(2));
      // A student without a proper class is reported once and skipped, so the tests below can rely
      // on a leading digit. A blank class fails here as well.
      if (!StartsWithDigit(cls)) {
        badClass << code;
        continue;
      }
      standards.insert(cls.left(1));
      // Students of standard 6 leave, so their next class is not looked at. A blank next class is
      // accepted, because PromotedClass then works from the present class.
      if (cls.left(1) != u"6" && !next.isEmpty() && !StartsWithDigit(next)) badNewClass << code + QStringLiteral(" (") + next + u')';
    }
  }
  if (!badClass.isEmpty())
    throw EQuorvelError(QStringLiteral("These students are not in a class of a standard: %1 !\n"
                                       "Please correct their class before the Year End Process.")
                            .arg(NameList(badClass)));
  if (!badNewClass.isEmpty())
    throw EQuorvelError(QStringLiteral("The Next Year Class of these students is not a class of a standard: %1 !\n"
                                       "Please correct it before the Year End Process.")
                            .arg(NameList(badNewClass)));
  QStringList missing;
  for (const QString& s : standards)
    if (!RecordExists(db, QStringLiteral("ResultDef"), QStringLiteral("Standard=?"), {s})) missing << s;
  // The set has no fixed order, so the list is sorted to make the message read the same each time.
  missing.sort();
  if (!missing.isEmpty())
    throw EQuorvelError(QStringLiteral("No Result Setting for Standard %1 !\n"
                                       "Please define it before the Year End Process: Setup > Standard Maintenance > "
                                       "Result Default > Generate ALL.")
                            .arg(missing.join(QStringLiteral(", "))));

  // intake skips the IDs of students who were current, but an ID held by a former student would
  // reach its INSERT. Such IDs are therefore refused before anything is changed.
  QStringList taken;
  {
    QSqlQuery q = db.Execute(QStringLiteral(
        "SELECT n.Code FROM StuNew n WHERE EXISTS (SELECT 1 FROM Student s WHERE s.Code=n.Code AND s.GYear<>0) "
        "ORDER BY n.Code"));
    while (q.next()) taken << Trimmed(q.value(0));
  }
  if (!taken.isEmpty())
    throw EQuorvelError(QStringLiteral("These new student IDs belong to former students: %1 !\n"
                                       "Please change them before the Year End Process.")
                            .arg(NameList(taken)));
}

// Works in three stages: the results, the archive copy and the transaction. An error in the last
// one is thrown again with the advice to restore in front, while EAbort passes unchanged so that
// the window can tell a stop from a failure.
TdmYearEnd::TYearEndRun TdmYearEnd::ProcessYearEnd(bool calculateResults) {
  DbConnection& db = Db();
  RequireProcessRight(db, main_.Session, QStringLiteral("frmYearEnd"));
  const TProcessRun running(db, main_.Session, QStringLiteral("The Year End Process"),
                            calculateResults ? QStringList{QStringLiteral("the results calculation"),
                                                           QStringLiteral("the year end itself (the students' histories, "
                                                                          "their promotion and the new year)")}
                                             : QStringList{QStringLiteral("the year end")});
  // Cleared before the checks, so that Completed and StoppedMessage do not answer from an earlier
  // run when CheckReady throws.
  done_ = {};
  CheckReady();
  // The year comes from the last school date and not from the clock: with a date in November 2024,
  // a run in January 2025 still writes its histories for 2024.
  const int year = yearEndDate_.year();

  if (calculateResults) {
    // The lowest and highest code make the calculation cover the classes on file. With an empty
    // Class table MIN is null, the calculation is skipped and done_.Results stays false.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT MIN(Code), MAX(Code) FROM Class"));
    if (q.next() && !q.value(0).isNull()) {
      CalculateResults(main_, Trimmed(q.value(0)), Trimmed(q.value(1)), year, 2, OnProgress);
      done_.Results = true;
    }
  }

  TYearEndRun run;
  progress(QStringLiteral("Archive copy......"), db.Target().path, 0, 1);
  // Worked out before the try block, so the error message can name the wanted file even when no
  // copy came about.
  const QString wanted = ArchivePath(db.Target().path, ArchiveFolder, year);
  try {
    // The copy is taken after the results are stored and before the transaction starts, so it
    // holds the school with its marks and with the students still in their old classes.
    run.Archive = CopyOpenDatabase(db, wanted);
    done_.Archive = run.Archive;
    progress(QStringLiteral("Archive copy......"), run.Archive, 1, 1);
  } catch (const EQuorvelError& e) {
    throw EQuorvelError(QStringLiteral("The archive copy %1 could not be made, so the Year End Process was not "
                                       "started and nothing was changed.\n\n%2")
                            .arg(wanted, e.Message()),
                        e.Details());
  }

  try {
    TransactionGuard guard(db);
    // The co-curriculum marks of the year's classes, read before anyone is promoted.
    const QList<TCcHistory> cc = CoCurriculumHistory(year);
    // These codes must be taken before history runs, because it gives the leaving students a
    // GYear. intake needs them too: the ID of a student who leaves in this run is still on file
    // and cannot be inserted again.
    QStringList current;
    {
      QSqlQuery q = db.Execute(QStringLiteral("SELECT Code FROM Student WHERE GYear=0"));
      while (q.next()) current << Trimmed(q.value(0));
    }
    step(7);
    history(year, run);
    step(8);
    reading(year);
    step(9);
    books();
    step(10);
    readingPartners();
    step(11);
    coCurriculum(cc);
    step(12);
    fitness();
    step(13);
    run.Admitted = intake(current);
    // The intake is in place and the promotion done by now, so the new seats are given to the
    // classes as they will be next year.
    step(14);
    renumber();
    step(15);
    progress(QStringLiteral("Mentor......"), QString(), 0, 1);
    // The mentor rows follow their students into the new classes, so this has to come after the
    // promotion. A row without a current student gets an empty class, and purge deletes it in the
    // next step.
    db.ExecuteNonQuery(QStringLiteral(
        "UPDATE Mentor m SET Class=COALESCE((SELECT s.Class FROM Student s WHERE s.Code=m.StuID AND s.GYear=0), '')"));
    step(16);
    purge(year);
    guard.Commit();
    // Set directly after the commit. If the refresh below is interrupted by EAbort, the window
    // sees from this flag that the year end is stored and does not report it as stopped.
    done_.Completed = true;
  } catch (const EAbort&) {
    // By the time a handler runs, the guard has gone out of scope without a commit. This handler
    // stands before the general ones so that a stop keeps its own type.
    throw;
  } catch (const EQuorvelError& e) {
    throw EQuorvelError(QStringLiteral("Year End Process Error ! Please Restore back your data.\n\n") + e.Message(),
                        e.Details());
  } catch (const std::exception& e) {
    throw EQuorvelError(QStringLiteral("Year End Process Error ! Please Restore back your data.\n\n") +
                        QString::fromLocal8Bit(e.what()));
  }
  {
    // Done and stored: a Cancel pressed now stops nothing.
    const StatementPulse done([] {}, [] {});
    // The refresh stands outside the try block, so an error here does not carry the advice to
    // restore the data, which is already stored.
    main_.RefreshDataSets();
  }
  progress(QStringLiteral("Year End Process Completed."), QString(), 1, 1);
  return run;
}

// The text follows from done_, so it has to be asked for before another run clears the flags.
QString TdmYearEnd::StoppedMessage() const {
  QString text = QStringLiteral("Year End Process Stopped. ");
  text += done_.Results ? QStringLiteral("The year's results were calculated and stored, and are kept; the year end "
                                         "itself was not done: the students, their classes and the year's entries are "
                                         "as they were before.")
                        : QStringLiteral("Nothing was changed: the school is as it was before.");
  if (!done_.Archive.isEmpty())
    text += QStringLiteral("\nThe archive copy %1 was made and stays.").arg(done_.Archive);
  return text;
}

// Step 7: the yearly history of every current student, then the promotion, or the leaving of
// standard-6 students and of those who quit during the year.
void TdmYearEnd::history(int year, TYearEndRun& run) {
  DbConnection& db = Db();
  const QString title = QStringLiteral("Append to history......");
  struct TRow {
    QString Code, Class, NewClass;
    int SeqNo;
    bool Quit;
  };
  // The students are read into memory in full before the loop starts, because the loop updates the
  // same table and the class it is sorted by.
  QList<TRow> rows;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, SeqNo, Code, QDate, NewClass FROM Student WHERE GYear=0 "
                                            "ORDER BY Class, SeqNo, Code"));
    while (q.next())
      rows.append({Trimmed(q.value(2)), Trimmed(q.value(0)), Trimmed(q.value(4)), q.value(1).toInt(), !q.value(3).isNull()});
  }
  QHash<QString, QString> formTeachers;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, FormTch FROM Class"));
    while (q.next()) formTeachers.insert(Trimmed(q.value(0)), Trimmed(q.value(1)));
  }
  QStringList columns{QStringLiteral("StuID"), QStringLiteral("SmesYear"), QStringLiteral("Class"), QStringLiteral("SeqNo"),
                      QStringLiteral("FormTch")};
  // The columns follow the order in which the ranks lambda appends its values: mark, class
  // position, standard position. With 5 leading columns, 6 tests and 3 periods there are 5 + 18 +
  // 9 = 32, and the question marks are counted from this list.
  for (int t = 1; t <= 6; ++t) columns << QStringLiteral("Mark%1").arg(t) << QStringLiteral("CRankT%1").arg(t) << QStringLiteral("SRankT%1").arg(t);
  for (int s = 1; s <= 3; ++s) columns << QStringLiteral("MarkS%1").arg(s) << QStringLiteral("CRankS%1").arg(s) << QStringLiteral("SRankS%1").arg(s);
  const QString insert = QStringLiteral("INSERT INTO StuHisM (%1) VALUES (%2)")
                             .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','));

  // What each student's lines need, read once: the ranking tables, the histories of the year
  // already written and the classes on file.
  const TResultRanks ranking = TResultRanks::Load(db);
  // written holds the students who already have a row for the year, so their history is not
  // entered twice; they are still promoted or marked as leaving below. classes grows as the
  // promotion creates new ones.
  QSet<QString> written, classes;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID FROM StuHisM WHERE SmesYear=?"), {year});
    while (q.next()) written.insert(Trimmed(q.value(0)));
  }
  for (const auto& [code, formTch] : formTeachers.asKeyValueRange()) classes.insert(code);

  int done = 0;
  for (const TRow& r : rows) {
    progress(title, QStringLiteral("Class: ") + r.Class + QStringLiteral(", Student ID: ") + r.Code, done++, int(rows.size()));
    if (!written.contains(r.Code)) {
      // Class and seat come from the list read at the start, so the history shows the old place. A
      // class that is not on file gives an empty form teacher.
      QVariantList values{r.Code, year, r.Class, r.SeqNo, formTeachers.value(r.Class)};
      auto ranks = [&](const TRankTable& table) {
        const TRankTable::TPosition p = table.Of(r.Code);
        values << p.Mark << p.Cls << p.Std;
      };
      // The marks and positions of the six tests, then of the two semesters and the year.
      for (const TRankTable& t : ranking.Tests) ranks(t);
      for (const TRankTable& t : ranking.Periods) ranks(t);
      db.ExecuteNonQuery(insert, values);
      written.insert(r.Code);
    }
    // The history above is written for leavers as well; from here the ways part. Students who have
    // not quit and are below standard 6 move up, and the others become former students.
    if (!r.Quit && r.Class.left(1) != u"6") {
      const QString target = PromotedClass(r.Class, r.NewClass);
      db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET Class=? WHERE Code=?"), {target, r.Code});
      if (!classes.contains(target)) {
        // A class the promotion makes: described as its pupils' old class, with the new standard,
        // and placed after the standard's classes on file.
        const QString oldDesc = Trimmed(db.Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {r.Class}));
        // The position is one after the highest in the target standard: with a highest ClassPos of
        // 5 the new class gets 6, and in a standard without classes the null result leads to 1.
        const QVariant lastPos =
            db.Scalar(QStringLiteral("SELECT MAX(ClassPos) FROM Class WHERE ClassStd=?"), {target.left(1)});
        db.ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, 0)"),
                           {target, PromotedClassDesc(r.Class, oldDesc, target), target.left(1),
                            lastPos.isNull() ? 1 : lastPos.toInt() + 1});
        // Remembering the new class keeps the next pupil with the same target from inserting it a
        // second time.
        classes.insert(target);
      }
      ++run.Promoted;
    } else {
      // A student who quit during the year keeps the recorded quit date, while a standard-6
      // student gets the year end date. Both receive the year as GYear, which takes them out of
      // the later queries for GYear=0.
      if (r.Quit)
        db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET GYear=? WHERE Code=?"), {year, r.Code});
      else
        db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET GYear=?, QDate=? WHERE Code=?"), {year, yearEndDate_, r.Code});
      ++run.Left;
    }
  }
}

// Step 8: the year's reading points of each student (READNMH), written once per student and year.
// A student who read in two classes during the year gets the points of both: his sums are added up
// over the classes, and the row names the class he read in last. A row of the year stored before
// the year end (typed in the reading history) is left as it is.
void TdmYearEnd::reading(int year) {
  DbConnection& db = Db();
  const QString title = QStringLiteral("Project Nilam......");
  struct TRow {
    QString Class, StuID, LastPeriod;
    TNilamRecordSums Sums;
  };
  QList<TRow> rows;  // one per student, in the order of his first class
  {
    // Maps a student to a position in rows. A position stays valid when the list grows, which a
    // pointer to an element might not.
    QHash<QString, qsizetype> at;
    QSqlQuery q = db.Execute(QStringLiteral(
        "SELECT Class, StuID, MAX(YyMmW), SUM(R1_10), SUM(R1_20), SUM(R1_30), SUM(R1_40), SUM(R1_50), SUM(G1), "
        "SUM(G2), SUM(G3), SUM(G4), SUM(G5) FROM ReadNm GROUP BY Class, StuID ORDER BY Class, StuID"));
    while (q.next()) {
      const QString cls = Trimmed(q.value(0)), stu = Trimmed(q.value(1)), last = Trimmed(q.value(2));
      auto it = at.constFind(stu);
      if (it == at.cend()) {
        it = at.insert(stu, rows.size());
        rows.append({cls, stu, last, {}});
      }
      TRow& r = rows[*it];
      // The periods are compared as text, which follows time because they begin with the year and
      // then the month. With 24031 in class 2A and 24102 in 2B the row names 2B; a tie keeps the
      // class that came first.
      if (last > r.LastPeriod) {
        r.Class = cls;
        r.LastPeriod = last;
      }
      // The query returns the five R sums in columns 3 to 7 and the five G sums in columns 8 to
      // 12. A null sum counts as 0.
      for (std::size_t i = 0; i < 5; ++i) {
        r.Sums.R[i] += q.value(3 + int(i)).toInt();
        r.Sums.G[i] += q.value(8 + int(i)).toInt();
      }
    }
  }
  int done = 0;
  for (const TRow& r : rows) {
    progress(title, QStringLiteral("Student ID: ") + r.StuID, done++, int(rows.size()));
    if (RecordExists(db, QStringLiteral("ReadNmH"), QStringLiteral("StuID=? AND RdYear=?"), {r.StuID, year})) continue;
    // The points are worked out once from the sums of all the student's classes, not for each
    // class and then added.
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO ReadNmH (StuID, RdYear, Class, TotalRG) VALUES (?, ?, ?, ?)"),
                       {r.StuID, year, r.Class, NilamPoints(r.Sums)});
  }
}

namespace {
// A standard's reading settings: whether it has any, and its page counting.
struct TNilamSettings {
  // Looking up a missing standard gives a default value, so this flag tells a standard without
  // settings from one whose page settings are 0.
  bool Defined = false;
  int CntPage = 0;
  int PageTot = 0;
};
QHash<QString, TNilamSettings> ReadNilamSettings(DbConnection& db) {
  QHash<QString, TNilamSettings> out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Standard, CntPage, PageTot FROM NilamDef"));
  while (q.next()) out.insert(Trimmed(q.value(0)), {true, q.value(1).toInt(), q.value(2).toInt()});
  return out;
}
}  // namespace

// Step 9: the books each student read in a year (READBKH), by language and kind; a standard that
// counts pages turns them into books. Added to the student's row of that year when there is one.
void TdmYearEnd::books() {
  DbConnection& db = Db();
  const QString title = QStringLiteral("Project Nilam (Jauhari)......");
  const QHash<QString, TNilamSettings> nilam = ReadNilamSettings(db);
  // This order has to match the columns of the query below, because Sums is filled by position and
  // its values are bound to the columns in the same sequence.
  static const char* const kCounts[] = {"Mal_Bk", "Chi_Bk", "Ing_Bk", "Oth_Bk", "Mal_nBk", "Chi_nBk", "Ing_nBk", "Oth_nBk"};
  struct TGroup {
    QString Class, StuID;
    int Year = 0;
    std::array<int, 8> Sums{};
  };
  QList<TGroup> groups;
  {
    // Rows are grouped by comparing each with the last group alone, which works because the sort
    // brings the rows of one class, student and year together.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, StuID, YyMmW, Mal_Bk, Chi_Bk, Ing_Bk, Oth_Bk, Mal_nBk, Chi_nBk, "
                                            "Ing_nBk, Oth_nBk FROM ReadBk ORDER BY Class, StuID, YyMmW"));
    // As long as open is false the last group is not looked at, so the first row does not read
    // from an empty list.
    bool open = false;
    while (q.next()) {
      const QString cls = Trimmed(q.value(0)), stu = Trimmed(q.value(1));
      // The first two characters of the period are the year, so a period starting with 24 belongs
      // to 2024. The year is taken from the entry and not from the year end date.
      const int y = (QStringLiteral("20") + Trimmed(q.value(2)).left(2)).toInt();
      if (!nilam.value(cls.left(1)).Defined) {
        open = false;
        continue;
      }
      if (!open || groups.last().Class != cls || groups.last().StuID != stu || groups.last().Year != y) {
        groups.append({cls, stu, y, {}});
        open = true;
      }
      for (std::size_t i = 0; i < 8; ++i) groups.last().Sums[i] += q.value(3 + int(i)).toInt();
    }
  }
  QStringList set, cols;
  for (const char* c : kCounts) {
    // For the first column this gives Mal_Bk=Mal_Bk+?, so an update adds to the stored count
    // instead of replacing it.
    set << QStringLiteral("%1=%1+?").arg(QLatin1String(c));
    cols << QLatin1String(c);
  }
  const QString update = QStringLiteral("UPDATE ReadBkH SET %1 WHERE StuID=? AND RdYear=?").arg(set.join(u','));
  const QString insert = QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Class, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                             .arg(cols.join(u','));
  int done = 0;
  for (const TGroup& g : groups) {
    progress(title, QStringLiteral("Class: ") + g.Class + QStringLiteral(", Student ID: ") + g.StuID, done++, int(groups.size()));
    const TNilamSettings s = nilam.value(g.Class.left(1));
    QVariantList counts;
    // The conversion is applied to the total of the group and not to each period, so pages read
    // over several weeks count together.
    for (const int n : g.Sums) counts << PagesToBooks(n, s.CntPage, s.PageTot);
    // The update has its eight counts before the two keys, and the insert has three leading values
    // before the counts, hence the two ways of joining the lists. A student with two classes in a
    // year forms two groups, and the second is added to the row the first one made.
    if (RecordExists(db, QStringLiteral("ReadBkH"), QStringLiteral("StuID=? AND RdYear=?"), {g.StuID, g.Year}))
      db.ExecuteNonQuery(update, counts + QVariantList{g.StuID, g.Year});
    else
      db.ExecuteNonQuery(insert, QVariantList{g.StuID, g.Year, g.Class} + counts);
  }
}

// Step 10: the reading-partner marks of each student and year, added to READBKH.
void TdmYearEnd::readingPartners() {
  DbConnection& db = Db();
  const QString title = QStringLiteral("Project Nilam (Rakan Pembaca)......");
  const QHash<QString, TNilamSettings> nilam = ReadNilamSettings(db);
  QHash<QString, int> activityMarks;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Marks FROM Activity"));
    while (q.next()) activityMarks.insert(Trimmed(q.value(0)), q.value(1).toInt());
  }
  struct TGroup {
    QString Class, StuID;
    int Year = 0;
    int Marks = 0;
  };
  QList<TGroup> groups;
  {
    // The 3 in the sort order means the third selected column, the year of the document date; the
    // grouping below needs it sorted as well.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, StuID, EXTRACT(YEAR FROM Doc_Date), Activity, Listener, NumSess "
                                            "FROM ReadRk ORDER BY Class, StuID, 3"));
    bool open = false;
    while (q.next()) {
      const QString cls = Trimmed(q.value(0)), stu = Trimmed(q.value(1));
      const int y = q.value(2).toInt();
      if (!nilam.value(cls.left(1)).Defined) {
        open = false;
        continue;
      }
      if (!open || groups.last().Class != cls || groups.last().StuID != stu || groups.last().Year != y) {
        groups.append({cls, stu, y, 0});
        open = true;
      }
      // Each row is valued on its own and then added to the group. An activity that is not on file
      // passes 0 as its marks.
      groups.last().Marks += ReaderMark(q.value(4).toInt(), q.value(5).toInt(), activityMarks.value(Trimmed(q.value(3)), 0));
    }
  }
  int done = 0;
  for (const TGroup& g : groups) {
    progress(title, QStringLiteral("Class: ") + g.Class + QStringLiteral(", Student ID: ") + g.StuID, done++, int(groups.size()));
    // books has run before this step, so a student with counted books has a row already and
    // receives the marks there; a student with partner sessions alone gets a new row.
    if (RecordExists(db, QStringLiteral("ReadBkH"), QStringLiteral("StuID=? AND RdYear=?"), {g.StuID, g.Year}))
      db.ExecuteNonQuery(QStringLiteral("UPDATE ReadBkH SET Marks=Marks+? WHERE StuID=? AND RdYear=?"), {g.Marks, g.StuID, g.Year});
    else
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Class, Marks) VALUES (?, ?, ?, ?)"),
                         {g.StuID, g.Year, g.Class, g.Marks});
  }
}

// The co-curriculum mark of each student of the year (current, not quit), in the class and
// standard of the year. With SYSCONFIG.CCASSES = 1 a kind's mark is built from the attendance of
// the student's group of that kind and the marks of his stage, achievement and placing, to which
// every sheet row of the kind adds its commitment and contribution; otherwise the student's sheet
// row of each kind gives all six parts.
QList<TdmYearEnd::TCcHistory> TdmYearEnd::CoCurriculumHistory(int year) {
  // Must run before history, because it reads the students by GYear=0 and takes the class, and
  // with it the standard's settings, from the student row. It writes nothing; coCurriculum stores
  // the result later.
  DbConnection& db = Db();
  const bool byAttendance = db.Scalar(QStringLiteral("SELECT FIRST 1 CcAsses FROM SysConfig")).toInt() == 1;
  struct TSettings {
    bool Ccm110 = false;
    // Indexed like TStudent::Group: the columns ending in U, C and S belong to ExC1, ExC2 and ExC3
    // in that order.
    std::array<int, 3> MaxDays{};
  };
  QHash<QString, TSettings> settings;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Standard, CcM110, MaxDays_U, MaxDays_C, MaxDays_S FROM ResultDef"));
    while (q.next())
      settings.insert(Trimmed(q.value(0)), {q.value(1).toInt() == 1, {q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()}});
  }
  auto codeMarks = [&](const char* table) {
    QHash<QString, int> marks;
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Mark FROM %1").arg(QLatin1String(table)));
    while (q.next()) marks.insert(Trimmed(q.value(0)), q.value(1).toInt());
    return marks;
  };
  const QHash<QString, int> titles = codeMarks("ExTitle"), stages = codeMarks("ExStage"), achievements = codeMarks("ExAchiv"),
                            placings = codeMarks("ExClassP");
  // Many students share a group, so its meeting days are counted at the first request and then
  // taken from here.
  QHash<QString, int> meetings;  // per activity group
  auto meetingDays = [&](const QString& group) {
    auto it = meetings.find(group);
    if (it == meetings.end()) it = meetings.insert(group, CountCcMeetingDays(db, group));
    return it.value();
  };

  struct TStudent {
    QString Code, Class, Title;
    int Bonus = 0;
    std::array<QString, 3> Group, Stage, Achievement, Placing;
    QList<QVariantList> Rows;  // CcType, CcYear, MarkHd, MarkLb, MarkCp, MarkJw, MarkKm, MarkKd
  };
  QList<TStudent> students;
  {
    // The left join keeps a student without sheet rows, who then comes back once with empty sheet
    // columns. The sort keeps the rows of a student together and puts them in the order of their
    // year.
    QSqlQuery q = db.Execute(QStringLiteral(
        "SELECT s.Code, s.Class, s.ExC1, s.ExC2, s.ExC3, s.ExC1P, s.ExC2P, s.ExC3P, s.ExTitle, s.ExBonus, s.ExC1C, s.ExC2C, "
        "s.ExC3C, s.ExC1A, s.ExC2A, s.ExC3A, c.CcType, c.CcYear, c.MarkHd, c.MarkLb, c.MarkCp, c.MarkJw, c.MarkKm, c.MarkKd "
        "FROM Student s LEFT JOIN MarkCcD c ON s.Code=c.StuID WHERE s.GYear=0 AND s.QDate IS NULL "
        "ORDER BY s.Class, s.SeqNo, s.Code, c.CcYear, c.Class, c.CcType, c.ItemNo"));
    while (q.next()) {
      const QString code = Trimmed(q.value(0));
      if (students.isEmpty() || students.last().Code != code) {
        TStudent s;
        s.Code = code;
        s.Class = Trimmed(q.value(1));
        // The three kinds stand side by side in the query: groups from column 2, placings from 5,
        // stages from 10 and achievements from 13, with title and bonus between them at 8 and 9.
        for (std::size_t k = 0; k < 3; ++k) {
          s.Group[k] = Trimmed(q.value(2 + int(k)));
          s.Placing[k] = Trimmed(q.value(5 + int(k)));
          s.Stage[k] = Trimmed(q.value(10 + int(k)));
          s.Achievement[k] = Trimmed(q.value(13 + int(k)));
        }
        s.Title = Trimmed(q.value(8));
        s.Bonus = q.value(9).toInt();
        students.append(s);
      }
      // Type and year are both null when the join found no sheet row, and such a row is not kept.
      if (!q.value(16).isNull() || !q.value(17).isNull()) {
        QVariantList row;
        for (int i = 16; i <= 23; ++i) row << q.value(i);
        students.last().Rows.append(row);
      }
    }
  }

  QList<TCcHistory> out;
  for (const TStudent& s : students) {
    // A standard without result settings gets the defaults: Ccm110 off and 0 for the three limits
    // of days.
    const TSettings st = settings.value(s.Class.left(1));
    TCcMark mark;
    mark.Ccm110 = st.Ccm110;
    int ccYear = year;
    if (byAttendance) {
      mark.Bonus = titles.value(s.Title, 0);
      for (std::size_t k = 0; k < 3; ++k) {
        // Full attendance is the starting point, so a kind without a group, or a group without
        // meeting days, keeps a ratio of 1.0.
        double ratio = 1.0;
        if (!s.Group[k].isEmpty()) {
          const int days = meetingDays(s.Group[k]);
          if (days > 0) ratio = CcAttendanceRatio(days, CountCcAbsentDays(db, s.Group[k], s.Code), st.MaxDays[k]);
        }
        TCcParts& p = mark.Types[k];
        p.Hd = CcAttendanceMark(ratio, st.Ccm110);
        p.Lb = stages.value(s.Stage[k], 0);
        p.Cp = achievements.value(s.Achievement[k], 0);
        p.Jw = placings.value(s.Placing[k], 0);
      }
      for (const QVariantList& r : s.Rows)
        if (const int t = CcTypeIndex(Trimmed(r[0])); t >= 0) {
          // Commitment and contribution are added up over the rows of a kind, while the four parts
          // set above come from the student's own codes. A row whose type CcTypeIndex does not
          // know is passed over.
          mark.Types[std::size_t(t)].Km += r[6].toDouble();
          mark.Types[std::size_t(t)].Kd += r[7].toDouble();
        }
    } else {
      // Here the year comes from the first sheet row, the earliest after the sort; a student
      // without rows keeps the year being closed.
      if (!s.Rows.isEmpty() && !s.Rows.first()[1].isNull()) ccYear = s.Rows.first()[1].toInt();
      mark.Bonus = s.Bonus;
      for (const QVariantList& r : s.Rows)
        if (const int t = CcTypeIndex(Trimmed(r[0])); t >= 0)
          mark.Types[std::size_t(t)] = {r[2].toDouble(), r[3].toDouble(), r[4].toDouble(),
                                        r[5].toDouble(), r[6].toDouble(), r[7].toDouble()};
    }
    out.append({s.Code, s.Class, ccYear, mark.Total()});
  }
  return out;
}

// Step 11: the co-curriculum history (MARKCCH), added to the student's row of the year when there
// is one.
void TdmYearEnd::coCurriculum(const QList<TCcHistory>& marks) {
  DbConnection& db = Db();
  const QString title = QStringLiteral("Ko-kurikulum......");
  int done = 0;
  for (const TCcHistory& m : marks) {
    progress(title, QStringLiteral("Class: ") + m.Class + QStringLiteral(", Student ID: ") + m.StuID, done++, int(marks.size()));
    // The class in m was noted before the promotion, so a new row names the class of the closed
    // year. For an existing row the marks are added: 40 stored and 35 new give 75.
    if (RecordExists(db, QStringLiteral("MarkCcH"), QStringLiteral("StuID=? AND CcYear=?"), {m.StuID, m.Year}))
      db.ExecuteNonQuery(QStringLiteral("UPDATE MarkCcH SET Marks=Marks+? WHERE StuID=? AND CcYear=?"), {m.Marks, m.StuID, m.Year});
    else
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkCcH (StuID, CcYear, Class, Marks) VALUES (?, ?, ?, ?)"),
                         {m.StuID, m.Year, m.Class, m.Marks});
  }
}

// Step 12: the fitness history (STUSEGKH), one row per student, year and semester.
void TdmYearEnd::fitness() {
  DbConnection& db = Db();
  const QString title = QStringLiteral("Project Segak......");
  QList<QVariantList> rows;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, StuID, SmesYear, SmesNo, NTB, TKT, RTS, JKM FROM StuSegkD "
                                            "ORDER BY Class, StuID, SmesYear, SmesNo, ItemNo"));
    while (q.next()) {
      QVariantList r;
      // Student and class are kept as trimmed text and the other six values as numbers. A null
      // becomes 0, which matters for the update below, since adding null in SQL would make the
      // stored value null.
      for (int i = 0; i < 8; ++i) r << (i < 2 ? QVariant(Trimmed(q.value(i))) : QVariant(q.value(i).toInt()));
      rows.append(r);
    }
  }
  int done = 0;
  for (const QVariantList& r : rows) {
    progress(title, QStringLiteral("Class: ") + r[0].toString() + QStringLiteral(", Student ID: ") + r[1].toString(), done++,
             int(rows.size()));
    // A student with two rows for the same semester gets an insert for the first and an addition
    // for the second, so an NTB of 10 and one of 5 give 15. The class stays the one of the first
    // row.
    if (RecordExists(db, QStringLiteral("StuSegkH"), QStringLiteral("StuID=? AND SmesYear=? AND SmesNo=?"), {r[1], r[2], r[3]}))
      db.ExecuteNonQuery(QStringLiteral("UPDATE StuSegkH SET NTB=NTB+?, TKT=TKT+?, RTS=RTS+?, JKM=JKM+? "
                                        "WHERE StuID=? AND SmesYear=? AND SmesNo=?"),
                         {r[4], r[5], r[6], r[7], r[1], r[2], r[3]});
    else
      db.ExecuteNonQuery(QStringLiteral("INSERT INTO StuSegkH (StuID, SmesYear, SmesNo, Class, NTB, TKT, RTS, JKM) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {r[1], r[2], r[3], r[0], r[4], r[5], r[6], r[7]});
  }
}

// Step 13: the intake becomes current students, in the classes and seats the intake gave them;
// an ID a current student holds already is left out.
int TdmYearEnd::intake(const QStringList& currentCodes) {
  DbConnection& db = Db();
  const QString title = QStringLiteral("Append from New Student......");
  const QSet<QString> current(currentCodes.begin(), currentCodes.end());
  QList<QPair<QString, QString>> rows;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Class FROM StuNew ORDER BY Class, SeqNo, Code"));
    while (q.next()) rows.append({Trimmed(q.value(0)), Trimmed(q.value(1))});
  }
  // The same column list fills both places, so each value lands in the column of its own name.
  // Columns outside the list, such as GYear, take the defaults of the table.
  const QString insert = QStringLiteral("INSERT INTO Student (%1) SELECT %1 FROM StuNew WHERE Code=?").arg(kIntakeColumns);
  int done = 0, admitted = 0;
  for (const auto& [code, cls] : rows) {
    progress(title, QStringLiteral("Class: ") + cls + QStringLiteral(", Student ID: ") + code, done++, int(rows.size()));
    // The progress has moved on already, but a skipped student does not count as admitted.
    if (current.contains(code)) continue;
    db.ExecuteNonQuery(insert, {code});
    ++admitted;
  }
  return admitted;
}

bool TdmYearEnd::RenumberStandard(const QString& standard) {
  DbConnection& db = Db();
  // A standard without a result setting is numbered with 0 for both values.
  int byGender = 0, mainOrder = 0;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT ByGender, MainOrder FROM ResultDef WHERE Standard=?"), {standard});
    if (q.next()) {
      byGender = q.value(0).toInt();
      mainOrder = q.value(1).toInt();
    }
  }
  RenumberStandardSeats(db, standard, byGender, mainOrder, false);
  return true;
}

// Step 14: new seats in every standard of the result settings but the first, whose classes hold
// the intake in the seats the intake gave them.
void TdmYearEnd::renumber() {
  DbConnection& db = Db();
  const QString title = QStringLiteral("Renumbering......");
  // The standards are read in full first, because RenumberStandard runs its own query on the same
  // table for each of them.
  QStringList standards;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Standard FROM ResultDef ORDER BY Standard"));
    while (q.next()) standards << Trimmed(q.value(0));
  }
  int done = 0;
  for (const QString& s : standards) {
    progress(title, QStringLiteral("Standard: ") + s, done++, int(standards.size()));
    if (s == u"1" || s.isEmpty()) continue;
    RenumberStandard(s);
  }
}

// Step 16: the transfer copies among the former students, the yearly tables, the mentor rows of
// the students who left (the promoted keep theirs, in their new class), the reading history older than six years, the monitors, the year's remarks and
// next-year classes, the school calendar and the closing flags.
void TdmYearEnd::purge(int year) {
  // Runs as the last step, since the earlier ones read what is deleted here: the new students, the
  // reading entries, the co-curriculum and fitness sheets and the next-year classes.
  DbConnection& db = Db();
  const QString title = QStringLiteral("Purge......");
  progress(title, QStringLiteral("Student"), 0, 1);
  // A transfer copy has a quit date, so history has just given it a GYear and it can be found
  // here. With OldCode 20020022 on file, 20020022T is deleted; a former student whose own ID ends
  // in T but who has no OldCode stays.
  db.ExecuteNonQuery(QStringLiteral("DELETE FROM Student d WHERE d.GYear<>0 AND d.GYear<=? AND d.Code LIKE '%T' "
                                    "AND d.OldCode<>'' AND d.OldCode<>d.Code "
                                    "AND EXISTS (SELECT 1 FROM Student o WHERE o.Code=d.OldCode)"),
                     {year});
  for (const char* t : kPurgedTables) db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
  db.ExecuteNonQuery(QStringLiteral(
      "DELETE FROM Mentor m WHERE NOT EXISTS (SELECT 1 FROM Student s WHERE s.Code=m.StuID AND s.GYear=0)"));
  db.ExecuteNonQuery(QStringLiteral("DELETE FROM ReadRk"));
  // The closed year and the five before it remain: for 2024 the rows up to 2018 go and those from
  // 2019 stay.
  db.ExecuteNonQuery(QStringLiteral("DELETE FROM ReadBkH WHERE RdYear<=?"), {year - 6});
  for (const char* t : kPurgedTables2) db.ExecuteNonQuery(QStringLiteral("DELETE FROM ") + QLatin1String(t));
  db.ExecuteNonQuery(QStringLiteral("UPDATE Class SET Monitor='', Monitor2=''"));
  // Limited to GYear=0, so the students who left keep their last remarks. history has already used
  // NewClass, and clearing it keeps this year's choice from steering the next promotion.
  db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET NewClass='', ExRem1='', ExRem1UD='', ExRem='', ExRemUD='', CcRem='', "
                                    "ExRemM='' WHERE GYear=0"));
  // EnDate2 is the date CheckReady demands, so once it is cleared a second year end is refused
  // until a new last school date is entered.
  db.ExecuteNonQuery(QStringLiteral("UPDATE SysConfig SET StDate1=NULL, EnDate1=NULL, StDate2=NULL, EnDate2=NULL, "
                                    "StDateNY=NULL, CloseSm1=0, CloseTs1=0, CloseTs2=0, CloseTs3=0, CloseTs4=0, "
                                    "CloseTs5=0, CloseTs6=0"));
  db.ExecuteNonQuery(QStringLiteral("UPDATE TestFile SET Closed=0"));
  progress(title, QString(), 1, 1);
}
