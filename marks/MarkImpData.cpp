/*
 * Imports a mark sheet from a workbook or text file into the MarkSh and MarkShD tables. Connect()
 * reads the file into rows in seat order and takes the sheet's title from the first of them;
 * Import() then parses that title, checks the rows against the students and the subject's
 * settings, and merges the accepted ones in memory with the lines stored already. The database is
 * written after that, in one transaction, and a stored sheet is replaced only if the user agrees.
 * Refused rows gather as error lines, which the closing message sums up with the counts, so both
 * outlast Disconnect().
 */
#include "MarkImpData.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/SqlFuc.h"
#include "framework/StdSettings.h"
#include "framework/TrxLog.h"
#include "framework/kvMarkFuc.h"
#include "framework/kvStdFuc.h"
#include "marks/kdMarkDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/xlsx/XlsxReader.h"

namespace {

// These texts follow "Student ID" and the code directly in an error line, hence the leading
// semicolon.
const QString kNoGrade = QStringLiteral("; The subject should not have Grade !");
const QString kMarkRange = QStringLiteral("; Marks should be in the range from -1 to 100 only !");
const QString kTpRange = QStringLiteral("; TP Marks should be in the range from -1 or 1 to 6 only !");
const QString kNoMark = QStringLiteral("; The subject should not have Mark !");
const QString kGradeLetters = QStringLiteral("; Grade should be A, B, C, D, E or F only !");

// The mark of a cell: an empty cell gives none (the student's stored mark stays as it is), "TH"
// is the absent mark -1, anything else must read as a finite number (false otherwise).
bool ReadMark(const QString& cell, std::optional<double>& mark) {
  // Cleared first, so a cell that fails to read leaves no mark behind and the range checks in
  // checkRows() pass over it.
  mark.reset();
  const QString s = cell.trimmed();
  if (s.isEmpty()) return true;
  if (s.compare(QLatin1StringView("TH"), Qt::CaseInsensitive) == 0) {
    mark = -1.0;
    return true;
  }
  bool ok = false;
  const double v = s.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  mark = v;
  return true;
}

// A mark read back from the text the export wrote is the stored one.
bool SameMark(const std::optional<double>& a, const std::optional<double>& b) {
  // Two missing marks are equal; a missing mark differs from any number, 0 included.
  if (!a || !b) return a.has_value() == b.has_value();
  return std::abs(*a - *b) < 1e-9;
}

// Reads a whole number from a cell that may hold it as a decimal: "12" and "12.0" give 12, while
// "12.5", an empty cell and text give none. The bound of 1e9 keeps the conversion to int in range.
std::optional<int> ReadInt(const QString& cell) {
  bool ok = false;
  const double v = cell.trimmed().toDouble(&ok);
  if (!ok || v != std::floor(v) || std::abs(v) > 1e9) return std::nullopt;
  return int(v);
}

}  // namespace

// Splits a title by its fixed shape: two characters of class, one to six of subject without a
// hyphen, then four digits of year and one of test. "1ach01-20051" is raised to capitals and gives
// class 1A, subject CH01, year 2005, test 1. Anything else throws, which stops Import() before it
// has written anything.
TMarkSheetTitle TMarkSheetTitle::Parse(const QString& title) {
  static const QRegularExpression shape(QStringLiteral("^(.{2})([^-]{1,6})-(\\d{4})(\\d)$"));
  const QRegularExpressionMatch m = shape.match(title.trimmed().toUpper());
  if (!m.hasMatch())
    throw EQuorvelError(QStringLiteral("Invalid sheet title \"%1\" ! The title should be Class + Subject + \"-\" + "
                                       "Year + Test#, as in 1ACH01-20051.")
                            .arg(title));
  TMarkSheetTitle t;
  t.Class = m.captured(1);
  t.Subject = m.captured(2);
  t.Year = m.captured(3).toInt();
  t.TestNo = m.captured(4).toInt();
  return t;
}

TMarkImport::TMarkImport(DbConnection& db, TSessionInfo session) : db_(db), session_(std::move(session)) {}

