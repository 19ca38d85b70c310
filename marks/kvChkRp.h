#pragma once
// TrepChkRp, the report window "Data Integrity Check Error Log": prints a list of problem lines
// handed to it (the refused rows of a mark sheet import), one numbered line each, under the
// school's name and the report's title. It has no criteria and no layout setup; the layouts read
// the pipeline "plErrLog" with the fields LinNo (from 1) and Description.
#include <QStringList>
#include <memory>

#include "framework/kvRBRep.h"

namespace qv::report {
class CallbackPipeline;
}

class TrepChkRp : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepChkRp(QStringList lines = {}, QWidget* owner = nullptr);
  ~TrepChkRp() override;

  void SetLines(QStringList lines) { lines_ = std::move(lines); }
  const QStringList& Lines() const { return lines_; }
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  QStringList lines_;
  int pos_ = -1;
  std::unique_ptr<qv::report::CallbackPipeline> plErrLog_;
};

// Shows "Data Integrity Check Error Log" of the lines modally (preview and print through the
// report window), above owner.
void ShowErrorLogReport(const QStringList& lines, QWidget* owner = nullptr);
