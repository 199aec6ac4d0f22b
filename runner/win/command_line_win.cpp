/*
 * Splits the Windows command line by the system's quoting rules and converts each argument to
 * UTF-8. One that cannot be converted stays in the list as an empty text, so the others keep their
 * positions.
 */
#include "runner/win/command_line_win.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace runner::win {

std::string toUtf8(const wchar_t *text)
{
    if (text == nullptr)
        return {};
    // The -1 makes the size count the closing null: "abc" gives 4, so length is 3. An empty text
    // gives 1 and a failure 0, and both return empty.
    const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    const int length = size - 1;
    if (size == 0 || length <= 0)
        return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    // Converts without the null this time, as result holds exactly length bytes.
    const int converted = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
                                                static_cast<int>(std::wcslen(text)), result.data(), length,
                                                nullptr, nullptr);
    if (converted == 0)
        return {};
    return result;
}

std::vector<std::string> splitCommandLineUtf8(const wchar_t *commandLine)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t **list = ::CommandLineToArgvW(commandLine, &count);
    if (list == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(toUtf8(list[i]));
    ::LocalFree(list);
    return arguments;
}

std::vector<std::string> commandLineArgumentsUtf8()
{
    return splitCommandLineUtf8(::GetCommandLineW());
}

}  // namespace runner::win
