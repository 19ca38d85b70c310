/*
 * Picks students, fills work tables in memory from their records and writes these as text files
 * for outside systems. ReadEx2TxtSelection supplies the Student rows, THemFiles::Build turns them
 * into a student, an aid and a dependant table linked by NoKP, and THemFiles::Write hands the
 * three to WriteExchangeFiles. That function writes under temporary names first and renames
 * afterwards. Build must run before Write, which sends whatever the tables hold at that moment.
 */
#include "Ex2TxtData.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTextBoundaryFinder>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "framework/General.h"
#include "framework/kvExport.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"

namespace {

// A null or absent field reads as empty text or 0 in these three helpers, so callers test for
// emptiness or zero and not for null.
QString Str(const QSqlRecord& r, const char* field) { return r.value(QLatin1String(field)).toString(); }
int Int(const QSqlRecord& r, const char* field) { return r.value(QLatin1String(field)).toInt(); }
double Num(const QSqlRecord& r, const char* field) { return r.value(QLatin1String(field)).toDouble(); }

// Firebird allows at most 1500 values in one IN list; picks are read in slices well below it.
constexpr int kPickSlice = 500;
constexpr int kCodeWidth = 10;  // Student.Code

}  // namespace

// A class range is filtered and sorted by the database; picked codes are read in slices and sorted
// here. Both ways leave out students with a QDate or a GYear other than 0, so a picked code can
// yield no row.
QList<QSqlRecord> ReadEx2TxtSelection(DbConnection& db, const TEx2TxtSelection& sel) {
  QList<QSqlRecord> rows;
  const auto readAll = [&rows](QSqlQuery q) {
    while (q.next()) rows << q.record();
  };
  if (!sel.MultiSel) {
    if (const QString fault = CodeRangeError(sel.FromClass, sel.ToClass, QStringLiteral("Class")); !fault.isEmpty())
      throw EQuorvelError(fault);
    readAll(db.Execute(QStringLiteral("SELECT s.* FROM Student s WHERE s.Class >= ? AND s.Class <= ? "
                                      "AND s.QDate IS NULL AND s.GYear = 0 ORDER BY s.Class, s.SeqNo"),
                       {sel.FromClass, sel.ToClass}));
    return rows;
  }
  if (sel.Codes.isEmpty()) throw EQuorvelError(QStringLiteral("No Record to print !!!"));
  // A code longer than the column holds no student.
  QStringList codes;
  // Repeats go too: the same code in two slices would return its student twice. If no code is
  // left, the loop below does not run and the result is an empty list, not an error.
  for (const QString& c : sel.Codes)
    if (!c.isEmpty() && c.size() <= kCodeWidth && !codes.contains(c)) codes << c;
  // 1200 codes are read as 500, 500 and 200; mid() shortens the last slice by itself.
  for (qsizetype at = 0; at < codes.size(); at += kPickSlice) {
    const QStringList slice = codes.mid(at, kPickSlice);
    QStringList marks;
    QVariantList params;
    // One placeholder and one bound value per code, in step, so the codes themselves stay out of
    // the SQL text.
    for (const QString& c : slice) {
      marks << QStringLiteral("?");
      params << c;
    }
    readAll(db.Execute(QStringLiteral("SELECT s.* FROM Student s WHERE s.Code IN (") + marks.join(u',') +
                           QStringLiteral(") AND s.QDate IS NULL AND s.GYear = 0"),
                       params));
  }
  // Sorting has to wait until the slices are together, since a class may be spread over several of
  // them. The order is the one the range query asks for: class, then SeqNo.
  std::stable_sort(rows.begin(), rows.end(), [](const QSqlRecord& a, const QSqlRecord& b) {
    const QString ca = Str(a, "Class"), cb = Str(b, "Class");
    if (ca != cb) return ca < cb;
    return Int(a, "SeqNo") < Int(b, "SeqNo");
  });
  return rows;
}