// Forgets the rows but leaves the errors and counts of the last import, which CompletionMessage()
// still needs.
void TMarkImport::Disconnect() {
  connected_ = false;
  title_.clear();
  firstID_.clear();
  lastID_.clear();
  rows_.clear();
}

// Replaces whatever file was connected before. The connected_ flag is set as the last step, so a
// file refused on the way leaves the object disconnected.
void TMarkImport::Connect(const QString& fileName) {
  Disconnect();
  // How the last file was read stays known after an import disconnects it, for its closing message.
  fileName_.clear();
  sheetName_.clear();
  encoding_.clear();
  separator_ = QChar();
  columns_.clear();
  // Only the columns the import reads are kept, whatever else the sheet holds.
  const QStringList read{QStringLiteral("Title"), QStringLiteral("Code"), QStringLiteral("SeqNo"), QStringLiteral("Mark"),
                         QStringLiteral("Grade")};
  const SheetTable sheet = XlsxReader::ReadFile(fileName, read);
  const QString file = QDir::toNativeSeparators(fileName);
  const QString sheetText = sheet.Sheet.isEmpty() ? QString() : QStringLiteral(" (sheet \"%1\")").arg(sheet.Sheet);
  // No known column although the first row holds text: the headings are missing or named
  // otherwise. A sheet with neither columns nor a first row passes both checks.
  if (sheet.Columns.isEmpty() && !sheet.FirstRow.isEmpty())
    throw EQuorvelError(QStringLiteral("No row of %1%2 names the columns Title, Code, SeqNo and Mark: its first row holds "
                                       "\"%3\".")
                            .arg(file, sheetText, sheet.FirstRow.join(QStringLiteral("\", \""))));
  // Grade is left out of this test: a file without it is accepted and its grades read as blank.
  if (!sheet.Columns.isEmpty())
    for (const char* name : {"Title", "Code", "SeqNo", "Mark"})
      if (!sheet.HasColumn(QLatin1String(name)))
        throw EQuorvelError(QStringLiteral("The sheet of %1%2 has no column %3: of the columns Title, Code, SeqNo, Mark "
                                           "and Grade it names %4.")
                                .arg(file, sheetText, QLatin1String(name), sheet.Columns.join(QStringLiteral(", "))));
  fileName_ = QFileInfo(fileName).fileName();
  sheetName_ = sheet.Sheet;
  encoding_ = sheet.Encoding;
  separator_ = sheet.Separator;
  // Keeps each column's heading with its spreadsheet letter, in the form "Mark (G)", for where()
  // to quote in error lines.
  for (const QString& name : read)
    if (const int c = sheet.Column(name); c >= 0)
      columns_.insert(name, sheet.Columns[c] + QStringLiteral(" (") + sheet.ColumnLetters(sheet.ColumnNumbers.value(c)) + u')');
  QList<TMarkImportRow> rows;
  QList<std::pair<std::optional<int>, int>> order;  // seat, position
  for (int r = 0; r < sheet.RowCount(); ++r) {
    TMarkImportRow row{sheet.Value(r, QStringLiteral("Code")).trimmed(), sheet.Value(r, QStringLiteral("SeqNo")).trimmed(),
                       sheet.Value(r, QStringLiteral("Mark")), sheet.Value(r, QStringLiteral("Grade")), sheet.RowNumber(r), {}, {}};
    // Skips Title, which is checked once below for the row it is taken from. A column the sheet
    // lacks is not counted as a formula without result.
    for (const QString& name : read.mid(1))
      if (const int c = sheet.Column(name); c >= 0 && !sheet.HasResult(r, c)) row.NoResult << name;
    row.MarkDate = sheet.DateShown(r, sheet.Column(QStringLiteral("Mark")));
    rows << row;
    // A seat number whose formula has no result counts as unreadable, so the row sorts last.
    order << std::pair{row.NoResult.contains(QStringLiteral("SeqNo")) ? std::nullopt : ReadInt(row.SeqNo), r};
  }
  // Seat order; rows without a readable seat number go last, in file order.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    // Seats 3, none, 1 come out as 1, 3, none. Two rows without a seat compare as equal, and the
    // stable sort then keeps their file order.
    if (a.first.has_value() != b.first.has_value()) return a.first.has_value();
    return a.first.has_value() && *a.first < *b.first;
  });
  for (const auto& [seat, r] : order) rows_ << rows[r];
  if (!rows_.isEmpty()) {
    // The sheet is still in file order while rows_ is sorted, so the title has to be fetched by
    // the first row's original position.
    const int first = order.first().second;
    title_ = sheet.Value(first, QStringLiteral("Title")).trimmed();
    if (!sheet.HasResult(first, sheet.Column(QStringLiteral("Title"))))
      throw EQuorvelError(QStringLiteral("The sheet's title: the workbook holds a formula without its result: open it in a "
                                         "spreadsheet program and save it again") +
                          where(rows_.first(), QStringLiteral("Title"), title_));
    // First and last by seat, which need not be the lowest and highest codes.
    firstID_ = rows_.first().Code;
    lastID_ = rows_.last().Code;
  }
  connected_ = true;
}

