/*
 * Builds the three reading tables in memory from the school database and writes them out as text
 * files. ExportENilamFiles sets the order: Select picks the students, BuildNilamFiles fills jh_
 * and jd_ with one row each per student, BuildReaderFiles fills rk_ with one row per session, and
 * WriteFiles writes all three. Nothing reaches the folder before that last step, so a refusal on
 * the way leaves it untouched. Students whose standard has no NilamDef row are skipped in the
 * first two tables and remembered in noSettings_ and leftOut_ for the closing message.
 */
#include "kdENilam.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <array>

#include "exchange/Ex2TxtData.h"
#include "framework/General.h"
#include "framework/kvExport.h"
#include "framework/kvReadFuc.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"

namespace {
// These spellings are part of the column names, such as BMMAC for March. The constructor creates
// the fields from them and BuildNilamFiles finds the fields by them, so a changed entry changes
// the header of the file.
const char* const kMonths[] = {"JAN", "FEB", "MAC", "APRIL", "MEI", "JUN", "JUL", "OGOS", "SEPT", "OKT", "NOV", "DIS"};

QDateTime Midnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// Cuts a text to the width of its field, so an overlong name is shortened rather than refused. A
// field of size 0 takes the text whole.
void SetText(Dataset& ds, const char* field, const QString& value) {
  Field& f = ds.FieldByName(QLatin1String(field));
  f.SetValue(f.Size() > 0 ? value.left(f.Size()) : value);
}

// Malay, English and Chinese books of a period.
struct TBooks {
  int Malay = 0, English = 0, Chinese = 0;
};

// The books of READBK-like sums under the page rule.
TBooks ReadSums(QSqlQuery q, const TReadingSettings& s) {
  // A SUM without GROUP BY gives one row even when nothing matches, with nulls that toInt reads as
  // 0. The page rule is applied once to the total of the whole period, not to each record.
  TBooks b;
  if (q.next()) {
    b.Malay = PagesToBooks(q.value(0).toInt(), s.CntPage, s.PageTot);
    b.English = PagesToBooks(q.value(1).toInt(), s.CntPage, s.PageTot);
    b.Chinese = PagesToBooks(q.value(2).toInt(), s.CntPage, s.PageTot);
  }
  return b;
}

// The student's loans ('S') from `from` (none: every earlier one) up to `before`, per language.
void AddLoans(DbConnection& db, TBooks& b, const QString& stu, const QDate& from, const QDate& before,
              const TReadingSettings& s) {
  // The date range takes in its start and leaves out its end: a loan at midnight on 1 February
  // belongs to February and not to January. Neighbouring periods therefore never count a loan
  // twice.
  QString sql = QStringLiteral(
      "SELECT b.Language, COUNT(*), SUM(b.PageNo) FROM BkTrx t JOIN Book b ON b.Code=t.BookID "
      "WHERE t.TrxType='S' AND t.StuID=? AND t.DateOut < ?");
  QVariantList params{stu, Midnight(before)};
  if (from.isValid()) {
    // The condition and its value are added together, since the values are bound in the order of
    // the question marks.
    sql += QStringLiteral(" AND t.DateOut >= ?");
    params << Midnight(from);
  }
  QSqlQuery q = db.Execute(sql + QStringLiteral(" GROUP BY b.Language"), params);
  while (q.next()) {
    const int n = LoanBooks(q.value(1).toInt(), q.value(2).toInt(), s);
    const QString lang = q.value(0).toString().trimmed().toUpper();
    // Adds to what b already holds from the reading records. Codes that differ only in case or
    // padding may arrive as separate groups, and the addition joins them. A book in another
    // language is not counted.
    if (lang == u"M") b.Malay += n;
    else if (lang == u"E") b.English += n;
    else if (lang == u"C") b.Chinese += n;
  }
}

std::unique_ptr<MemDataset> Table(const QString& name) {
  auto t = std::make_unique<MemDataset>();
  t->setObjectName(name);
  return t;
}

}  // namespace

// Compares trimmed texts with case respected. The loop runs through all four boxes without
// stopping: if Story and Read both hold the same code, the answer is "03". If all four are empty,
// an empty activity gives "04".
QString TENilamActivities::FileCode(const QString& activity) const {
  const QString a = activity.trimmed();
  QString code;
  const std::array<std::pair<const QString*, const char*>, 4> boxes{
      {{&Story, "01"}, {&Discuss, "02"}, {&Read, "03"}, {&Borrow, "04"}}};
  for (const auto& [box, file] : boxes)
    if (box->trimmed() == a) code = QLatin1String(file);  // the later box wins
  return code;
}