// Four spellings of Latin-1 are accepted in either case; another value, even a misspelt one, gives
// UTF-8.
QStringConverter::Encoding ExchangeEncoding() {
  const QString v = qv::settings::IniFile().ReadString(QStringLiteral("Exchange"), QStringLiteral("Encoding")).trimmed();
  for (const char* latin : {"Latin-1", "Latin1", "ISO-8859-1", "ISO8859-1"})
    if (v.compare(QLatin1String(latin), Qt::CaseInsensitive) == 0) return QStringConverter::Latin1;
  return QStringConverter::Utf8;
}

// Swaps the extension for the one the format is written with: "out/TMURID.TXT" with Format 2
// becomes "out/TMURID.csv".
QString ExchangeTempName(const TExchangeFile& file) {
  QString base = file.FinalName;
  const qsizetype dot = base.lastIndexOf(u'.');
  // The dot counts only when it comes after the last slash; otherwise "a.b/LIST" would be cut
  // inside its folder name.
  if (dot > base.lastIndexOf(u'/')) base.truncate(dot);
  return base + (file.Format == 2 ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}

// Cuts or pads text to a width counted in encoded bytes, not characters. In UTF-8, "José" at width
// 4 gives "Jos" and one blank: three bytes are used and the two of "é" no longer fit.
QString FitBytes(const QString& text, int width, QStringConverter::Encoding encoding) {
  QStringEncoder encoder(encoding);
  QString out;
  qsizetype bytes = 0;
  // Walking by grapheme keeps a letter and its combining marks together, so a cut cannot leave
  // half a letter or a broken byte sequence. The finder returns -1 after the last boundary, which
  // ends the loop.
  QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
  qsizetype from = 0;
  for (qsizetype to = letters.toNextBoundary(); to > 0; to = letters.toNextBoundary()) {
    const QString letter = text.mid(from, to - from);
    const qsizetype size = QByteArray(encoder.encode(letter)).size();
    if (bytes + size > width) break;
    out += letter;
    bytes += size;
    from = to;
  }
  // The loop stops before bytes can pass width, so for a width of 0 or more the count is not
  // negative; a blank takes one byte in both encodings used here.
  return out + QString(width - bytes, u' ');
}

namespace {

// A fixed-width file: each column filled to its width in bytes, then the three empty values the
// exporter ends every data line with; CR LF line ends.
void WriteFixedWidth(Dataset& ds, const QString& fileName, QStringConverter::Encoding encoding) {
  // QSaveFile writes beside the target and replaces it at commit, so an exception on the way
  // leaves an existing file as it was.
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) throw EQuorvelError(QStringLiteral("Cannot write %1").arg(f.fileName()));
  QStringEncoder encoder(encoding);
  for (ds.First(); !ds.Eof(); ds.Next()) {
    QString line;
    for (int i = 0; i < ds.FieldCount(); ++i) {
      const Field& field = ds.Fields(i);
      const QString text = field.AsString();
      // A field without a size gets the byte length of its own text as width, so FitBytes neither
      // cuts nor pads it.
      line += FitBytes(text, field.Size() > 0 ? field.Size() : static_cast<int>(QByteArray(encoder.encode(text)).size()),
                       encoding);
    }
    f.write(encoder.encode(line + QStringLiteral(",\"\",\"\",\"\"\r\n")));
  }
  if (!f.commit()) throw EQuorvelError(QStringLiteral("Cannot write %1").arg(f.fileName()));
}

}  // namespace

