/*
 * Supplies the rules of the co-curricular mark sheet to the general batch document module.
 * Definition() describes the tables, key and handlers, and TdmBatchDoc calls those handlers as a
 * sheet is created, loaded and edited. Checking a mark needs the settings of the class's standard,
 * so the handlers and the module share one small cache of them. The handlers that check or look up
 * values do nothing while a sheet is loading; the after-load steps fill the looked-up fields
 * instead. RequireResultDef is the test the window makes before it lets the user into the grid.
 */
#include "kdCcMarkDm.h"

#include <QDate>
#include <QSqlQuery>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

// Holds the settings of one standard at a time. Clearing loaded forces a fresh read at the next
// request, even for the same standard.
struct TdmCcMark::TSettingsCache {
  TStandardSettings settings;
  bool loaded = false;
  const TStandardSettings& For(DbConnection& db, const QString& standard) {
    if (!loaded || settings.Standard != standard) {
      // An empty standard gets default settings without a query.
      settings = standard.isEmpty() ? TStandardSettings{} : TStandardSettings::Load(db, standard);
      // Set after loading, so that the comparison above matches next time whatever the load left
      // in this field.
      settings.Standard = standard;
      loaded = true;
    }
    return settings;
  }
};

namespace {
const QString kClass = QStringLiteral("Class");
const QString kType = QStringLiteral("CcType");
const QString kYear = QStringLiteral("CcYear");
const QStringList kMarks{QStringLiteral("MarkHd"), QStringLiteral("MarkLb"), QStringLiteral("MarkCp"),
                         QStringLiteral("MarkJw"), QStringLiteral("MarkKm"), QStringLiteral("MarkKd")};
const QStringList kCommitments{QStringLiteral("CodeKm1"), QStringLiteral("CodeKm2"), QStringLiteral("CodeKm3"),
                               QStringLiteral("CodeKm4")};

// The standard is the first character of the class code: "3B" gives "3", and a blank code gives an
// empty standard.
QString StandardOf(const QString& cls) { return cls.trimmed().left(1); }

// The Mark of an item code in its table (0 when blank or unknown).
double ItemMark(DbConnection& db, const QString& table, const QString& code) {
  if (code.trimmed().isEmpty()) return 0;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Mark FROM ") + table + QStringLiteral(" WHERE Code=?"), {code});
  return q.next() ? q.value(0).toDouble() : 0;
}

// Fills the five looked-up marks of a row from its codes. It is needed after loading, because the
// change handlers that otherwise set them are silent then.
void FillItemMarks(TdmBatchDoc& dm, Dataset& d) {
  DbConnection& db = *dm.Connection();
  for (int i = 0; i < kCommitments.size(); ++i)
    d.FieldByName(QStringLiteral("MarkKm%1").arg(i + 1))
        .SetValue(ItemMark(db, QStringLiteral("ExKmm"), d.FieldByName(kCommitments[i]).AsString()));
  d.FieldByName(QStringLiteral("MarkKdm")).SetValue(ItemMark(db, QStringLiteral("ExKdm"), d.FieldByName(QStringLiteral("CodeKd")).AsString()));
}

void FillClassDesc(TdmBatchDoc& dm) {
  const QString cls = dm.tblM->FieldByName(kClass).AsString();
  QString desc;
  // A blank class skips the query and clears the old description.
  if (!cls.isEmpty()) desc = dm.Connection()->Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
  dm.tblM->FieldByName(QStringLiteral("ClassDesc")).SetValue(desc);
}
}  // namespace

QString TdmCcMark::GroupField(const QString& ccType) {
  // The result goes straight into the text of a query in ClassList, so an unknown type must give
  // an empty string and never the input itself.
  const QString t = ccType.trimmed().toUpper();
  if (t == u"U") return QStringLiteral("ExC1");
  if (t == u"C") return QStringLiteral("ExC2");
  if (t == u"S") return QStringLiteral("ExC3");
  return {};
}

bool TdmCcMark::InGroup(const QString& groupCode) {
  const QString c = groupCode.trimmed();
  // A00 means no group, just as a blank does, in either case of letter and with spaces around it.
  return !c.isEmpty() && c.compare(QStringLiteral("A00"), Qt::CaseInsensitive) != 0;
}

