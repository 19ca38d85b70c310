#pragma once
// TEx2excData, the data of "Export to Excel": the ticked fields of students, parents or teachers
// within the page's ranges (and, for students and teachers, status), written as a workbook
// (.xlsx) or a CSV file named after the page. Only names of the page's fixed list reach the
// statement, in the list's order whatever the order of ticking; every value is bound. It needs
// no window.
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include "framework/Session.h"

class DbConnection;
class SqlQuery;

struct TEx2excCriteria {
  enum class Page { Student, Parents, Teacher };
  enum class Status { Current, Quit, All };
  Page Sheet = Page::Student;
  QStringList Fields;              // the ticked names
  QString FromClass, ToClass;      // student page only
  QString FromCode, ToCode;        // student ID, parent IC number or teacher ID
  Status Standing = Status::Current;  // student and teacher pages
  bool Csv = false;                // false: a workbook
  // The words the window shows for each ticked field (by name, upper case): a workbook, which a
  // person opens, is headed with them; a CSV file, which other systems read, keeps the names.
  QMap<QString, QString> Headings;
  // In a workbook the sex is written in words ("Lelaki", "Perempuan", as the window's language
  // says them) and the race and religion by their descriptions, as the record windows show them;
  // a CSV file keeps the stored codes.
  QString Male = QStringLiteral("Lelaki"), Female = QStringLiteral("Perempuan");
};

class TEx2excData {
 public:
  // The session is the login's: an export needs the right of Export to Excel.
  TEx2excData(DbConnection* db, TSessionInfo session);
  ~TEx2excData();

  // The page's fields in the order offered (68 student, 30 parent, 22 teacher fields).
  static const QStringList& FieldNames(TEx2excCriteria::Page page);
  // The label the field list shows for a field of the page, in English ("Name (Chinese)" for
  // CName); the name itself when the page has no such field.
  static QString FieldLabel(TEx2excCriteria::Page page, const QString& name);
  // "Student", "Parents", "Teacher".
  static QString Caption(TEx2excCriteria::Page page);
  // <folder>/<caption>.xlsx or .csv; "" while no folder is chosen.
  static QString FileName(const QString& folder, const QString& caption, bool csv);
  // The ticked names of the page's list, in list order (any other name is dropped).
  static QStringList Columns(const TEx2excCriteria& c);
  // The statement of the criteria ("" when no field of the list is ticked).
  static QString SQL(const TEx2excCriteria& c);

  // Reads the rows; false when no field is ticked or no row is in the ranges.
  bool Open(const TEx2excCriteria& c);
  // Reads the rows and writes them with a header line: false, writing nothing, when there is
  // none. Throws EQuorvelError when the file cannot be written.
  bool Export(const TEx2excCriteria& c, const QString& fileName);
  // The file the last Export wrote, and its rows.
  QString Written() const { return written_; }
  int WrittenRows() const { return writtenRows_; }
  SqlQuery* Query() const { return query_.get(); }

 private:
  std::unique_ptr<SqlQuery> query_;
  DbConnection* db_ = nullptr;
  TSessionInfo session_;
  QString written_;
  int writtenRows_ = 0;
};
