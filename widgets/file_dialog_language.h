#pragma once

#include <QString>

class QFileDialog;

namespace widgets {

// Qt's own file dialog in the program's language. Its listing writes sizes and dates in the
// system's language, not the chosen one (the default locale), and its "Folder" has no
// translation in most of Qt's catalogues: the listing writes them in the default locale and
// names a folder `folderType`. A path reads left to right in every language, its leading "/"
// first.
void followProgramLanguage(QFileDialog &dialog, const QString &folderType);

} // namespace widgets
