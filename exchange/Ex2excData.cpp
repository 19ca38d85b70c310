#include "Ex2excData.h"

#include <QDir>

#include "framework/kvExport.h"
#include "platform/data/SqlDataset.h"
#include "framework/kvStdFuc.h"

namespace {
QStringList Split(const char* names) { return QString::fromLatin1(names).split(u',', Qt::SkipEmptyParts); }
}  // namespace

TEx2excData::TEx2excData(DbConnection* db, TSessionInfo session)
    : query_(std::make_unique<SqlQuery>()), db_(db), session_(std::move(session)) {
  query_->Name = QStringLiteral("sqlMaster");
  query_->SetReadOnly(true);
  query_->SetConnection(db);
}

TEx2excData::~TEx2excData() = default;

const QStringList& TEx2excData::FieldNames(TEx2excCriteria::Page page) {
  static const QStringList student = Split(
      "Code,Name,CName,SeqNo,Class,NewClass,Sex,Race,Religion,Nation,Country,BDate,BArea,BCert,IcNo,RegDate,RegStd,TfFrom,"
      "Duty1,Duty2,Duty3,HAddr1,HAddr2,HAddr3,PosCod,District,State,HTel,QDate,QuitTo,QRem,UnifInt,UnifTal,SociInt,SociTal,"
      "SporInt,SporTal,ExC1,ExC2,ExC3,ExC4,ExC5,ExC1P,ExC2P,ExC3P,ExC1C,ExC2C,ExC3C,ExC1A,ExC2A,ExC3A,DutyC1,DutyC2,GIcNo,"
      "FIcNo,MIcNo,Hos_Type,Hos_Name,Hos_Addr,RegNo,ChildNo,Yatim,OKU,OKUCard,OKUCat,Behaviour,BloodType,JobType");
  static const QStringList parents = Split(
      "IcNo,Name,CName,Relation,Race,Religion,Nation,Country,NaCert,PStatus,Tanggn,OldIC,RefNo,Occup,Addr1,Addr2,Addr3,"
      "PosCod,District,State,HTel,OTel,HPhone,EpName,EpAddr1,EpAddr2,EpAddr3,EpPosCod,EpDistrict,EpState");
  static const QStringList teacher = Split(
      "Code,Name,CName,IcNo,Sex,Race,Religion,Nation,BDate,Addr1,Addr2,Addr3,PosCod,District,State,Tel,RegDate,QDate,QRem,"
      "PosTitle,Job,Education");
  switch (page) {
    case TEx2excCriteria::Page::Parents: return parents;
    case TEx2excCriteria::Page::Teacher: return teacher;
    case TEx2excCriteria::Page::Student: break;
  }
  return student;
}

QString TEx2excData::Caption(TEx2excCriteria::Page page) {
  switch (page) {
    case TEx2excCriteria::Page::Parents: return QStringLiteral("Parents");
    case TEx2excCriteria::Page::Teacher: return QStringLiteral("Teacher");
    case TEx2excCriteria::Page::Student: break;
  }
  return QStringLiteral("Student");
}

QString TEx2excData::FileName(const QString& folder, const QString& caption, bool csv) {
  if (folder.isEmpty()) return {};
  return QDir::toNativeSeparators(QDir(folder).filePath(caption + (csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx"))));
}

QStringList TEx2excData::Columns(const TEx2excCriteria& c) {
  QStringList out;
  for (const QString& name : FieldNames(c.Sheet))
    if (c.Fields.contains(name, Qt::CaseInsensitive)) out << name;
  return out;
}

QString TEx2excData::SQL(const TEx2excCriteria& c) {
  const QStringList columns = Columns(c);
  if (columns.isEmpty()) return {};
  QString status;
  if (c.Standing == TEx2excCriteria::Status::Current) status = QStringLiteral(" AND QDate IS NULL");
  if (c.Standing == TEx2excCriteria::Status::Quit) status = QStringLiteral(" AND QDate IS NOT NULL");
  const QString select = QStringLiteral("SELECT ") + columns.join(u',');
  switch (c.Sheet) {
    case TEx2excCriteria::Page::Parents:
      return select + QStringLiteral(" FROM Parent WHERE IcNo >= :StaCode AND IcNo <= :EndCode ORDER BY IcNo");
    case TEx2excCriteria::Page::Teacher:
      return select + QStringLiteral(" FROM Teacher WHERE Code >= :StaCode AND Code <= :EndCode") + status +
             QStringLiteral(" ORDER BY Code");
    case TEx2excCriteria::Page::Student: break;
  }
  return select +
         QStringLiteral(" FROM Student WHERE Class >= :StaClass AND Class <= :EndClass AND Code >= :StaCode AND Code <= :EndCode") +
         status + QStringLiteral(" ORDER BY Class, SeqNo");
}

bool TEx2excData::Open(const TEx2excCriteria& c) {
  SqlQuery& q = *query_;
  q.Close();
  const QString sql = SQL(c);
  if (sql.isEmpty()) return false;
  q.ClearParams();
  q.SetSQL(sql);
  q.SetParam(QStringLiteral("StaCode"), c.FromCode);
  q.SetParam(QStringLiteral("EndCode"), c.ToCode);
  if (c.Sheet == TEx2excCriteria::Page::Student) {
    q.SetParam(QStringLiteral("StaClass"), c.FromClass);
    q.SetParam(QStringLiteral("EndClass"), c.ToClass);
  }
  q.Open();
  return !q.IsEmpty();
}

bool TEx2excData::Export(const TEx2excCriteria& c, const QString& fileName) {
  if (!db_ || !MayRunProcess(*db_, session_, QStringLiteral("frmEx2exc"))) throw ERightsError(QStringLiteral("Access Denied !"));
  if (!Open(c)) return false;
  // The CSV file is for a spreadsheet: UTF-8 with its mark, so Chinese names open readable.
  ExportDataSet(*query_, fileName, c.Csv ? 2 : 3, false, true, nullptr, QStringConverter::Utf8, true);
  return true;
}
