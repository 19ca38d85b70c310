#pragma once
// TCcHnrLsData, the data of the co-curricular honour report: one row per student of the student
// query and honour of his (work table tblMaster, pipeline "plMaster"): the student's particulars,
// groups, class teacher and photo, the honour's type, competition, event, level, achievement and
// date with the student's own flags, and the honour and typed remark texts. Without a multi
// selection only the honours dated in the range (whole days) and of the type chosen are taken;
// with one, every honour of the students picked. The rows are ordered as chosen. The remark lines
// printed under each row (tblDetail, pipeline "plDetail") are the period's texts split into
// lines. It needs no window.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Dataset;
class MemDataset;
class TdmMain;

struct TCcHnrLsCriteria {
  bool Multi = false;       // the students picked: no date or type condition
  QDate FromDate, ToDate;   // the honour's date, both days included
  QString Type;             // "U", "C", "S"; empty: all
  QString Period = QStringLiteral("Y");  // "S1", "S2", "Y"
  int Order = 0;  // 0 Class,SeqNo  1 Date,Competition  2 StuID,Date  3 Name,Date  4 Stage,StuID  5 Type,Competition
};

class TCcHnrLsData {
 public:
  explicit TCcHnrLsData(TdmMain& main);
  ~TCcHnrLsData();
  Dataset* Master() const;
  Dataset* Detail() const;

  static QStringList Orders();
  static QString TypeName(const QString& ccType);  // "Pasukan", "Persatuan", "Sukan", else empty
  // The remark lines of a period: S1 the typed then the generated semester 1 text, S2 the same of
  // semester 2, Y all four; joined as they are, split at CR and LF, blank lines left out.
  static QStringList RemarkLines(const QString& period, const QString& typed1, const QString& rem1,
                                 const QString& typed2, const QString& rem2);

  // Fills tblMaster from the open student query; the period is kept for the lines.
  void Build(Dataset& students, const TCcHnrLsCriteria& c, const QString& dataPath);
  // Fills tblDetail with the lines of a master row, its texts read by field name: the row the
  // report prints, which the report reads by position without moving tblMaster's current row.
  void OpenLines(const std::function<QString(const QString& field)>& text);
  // The same for tblMaster's current row.
  void OpenLines();

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_, detail_;
  QString period_ = QStringLiteral("Y");
};
