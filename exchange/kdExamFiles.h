#pragma once
// TExamFiles, the six fixed-width files of the examination-analysis system (the "SAP" and "TOV"
// tabs of the text-file exchange): the school (TSekolah), the subject papers (TblMpAmb), the
// classes with their tests (DKelas), the students (DPInduk), the students' marks per test or
// their take-off values (the main file, DPelPep) and the take-off values (DataTOV). Seven paper
// slots MP01 .. MP07 each carry a subject code and its paper code; a mark fills every slot of its
// subject. Marks are written as whole numbers (halves away from zero), "T" for none or absent.
// The take-off value of a subject comes from the standard's head-count settings (HEADCDEF): the
// stored result of a test of an earlier year, or a test's mark or a period's average this year.
#include <QList>
#include <QPair>
#include <QSqlRecord>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <array>
#include <memory>

class DbConnection;
class MemDataset;
class TProgressDlg;

struct TExamCriteria {
  bool Tov = false;  // the TOV tab (else the SAP tab)
  // Tests 1..6 at [0..5], the TOV row at [6]: month ("01".."12", "0") and exam code ("01".."17").
  std::array<QString, 7> Month, Code;
  // The paper slots MP01..MP07: subject code and paper code.
  std::array<QString, 7> SlotSubject, SlotPaper;
  bool ClassDesc = false;  // "Use Class Desc."
  int Year = 0;            // the work year
  // The files' encoding: each piece of a column fills its width in bytes of it.
  QStringConverter::Encoding Encoding = QStringConverter::Utf8;
};

class TExamFiles {
 public:
  explicit TExamFiles(DbConnection& db);
  ~TExamFiles();

  // The subject codes a slot offers with their paper codes, and the slots' first choices.
  static const QList<QPair<QString, QString>>& Papers();
  static QString PaperOf(const QString& subject);
  static const std::array<QString, 7>& DefaultSlots();
  // A mark as written: "T" when negative, else the whole number, halves away from zero.
  static QString MarkText(double mark);

  // Empties and fills the six tables for the selected students (class and sequence order).
  void Build(const QList<QSqlRecord>& students, const TExamCriteria& c);
  // The standards whose classes the last build left out for want of head-count settings.
  const QStringList& SkippedStandards() const { return skipped_; }
  // The six files in the folder (the main file DPelPep.TXT first).
  void Write(const QString& folder, QStringConverter::Encoding encoding, TProgressDlg* progress = nullptr);

  MemDataset& Sek() const { return *sek_; }
  MemDataset& Subj() const { return *subj_; }
  MemDataset& StuKel() const { return *stuKel_; }
  MemDataset& StuRec() const { return *stuRec_; }
  MemDataset& StuSap() const { return *stuSap_; }
  MemDataset& StuTov() const { return *stuTov_; }

 private:
  DbConnection& db_;
  std::unique_ptr<MemDataset> sek_, subj_, stuKel_, stuRec_, stuSap_, stuTov_;
  QStringList skipped_;
};
