#include "kdTblLs.h"

#include "platform/core/Errors.h"

void ShowTableListing(TdmMain&, const QString& tableName) {
  throw EQuorvelError(QStringLiteral("The table listing of ") + tableName + QStringLiteral(" is not available yet."));
}
