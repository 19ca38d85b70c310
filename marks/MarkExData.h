#pragma once
// TMarkExData, the data of the "Mark Sheet Export": every current student of a class in seat
// order with his stored mark and grade of one subject, year and test (when he has them), as the
// rows of the file the export writes, and the rule that names that file. The columns, in this
// order: TITLE (the file's stem, in every row), SEQNO, CODE, NAME, CNAME, SEX, Mark (with "Export
// Marks" the stored mark as text, "TH" for a negative one, empty when there is none; without it
// empty), GRADE (with "Export Marks" the stored grade; without it empty), MARKS and GRED (the
// stored mark and grade). The mark sheet import reads the files back. It needs no window.
#include <QString>
#include <memory>

class DbConnection;
class SqlQuery;

struct TMarkExCriteria {
  enum class FileType { Xls, Csv };
  QString Class, Subject;
  int Year = 0;
  int TestNo = 1;
  bool ExportMarks = false;
  FileType Type = FileType::Xls;
};

class TMarkExData {
 public:
  explicit TMarkExData(DbConnection* db = nullptr);
  ~TMarkExData();
  void SetConnection(DbConnection* db);

  // The stem of the file: class + subject + "-" + year + test ("1ACH01-20051").
  static QString Stem(const TMarkExCriteria& c);
  // ".xlsx" for a workbook, ".csv" for CSV.
  static QString Extension(TMarkExCriteria::FileType type);
  // The full name in a folder (folder, stem and extension joined as paths are); empty while no
  // folder is chosen.
  static QString FileName(const QString& folder, const TMarkExCriteria& c);
  static QString SQL();

  // Reads the rows of the criteria; false when the class has no current student.
  bool Open(const TMarkExCriteria& c);
  // Reads the rows and writes them to fileName (a workbook or a CSV file by the criteria, with a
  // header line). False, writing nothing, when there is no row. Throws EQuorvelError when the
  // file cannot be written.
  bool Export(const TMarkExCriteria& c, const QString& fileName);
  SqlQuery* Query() const { return query_.get(); }

 private:
  std::unique_ptr<SqlQuery> query_;
  TMarkExCriteria current_;
};