// Also serves as the key of the MarkLog row, so a change of wording would stop writeMarkLog() from
// finding the rows written earlier.
QString TMarkImport::Description() const {
  return QStringLiteral("Class/Subject/Test#: ") + title_ + QStringLiteral("; Student ID from ") + firstID_ +
         QStringLiteral(" to ") + lastID_;
}

// Builds the ending of an error line, such as: - marks.xlsx, sheet "Sheet1", row 5, column Mark
// (G): "abc". A column the file does not have is given by its plain name. Column and value go into
// one arg() call, so a percent sign with a digit in the cell's text is not taken for a
// placeholder.
QString TMarkImport::where(const TMarkImportRow& row, const QString& column, const QString& value) const {
  return QStringLiteral(" - ") + fileName_ +
         (sheetName_.isEmpty() ? QString() : QStringLiteral(", sheet \"") + sheetName_ + u'"') +
         QStringLiteral(", row %1, column %2: \"%3\"").arg(row.SheetRow).arg(columns_.value(column, column), value.trimmed());
}

// A sheet name marks a workbook and is reported alone; otherwise the encoding and separator of a
// text file are told. With neither known the answer is empty, and CompletionMessage() leaves the
// line out.
QString TMarkImport::ReadAs() const {
  if (!sheetName_.isEmpty()) return QStringLiteral("Sheet read: \"%1\" of %2.").arg(sheetName_, fileName_);
  if (encoding_.isEmpty()) return {};
  const bool csv = QFileInfo(fileName_).suffix().compare(QLatin1StringView("csv"), Qt::CaseInsensitive) == 0;
  return QStringLiteral("Read as %1 in %2%3, values separated by %4.")
      .arg(csv ? QStringLiteral("CSV text") : QStringLiteral("text"), encoding_,
           encoding_ == QLatin1StringView("Windows-1252") ? QStringLiteral(" (the file is not UTF-8; a spreadsheet's plain CSV save)")
                                                          : QString(),
           separator_ == u'\t' ? QStringLiteral("tabs") : QStringLiteral("\"%1\"").arg(separator_));
}

// The counts mean different things in the two cases. After a normal import stored, refused and
// kept add up to the rows of the file; after a declined one, kept counts the lines already in the
// database and the file's rows are told separately.
QString TMarkImport::CompletionMessage() const {
  const QString counts =
      declined_ ? QStringLiteral("\nRows stored: 0 (you chose not to overwrite the sheet stored already).\n"
                                 "Rows kept: %1 (those stored already, which you chose to keep: each student keeps the "
                                 "mark he had).\nRows of the file not imported: %2.")
                      .arg(kept_)
                      .arg(fileRows_)
                : QStringLiteral("\nRows stored: %1.\nRows refused: %2 (listed; each student keeps the mark he had).\n"
                                 "Rows kept: %3 (blank, or the same as stored: the mark stays as it was).")
                      .arg(imported_)
                      .arg(refused_)
                      .arg(kept_);
  return (errors_.isEmpty() ? QStringLiteral("Import Completed. No Error Found.")
                            : QStringLiteral("Import Completed. List Shows Error Detected.")) +
         counts + (ReadAs().isEmpty() ? QString() : u'\n' + ReadAs());
}