TENilamPlace TENilamPlace::Read() {
  qv::settings::IniFile ini;
  const QString section = QStringLiteral("E-Nilam");
  return {ini.ReadString(section, QStringLiteral("Pspn")).trimmed(),
          ini.ReadString(section, QStringLiteral("PspNama")).trimmed(),
          ini.ReadString(section, QStringLiteral("Pkg")).trimmed()};
}

// Lays out the tables; the order of the AddField calls is the order of the columns. jh_ gets 13
// texts, 12 months times 3 languages and 3 totals, 52 columns in all.
TENilamFiles::TENilamFiles(DbConnection& db)
    : db_(db), jh_(Table(QStringLiteral("tblStuJh"))), jd_(Table(QStringLiteral("tblStuJD"))),
      rk_(Table(QStringLiteral("tblStuRk2"))) {
  MemDataset& jh = *jh_;
  const std::pair<const char*, int> texts[] = {{"Tahun", 2},  {"KELAS", 1},   {"pspn", 2},  {"pspnama", 30},
                                               {"pkg", 70},   {"Sekolah", 70}, {"SekID", 10}, {"Nama", 70},
                                               {"LP", 1},     {"AGAMA", 2},   {"TLAHIR", 1}, {"SBKP", 12},
                                               {"TempatLahir", 30}};
  for (const auto& [name, size] : texts) jh.AddField(QLatin1String(name), FieldType::String, size);
  // The language runs inside the month, giving BMJAN, BIJAN, BCJAN, BMFEB and so on.
  for (const char* m : kMonths)
    for (const char* lang : {"BM", "BI", "BC"}) jh.AddField(QLatin1String(lang) + QLatin1String(m), FieldType::Integer);
  for (const char* lang : {"BM", "BI", "BC"}) jh.AddField(QLatin1String(lang), FieldType::Integer);
  jh.CreateDataSet();

  jd_->AddField(QStringLiteral("SekID"), FieldType::String, 10);
  jd_->AddField(QStringLiteral("SBKP"), FieldType::String, 12);
  for (const char* lang : {"BM", "BI", "BC"}) jd_->AddField(QLatin1String(lang), FieldType::Integer);
  jd_->CreateDataSet();

  rk_->AddField(QStringLiteral("SekID"), FieldType::String, 10);
  rk_->AddField(QStringLiteral("NOSBKP"), FieldType::String, 12);
  rk_->AddField(QStringLiteral("Tarikh"), FieldType::DateTime);
  rk_->AddField(QStringLiteral("KODAKTIVITI"), FieldType::String, 2);
  rk_->AddField(QStringLiteral("sesi"), FieldType::Integer);
  rk_->AddField(QStringLiteral("PENDENGAR"), FieldType::Integer);
  rk_->CreateDataSet();
}

TENilamFiles::~TENilamFiles() = default;

QList<TENilamStudent> TENilamFiles::Select(const TENilamRequest& r) const {
  const QString cols = QStringLiteral("SELECT Code, Class, Name, Sex, IcNo, BCert FROM Student ");
  // Refused before the query is built, because an empty pick would produce IN () with nothing in
  // it.
  if (r.Picked && r.StudentCodes.isEmpty()) throw EQuorvelError(QStringLiteral("No Record to print !!!"));
  QString where;
  QVariantList params;
  if (!r.Picked) {
    const QString fault = CodeRangeError(r.FromClass, r.ToClass, QStringLiteral("Class"));
    if (!fault.isEmpty()) throw EQuorvelError(fault);
    where = QStringLiteral("WHERE Class >= ? AND Class <= ?");
    params = {r.FromClass, r.ToClass};
  } else {
    // One question mark per picked code, so the codes are bound as values and never become part of
    // the SQL text.
    QStringList marks;
    for (const QString& c : r.StudentCodes) {
      marks << QStringLiteral("?");
      params << c;
    }
    where = QStringLiteral("WHERE Code IN (") + marks.join(u',') + u')';
  }
  // The filter for current students applies to picked codes as well: a picked student who has a
  // quit date drops out without a message. The rows come in class and seat order, not in the order
  // of the picks.
  QSqlQuery q = db_.Execute(cols + where + QStringLiteral(" AND QDate is Null AND GYear=0 ORDER BY Class, SeqNo"), params);
  QList<TENilamStudent> out;
  // Class is trimmed because BuildNilamFiles takes its first and last characters; padding at the
  // end would otherwise become the class letter.
  while (q.next())
    out << TENilamStudent{q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString(),
                          q.value(3).toString(),  q.value(4).toString(),           q.value(5).toString()};
  if (out.isEmpty()) throw EQuorvelError(QStringLiteral("No record to export !"));
  return out;
}

