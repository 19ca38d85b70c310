#include "MarkExData.h"

#include <QDir>

#include "framework/General.h"
#include "framework/kvExport.h"
#include "platform/data/SqlDataset.h"

TMarkExData::TMarkExData(DbConnection* db) : query_(std::make_unique<SqlQuery>()) {
  SqlQuery& q = *query_;
  q.Name = QStringLiteral("sqlMaster");
  q.SetReadOnly(true);
  q.SetConnection(db);
  q.SetSQL(SQL());
  // The file's columns, in their order.
  q.AddCalcField(QStringLiteral("TITLE"), FieldType::String, 20);
  q.AddField(QStringLiteral("SEQNO"), FieldType::Integer);
  q.AddField(QStringLiteral("CODE"), FieldType::String, 10);
  q.AddField(QStringLiteral("NAME"), FieldType::String, 70);
  q.AddField(QStringLiteral("CNAME"), FieldType::String, 12);
  q.AddField(QStringLiteral("SEX"), FieldType::String, 1);
  q.AddCalcField(QStringLiteral("Mark"), FieldType::String, 5);
  q.AddCalcField(QStringLiteral("GRADE"), FieldType::String, 1);
  q.AddField(QStringLiteral("MARKS"), FieldType::Float);
  q.AddField(QStringLiteral("GRED"), FieldType::String, 1);
  q.OnCalcFields = [this](Dataset& ds) {
    ds.FieldByName(QStringLiteral("TITLE")).SetValue(Stem(current_));
    if (!current_.ExportMarks) return;  // Mark and GRADE stay empty: the sheet is to be filled in
    const QVariant marks = ds.FieldValue(QStringLiteral("MARKS"));
    if (!marks.isNull())
      ds.FieldByName(QStringLiteral("Mark"))
          .SetValue(marks.toDouble() < 0 ? QStringLiteral("TH") : FloatToStrGeneral(marks.toDouble()));
    ds.FieldByName(QStringLiteral("GRADE")).SetValue(ds.FieldValue(QStringLiteral("GRED")));
  };
}

TMarkExData::~TMarkExData() = default;

void TMarkExData::SetConnection(DbConnection* db) { query_->SetConnection(db); }

QString TMarkExData::Stem(const TMarkExCriteria& c) {
  return c.Class + c.Subject + u'-' + QString::number(c.Year) + QString::number(c.TestNo);
}

QString TMarkExData::Extension(TMarkExCriteria::FileType type) {
  return type == TMarkExCriteria::FileType::Csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
}

QString TMarkExData::FileName(const QString& folder, const TMarkExCriteria& c) {
  if (folder.isEmpty()) return {};
  return QDir::toNativeSeparators(QDir(folder).filePath(Stem(c) + Extension(c.Type)));
}

// The sheet's class is part of the join: a student with marks on two sheets of the subject, year
// and test (his old class's and his new one's) is listed once, with the marks of his class.
QString TMarkExData::SQL() {
  return QStringLiteral(
      "SELECT s.SeqNo, s.Code, s.Name, s.CName, s.Sex,\n"
      "m.Mark Marks, m.Grade Gred\n"
      "FROM Student s LEFT JOIN MarkShD m\n"
      "ON m.StuID = s.Code AND m.Class = s.Class AND m.Subject = :sSubj\n"
      "AND m.TestYear = :iYear AND m.TestNo = :iTest\n"
      "WHERE s.Class = :StaID AND s.QDate is Null AND s.GYear = 0\n"
      "ORDER BY s.Class, s.SeqNo");
}

bool TMarkExData::Open(const TMarkExCriteria& c) {
  SqlQuery& q = *query_;
  q.Close();
  current_ = c;
  q.SetParam(QStringLiteral("StaID"), c.Class);
  q.SetParam(QStringLiteral("sSubj"), c.Subject);
  q.SetParam(QStringLiteral("iYear"), c.Year);
  q.SetParam(QStringLiteral("iTest"), c.TestNo);
  q.Open();
  return !q.IsEmpty();
}

bool TMarkExData::Export(const TMarkExCriteria& c, const QString& fileName) {
  if (!Open(c)) return false;
  // One value per column: the sheet goes back through the mark import, and a spreadsheet shows
  // no unnamed columns. A CSV file starts with the UTF-8 mark, so a spreadsheet opening it reads
  // the Chinese names right (the import passes over the mark). A student without a stored mark
  // has empty MARKS in the CSV file as in the workbook, never a 0.
  ExportDataSet(*query_, fileName, c.Type == TMarkExCriteria::FileType::Csv ? 2 : 3, false, true, nullptr,
                QStringConverter::Utf8, true, false, {}, true);
  return true;
}