// Answers the rows fit to be merged, and for the others adds to errors_ and refused_. It reads the
// database without changing it, so Import() can run it before asking about an overwrite.
QList<TMarkImport::Accepted> TMarkImport::checkRows(const TMarkSheetTitle& t) {
  const TStandardSettings settings = TStandardSettings::Load(db_, t.Standard());
  // Null when the standard's settings do not hold the subject; the rules by subject type are then
  // passed over.
  const TStdSubject* subject = settings.FindSubject(t.Subject);
  const QString type = subject ? subject->SubType.trimmed().toUpper() : QString();
  QList<Accepted> accepted;
  QSet<QString> seen;
  const int total = int(rows_.size());
  int count = 0;
  // A code longer than the column is no student of the school: told as such, never sent to the
  // database (which would refuse the whole import for it).
  const int codeLength = TextColumnLengths(db_, QStringLiteral("Student")).value(QStringLiteral("CODE"), 10);
  for (const TMarkImportRow& row : rows_) {
    const QString& id = row.Code;
    // A row may earn several error lines but is counted as refused once, after all its checks.
    bool refused = false;
    // Each line names where the value it refuses was read.
    auto refuse = [&](const QString& text, const QString& column, const QString& value) {
      errors_ << QStringLiteral("Student ID ") + id + text + where(row, column, value);
      refused = true;
    };
    // False for a cell whose formula has no result. Such a cell is refused in the loop below, and
    // the later checks skip it so that it is not reported a second time for its content.
    const auto reckoned = [&](const QString& column) { return !row.NoResult.contains(column); };
    for (const QString& column : row.NoResult)
      refuse(QStringLiteral("; the workbook holds a formula without its result: open it in a spreadsheet program and save it again"),
             column, column == QLatin1StringView("Code")     ? row.Code
                     : column == QLatin1StringView("SeqNo") ? row.SeqNo
                     : column == QLatin1StringView("Mark")  ? row.Mark
                                                             : row.Grade);
    // Decides whether the code is worth a query. When it is not, q stays a default query, and the
    // test of possible further down comes before q.next() so that it is not stepped.
    const bool possible = reckoned(QStringLiteral("Code")) && !id.isEmpty() && id.size() <= codeLength;
    QSqlQuery q = possible ? db_.Execute(QStringLiteral("SELECT SeqNo, QDate, Class FROM Student WHERE Code = ?"), {id})
                           : QSqlQuery();
    const std::optional<int> seat = ReadInt(row.SeqNo);
    const QString code = QStringLiteral("Code"), seqNo = QStringLiteral("SeqNo"), markColumn = QStringLiteral("Mark"),
                  gradeColumn = QStringLiteral("Grade");
    if (!reckoned(code)) {
      // listed above
    } else if (!possible || !q.next()) {
      refuse(QStringLiteral(" Not Found !"), code, id);
    } else {
      // Any row whose seat is unreadable is refused, here or as a formula without result, and the
      // use of *seat at the end of the loop relies on that.
      if (reckoned(seqNo) && (!seat || *seat != q.value(0).toInt())) refuse(QStringLiteral(" Seq# not same !"), seqNo, row.SeqNo);
      // A quit date marks a student who has left.
      if (!q.value(1).isNull()) refuse(QStringLiteral(" already Quit !"), code, id);
      if (q.value(2).toString().trimmed() != t.Class)
        refuse(QStringLiteral(" is not in Class ") + t.Class + QStringLiteral(" !"), code, id);
      // The first row of a code may stand and later ones are refused. The code is remembered even
      // if its first row was refused, so a repeat does not slip in instead.
      if (seen.contains(id)) refuse(QStringLiteral(" is on the sheet more than once !"), code, id);
      seen.insert(id);
    }

    std::optional<double> mark;
    const QString grade = reckoned(gradeColumn) ? GradeAsTyped(row.Grade) : QString();
    const auto noMark = [&](const QString& text) { refuse(text, markColumn, row.Mark); };
    const auto noGrade = [&](const QString& text) { refuse(text, gradeColumn, row.Grade); };
    // Comes before ReadMark(), because the number under a date or time cell would otherwise be
    // taken as a mark. A slash in the shown text tells a date from a time.
    if (reckoned(markColumn) && !row.MarkDate.isEmpty())
      // Quoted as the spreadsheet shows it, not as the number under it.
      refuse(QStringLiteral("; Mark \"") + row.MarkDate +
                 (row.MarkDate.contains(u'/') ? QStringLiteral("\" is a date, not a number: give the cell a number format !")
                                              : QStringLiteral("\" is a time, not a number: give the cell a number format !")),
             markColumn, row.MarkDate);
    else if (reckoned(markColumn) && !ReadMark(row.Mark, mark))
      noMark(QStringLiteral("; Mark \"") + row.Mark.trimmed() + QStringLiteral("\" is not a number !"));
    // The subject type decides which of mark and grade may be filled in: "M" takes marks, "T"
    // takes TP levels, and the remaining types take grades. A blank cell passes in each case.
    if (subject && type == QLatin1StringView("M")) {
      if (!grade.isEmpty()) noGrade(kNoGrade);
      if (mark && !TdmMark::MarkInRange(t.Subject, *mark)) noMark(kMarkRange);
    } else if (subject && type == QLatin1StringView("T")) {
      if (!grade.isEmpty()) noGrade(kNoGrade);
      if (mark && !TdmMark::TpLevelValid(*mark)) noMark(kTpRange);
    } else if (subject) {
      // A grade subject takes its grade; the mark is 0, or absent.
      if (mark && *mark != 0 && *mark != -1) noMark(kNoMark);
      if (!grade.isEmpty() && !TdmMark::GradeLetterValid(grade)) noGrade(kGradeLetters);
    } else if (grade.size() > 1) {
      noGrade(kGradeLetters);
    }

    // Counts refused rows too, so the percentage follows the position in the file: row 3 of 40
    // gives 300 / 40 = 7. The product is formed in 64 bits so that it cannot overflow.
    ++count;
    if (refused) {
      ++refused_;
      continue;
    }
    // *seat holds a value here, since a row without a readable seat number was refused above.
    accepted << Accepted{id, grade, *seat, mark};
    // Reported while checking; despite its wording, nothing has been written at this point.
    if (OnProgress) OnProgress(int(qint64(count) * 100 / total), QStringLiteral("Post Student ID ") + id);
  }
  return accepted;
}

