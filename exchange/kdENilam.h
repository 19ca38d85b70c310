#pragma once
// The three E-Nilam files for the ministry's reading system, built without a window:
//
//   TPERI.TXT  per student (52 columns): year and class letter, the installation's state and
//              teacher-centre texts, the school, the student's name, sex and identity, the books
//              of each month of the work year in Malay, English and Chinese (BMJAN, BIJAN,
//              BCJAN .. BCDIS) and the earlier years' totals (BM, BI, BC);
//   TJD.TXT    per student: the school code, the identity and the earlier years' totals again;
//   TRPEM.TXT  per reader session of a student in the work year: the date, the file's activity
//              code ("01" Bercerita, "02" Bicara, "03" Baca Bersama, "04" Pinjam Buku, from the
//              four activity boxes; the later box wins a code given twice), sessions, listeners.
//
// Books follow the standard's reading settings (NILAMDEF): pages turned into books when it counts
// pages, library loans ('S') added per book language when it counts loans. The reading build
// stops at the first student whose standard has no settings row (the files keep the rows built
// so far); the session file covers every student.
//
// The window's E-Nilam tab calls ExportENilamFiles with its selection, folder and activity
// boxes; the files are written comma-separated with a header line through the exchange writer
// (WriteExchangeFiles: under TPERI.csv, TJD.csv and TRPEM.csv, then replacing the ".TXT" files in
// that order, a file that cannot be replaced stopping the export with the files left behind named).
#include <QDate>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <functional>
#include <memory>

class DbConnection;
class MemDataset;

// The activity codes the four boxes of the tab hold (empty boxes match an empty activity).
struct TENilamActivities {
  QString Story, Discuss, Read, Borrow;
  // The file's code of an activity ("01".."04"), empty when no box holds it.
  QString FileCode(const QString& activity) const;
};

// The installation's place texts, section [E-Nilam] of the ini file: Pspn (the state's code),
// PspNama (the state's name) and Pkg (the district teacher centre's code and name).
struct TENilamPlace {
  QString Pspn, PspNama, Pkg;
  static TENilamPlace Read();
};

struct TENilamRequest {
  // The students: the current students of the class range, or with Picked the picked codes; in
  // class and seat order either way.
  QString FromClass, ToClass;
  bool Picked = false;
  QStringList StudentCodes;
  QString Folder;
  TENilamActivities Activities;
  TENilamPlace Place;
  QString SchoolName, SchoolCode;  // of the open school
  int WorkYear = 0;                // the work date's year
};

// What the export did: the files written, in order.
struct TENilamResult {
  QStringList Files;
  int Students = 0;
  // The standards of the selection without reading settings, and how many of its students they
  // kept out of the reading files.
  QStringList StandardsWithoutSettings;
  int StudentsLeftOut = 0;
  // "Export completed !", with the standards left out named.
  QString Message() const;
};

using TENilamProgressFn = std::function<void(const QString& status, int percent)>;

// One student of the selection.
struct TENilamStudent {
  QString Code, Class, Name, Sex, IcNo, BCert;
  QString Identity() const { return IcNo.trimmed().isEmpty() ? BCert : IcNo; }
};

class TENilamFiles {
 public:
  explicit TENilamFiles(DbConnection& db);
  ~TENilamFiles();

  // The work tables, in their files' column order.
  MemDataset& StuJh() const { return *jh_; }
  MemDataset& StuJD() const { return *jd_; }
  MemDataset& StuRk2() const { return *rk_; }

  // The students of the request; refuses a bad class range, an empty pick ("No Record to print
  // !!!") and a selection without students ("No record to export !").
  QList<TENilamStudent> Select(const TENilamRequest& r) const;
  void BuildNilamFiles(const QList<TENilamStudent>& students, const TENilamRequest& r,
                       const TENilamProgressFn& progress = {});
  void BuildReaderFiles(const QList<TENilamStudent>& students, const TENilamRequest& r);
  // The standards the last BuildNilamFiles found without reading settings, in order, and the
  // students it left out for that.
  const QStringList& StandardsWithoutSettings() const { return noSettings_; }
  int StudentsLeftOut() const { return leftOut_; }
  // Writes the three tables and replaces the ".TXT" files; answers their names.
  QStringList WriteFiles(const QString& folder, QStringConverter::Encoding encoding);

 private:
  DbConnection& db_;
  std::unique_ptr<MemDataset> jh_, jd_, rk_;
  QStringList noSettings_;
  int leftOut_ = 0;
};

// The whole export of the tab: select, build, write. Throws EQuorvelError with the message to
// show, and writes nothing when no student of the selection has reading settings (the files of an
// earlier export stay); the result's Message() is the caller's to show when it returns.
TENilamResult ExportENilamFiles(DbConnection& db, const TENilamRequest& request, const TENilamProgressFn& progress = {});
