#pragma once
// TMarkImport: reading back a mark sheet written by the mark sheet export (a .xlsx or .xls
// workbook, or its CSV file), typically filled in elsewhere. Connect reads the file and names the
// sheet and its student range; Import checks every row against the student records and the
// subject's type, lists each problem as one line, and stores the accepted rows as the sheet
// (MarkSh and one MarkShD row per student), replacing a stored sheet of the same class, subject,
// year and test when the caller agrees. No window: questions and progress go through callbacks.
//
// A workbook (.xlsx or .xls) is read from the sheet it shows (never a hidden one); a CSV or text
// file as a spreadsheet saves it (UTF-8, UTF-16 or Windows-1252; ",", ";" or a tab between values;
// a title row above the column names passed over). The file's columns are found by name, whatever their case: Title (the file stem, e.g.
// "1ACH01-20051" for class 1A, subject CH01, year 2005, test 1), Code (student ID), SeqNo (seat
// number; rows are taken in its order), Mark and Grade. "TH", which the export writes for an
// absent student, is the absent mark -1. An empty cell leaves what the student has as it is: a
// file exported and imported back unchanged changes nothing, and a student without a mark stays
// without one.
//
// Every row refused lists a line per fault naming the file, the row and column as a spreadsheet
// shows them and the value read there. A formula's stored result is its value; a cell holding a
// formula whose result the workbook does not hold is refused as such, never taken as a blank. A
// mark cell showing a date (or a time) is refused quoting it as the spreadsheet shows it, whatever
// number lies under it.
//
// A stored sheet is overwritten line by line: a student's line takes the mark and grade his
// accepted row gives; a refused row, a blank row and a student the file does not name keep the
// line they had.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "framework/Session.h"

class DbConnection;

// The sheet a title names.
struct TMarkSheetTitle {
  QString Class, Subject;
  int Year = 0, TestNo = 0;
  QString Standard() const { return Class.left(1); }
  // "1ACH01-20051": class = the first 2 characters, subject = from the 3rd up to the first "-",
  // year = the 4 digits after it, test = the last digit. EQuorvelError for any other shape.
  static TMarkSheetTitle Parse(const QString& title);
};

// One row of the file, in seat order.
struct TMarkImportRow {
  QString Code, SeqNo, Mark, Grade;
  int SheetRow = 0;      // its row in the file, as a spreadsheet numbers it
  QStringList NoResult;  // of Code, SeqNo, Mark and Grade, those holding a formula without its result
  QString MarkDate;       // the date (or time) the Mark cell shows, when its format shows one
};

class TMarkImport {
 public:
  TMarkImport(DbConnection& db, TSessionInfo session);

  // Reads the file (EQuorvelError when it cannot be read or lacks the sheet's columns) and keeps
  // its rows in SeqNo order; the first row's Title, and the first and last rows' Code.
  void Connect(const QString& fileName);
  // Forgets the rows; how the last file was read (SheetName, Encoding, ReadAs) stays for the
  // closing message of its import.
  void Disconnect();
  bool Connected() const { return connected_; }
  // Whether the sheet has a first student ID ("No record found !" otherwise).
  bool HasRecords() const { return connected_ && !firstID_.isEmpty(); }
  QString Title() const { return title_; }
  QString FirstID() const { return firstID_; }
  QString LastID() const { return lastID_; }
  const QList<TMarkImportRow>& Rows() const { return rows_; }
  // Where the rows were read: the worksheet's name (empty for a CSV file); a CSV file's text
  // ("UTF-8", "UTF-16", "Windows-1252") and separator.
  QString SheetName() const { return sheetName_; }
  QString Encoding() const { return encoding_; }
  // "Sheet read: ..." / "Read as CSV text in ...": the line of the closing message saying how the
  // file was read.
  QString ReadAs() const;
  // "Class/Subject/Test#: " + title + "; Student ID from " + first + " to " + last: the sheet's
  // MarkLog description.
  QString Description() const;

  // Asked when the sheet is stored already: true replaces it, false imports nothing.
  std::function<bool(const QString& question)> OnConfirmOverwrite;
  // Told each accepted row while the import runs.
  std::function<void(int percent, const QString& text)> OnProgress;

  // Checks and stores the connected sheet. A refusal of the whole sheet (a malformed title, no
  // rights for the class and subject, a closed test, a database error) throws and writes nothing;
  // refused rows only add lines to ErrorLines. The accepted rows, the removal of a replaced sheet
  // and its audit entry are one transaction; MarkLog gets the sheet's range also when the user
  // declined to replace it.
  void Import();
  const QStringList& ErrorLines() const { return errors_; }
  // "Import Completed. List Shows Error Detected." or "Import Completed. No Error Found.", with
  // what became of the rows and how the file was read: the rows stored, refused and kept; or,
  // when the user chose to keep the stored sheet, that nothing was stored, the sheet's lines kept
  // and the file's rows not imported.
  QString CompletionMessage() const;
  // The file's rows, by what the last import did with them: those that changed a student's line,
  // those refused (listed), and those that left his line as it was (blank cells, the values
  // stored already). When the user chose to keep the stored sheet (Declined), nothing is stored
  // or refused and Kept is the number of the sheet's lines he kept.
  int Imported() const { return imported_; }
  int Refused() const { return refused_; }
  int Kept() const { return kept_; }
  bool Declined() const { return declined_; }

 private:
  struct Accepted {
    QString Code, Grade;  // an empty grade: the cell was blank
    int ItemNo = 0;
    std::optional<double> Mark;  // none: the cell was blank
  };
  struct Line {
    QString StuID, Grade;
    int ItemNo = 0;
    std::optional<double> Mark;
  };
  QList<Accepted> checkRows(const TMarkSheetTitle& t);
  // " - <file>, sheet "<name>", row <n>, column <name> (<letters>): "<value>"": where a refused
  // value was read.
  QString where(const TMarkImportRow& row, const QString& column, const QString& value) const;
  QList<Line> storedLines(const TMarkSheetTitle& t) const;
  int merge(QList<Line>& lines, const QList<Accepted>& accepted) const;
  bool sheetStored(const TMarkSheetTitle& t) const;
  void removeSheet(const TMarkSheetTitle& t);
  void writeMarkLog();

  DbConnection& db_;
  TSessionInfo session_;
  bool connected_ = false;
  QString title_, firstID_, lastID_;
  QString fileName_, sheetName_, encoding_;
  QChar separator_;
  QHash<QString, QString> columns_;  // Code, SeqNo, Mark, Grade -> the name and letters the sheet gives it
  QList<TMarkImportRow> rows_;
  QStringList errors_;
  int imported_ = 0, refused_ = 0, kept_ = 0;
  int fileRows_ = 0;  // the rows of the file the last import read
  bool declined_ = false;
};