// Works in two passes. The renames wait until the writing loop has finished, so an exception while
// the second table is written leaves final names from an earlier export in place, except where the
// temporary and the final name are the same.
void WriteExchangeFiles(const QList<TExchangeFile>& files, QStringConverter::Encoding encoding, TProgressDlg* progress) {
  for (const TExchangeFile& f : files) {
    if (f.Format == 0) WriteFixedWidth(*f.Table, ExchangeTempName(f), encoding);
    // The outside systems read these files as text, not as a spreadsheet: values leave as stored,
    // without the apostrophe that keeps a spreadsheet from running a text as a formula.
    else ExportDataSet(*f.Table, f.FinalName, f.Format, false, f.Header, progress, encoding, false, true, {}, false, false);
  }
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString temp = ExchangeTempName(files[i]);
    const QString final = files[i].FinalName;
    // Here the file was written straight to its final name; going on would delete it in the next
    // step.
    if (temp == final) continue;
    // QFile::rename does not overwrite, so an existing file has to be removed first. If either
    // step fails, the new data is still there under its temporary name.
    const bool removed = !QFile::exists(final) || QFile::remove(final);
    if (removed && QFile::rename(temp, final)) continue;
    QStringList left;
    // Files before i already have their final names, so the message lists those from i on.
    for (qsizetype j = i; j < files.size(); ++j) left << QDir::toNativeSeparators(ExchangeTempName(files[j]));
    throw EQuorvelError(QStringLiteral("Cannot replace %1.\nThe files written are left as:\n%2")
                            .arg(QDir::toNativeSeparators(final), left.join(u'\n')));
  }
}

// The fields must be added before CreateDataSet builds the table from them. Types other than text
// are given size 0, which SetText and WriteFixedWidth take as having no width limit.
void DefineWorkTable(MemDataset& table, const QList<TWorkColumn>& columns) {
  for (const TWorkColumn& c : columns)
    table.AddField(QLatin1String(c.Name), c.Type, c.Type == FieldType::String ? c.Size : 0);
  table.CreateDataSet();
}

// Cuts by characters, unlike FitBytes, which counts bytes: "ABC" in a column of size 2 is stored
// as "AB". A field of size 0 takes the value whole.
void SetText(Dataset& table, const QString& field, const QString& value) {
  Field& f = table.FieldByName(field);
  f.SetValue(f.Size() > 0 ? value.left(f.Size()) : value);
}

// ---- HEM files

