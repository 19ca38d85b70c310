#pragma once
// The program's own filling of a dataset is no user's insert or edit: the dataset's rights
// provider is set aside meanwhile and given back afterwards.
#include <QScopeGuard>
#include <functional>

#include "platform/data/Dataset.h"

struct TRightsAside {
  explicit TRightsAside(Dataset& d) : ds(d), saved(d.RightsProvider()) { ds.SetRightsProvider({}); }
  ~TRightsAside() { ds.SetRightsProvider(saved); }
  TRightsAside(const TRightsAside&) = delete;
  TRightsAside& operator=(const TRightsAside&) = delete;
  Dataset& ds;
  std::function<int()> saved;
};

// Fills an in-memory table anew: a pending edit is cancelled, the rows are emptied and `fill`
// appends the new ones with the controls still and the rights set aside; the cursor ends on the
// first row, also when `fill` throws.
inline void RefillTable(MemDataset& table, const std::function<void()>& fill) {
  table.DisableControls();
  TRightsAside aside(table);
  auto enable = qScopeGuard([&table] {
    table.EnableControls();
    table.First();
  });
  if (table.IsEditing()) table.Cancel();
  table.EmptyDataSet();
  fill();
}
