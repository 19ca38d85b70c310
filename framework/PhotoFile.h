#pragma once
// The photo of a student, teacher or parent: "<data path>/Image/<code>.jpg", the code made a safe
// file name ("/" becoming "-"). A picture saved as ".JPG" by a camera or another system is found
// too, since file names are case-sensitive here.
#include <QString>

// The photo file of a code in a data folder: the ".jpg" file, else an existing ".JPG" file, else
// the ".jpg" name (where a new photo goes). Empty for an empty code.
QString PhotoFilePath(const QString& dataPath, const QString& code);
// The existing photo file of a code, or empty when there is none.
QString ExistingPhotoFile(const QString& dataPath, const QString& code);