namespace {

constexpr auto S = FieldType::String;
constexpr auto I = FieldType::Integer;
constexpr auto F = FieldType::Float;
constexpr auto C = FieldType::Currency;
constexpr auto D = FieldType::Date;

// Expects 17 names in the order of the sizes below. Index 15 is the income, the one currency
// column, so its size of 0 is not used.
QList<TWorkColumn> ParentColumns(const char* const* names) {
  static constexpr int sizes[] = {70, 25, 4, 2, 1, 3, 20, 20, 10, 50, 105, 6, 2, 20, 15, 0, 2};
  QList<TWorkColumn> out;
  for (int i = 0; i < 17; ++i) out.append({names[i], i == 15 ? C : S, sizes[i]});
  return out;
}

// Positions matter here: kMother lists the same columns in the same order, and Build's parentBlock
// reaches them by index, such as 8 for the occupation and 15 for the income. A column moved in one
// array must move in the other, in the sizes and in parentBlock.
constexpr const char* kFather[] = {
    "NamaBapa", "NoKPBapa", "KodKaumBapa", "KodAgamaBapa", "KodStatusKewarganegaraanBapa", "KodNegaraAsalBapa",
    "NoTelRumahBapa", "NoTelBimbitBapa", "KodKerjaBapa", "NamaMajikanBapa", "AlamatMajikanBapa",
    "PoskodMajikanBapa", "KodNegeriMajikanBapa", "NoTelPejabatMajikanBapa", "NoCukaiBapa", "PendapatanBapa",
    "KodStatusBapa"};
constexpr const char* kMother[] = {
    "NamaIbu", "NoKPIbu", "KodKaumIbu", "KodAgamaIbu", "KodStatusKewarganegaraanIbu", "KodNegaraAsalIbu",
    "NoTelRumahIbu", "NoTelBimbitIbu", "KodKerjaIbu", "NamaMajikanIbu", "AlamatMajikanIbu", "PoskodMajikanIbu",
    "KodNegeriMajikanIbu", "NoTelPejabatMajikanIbu", "NoCukaiIbu", "PendapatanIbu", "KodStatusIbu"};

// Build fills these columns by name, so a column renamed here must be renamed there as well.
QList<TWorkColumn> HemColumns() {
  QList<TWorkColumn> c = {
      {"KodSek", S, 10}, {"NoKP", S, 25}, {"NoSijilLahir", S, 25}, {"NoPendaftaran", S, 10}, {"Nama", S, 70},
      {"KodTingkatan/Tahun", S, 2}, {"NamaKelas", S, 10}, {"AngkaGiliran", S, 15}, {"Tkhlahir", D},
      {"Alamat", S, 105}, {"Poskod", S, 6}, {"KodNegeri", S, 2}, {"NoTelBimbitMurid", S, 20},
      {"NoTelRumahMurid", S, 20}, {"KodPenyakit", S, 4}, {"KodJantina", S, 1}, {"KodKaum", S, 4},
      {"KodStatusKewarganegaraan", S, 1}, {"KodNegaraAsal", S, 3}, {"KodAgama", S, 2}, {"KodJenisDarah", S, 3},
      {"AnakKeBerapa", S, 2}, {"JarakKeSekolah", I}, {"KodKenderaanKeSekolah", S, 3}, {"KodKelakuan", S, 1},
      {"KodBidangCitaCita", S, 2}, {"StatusYatim", S, 1}, {"StatusKakanda", S, 1}, {"StatusSAR", S, 1},
      {"TahunSekolah", S, 4}, {"PeperiksaanPenggal1", F}, {"PeperiksaanPenggal2", F}, {"UPSR", S, 1},
      {"PMR", S, 1}, {"SPM", S, 1}, {"KodUniform", S, 6}, {"KodJawatanUniform", S, 3}, {"KodKelab", S, 6},
      {"KodJawatanKelab", S, 3}, {"KodSukan", S, 6}, {"KodJawatanSukan", S, 3},
      {"PeringkatPenglibatanUniform", S, 2}, {"PeringkatPenglibatanKelab", S, 2},
      {"PeringkatPenglibatanSukan", S, 2}, {"KodKhidmat1", S, 3}, {"KodKhidmat2", S, 3}, {"StatusOKU", S, 1},
      {"NoOKU", S, 12}, {"KodJenisOKU", S, 2}, {"AmnSetahun", C}, {"KodJenisBiasiswa", S, 1},
      {"KodJenisAsrama", S, 2}, {"NamaAsrama", S, 35}, {"AlamatAsrama", S, 70}, {"KodPenjaga", S, 2},
      {"KodHubungan", S, 2}};
  c += ParentColumns(kFather);
  c += ParentColumns(kMother);
  c += QList<TWorkColumn>{{"Tanggungan", I}, {"EXT1", S, 20}, {"EXT2", S, 20}, {"TkhMasukSekolah", D},
                          {"TkhKemaskini", D}, {"Pilih", I}};
  return c;
}

// The three address lines as HEM keeps an address: joined by commas with no blank after them (an
// empty line before a line with text keeps its place as an empty part), a comma inside a line followed by a blank, so the HEM import parts the
// lines where they were ("NO 1, JALAN MUTIARA 7,TAMAN MUTIARA"). A single line holding a comma
// ends with one, so its comma is not taken for the end of a line.
QString Joined3(const QString& a, const QString& b, const QString& c) {
  // Matches a run of commas with text directly after it, which becomes one comma and a blank: "NO
  // 1,,JALAN 2" turns into "NO 1, JALAN 2", while "NO 1, JALAN 2" stays as it is.
  static const QRegularExpression tight(QStringLiteral(",+(?=\\S)"));
  QStringList lines;
  for (const QString& line : {a, b, c}) {
    // Commas at the end of a line go before joining; "NO 1," and "IPOH" would otherwise give "NO
    // 1,,IPOH", which reads as an empty line between the two.
    QString text = line.trimmed();
    while (text.endsWith(u',')) text.chop(1);
    text = text.trimmed();
    lines << text.replace(tight, QStringLiteral(", "));
  }
  // An empty line keeps its place between the others ("NO 8,,IPOH"); empty lines at the end go.
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  QString joined = lines.join(u',');
  if (lines.size() == 1 && joined.contains(u',')) joined += u',';
  return joined;
}

}  // namespace

