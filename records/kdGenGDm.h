#pragma once
// TdmGenGrp: the sport-group process. The current students of standard 1 (class beginning with
// "1", GYear 0), in the order of their IDs, are dealt to the sport groups of SPORTGRP in the
// order of their codes in turn (A, B, C, A, B, C ...), all in one transaction. Without a sport
// group nobody is changed.
#include <QObject>

#include "framework/DataModule.h"
#include "framework/WhereUsed.h"

class TdmMain;

class TdmGenGrp : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmGenGrp(TdmMain& main, QObject* owner = nullptr);
  ~TdmGenGrp() override;

  // Told how far a run has got.
  TProgressFn OnProgress;

  // Answers how many students got a sport group.
  int GenerateSportGroups();

 private:
  TdmMain& main_;
};