void TENilamFiles::BuildNilamFiles(const QList<TENilamStudent>& students, const TENilamRequest& r,
                                   const TENilamProgressFn& progress) {
  MemDataset& jh = *jh_;
  MemDataset& jd = *jd_;
  // Every build starts from empty tables and counters, so calling it again does not add to the
  // previous result.
  jh.EmptyDataSet();
  jd.EmptyDataSet();
  noSettings_.clear();
  leftOut_ = 0;
  const QString yy = ReadingYearPrefix(r.WorkYear);
  int i = 0;
  for (const TENilamStudent& s : students) {
    // Reported before the settings lookup, so students left out also move the percentage on. The
    // third of 8 students shows 300 / 8 = 37.
    if (progress) progress(QStringLiteral("Student ID ") + s.Code, int(qint64(++i) * 100 / students.size()));
    TReadingSettings rs;
    {
      // The first character of the class is the standard: class 5B reads the settings of standard
      // 5.
      QSqlQuery q = db_.Execute(QStringLiteral("SELECT CntPage, PageTot, ImpLib FROM NilamDef WHERE Standard=?"),
                                {s.Class.left(1)});
      if (!q.next()) {  // a standard without reading settings sends no reading; the other students do
        // Each standard is noted once, while leftOut_ grows with each of its students.
        if (!noSettings_.contains(s.Class.left(1))) noSettings_ << s.Class.left(1);
        ++leftOut_;
        continue;
      }
      rs = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    }
    // Appended only once the settings are known, so a skipped student leaves no half-filled row.
    jh.Append();
    // Class 5B becomes D5 in Tahun and B in KELAS.
    SetText(jh, "Tahun", QStringLiteral("D") + s.Class.left(1));
    SetText(jh, "KELAS", s.Class.right(1));
    SetText(jh, "pspn", r.Place.Pspn);
    SetText(jh, "pspnama", r.Place.PspNama);
    SetText(jh, "pkg", r.Place.Pkg);
    SetText(jh, "Sekolah", r.SchoolName);
    SetText(jh, "SekID", r.SchoolCode);
    SetText(jh, "Nama", s.Name);
    // Only an exact M gives L; any other value, an empty one included, gives P.
    SetText(jh, "LP", s.Sex == u"M" ? QStringLiteral("L") : QStringLiteral("P"));
    SetText(jh, "SBKP", s.Identity());
    for (int m = 1; m <= 12; ++m) {
      // The month is padded to two digits, so March adds 03 to the year prefix, and the closing %
      // takes in every YyMmW value that starts that way.
      TBooks b = ReadSums(db_.Execute(QStringLiteral("SELECT SUM(Mal_Bk), SUM(Ing_Bk), SUM(Chi_Bk) FROM ReadBk "
                                                     "WHERE YyMmW LIKE ? AND StuID=?"),
                                      {yy + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) + u'%', s.Code}),
                          rs);
      if (rs.CountsLoans()) {
        // addMonths carries into the next year, so December ends before 1 January of the year
        // after.
        const QDate first(r.WorkYear, m, 1);
        AddLoans(db_, b, s.Code, first, first.addMonths(1), rs);
      }
      const QString month = QLatin1String(kMonths[m - 1]);
      jh.FieldByName(QStringLiteral("BM") + month).SetValue(b.Malay);
      jh.FieldByName(QStringLiteral("BI") + month).SetValue(b.English);
      jh.FieldByName(QStringLiteral("BC") + month).SetValue(b.Chinese);
    }
    TBooks before = ReadSums(
        db_.Execute(QStringLiteral("SELECT SUM(Mal_Bk), SUM(Ing_Bk), SUM(Chi_Bk) FROM ReadBkH WHERE StuID=?"), {s.Code}),
        rs);
    // The invalid QDate means no lower limit: every loan before 1 January of the work year counts
    // here, just up to where the monthly columns begin.
    if (rs.CountsLoans()) AddLoans(db_, before, s.Code, QDate(), QDate(r.WorkYear, 1, 1), rs);
    jd.Append();
    SetText(jd, "SekID", r.SchoolCode);
    SetText(jd, "SBKP", s.Identity());
    // The same earlier totals go into both rows. The casts give the list one common type,
    // Dataset*.
    for (Dataset* t : {static_cast<Dataset*>(&jh), static_cast<Dataset*>(&jd)}) {
      t->FieldByName(QStringLiteral("BM")).SetValue(before.Malay);
      t->FieldByName(QStringLiteral("BI")).SetValue(before.English);
      t->FieldByName(QStringLiteral("BC")).SetValue(before.Chinese);
    }
    jh.Post();
    jd.Post();
  }
  jh.First();
  jd.First();
}

