#pragma once
// What a window that needs the school's code says when the school profile has none, and where the
// code is set.
#include <QString>

inline const QString NoSchoolCodeMessage =
    QStringLiteral("School code not define ! Enter it as the Code in Setup > School Profile.");
