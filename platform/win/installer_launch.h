#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

#include <cstddef>
#include <string>

namespace platform::win {

// The installer's switches, as one parameter string: silent, no message boxes, no restart of
// Windows, close the running program.
inline constexpr const wchar_t *installerParameters = L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS";

// An installer file opened for reading while nobody else may write, rename or delete it, so the
// file that was verified is the file that starts. Closing releases it.
class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    // False with the system error code in `error` when the file cannot be opened that way
    // (missing, or already open for writing elsewhere).
    bool open(const std::wstring &path, unsigned long &error);
    bool isOpen() const { return m_handle != nullptr; }
    // Bytes read into `data` (0 at the end); -1 on a read error.
    long long read(char *data, std::size_t size);
    void close();

private:
    void *m_handle = nullptr;
};

// Starts the program elevated ("runas") with the installer's switches and its window hidden.
// Blocks until the program has started or the start has failed (the elevation prompt may be
// open meanwhile); 0 on success, else the system error code (1223 when the operator refused
// the elevation).
unsigned long launchElevated(const std::wstring &path, const std::wstring &parameters = installerParameters);

// The text that follows "installer launch failed: " for a start's error code: nothing for a
// refused elevation, else the system's description of the error and its number.
std::wstring launchErrorText(unsigned long error);

}  // namespace platform::win
