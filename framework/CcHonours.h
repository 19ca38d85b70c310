#pragma once
// A pupil's honours as the co-curricular mark report and the student certificate list them: the
// history rows (HonourD) marked for that print, then the honours kept in the Honour window (the
// competition and its event, the level and the achievement in words), by year and honour number.
#include <QString>

class DbConnection;
class MemDataset;

enum class THonourPrint {
  MarkReport,   // every honour of the Honour window; history rows marked for the mark report
  Certificate,  // only the honours ticked for the certificate
};

// The detail table's fields: StuID, HnrYear, ItemNo, CcType, HnrDesc, AwdDesc, ExStage, ExAchiv.
void AddHonourLineFields(MemDataset& detail);
// Empties the detail table and fills it with the pupil's honours for that print, on its first row.
void FillPupilHonours(DbConnection& db, MemDataset& detail, const QString& stuId, THonourPrint print);