// Needs no reading settings, so it also covers the students that BuildNilamFiles left out.
void TENilamFiles::BuildReaderFiles(const QList<TENilamStudent>& students, const TENilamRequest& r) {
  MemDataset& rk = *rk_;
  rk.EmptyDataSet();
  for (const TENilamStudent& s : students) {
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT Doc_Date, Activity, Listener, NumSess FROM ReadRk "
                                             "WHERE Doc_Date >= ? AND Doc_Date <= ? AND StuID=? ORDER BY Doc_Date"),
                              {QDate(r.WorkYear, 1, 1), QDate(r.WorkYear, 12, 31), s.Code});
    while (q.next()) {
      rk.Append();
      SetText(rk, "SekID", r.SchoolCode);
      SetText(rk, "NOSBKP", s.Identity());
      rk.FieldByName(QStringLiteral("Tarikh")).SetValue(Midnight(q.value(0).toDate()));
      const QString code = r.Activities.FileCode(q.value(1).toString());
      SetText(rk, "KODAKTIVITI", code);
      // A session whose activity matches no box still gets its row with date and identity, but its
      // sessions and listeners are not set. The query gives the listeners in column 2 and the
      // sessions in column 3, the reverse of the table's order.
      if (!code.isEmpty()) {
        rk.FieldByName(QStringLiteral("sesi")).SetValue(q.value(3).toInt());
        rk.FieldByName(QStringLiteral("PENDENGAR")).SetValue(q.value(2).toInt());
      }
      rk.Post();
    }
  }
  rk.First();
}

QStringList TENilamFiles::WriteFiles(const QString& folder, QStringConverter::Encoding encoding) {
  const QDir dir(folder);
  QList<TExchangeFile> files;
  for (const auto& [table, base] : {std::pair<MemDataset*, const char*>{jh_.get(), "TPERI"}, {jd_.get(), "TJD"}, {rk_.get(), "TRPEM"}})
    files.append({table, dir.filePath(QLatin1String(base) + QStringLiteral(".TXT"))});
  WriteExchangeFiles(files, encoding);
  QStringList done;
  // Reached only when the writer returns normally, so the names answered belong to files it has
  // finished.
  for (const TExchangeFile& f : files) done << f.FinalName;
  return done;
}

// For standards 1 and 3 with 7 students together, the text reads "Standard 1, 3 has no reading
// settings: its 7 student(s)" and goes on from there.
QString TENilamResult::Message() const {
  if (StandardsWithoutSettings.isEmpty()) return QStringLiteral("Export completed !");
  return QStringLiteral("Export completed !\nStandard %1 has no reading settings: its %2 student(s) are not in TPERI.TXT "
                        "and TJD.TXT. Set them up in Setup > Nilam Maintenance and export again to send them.")
      .arg(StandardsWithoutSettings.join(QStringLiteral(", ")))
      .arg(StudentsLeftOut);
}

TENilamResult ExportENilamFiles(DbConnection& db, const TENilamRequest& request, const TENilamProgressFn& progress) {
  if (request.Folder.trimmed().isEmpty()) throw EQuorvelError(QStringLiteral("No folder chosen for the export !"));
  TENilamFiles files(db);
  const QList<TENilamStudent> students = files.Select(request);
  files.BuildNilamFiles(students, request, progress);
  // The table is empty here only if every selected student was left out, as Select has already
  // refused an empty selection. The check must come before WriteFiles, or files without students
  // would replace earlier ones.
  if (files.StuJh().IsEmpty())
    throw EQuorvelError(QStringLiteral("Standard %1 has no reading settings, so no student of the selection has a reading "
                                       "record to send: nothing was exported. Set them up in Setup > Nilam Maintenance "
                                       "(Generate ALL) and export again.")
                            .arg(files.StandardsWithoutSettings().join(QStringLiteral(", "))));
  files.BuildReaderFiles(students, request);
  TENilamResult result;
  // Counts the whole selection, including the students in StudentsLeftOut.
  result.Students = int(students.size());
  result.StandardsWithoutSettings = files.StandardsWithoutSettings();
  result.StudentsLeftOut = files.StudentsLeftOut();
  result.Files = files.WriteFiles(request.Folder, ExchangeEncoding());
  return result;
}
