#pragma once
// TdmStuFieldEdit: the data of the windows that set one group of student fields for many
// students at once in a grid (next-year class, co-curriculum talent and grade, UPSR results).
// Generate loads the students into an in-memory table; the grid edits it; Post writes back only
// the rows whose written columns differ from what Generate loaded, in one transaction, and only
// where the student's stored values are still those Generate loaded: a row someone else changed
// in the meantime is refused and named, the others are written. Post needs the window's edit
// right (bit 1 of its rights row; a supervisor or the service user has it); so does changing a
// row in the table.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "framework/DataModule.h"
#include "framework/WhereUsed.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"

class TdmMain;

// A column of the in-memory table.
struct TStuEditColumn {
  QString Field{};  // the table's field, also the name of the query's column it is loaded from
  FieldType Type = FieldType::String;
  int Size = 0;
  QString Student{};      // the STUDENT column it is written to; empty: shown only
  QStringList Allowed{};  // when given: the only values accepted (an empty value always is)
  QString Refused{};      // the message of a value outside Allowed
};

class TdmStuFieldEdit : public TDataModule {
  Q_OBJECT
 public:
  // formName: the window whose rights rows govern the edit; keyField: the table's student ID.
  TdmStuFieldEdit(TdmMain& main, const QString& formName, const QString& keyField, const QList<TStuEditColumn>& columns,
                  QObject* owner = nullptr);
  ~TdmStuFieldEdit() override;

  MemDataset* tblEdit = nullptr;
  DataSource* dsEdit = nullptr;
  // Told how far a post has got.
  TProgressFn OnProgress;

  // The STUDENT column a field is written to from the next Generate on.
  void SetWriteTarget(const QString& field, const QString& studentColumn);
  // Whether the user may change and post rows.
  bool MayEdit() const;

  // Empties the table and loads the rows of `sql` (bound `params`); answers the rows loaded.
  int Generate(const QString& sql, const QVariantList& params = {});
  // Whether a row's written fields differ from what Generate loaded.
  bool Changed() const;
  // Empties the table (unposted changes are dropped).
  void Clear();

  struct TPostResult {
    int Written = 0;
    QStringList Refused;  // "ID name" of the rows someone changed since Generate
  };
  // Writes the changed rows (see above) and empties the table. ERightsError without the edit
  // right; a database error rolls every row back and keeps the table.
  TPostResult Post();
  // The message naming the refused rows (empty when none was refused).
  static QString RefusedMessage(const TPostResult& result);

 private:
  struct TWritten {
    int Field = 0;  // its number in the table
    QString Student;
  };
  struct TLoaded {
    QVariantList Shown;   // the written fields as the table holds them after loading
    QVariantList Stored;  // the same columns as the database gave them
  };
  QList<TWritten> Targets() const;
  bool RowChanged(int row, const TLoaded& loaded) const;
  int ReadRights() const;

  TdmMain& main_;
  QString formName_;
  QString keyField_;
  QList<TStuEditColumn> columns_;
  QList<TWritten> loadedTargets_;
  QHash<QString, TLoaded> loaded_;  // by student ID
  int rights_ = 0;                   // the mask read at the last Generate
};