// Goes by the header row in MarkSh, so a sheet without any lines counts as stored too.
bool TMarkImport::sheetStored(const TMarkSheetTitle& t) const {
  return db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkSh WHERE Class = ? AND Subject = ? AND TestYear = ? AND TestNo = ?"),
                    {t.Class, t.Subject, t.Year, t.TestNo})
             .toInt() > 0;
}

// Deletes the stored sheet and logs the deletion. It opens no transaction of its own: the caller
// must hold one, so that the old sheet is not lost if writing the new one fails.
void TMarkImport::removeSheet(const TMarkSheetTitle& t) {
  SqlQuery header;
  header.SetConnection(&db_);
  header.SetSQL(QStringLiteral(
      "SELECT * FROM MarkSh WHERE Class = :Class AND Subject = :Subject AND TestYear = :TestYear AND TestNo = :TestNo"));
  header.SetParam(QStringLiteral("Class"), t.Class);
  header.SetParam(QStringLiteral("Subject"), t.Subject);
  header.SetParam(QStringLiteral("TestYear"), t.Year);
  header.SetParam(QStringLiteral("TestNo"), t.TestNo);
  header.Open();
  TTrxLog log;
  log.IB_Connection = &db_;
  log.UserCode = session_.UserCode;
  log.BeginLog(QStringLiteral("D"), QStringLiteral("Mark Sheet Entry"), QStringLiteral("SA"),
               QString::number(t.Year) + u'/' + QString::number(t.TestNo), QStringLiteral("SAM"), t.Class + u'/' + t.Subject);
  // The old header has to be handed to the log while it still exists, so this comes before the
  // deletes.
  log.AddHistory(QStringLiteral("MARKSH"), QStringLiteral("Old"), &header);
  header.Close();
  const QVariantList key{t.Class, t.Subject, t.Year, t.TestNo};
  db_.ExecuteNonQuery(QStringLiteral("DELETE FROM MarkShD WHERE Class = ? AND Subject = ? AND TestYear = ? AND TestNo = ?"), key);
  db_.ExecuteNonQuery(QStringLiteral("DELETE FROM MarkSh WHERE Class = ? AND Subject = ? AND TestYear = ? AND TestNo = ?"), key);
  log.WriteLog();
}

