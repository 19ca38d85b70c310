#include "kdTblComm.h"

#include "platform/core/Errors.h"

QString AddCommentCode(TdmMain&, QWidget*) {
  throw EQuorvelError(QStringLiteral("Adding a comment code is not available yet."));
}
