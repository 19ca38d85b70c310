#pragma once
// TTchCardData, the data of "Teacher Card" (pipeline "plMaster"), built without a window: one card
// per member of staff of a code range (with the registration window, types, session and status
// chosen) or of a set picked one by one (whatever the other choices), with the descriptions of his
// state, race and religion, his position's order and his photo ("<data folder>/Image/<code>.jpg",
// or ".JPG"; none when there is no file).
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class MemDataset;
class TdmMain;

struct TTchCardCriteria {
  enum class Status { Current, Quit, All };
  QString FromCode, ToCode;
  bool Multi = false;
  QStringList Codes;  // the picked codes, in pick order
  bool CheckDate = false;
  QDate FromDate, ToDate;
  QStringList Types;  // the type letters; none: every type
  QString Session;    // empty or "ALL": every session
  Status State = Status::Current;
  int Order = 0;  // 0 ID, 1 Name, 2 Position
};

class TTchCardData {
 public:
  explicit TTchCardData(TdmMain& main);
  ~TTchCardData();
  // "No Record to print !!!" for an empty pick, the range's fault; Master() empty when nobody
  // qualifies.
  void Build(const TTchCardCriteria& c);
  MemDataset* Master() const { return master_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
};
