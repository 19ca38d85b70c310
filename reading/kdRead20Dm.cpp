/*
 * Extends the shared TReadingSheet definition rather than building its own. The shared field
 * set-up runs first, then two calculated totals are added and change handlers are attached to the
 * counts of the header and of the rows. The constructor passes this definition to TdmBatchDoc,
 * takes the session and then opens the document list.
 */
#include "kdRead20Dm.h"

#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"

namespace {
const QStringList kFiction{QStringLiteral("CHI_BK"), QStringLiteral("MAL_BK"), QStringLiteral("ING_BK"), QStringLiteral("OTH_BK")};
const QStringList kNonFiction{QStringLiteral("CHI_NBK"), QStringLiteral("MAL_NBK"), QStringLiteral("ING_NBK"),
                              QStringLiteral("OTH_NBK")};

int Sum(const Dataset& d, const QStringList& fields) {
  int n = 0;
  for (const QString& f : fields) n += d.FieldByName(f).AsInteger();
  return n;
}

// The total follows its four counts.
void FollowCounts(TdmBatchDoc* dm, Dataset& d, const QStringList& counts, const QString& total) {
  for (const QString& c : counts)
    d.FieldByName(c).OnChange = [dm, &d, counts, total](Field&) {
      // While a sheet loads, its stored total stands; without this test a total typed over would
      // be replaced by the sum of its counts.
      if (!dm->Loading()) d.FieldByName(total).SetValue(Sum(d, counts));
    };
}

TBatchDocDef Read20Def() {
  TBatchDocDef def = TReadingSheet::Definition(QStringLiteral("ReadBk"), TdmRead20::CountFields());
  // The shared set-up is kept and called first, because it adds the header count fields that
  // FollowCounts looks up.
  const auto base = def.DefineFields;
  def.DefineFields = [base](TdmBatchDoc& dm) {
    base(dm);
    Dataset& d = *dm.tblD;
    d.AddCalcField(QStringLiteral("TOTBOOK1"), FieldType::Smallint).Tag = 99;
    d.AddCalcField(QStringLiteral("TOTBOOK2"), FieldType::Smallint).Tag = 99;
    // Fiction 2, 1, 0, 0 and non-fiction 1, 0, 0, 0 give TOTBOOK1 = 4; TOTFICT 3, TOTNFICT 1,
    // NONBOOK 2 and DIGITAL 0 give TOTBOOK2 = 6, so TotalsDiffer answers true.
    d.OnCalcFields = [](Dataset& r) {
      r.FieldByName(QStringLiteral("TOTBOOK1")).SetValue(Sum(r, kFiction) + Sum(r, kNonFiction));
      r.FieldByName(QStringLiteral("TOTBOOK2"))
          .SetValue(Sum(r, {QStringLiteral("TOTFICT"), QStringLiteral("TOTNFICT"), QStringLiteral("NONBOOK"), QStringLiteral("DIGITAL")}));
    };
    for (Dataset* ds : {static_cast<Dataset*>(dm.tblM), static_cast<Dataset*>(dm.tblD)}) {
      FollowCounts(&dm, *ds, kFiction, QStringLiteral("TOTFICT"));
      FollowCounts(&dm, *ds, kNonFiction, QStringLiteral("TOTNFICT"));
    }
  };
  return def;
}
}  // namespace

const QStringList& TdmRead20::CountFields() {
  static const QStringList fields = [] {
    QStringList f = TdmRead::CountFields();
    // The totals stand after the language counts because a new row takes its defaults in this
    // order: setting CHI_BK can recompute TOTFICT, and the header's own TOTFICT must be written
    // later to hold.
    f << QStringLiteral("NONBOOK") << QStringLiteral("DIGITAL") << QStringLiteral("PAGECNT") << QStringLiteral("TOTFICT")
      << QStringLiteral("TOTNFICT") << QStringLiteral("TOTACT");
    return f;
  }();
  return fields;
}

TdmRead20::TdmRead20(TdmMain& main, QObject* owner) : TdmBatchDoc(Read20Def(), main.db, owner) {
  setObjectName(QStringLiteral("dmRead20"));
  Session = main.Session;
  TReadingSheet::OpenDocumentList(*this, QStringLiteral("ReadBk"));
}

TdmRead20::~TdmRead20() = default;

bool TdmRead20::TotalsDiffer(int row) const {
  const Field* a = tblD->FindField(QStringLiteral("TOTBOOK1"));
  const Field* b = tblD->FindField(QStringLiteral("TOTBOOK2"));
  // A missing column or a position outside the rows counts as no difference.
  if (!a || !b || row < 0 || row >= tblD->RecordCount()) return false;
  return tblD->RowValue(row, a->Index()).toInt() != tblD->RowValue(row, b->Index()).toInt();
}
