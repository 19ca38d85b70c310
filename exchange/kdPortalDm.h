#pragma once
// The school portal's record files: the record sets of each kind, built from the school's tables
// with explicit inputs, and their upload. Every file is one line of JSON written by the tree
// writer, then sent by the portal's upload script, which is given only the kind name.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Errors.h"
#include "framework/Session.h"
#include "platform/data/Dataset.h"

class DbConnection;

// The eight kinds of the export, in the order of the window's choices.
enum class TPortalKind { School, Class, Subject, Student, Subscriber, Teacher, Result, Attendance };

// The kind's record file base name and the upload script's argument.
QString PortalKindName(TPortalKind kind);
// The kind of a name of the fixed list; false for any other text.
bool PortalKindFromName(const QString& name, TPortalKind& kind);

// What a run reads: the class range, one student or teacher code (set by the automatic runs,
// which are silent), the day of the attendance, the year, period and title of the results, and
// the delete flag.
struct TPortalCriteria {
  QString FromClass, ToClass;
  QString Code;  // with Silent: the one student or teacher
  QDate Date;    // kind Attendance
  int Year = 0;  // kind Result: the test year
  int Period = 1;  // kind Result: 1 semester 1 (tests 1-3), 2 semester 2 (tests 4-6), 3 the year (tests 4-6)
  QString Title;   // kind Result: the title of the period's summary
  bool Delete = false;
  bool Silent = false;
};

// One record file ready to be written: the master set, its levels and their keys, the level
// marked deleted ("" none) and the field that opens the nested object.
struct TPortalFile {
  QString Kind;
  Dataset* Master = nullptr;
  Dataset* Detail1 = nullptr;
  Dataset* Detail2 = nullptr;
  QString Detail1Name, Detail2Name, DelLevel, NestedField;
  bool EmptyList = false;  // a record without detail rows holds an empty list, not one empty object
};

// Receives each record file as soon as it is built (a Student run sends one per class).
using TPortalSink = std::function<void(const TPortalFile&)>;

// The record sets of the portal files, filled from one school database.
class TdmPortal : public QObject {
  Q_OBJECT
 public:
  // The sends that follow a change the user has just saved (a student, a teacher, a register).
  explicit TdmPortal(DbConnection& db, QObject* parent = nullptr);
  // A run by hand from a portal window: every run needs the login's right of that window.
  TdmPortal(DbConnection& db, TSessionInfo session, QString right, QObject* parent = nullptr);
  ~TdmPortal() override;

  // The school code: Company.Roc_No, trimmed.
  QString SchoolCode() const;

  // Builds the kind and hands each file to sink. False when there was nothing to send and the
  // user is to be told "No record to export !" (a silent run that finds nothing ends quietly
  // with true and no file). The Result kind leaves out the classes of a standard without result
  // settings and names those standards in SkippedStandards.
  bool Export(TPortalKind kind, const TPortalCriteria& criteria, const TPortalSink& sink);

  // The deletions sent by hand, every object of the deleted level marked. False: nothing found.
  bool QuitStudents(const QString& fromClass, const QString& toClass, const QDate& from, const QDate& to,
                    const TPortalSink& sink);
  bool QuitTeachers(const QDate& from, const QDate& to, const TPortalSink& sink);
  bool ClosedClasses(const QString& fromClass, const QString& toClass, const TPortalSink& sink);
  void SubscriberDeletion(const QString& studentCode, const QString& name, const TPortalSink& sink);

  // The record sets (empty until a run fills them).
  MemDataset School, Tessar, classes, subjects, classesubj, AllClass, Classstu, Subscriber, stuguard, Teacher,
      absent, absentees, Student, Sturesult;
  // The standards a Result run left out for want of result settings, in the order met.
  QStringList SkippedStandards;

 private:
  bool ExportClass(const TPortalCriteria& c, const TPortalSink& sink);
  void ExportSubject(const TPortalSink& sink);
  bool ExportStudent(const TPortalCriteria& c, const TPortalSink& sink);
  bool ExportSubscriber(const TPortalCriteria& c, const TPortalSink& sink);
  void ExportTeacher(const TPortalCriteria& c, const TPortalSink& sink);
  bool ExportAttendance(const TPortalCriteria& c, const TPortalSink& sink);
  bool ExportResult(const TPortalCriteria& c, const TPortalSink& sink);
  QStringList OpenClasses(const QString& from, const QString& to, bool closed) const;
  void AddTeachers(const QString& sql, const QVariantList& params);

  void requireRight();
  DbConnection& db_;
  std::optional<TSessionInfo> session_;
  QString right_;
};

// Where the record files go and how long an upload may take: ini [Portal] Folder (default the
// program's folder; the files go to its "uploadFolder") and UploadTimeout in seconds (60).
struct TPortalSettings {
  QString Folder;
  QString Upload;  // the record files' folder when chosen by hand (empty: <Folder>/uploadFolder)
  int TimeoutMs = 60000;
  static TPortalSettings Read();
  QString UploadFolder() const;
};

// Writes the file to <folder>/uploadFolder/<Kind>.txt and runs "upload_api.js -- <Kind>" in the
// folder. A script that cannot start, fails or outlives the time limit (it is killed) raises an
// error naming the kind and the reason. While the script runs the program's windows keep being
// painted (events other than the user's input are handled), so a wait window stays alive.
void UploadPortalFile(const TPortalFile& file, const TPortalSettings& settings);

// The failure of an upload; its text names the kind and the reason.
class EPortalUpload : public EQuorvelError {
 public:
  using EQuorvelError::EQuorvelError;
};

// Runs one export or deletion run of a kind. A failed upload reaches the caller as it is; any
// other failure (the database, the record file) is raised again with the kind named:
// "The <kind> export to Tessarine failed: <reason>".
void RunNamingKind(const QString& kind, const std::function<void()>& run);
