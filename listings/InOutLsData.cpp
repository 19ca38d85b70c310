/*
 * Holds two parameterised queries on Student, one for arrivals and one for leavers, and reruns
 * both for each period.
 */
#include "InOutLsData.h"

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"

TInOutLsData::TInOutLsData(TdmMain& main) : in_(std::make_unique<SqlQuery>()), out_(std::make_unique<SqlQuery>()) {
  in_->Name = QStringLiteral("sqlIn");
  out_->Name = QStringLiteral("sqlOut");
  in_->SetConnection(main.db);
  out_->SetConnection(main.db);
  // Once TDate is set it alone decides, whatever RegDate says. A student who registers and quits
  // within the period is in the out list only.
  in_->SetSQL(QStringLiteral("SELECT * FROM Student \nWHERE\n(QDate is Null OR QDate >:EndDate) AND\n"
                             "((RegDate >=:StaDate AND RegDate <=:EndDate AND TDate is Null) OR \n"
                             "(TDate >=:StaDate AND TDate <=:EndDate))\nORDER BY Class,SeqNo"));
  out_->SetSQL(QStringLiteral("SELECT * FROM Student\nWHERE QDate >=:StaDate AND QDate <=:EndDate \nORDER BY Class,SeqNo"));
}

TInOutLsData::~TInOutLsData() = default;

void TInOutLsData::Build(const QDate& from, const QDate& to) {
  if (!from.isValid() || !to.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
  for (SqlQuery* q : {in_.get(), out_.get()}) {
    // Each query is closed first so that it runs again with the new dates.
    q->Close();
    q->SetParam(QStringLiteral("StaDate"), from);
    q->SetParam(QStringLiteral("EndDate"), to);
    q->Open();
  }
}

// A list not yet opened counts as empty.
bool TInOutLsData::IsEmpty() const { return (!in_->Active() || in_->IsEmpty()) && (!out_->Active() || out_->IsEmpty()); }