// The columns are defined once, here; Build empties and refills the rows, so one object can serve
// several exports.
THemFiles::THemFiles(DbConnection& db)
    : db_(db), stuHem_(std::make_unique<MemDataset>()), stuTam_(std::make_unique<MemDataset>()),
      stuTan_(std::make_unique<MemDataset>()) {
  stuHem_->setObjectName(QStringLiteral("tblStuHem"));
  stuTam_->setObjectName(QStringLiteral("tblStuTam"));
  stuTan_->setObjectName(QStringLiteral("tblStuTan"));
  DefineWorkTable(*stuHem_, HemColumns());
  DefineWorkTable(*stuTam_, {{"NoKP", S, 25}, {"KodJenisBantuanKPM", S, 8}, {"SRP", I}, {"SR1", I}, {"SR2", I},
                             {"SR3", I}, {"SR4", I}, {"SR5", I}, {"SR6", I}, {"SMP", I}, {"SM1", I}, {"SM2", I},
                             {"SM3", I}, {"SM4", I}, {"SM5", I}, {"SM6R", I}, {"SM6A", I}});
  // "KodTingkatan/Tahun" holds 4 characters here but 2 in tblStuHem, where Build puts a "D" and
  // one character of the class.
  DefineWorkTable(*stuTan_, {{"NoKP", S, 25}, {"Nama", S, 70}, {"NoKPTanggungan", S, 25}, {"Umur", I},
                             {"KodTingkatan/Tahun", S, 4}, {"KodHubungan", S, 2}, {"NamaInstitusi", S, 35},
                             {"Nilai", C}});
}

THemFiles::~THemFiles() = default;

// Reads the code tables into memory so that smm needs no query per student. Build calls it at its
// start, so codes changed since the last export are picked up.
void THemFiles::loadCodes() {
  codes_.clear();
  classDesc_.clear();
  struct Table {
    const char* name;
    const char* key;
  };
  // The names come from this fixed list, which is why they can be put into the SQL text below. The
  // table name is also part of the key, so code "1" of Race and code "1" of Religion stay apart.
  // Nation is looked up by its column Nation, not Code.
  for (const Table t : {Table{"Race", "Code"}, Table{"Religion", "Code"}, Table{"Nation", "Nation"},
                        Table{"HosType", "Code"}, Table{"GuardSta", "Code"}, Table{"Relation", "Code"}}) {
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT %1, SMM FROM %2").arg(QLatin1String(t.key), QLatin1String(t.name)));
    while (q.next()) codes_.insert(QLatin1String(t.name) + u'\t' + q.value(0).toString(), q.value(1).toString());
  }
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT Code, CDesc FROM Class"));
  while (q.next()) classDesc_.insert(q.value(0).toString(), q.value(1).toString());
}

// A code that is not in the table gives empty text, the same as an empty key, so an unmapped code
// shows up as a blank column and not as an error.
QString THemFiles::smm(const QString& table, const QString& key) const {
  if (key.isEmpty()) return {};
  return codes_.value(table + u'\t' + key);
}

