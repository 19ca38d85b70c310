#pragma once
// TdmTchAnn: the staff notes of one day (ANNOUCE): a note for signing in (REMARK) and one for
// signing out (REMOUT), addressed to one teacher (TchID a code, Session "ALL"), to every teacher
// of a session (TchID "ALL", Session a code) or to everybody (both "ALL"). A new note starts
// addressed to everybody on the day shown; choosing a session addresses it to that session's
// teachers. A note for one teacher needs a serving teacher; one note per day and addressees
// ("Record Already Exist !"). The addressees of a stored note cannot change.
#include <QDate>
#include <QString>

#include "framework/DataModule.h"

class TdmMain;

class TdmTchAnn : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmTchAnn(TdmMain& main, QObject* owner = nullptr);

  SqlQuery* tblTchAnn = nullptr;

  // Shows the notes of the day.
  void SetDate(const QDate& day);
  QDate AnnDate() const { return annDate_; }

 private:
  void beforePost();
  TdmMain& main_;
  QDate annDate_;
};
