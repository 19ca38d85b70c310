#pragma once
// The Nilam 2020 reading records over a run of months ("Year/Mon." .. "To") for a class range
// (TPNRdLsData), each its own window with its own layouts:
//   TrepPNClRdLs  "Nilam 2020 Class Reading Record"     (form name "repPNClRdLs"), per student;
//   TrepPNStRdLs  "Nilam 2020 Standard Reading Record"  (form name "repPNStRdLs"), per class;
//   TrepPNScRdLs  "Nilam 2020 School Reading Record"    (form name "repPNScRdLs"), per standard.
#include <memory>

#include "reading/PNRdLsData.h"
#include "reading/kdReadRep.h"

namespace qv::report {
class DatasetPipeline;
}

class TrepPNRdLs : public TrepReadRep {
  Q_OBJECT
 public:
  TrepPNRdLs(TdmMain& main, TPNRdLevel level, const QString& formName, const QString& caption, QWidget* owner);
  ~TrepPNRdLs() override;

  TPNRdCriteria Criteria() const;
  TPNRdLsData& Data() { return data_; }

 protected:
  bool BuildData() override;
  void SetOwnVariables() override;

 private:
  TPNRdLsData data_;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_;
};

class TrepPNClRdLs : public TrepPNRdLs {
  Q_OBJECT
 public:
  explicit TrepPNClRdLs(TdmMain& main, QWidget* owner = nullptr);
};

class TrepPNStRdLs : public TrepPNRdLs {
  Q_OBJECT
 public:
  explicit TrepPNStRdLs(TdmMain& main, QWidget* owner = nullptr);
};

class TrepPNScRdLs : public TrepPNRdLs {
  Q_OBJECT
 public:
  explicit TrepPNScRdLs(TdmMain& main, QWidget* owner = nullptr);
};