// Keeps one MarkLog row per description: the update is tried first, and a row is inserted when it
// touched none. Both statements take the same three values in the same order, cut alike, so
// importing the same file again finds its earlier row.
void TMarkImport::writeMarkLog() {
  const QString description = Description().left(70);
  const QVariantList range{firstID_.left(10), lastID_.left(10), description};
  if (db_.ExecuteNonQuery(QStringLiteral("UPDATE MarkLog SET sStuID = ?, eStuID = ? WHERE Description = ?"), range) == 0)
    db_.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkLog (sStuID, eStuID, Description) VALUES (?, ?, ?)"), range);
}

// Reads the stored lines in sheet order. Codes are trimmed, as Connect() trims those of the file,
// so that merge() can match them; a null mark stays missing and does not turn into 0.
QList<TMarkImport::Line> TMarkImport::storedLines(const TMarkSheetTitle& t) const {
  QList<Line> out;
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT ItemNo, StuID, Mark, Grade FROM MarkShD WHERE Class = ? AND Subject = ? AND "
                                           "TestYear = ? AND TestNo = ? ORDER BY ItemNo"),
                            {t.Class, t.Subject, t.Year, t.TestNo});
  while (q.next())
    out << Line{q.value(1).toString().trimmed(), q.value(3).toString().trimmed(), q.value(0).toInt(),
                q.value(2).isNull() ? std::optional<double>() : std::optional<double>(q.value(2).toDouble())};
  return out;
}

// The sheet as it is to be: the stored lines, each student's changed by his accepted row (a
// blank cell keeps what the line holds), and a new line for a student the sheet has none for.
// Answers the number of rows that change a line; rows that change nothing are kept.
int TMarkImport::merge(QList<Line>& lines, const QList<Accepted>& accepted) const {
  QHash<QString, qsizetype> byStudent;
  QSet<int> items;
  int highest = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // If a student has several stored lines, the first one takes the change and the others stay as
    // they are.
    if (!byStudent.contains(lines[i].StuID)) byStudent.insert(lines[i].StuID, i);
    items.insert(lines[i].ItemNo);
    highest = std::max(highest, lines[i].ItemNo);
  }
  int changed = 0;
  for (const Accepted& a : accepted) {
    if (!a.Mark && a.Grade.isEmpty()) continue;  // a blank row: the student keeps what he has
    if (const auto at = byStudent.constFind(a.Code); at != byStudent.cend()) {
      Line& l = lines[*at];
      // Mark and grade fall back separately: a stored -1 with grade B and a row holding just the
      // grade A become -1 with A.
      const std::optional<double> mark = a.Mark ? a.Mark : l.Mark;
      const QString grade = a.Grade.isEmpty() ? l.Grade : a.Grade;
      if (SameMark(mark, l.Mark) && grade == l.Grade) continue;
      l.Mark = mark;
      l.Grade = grade;
      ++changed;
      continue;
    }
    // The seat number orders the sheet; a seat another line holds already gives the next free
    // number after the highest. A grade given without a mark is a line of the absent mark, as a
    // new line of the mark sheet entry is.
    int itemNo = a.ItemNo;
    // With items 1, 2 and 5 stored, a new student of seat 2 gets 6. The sets below are updated at
    // once, so the next new line sees that number as taken.
    if (items.contains(itemNo)) itemNo = highest + 1;
    items.insert(itemNo);
    highest = std::max(highest, itemNo);
    // Taken before the append, so the size is the index the new line is about to have.
    byStudent.insert(a.Code, lines.size());
    lines << Line{a.Code, a.Grade, itemNo, a.Mark ? a.Mark : std::optional<double>(-1.0)};
    ++changed;
  }
  return changed;
}

