/*
 * Gathers one pupil's honours from two places into a single in-memory list for printing.
 * AddHonourLineFields gives the dataset its columns, and FillPupilHonours then fills it by
 * position, first from HonourD and then from the Honor documents.
 */
#include "CcHonours.h"

#include <QSqlQuery>
#include <QVariantList>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

// Both fills append values by position, so the order of these fields must match the SELECT list
// and the AppendRecord call below.
void AddHonourLineFields(MemDataset& detail) {
  detail.AddField(QStringLiteral("StuID"), FieldType::String, 10);
  detail.AddField(QStringLiteral("HnrYear"), FieldType::Smallint);
  detail.AddField(QStringLiteral("ItemNo"), FieldType::Smallint);
  detail.AddField(QStringLiteral("CcType"), FieldType::String, 1);
  detail.AddField(QStringLiteral("HnrDesc"), FieldType::String, 140);
  detail.AddField(QStringLiteral("AwdDesc"), FieldType::String, 140);
  detail.AddField(QStringLiteral("ExStage"), FieldType::String, 2);
  detail.AddField(QStringLiteral("ExAchiv"), FieldType::String, 3);
}

// Replaces the previous pupil's rows. A certificate takes only lines marked for it from both
// sources; any other print takes the HonourD lines with ExMarkR = 1 and all of the pupil's Honor
// lines.
void FillPupilHonours(DbConnection& db, MemDataset& detail, const QString& stuId, THonourPrint print) {
  const bool certificate = print == THonourPrint::Certificate;
  detail.EmptyDataSet();
  QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, HnrYear, ItemNo, CcType, HnrDesc, AwdDesc, ExStage, ExAchiv "
                                          "FROM HonourD WHERE StuID = ? AND %1 = 1 ORDER BY ItemNo")
                               .arg(certificate ? QStringLiteral("ExCertf") : QStringLiteral("ExMarkR")),
                           {stuId});
  while (q.next()) {
    QVariantList row;
    for (int i = 0; i < 8; ++i) row << q.value(i);
    detail.AppendRecord(row);
  }
  // The left joins keep an honour whose code has no description; its text then comes back null and
  // counts as empty in joined.
  QSqlQuery h = db.Execute(
      QStringLiteral("SELECT m.HnrYear, m.CcType, m.ExStage, m.ExAchiv, c.Description, a.Description, "
                     "g.Description, v.Description FROM HonorD d JOIN Honor m ON m.TrxNo = d.TrxNo "
                     "LEFT JOIN ExConTest c ON c.Code = m.ExContest LEFT JOIN ExAcara a ON a.Code = m.ExAcara "
                     "LEFT JOIN ExStage g ON g.Code = m.ExStage LEFT JOIN ExAchiv v ON v.Code = m.ExAchiv "
                     "WHERE d.StuID = ?%1 ORDER BY m.HnrYear, m.TrxNo")
          .arg(certificate ? QStringLiteral(" AND d.ExCert = 1") : QString()),
      {stuId});
  // Numbering goes on from the rows already copied: after three, the next line is 4.
  int item = detail.RecordCount();
  // The dash appears only between two texts: "Chess" and "Final" give "Chess - Final", "Chess" and
  // a blank give "Chess".
  const auto joined = [](const QString& a, const QString& b) {
    const QString x = a.trimmed(), y = b.trimmed();
    return x.isEmpty() ? y : y.isEmpty() ? x : x + QStringLiteral(" - ") + y;
  };
  while (h.next())
    detail.AppendRecord({stuId, h.value(0), ++item, h.value(1), joined(h.value(4).toString(), h.value(5).toString()),
                         joined(h.value(6).toString(), h.value(7).toString()), h.value(2), h.value(3)});
  detail.First();
}
