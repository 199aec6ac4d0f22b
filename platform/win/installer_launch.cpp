#include "platform/win/installer_launch.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

namespace platform::win {

HeldFile::~HeldFile()
{
    close();
}

bool HeldFile::open(const std::wstring &path, unsigned long &error)
{
    close();
    // Sharing read only: another program may read or run the file, but opening it for writing
    // or deleting or renaming it fails until we close it.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return false;
    }
    m_handle = handle;
    error = 0;
    return true;
}

long long HeldFile::read(char *data, std::size_t size)
{
    if (!m_handle)
        return -1;
    DWORD got = 0;
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!::ReadFile(static_cast<HANDLE>(m_handle), data, wanted, &got, nullptr))
        return -1;
    return static_cast<long long>(got);
}

void HeldFile::close()
{
    if (m_handle)
        ::CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
}

unsigned long launchElevated(const std::wstring &path, const std::wstring &parameters)
{
    // The shell's verbs need COM on the calling thread; this runs on a worker thread of its own.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NOASYNC: return only once the start has been made; FLAG_NO_UI: the caller reports errors.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = path.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    DWORD error = 0;
    if (!::ShellExecuteExW(&info))
        error = ::GetLastError();
    if (SUCCEEDED(com))
        ::CoUninitialize();
    // A failure that set no error code still failed.
    return error == 0 && reinterpret_cast<INT_PTR>(info.hInstApp) <= 32 ? ERROR_GEN_FAILURE : error;
}

std::wstring launchErrorText(unsigned long error)
{
    if (error == ERROR_CANCELLED)
        return {};
    wchar_t *buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    const std::wstring code = L"error " + std::to_wstring(error);
    return text.empty() ? code : text + L" (" + code + L")";
}

}  // namespace platform::win