// Runs the whole import of the connected file. The title, the user's rights to the class and
// subject, and the test being open are settled before any row is checked, and the write comes
// last. An empty file, a bad title or a database error ends it by an exception.
void TMarkImport::Import() {
  if (!HasRecords()) throw EQuorvelError(QStringLiteral("No record found !"));
  errors_.clear();
  imported_ = 0;
  refused_ = 0;
  kept_ = 0;
  declined_ = false;
  fileRows_ = int(rows_.size());
  const TMarkSheetTitle t = TMarkSheetTitle::Parse(title_);
  RequireClassRights(db_, session_, t.Class, t.Subject);
  RequireTestOpen(db_, t.Standard(), t.TestNo);

  // The rows are checked first (reads only); their lines join the list once the sheet is taken.
  const QList<Accepted> accepted = checkRows(t);
  // Row errors and their count are set aside, so that a declined overwrite lists just the existing
  // sheet and reports no refused rows.
  QStringList rowErrors;
  rowErrors.swap(errors_);
  const int refused = refused_;
  refused_ = 0;

  const QString sheetName = QStringLiteral("Class ") + t.Class + QStringLiteral("; Subject ") + t.Subject +
                            QStringLiteral("; Test# ") + QString::number(t.TestNo);
  const bool stored = sheetStored(t);
  QList<Line> lines = stored ? storedLines(t) : QList<Line>();
  const int storedCount = int(lines.size());
  // Works on the copy in memory; the database is untouched until the user has agreed.
  const int changed = merge(lines, accepted);
  // Only a file that changes a line asks to overwrite the stored sheet: one that changes nothing
  // (the sheet exported and imported back as it was) leaves it alone.
  if (changed > 0 && stored &&
      !(OnConfirmOverwrite && OnConfirmOverwrite(sheetName + QStringLiteral(" Already Exists ! Overwrite?")))) {
    // Reached on a "no" and also when no confirm handler is set, so a stored sheet is not
    // overwritten without an answer.
    errors_ << sheetName + QStringLiteral(" Already Exists !");
    declined_ = true;
    kept_ = storedCount;
    // A declined import still leaves its row in MarkLog.
    TransactionGuard tx(db_);
    writeMarkLog();
    tx.Commit();
    return;
  }
  errors_ = rowErrors;

  TransactionGuard tx(db_);
  // With nothing changed no sheet is written, so a new file of blank rows creates no empty header.
  if (changed > 0) {
    // The sheet is rewritten as a whole. The lines include the stored ones that no accepted row
    // touched, so students who were refused or are missing from the file keep their marks.
    if (stored) removeSheet(t);
    // New lines were appended at the end by merge(); this puts them in their place by item number.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.ItemNo < b.ItemNo; });
    const QVariantList key{t.Class, t.Subject, t.Year, t.TestNo};
    db_.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)"), key);
    for (const Line& l : lines)
      db_.ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          key + QVariantList{l.ItemNo, l.StuID, l.Mark ? QVariant(*l.Mark) : QVariant(QMetaType(QMetaType::Double)),
                                             StoredGrade(l.Grade)});
  }
  writeMarkLog();
  tx.Commit();
  // Set after the commit, so a write that fails does not leave a count of stored rows.
  imported_ = changed;
  refused_ = refused;
  // The rest are blank or unchanged: 40 rows with 30 changed and 3 refused leave 7. It cannot fall
  // below 0, as each accepted row changes at most one line.
  kept_ = int(rows_.size()) - changed - refused;
}