void TdmCcMark::CheckMark(const QString& field, const QVariant& mark, bool cc110) {
  // An empty mark is allowed; the limits below include both ends.
  if (mark.isNull()) return;
  int high = 10;
  const QString f = field.toUpper();
  // The attendance ceiling depends on the standard: 45 is accepted when cc110 is off and refused
  // when it is on. The four marks not named here keep the ceiling of 10.
  if (f == u"MARKHD") high = cc110 ? 40 : 50;
  else if (f == u"MARKLB" || f == u"MARKCP") high = 20;
  const double m = mark.toDouble();
  if (m < 0 || m > high)
    throw EQuorvelError(QStringLiteral("Marks should be in the range from 0 to %1 only ! ").arg(high));
}

TBatchDocDef TdmCcMark::Definition(std::shared_ptr<TSettingsCache> cache) {
  TBatchDocDef def;
  def.HeaderTable = QStringLiteral("MarkCc");
  def.DetailTable = QStringLiteral("MarkCcD");
  def.KeyFields = {kClass, kType, kYear};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("Type"), QStringLiteral("Year")};
  def.KeyCaption = QStringLiteral("Class, Type, Year");
  def.ListSQL = QString::fromLatin1(kListSQL);
  // Mark sheets ask no class-level right.
  def.CheckClassRights = false;

  def.DefineFields = [cache](TdmBatchDoc& module) {
    TdmBatchDoc* dm = &module;
    Dataset& h = *dm->tblM;
    // Added to the dataset for display; FillClassDesc gives it its value.
    h.AddField(QStringLiteral("ClassDesc"), FieldType::String, 50).Tag = 99;
    h.FieldByName(kClass).Tag = -1;
    h.FieldByName(kClass).OnChange = [dm](Field&) {
      if (!dm->Loading()) FillClassDesc(*dm);
    };
    Dataset& d = *dm->tblD;
    d.FieldByName(QStringLiteral("ItemNo")).Alignment = Qt::AlignCenter;
    // These fields hold the marks of the chosen items, beside the typed MarkKm and MarkKd.
    for (int i = 1; i <= 4; ++i) d.AddField(QStringLiteral("MarkKm%1").arg(i), FieldType::Float).Tag = 99;
    d.AddField(QStringLiteral("MarkKdm"), FieldType::Float).Tag = 99;
    for (const QString& name : kMarks)
      d.FieldByName(name).OnValidate = [dm, cache](Field& f) {
        // Stored marks are not checked again on loading, so a sheet still opens after the
        // standard's settings have changed.
        if (dm->Loading()) return;
        // The standard is taken from the header at each entry, so after a change of class the
        // cache loads the new standard's settings by itself.
        const QString standard = StandardOf(dm->tblM->FieldByName(kClass).AsString());
        TdmCcMark::CheckMark(f.FieldName(), f.Value(), cache->For(*dm->Connection(), standard).CcM110 == 1);
      };
    for (int i = 0; i < kCommitments.size(); ++i) {
      Field& code = d.FieldByName(kCommitments[i]);
      code.OnValidate = [dm, i](Field& f) {
        if (dm->Loading()) return;
        const QString value = f.AsString().trimmed();
        // Blank codes may repeat; a filled one may not. If CodeKm1 holds A1, typing A1 in CodeKm3
        // is refused. The comparison is exact apart from surrounding spaces.
        if (value.isEmpty()) return;
        for (int j = 0; j < kCommitments.size(); ++j)
          if (j != i && dm->tblD->FieldByName(kCommitments[j]).AsString().trimmed() == value)
            throw EQuorvelError(QStringLiteral("Same Commitment enter twice! "));
      };
      code.OnChange = [dm, i](Field& f) {
        if (dm->Loading()) return;
        // The index is captured by value, so each handler keeps its own column. Clearing the code
        // sets the mark to 0.
        dm->tblD->FieldByName(QStringLiteral("MarkKm%1").arg(i + 1))
            .SetValue(ItemMark(*dm->Connection(), QStringLiteral("ExKmm"), f.AsString()));
      };
    }
    d.FieldByName(QStringLiteral("CodeKd")).OnChange = [dm](Field& f) {
      if (dm->Loading()) return;
      dm->tblD->FieldByName(QStringLiteral("MarkKdm")).SetValue(ItemMark(*dm->Connection(), QStringLiteral("ExKdm"), f.AsString()));
    };
  };
  def.AfterLoadHeader = [cache](TdmBatchDoc& dm, Dataset&) {
    cache->loaded = false;  // a loaded sheet is checked by the standard's settings as they are now
    FillClassDesc(dm);
  };
  def.AfterLoadDetail = [](TdmBatchDoc& dm, Dataset& d) { FillItemMarks(dm, d); };
  def.NewHeader = [cache](TdmBatchDoc& dm, Dataset& h) {
    cache->loaded = false;  // a new sheet reads the standard's settings as they are now
    const QVariant start = dm.Connection()->Scalar(QStringLiteral("SELECT StDate1 FROM SysConfig"));
    const QDate start1 = start.isNull() ? QDate() : start.toDate();
    const QDate work = dm.Session.Today();
    // The year follows the start of the first semester, not the calendar: with a start of 2
    // January 2024, a sheet made on 5 January 2025 still gets 2024. The work date serves when no
    // start is stored.
    h.FieldByName(kYear).SetValue(start1.isValid() ? start1.year() : work.year());
  };
  def.NewDetail = [](TdmBatchDoc&, Dataset& d, const TBatchStudent&) {
    // Zero lies within the range of every mark, so an untouched row passes CheckMark.
    for (const QString& m : kMarks) d.FieldByName(m).SetValue(0);
  };
  // The class's current students in the sheet's kind of group, in seat order.
  def.ClassList = [](TdmBatchDoc& dm) {
    QList<TBatchStudent> out;
    const QString group = GroupField(dm.tblM->FieldByName(kType).AsString());
    // Without a valid type there is no column to select, so the list stays empty.
    if (group.isEmpty()) return out;
    QSqlQuery q = dm.Connection()->Execute(
        QStringLiteral("SELECT Code,Name,CName,Class,Sex,SeqNo,") + group +
            QStringLiteral(" FROM Student WHERE Class = ? AND QDate is Null AND GYear=0 Order by Class,SeqNo"),
        {dm.tblM->FieldByName(kClass).AsString()});
    // The group code is the seventh column, index 6. It is tested here and not in the query, so
    // that InGroup alone decides what counts as belonging to a group.
    while (q.next())
      if (InGroup(q.value(6).toString()))
        out << TBatchStudent{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toInt()};
    return out;
  };
  return def;
}

