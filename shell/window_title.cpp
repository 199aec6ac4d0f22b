/*
 * Builds a window title from path and dirty flag: an unsaved project labelled "New" adds " - New ●
 * " to the product name; a clean file's title ends in a space.
 */
#include "shell/window_title.h"

#include "shell/project_store.h"

using namespace Qt::StringLiterals;

namespace shell {

QString projectWindowTitle(const std::optional<QString> &filePath, bool isDirty, const QString &untitledLabel)
{
    const QString product = QString::fromLatin1(windowTitle);
    if (!filePath && !isDirty)
        return product;
    const QString name = filePath ? projectFileName(*filePath) : untitledLabel;
    return product + u" - "_s + name + u" "_s + (isDirty ? u"● "_s : QString());
}

} // namespace shell
