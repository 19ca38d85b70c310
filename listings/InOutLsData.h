#pragma once
// TInOutLsData, the data of the student in/out listing for a period (both ends included): the
// in list (sqlIn, pipeline "plIn"), the students registered in the period without a transfer
// date or transferred into their class in it, and not quit by its end; and the out list (sqlOut,
// pipeline "plOut"), the students who quit in the period. Both by class and seat, every column of
// Student. It needs no window.
#include <QDate>
#include <memory>

class SqlQuery;
class TdmMain;

class TInOutLsData {
 public:
  explicit TInOutLsData(TdmMain& main);
  ~TInOutLsData();
  // Opens both lists for the period.
  void Build(const QDate& from, const QDate& to);
  SqlQuery* In() const { return in_.get(); }
  SqlQuery* Out() const { return out_.get(); }
  // Both lists empty.
  bool IsEmpty() const;

 private:
  std::unique_ptr<SqlQuery> in_, out_;
};