// Adds one row to tblStuHem for each student passed in, and as many rows to the other two tables
// as the student has dependants and aid entries. Earlier rows are cleared first.
void THemFiles::Build(const QList<QSqlRecord>& students, const TOptions& options) {
  loadCodes();
  stuHem_->EmptyDataSet();
  stuTam_->EmptyDataSet();
  stuTan_->EmptyDataSet();
  const QString school = db_.Scalar(QStringLiteral("SELECT FIRST 1 Roc_No FROM Company")).toString().trimmed();
  // Parent rows are kept for the length of one Build, so brothers and sisters cause one query. A
  // number without a row is stored as well, as an empty optional, and is not asked for again.
  QHash<QString, std::optional<QSqlRecord>> parents;
  const auto parent = [&](const QString& icNo) -> std::optional<QSqlRecord> {
    if (icNo.isEmpty()) return std::nullopt;
    if (auto it = parents.constFind(icNo); it != parents.constEnd()) return *it;
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT * FROM Parent WHERE IcNo = ?"), {icNo});
    std::optional<QSqlRecord> row;
    if (q.next()) row = q.record();
    parents.insert(icNo, row);
    return row;
  };
  const auto rankMark = [this](const char* table, const QString& code) {
    return db_.Scalar(QStringLiteral("SELECT Mark FROM %1 WHERE StuID = ?").arg(QLatin1String(table)), {code}).toDouble();
  };

  MemDataset& h = *stuHem_;
  for (const QSqlRecord& s : students) {
    const QString code = Str(s, "Code");
    // The first character of the class gives the year column: class "4A" becomes "D4".
    const QString cls = Str(s, "Class");
    // The birth certificate number stands in when there is no IcNo. The dependant and aid rows
    // below carry this same value, which is what ties them to the student's row.
    const QString icNo = Str(s, "IcNo").isEmpty() ? Str(s, "BCert") : Str(s, "IcNo");
    // When this is false, the card number and category are written empty even if the student's
    // record holds them.
    const bool oku = Int(s, "OKU") > 0;
    h.Append();
    const auto set = [&h](const char* field, const QString& value) { SetText(h, QLatin1String(field), value); };
    set("KodSek", school);
    set("NoKP", icNo);
    set("NoSijilLahir", Str(s, "BCert"));
    set("NoPendaftaran", Str(s, "RegNo").isEmpty() ? code : Str(s, "RegNo"));
    set("Nama", Str(s, "Name"));
    set("KodTingkatan/Tahun", u'D' + cls.left(1));
    set("NamaKelas", options.ClassDesc ? classDesc_.value(cls) : cls);
    set("AngkaGiliran", Str(s, "UPSRNo"));
    // An invalid date leaves the column unset; the two other date columns below follow the same
    // rule.
    if (const QDate b = s.value(QStringLiteral("BDate")).toDate(); b.isValid())
      h.FieldByName(QStringLiteral("Tkhlahir")).SetValue(b);
    set("Alamat", Joined3(Str(s, "HAddr1"), Str(s, "HAddr2"), Str(s, "HAddr3")));
    set("Poskod", Str(s, "PosCod"));
    set("KodNegeri", Str(s, "State"));
    // The number comes from the Parent row that GIcNo points to, not from the student's record;
    // without such a row the column is not set.
    if (const auto g = parent(Str(s, "GIcNo"))) set("NoTelBimbitMurid", Str(*g, "HPhone"));
    set("NoTelRumahMurid", Str(s, "HTel"));
    set("KodPenyakit", Str(s, "HealthRem"));
    set("KodJantina", Str(s, "Sex") == u"M" ? QStringLiteral("L") : QStringLiteral("P"));
    set("KodKaum", smm(QStringLiteral("Race"), Str(s, "Race")));
    set("KodStatusKewarganegaraan", smm(QStringLiteral("Nation"), Str(s, "Nation")));
    set("KodNegaraAsal", Str(s, "Country"));
    set("KodAgama", smm(QStringLiteral("Religion"), Str(s, "Religion")));
    set("KodJenisDarah", Str(s, "BloodType"));
    set("AnakKeBerapa", QString::number(Int(s, "ChildNo")));
    // nearbyint rounds halves to the even number under the default rounding mode: 2.5 km gives 2
    // and 3.5 km gives 4.
    h.FieldByName(QStringLiteral("JarakKeSekolah")).SetValue(static_cast<int>(std::nearbyint(Num(s, "DistceKM"))));
    set("KodKenderaanKeSekolah", Str(s, "Transport"));
    set("KodKelakuan", Str(s, "Behaviour"));
    set("KodBidangCitaCita", Str(s, "JobType").trimmed());
    set("StatusYatim", Int(s, "Yatim") > 0 ? QStringLiteral("Y") : QStringLiteral("T"));
    set("StatusKakanda", {});
    set("StatusSAR", QStringLiteral("T"));
    set("TahunSekolah", {});
    h.FieldByName(QStringLiteral("PeperiksaanPenggal1")).SetValue(rankMark("StuRank1", code));
    h.FieldByName(QStringLiteral("PeperiksaanPenggal2")).SetValue(rankMark("StuRank2", code));
    // These three are written as a dash for every student; no result is looked up.
    for (const char* f : {"UPSR", "PMR", "SPM"}) set(f, QStringLiteral("-"));
    set("KodUniform", Str(s, "ExC1"));
    set("KodJawatanUniform", Str(s, "ExC1P"));
    set("KodKelab", Str(s, "ExC2"));
    set("KodJawatanKelab", Str(s, "ExC2P"));
    set("KodSukan", Str(s, "ExC3"));
    set("KodJawatanSukan", Str(s, "ExC3P"));
    set("PeringkatPenglibatanUniform", Str(s, "ExC1C"));
    set("PeringkatPenglibatanKelab", Str(s, "ExC2C"));
    set("PeringkatPenglibatanSukan", Str(s, "ExC3C"));
    set("KodKhidmat1", Str(s, "DutyC1").isEmpty() ? QStringLiteral("P00") : Str(s, "DutyC1"));
    set("KodKhidmat2", Str(s, "DutyC2").isEmpty() ? QStringLiteral("P00") : Str(s, "DutyC2"));
    set("StatusOKU", oku ? QStringLiteral("Y") : QStringLiteral("T"));
    set("NoOKU", oku ? Str(s, "OKUCard") : QString());
    set("KodJenisOKU", oku ? Str(s, "OKUCat") : QString());
    h.FieldByName(QStringLiteral("AmnSetahun")).SetValue(Num(s, "Income"));
    set("KodJenisBiasiswa", {});
    set("KodJenisAsrama", smm(QStringLiteral("HosType"), Str(s, "Hos_Type")));
    set("NamaAsrama", Str(s, "Hos_Name"));
    set("AlamatAsrama", Str(s, "Hos_Addr"));
    set("KodPenjaga", smm(QStringLiteral("GuardSta"), Str(s, "GuardType")));
    set("KodHubungan", smm(QStringLiteral("Relation"), Str(s, "GuardType")));

    // The father's and the mother's columns.
    const auto parentBlock = [&](const std::optional<QSqlRecord>& p, const char* const* n) {
      // The defaults are laid down first and stand when there is no Parent row: income 0,
      // occupation "X00" and the other columns empty.
      h.FieldByName(QLatin1String(n[15])).SetValue(0.0);
      set(n[8], QStringLiteral("X00"));
      // Leaves out 8 and 15, which the lines above have just set.
      for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 16}) set(n[i], {});
      if (!p) return;
      const double income = Num(*p, "Income");
      // The recorded occupation is used only with an income above 0. With none, the code becomes
      // "X01", unless PStatus is "02", which keeps "X00". So an income of 1500 gives Occup, and an
      // income of 0 with PStatus "01" gives "X01" even if Occup is filled.
      if (income > 0) {
        h.FieldByName(QLatin1String(n[15])).SetValue(income);
        set(n[8], Str(*p, "Occup"));
      } else if (Str(*p, "PStatus") != u"02") {
        set(n[8], QStringLiteral("X01"));
      }
      set(n[0], Str(*p, "Name"));
      set(n[1], Str(*p, "IcNo"));
      set(n[2], smm(QStringLiteral("Race"), Str(*p, "Race")));
      set(n[3], smm(QStringLiteral("Religion"), Str(*p, "Religion")));
      set(n[4], smm(QStringLiteral("Nation"), Str(*p, "Nation")));
      set(n[5], Str(*p, "Country"));
      set(n[6], Str(*p, "HTel"));
      set(n[7], Str(*p, "HPhone"));
      set(n[9], Str(*p, "EpName"));
      set(n[10], Joined3(Str(*p, "EpAddr1"), Str(*p, "EpAddr2"), Str(*p, "EpAddr3")));
      set(n[11], Str(*p, "EpPosCod"));
      set(n[12], Str(*p, "EpState"));
      set(n[13], Str(*p, "OTel"));
      set(n[14], Str(*p, "IncTaxNo"));
      set(n[16], Str(*p, "PStatus"));
    };
    const auto father = parent(Str(s, "FIcNo"));
    const auto mother = parent(Str(s, "MIcNo"));
    parentBlock(father, kFather);
    parentBlock(mother, kMother);
    // The two counts are not added up; the mother's is used when the father has no row or a count
    // of 0. Father 3 and mother 2 give 3; father 0 and mother 2 give 2.
    int dependants = father ? Int(*father, "Tanggn") : 0;
    if (dependants == 0 && mother) dependants = Int(*mother, "Tanggn");
    h.FieldByName(QStringLiteral("Tanggungan")).SetValue(dependants);
    set("EXT1", {});
    set("EXT2", {});
    if (const QDate r = s.value(QStringLiteral("RegDate")).toDate(); r.isValid())
      h.FieldByName(QStringLiteral("TkhMasukSekolah")).SetValue(r);
    if (options.WorkDate.isValid()) h.FieldByName(QStringLiteral("TkhKemaskini")).SetValue(options.WorkDate);
    h.FieldByName(QStringLiteral("Pilih")).SetValue(0);

    // Queried by the student's Code, although the rows are stored under icNo. The student's own
    // row is still open at this point, which does no harm because these rows go to another table.
    QSqlQuery dep = db_.Execute(QStringLiteral("SELECT * FROM DepdTrx WHERE StuID = ?"), {code});
    while (dep.next()) {
      const QSqlRecord d = dep.record();
      MemDataset& t = *stuTan_;
      t.Append();
      SetText(t, QStringLiteral("NoKP"), icNo);
      SetText(t, QStringLiteral("Nama"), Str(d, "DepdName"));
      SetText(t, QStringLiteral("NoKPTanggungan"), Str(d, "DepdIC"));
      t.FieldByName(QStringLiteral("Umur")).SetValue(Int(d, "DepdAge"));
      SetText(t, QStringLiteral("KodTingkatan/Tahun"), Str(d, "DepdStd"));
      SetText(t, QStringLiteral("KodHubungan"), Str(d, "DepdRel"));
      SetText(t, QStringLiteral("NamaInstitusi"), Str(d, "SchName"));
      t.FieldByName(QStringLiteral("Nilai")).SetValue(Num(d, "Amount"));
      t.Post();
    }
    QSqlQuery aid = db_.Execute(QStringLiteral("SELECT * FROM SuppTrx WHERE StuID = ?"), {code});
    while (aid.next()) {
      const QSqlRecord a = aid.record();
      MemDataset& t = *stuTam_;
      t.Append();
      SetText(t, QStringLiteral("NoKP"), icNo);
      SetText(t, QStringLiteral("KodJenisBantuanKPM"), Str(a, "SuppID"));
      // These names are the same in SuppTrx and in the work table, so one string serves for
      // reading and for writing.
      for (const char* f : {"SRP", "SR1", "SR2", "SR3", "SR4", "SR5", "SR6"})
        t.FieldByName(QLatin1String(f)).SetValue(Int(a, f));
      // SuppTrx is not read for these; they are filled with 0 so that the columns are not left
      // unset.
      for (const char* f : {"SMP", "SM1", "SM2", "SM3", "SM4", "SM5", "SM6R", "SM6A"})
        t.FieldByName(QLatin1String(f)).SetValue(0);
      t.Post();
    }
    // Closes the row opened by Append at the top of the loop; the set calls above depend on it
    // staying open until here.
    h.Post();
  }
  // Posting leaves the tables at their last rows, so they are put back to the start for whoever
  // reads them next.
  stuHem_->First();
  stuTam_->First();
  stuTan_->First();
}

void THemFiles::Write(const QString& folder, QStringConverter::Encoding encoding, TProgressDlg* progress) {
  const QDir dir(folder);
  WriteExchangeFiles({{stuHem_.get(), dir.filePath(QStringLiteral("TMURID.TXT")), 2, true},
                      {stuTan_.get(), dir.filePath(QStringLiteral("TTang.TXT")), 2, true},
                      {stuTam_.get(), dir.filePath(QStringLiteral("TBantu.TXT")), 2, true}},
                     encoding, progress);
}
