#pragma once

#include <QString>

#include <optional>

namespace shell {

inline constexpr auto windowTitle = "kestrava";

// "kestrava" for an untitled clean project, else "kestrava - <name> " with "● " added while
// there are unsaved changes; the name is the file's name or the untitled label.
QString projectWindowTitle(const std::optional<QString> &filePath, bool isDirty, const QString &untitledLabel);

} // namespace shell