// The cache is made before the other constructor runs, because the definition given to the base
// class already needs it and the member doesn't exist yet at that point.
TdmCcMark::TdmCcMark(TdmMain& main, QObject* owner) : TdmCcMark(main, std::make_shared<TSettingsCache>(), owner) {}

TdmCcMark::TdmCcMark(TdmMain& main, std::shared_ptr<TSettingsCache> cache, QObject* owner)
    : TdmBatchDoc(Definition(cache), main.db, owner), cache_(std::move(cache)) {
  setObjectName(QStringLiteral("dmCcMark"));
  // Must come before RetrieveDocument: the handler for a new header reads the work date from this
  // session.
  Session = main.Session;
  SetListSQL(QString::fromLatin1(kListSQL));
  RetrieveDocument();
}

TdmCcMark::~TdmCcMark() = default;

QString TdmCcMark::Standard() const { return StandardOf(tblM->FieldByName(kClass).AsString()); }

// The reference points into the cache, and its content changes once another standard is asked for.
const TStandardSettings& TdmCcMark::Settings() { return cache_->For(*Connection(), Standard()); }

void TdmCcMark::RequireResultDef() {
  cache_->loaded = false;  // the settings as they are now
  // The empty standard is tested first, so a sheet without a class is refused without reading any
  // settings.
  if (Standard().isEmpty() || !Settings().HasResultDef)
    throw EQuorvelError(QStringLiteral("Standard ") + Standard() +
                        QStringLiteral(" has no result settings ! Open Setup / Standard Maintenance to set them up."));
}
