// Checks of the Windows-only code, built with mingw-w64 and run under wine.
// Plain Win32 and the standard library only, like the code it checks.

#include "core/socket_io.h"
#include "platform/win/installer_launch.h"
#include "platform/win/known_folders.h"
#include "platform/win/named_mutex.h"
#include "platform/win/registry_blob.h"
#include "platform/win/system_title_bar.h"
#include "platform/win/thread_hotkeys.h"
#include "platform/win/version_resource.h"
#include "runner/process_setup.h"
#include "runner/win/command_line_win.h"
#include "runner/win/console.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Only check() changes these two counters. The child modes never call it, so a child's findings
// count only once the parent has turned its exit code or marker file into a check.
int passed = 0;
int failed = 0;

// A failed check is printed and counted but does not stop the run, so the statements after it must
// cope with whatever the failed step left behind.
void check(bool ok, const char *what)
{
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what);
    (ok ? passed : failed)++;
}

std::wstring ownPath()
{
    // GetModuleFileNameW returns the number of characters without the terminator, which is why the
    // string is built from buffer and length. A failure returns 0 and gives an empty path.
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    return std::wstring(buffer, length);
}

// Runs this program again with the given arguments; returns its exit code.
DWORD runSelf(const std::wstring &arguments, DWORD creationFlags = 0)
{
    // The program path is quoted so that a space in it does not split it. The arguments are
    // appended as they are, so a caller that needs quotes has to write them itself.
    std::wstring commandLine = L"\"" + ownPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line, so it gets the string's own mutable buffer.
    // 0xFFFF stands for "no process started" and is none of the codes the child modes return.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, creationFlags, nullptr, nullptr,
                          &startup, &process))
        return 0xFFFF;
    ::WaitForSingleObject(process.hProcess, 30000);
    // If the wait runs out after 30 seconds, the exit code reads as STILL_ACTIVE (259). No caller
    // expects that number, so a hanging child shows up as a failed check.
    DWORD code = 0xFFFF;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

// Parent and child must use the same name, or the child would find nothing. The Global prefix puts
// the mutex in the namespace that all sessions share.
const std::wstring mutexName = L"Global\\kestrava.SingleInstance.Mutex";

void singleInstance()
{
    // The mutex has to be taken before the child starts: the child's expected answer, 2, depends
    // on the name existing already.
    const auto first = platform::win::takeNamedMutex(mutexName);
    check(first.result == platform::win::NamedMutexResult::firstInstance, "first process takes the mutex");
    // The child reports what it found as its exit code: 1 first, 2 already running (and
    // the error code 183), 3 error.
    check(runSelf(L"probe-mutex") == 2, "second process finds it running with error 183");
}

int probeMutex()
{
    const auto outcome = platform::win::takeNamedMutex(mutexName);
    switch (outcome.result) {
    case platform::win::NamedMutexResult::firstInstance:
        return 1;
    case platform::win::NamedMutexResult::alreadyRunning:
        // An outcome of "already running" with any other error code becomes 4, so the parent's
        // single comparison with 2 tests both the result and the error.
        return outcome.lastError == ERROR_ALREADY_EXISTS ? 2 : 4;
    case platform::win::NamedMutexResult::error:
        break;
    }
    return 3;
}

void registry()
{
    const std::wstring key = platform::win::productRegistryKey;
    // Zero bytes at the start and in the middle would cut the value short if it were ever handled
    // as text, and 0xff is not valid UTF-8. Reading all seven bytes back shows it is treated as
    // raw data.
    const std::vector<unsigned char> blob{0, 1, 2, 0xff, 'k', 0, 'v'};
    check(platform::win::writeRegistryBinary(key, L"wincheck_blob", blob) == 0, "registry value written under HKCU");
    // The limit is inclusive: seven bytes pass with a limit of 7, while the next read with a limit
    // of 6 is turned down.
    const auto back = platform::win::readRegistryBinary(key, L"wincheck_blob", blob.size());
    check(back && *back == blob, "registry value read back unchanged");
    bool tooLarge = false;
    check(!platform::win::readRegistryBinary(key, L"wincheck_blob", blob.size() - 1, &tooLarge) && tooLarge,
        "a value over the limit is not read, and said to be too large");
    check(platform::win::deleteRegistryValue(key, L"wincheck_blob"), "registry value deleted");
    // tooLarge is still true from the read above, so this also shows that the call clears the flag
    // for a missing value. The && matters, because it reads the flag after the call.
    check(!platform::win::readRegistryBinary(key, L"wincheck_blob", blob.size(), &tooLarge) && !tooLarge,
        "deleted value reads as nothing");
    check(platform::win::writeRegistryBinary(key, L"wincheck_empty", {}) == 0, "empty value written");
    // A stored empty value and an absent one give the same answer, so a caller cannot tell them
    // apart.
    check(!platform::win::readRegistryBinary(key, L"wincheck_empty", blob.size()), "empty value reads as nothing");
    platform::win::deleteRegistryValue(key, L"wincheck_empty");
}

void version()
{
    const std::wstring product = platform::win::readProductVersion();
    // KESTRAVA_EXPECTED_VERSION has to expand to wide text, as it is compared with a std::wstring.
    check(product == KESTRAVA_EXPECTED_VERSION, "ProductVersion read from \\StringFileInfo\\040904E4");
}

void arguments()
{
    using List = std::vector<std::string>;
    const List quoted = runner::win::splitCommandLineUtf8(L"kestrava.exe a \"b c\"");
    check(quoted == List{"a", "b c"}, "a and quoted \"b c\" give two arguments, no program path");
    const List none = runner::win::splitCommandLineUtf8(L"kestrava.exe");
    check(none.empty(), "no arguments give an empty list");
    const List escaped = runner::win::splitCommandLineUtf8(L"kestrava.exe \"say \\\"hi\\\"\"");
    check(escaped == List{"say \"hi\""}, "escaped quotes survive");
    // A \x escape takes in every hex digit that follows, so each one here is ended by a backslash
    // or a dot. A letter from a to f right after it would become part of the character. In UTF-8
    // the first character, 6f14, becomes the bytes e6 bc 94.
    const List chinese = runner::win::splitCommandLineUtf8(L"kestrava.exe C:\\\x6f14\x51fa\\\x9879\x76ee.brixo");
    check(chinese == List{"C:\\\xe6\xbc\x94\xe5\x87\xba\\\xe9\xa1\xb9\xe7\x9b\xae.brixo"}, "Chinese path arrives as UTF-8");
    // 0xD800 is the first half of a surrogate pair, but a space follows instead of the second
    // half, so it has no UTF-8 form. The empty text keeps its slot, and "b" therefore stays the
    // third argument.
    const wchar_t broken[] = {L'k', L' ', L'a', L' ', 0xD800, L' ', L'b', 0};
    const List surrogate = runner::win::splitCommandLineUtf8(broken);
    check(surrogate == List{"a", "", "b"}, "an unpaired surrogate becomes an empty text in its place");
    check(runner::win::toUtf8(nullptr).empty(), "an absent text gives the empty text");
}

int echoArguments()
{
    // The real process command line, as the program sees it; argv is not what it reads.
    const auto list = runner::os::commandLineArgumentsUtf8(0, nullptr);
    // The mode word is part of the list but the program path is not. This list mirrors the command
    // line in processArguments(), so the two must be changed together; 4e2d becomes the bytes e4
    // b8 ad.
    return list == std::vector<std::string>{"echo-args", "x y", "\xe4\xb8\xad"} ? 0 : 1;
}

void processArguments()
{
    check(runSelf(L"echo-args \"x y\" \x4e2d") == 0, "arguments of a real process arrive unread and in UTF-8");
}

void titleBar()
{
    // STATIC is a system window class, so none has to be registered. Without WS_VISIBLE the window
    // starts hidden, which the check after the theme call relies on.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"kestrava", WS_OVERLAPPEDWINDOW, 10, 10, 100, 100, nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
    check(window != nullptr, "a hidden top-level window exists");
    platform::win::applySystemTitleBarTheme(window);  // must not fail whatever the theme setting
    check(::IsWindow(window) && !::IsWindowVisible(window), "title bar theme applied, window still hidden");
    // The message is filled in by hand and never posted. Only its type changes between the two
    // checks, so the different answers come from the type alone.
    MSG message{};
    message.hwnd = window;
    message.message = WM_DWMCOLORIZATIONCOLORCHANGED;
    check(platform::win::colourChangeWindow(&message) == window, "a colour change names its window");
    message.message = WM_SETTINGCHANGE;
    check(platform::win::colourChangeWindow(&message) == nullptr, "another message is no colour change");
    ::DestroyWindow(window);
}

bool endsWith(const std::wstring &text, const std::wstring &end)
{
    // The size test comes first because the subtraction would otherwise reach in front of the
    // text. It also makes an empty path fail. lstrcmpiW ignores case, so a differently cased
    // folder name still matches.
    return text.size() >= end.size() && ::lstrcmpiW(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

bool isFolder(const std::wstring &path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // test a missing path would pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void knownFolders()
{
    using platform::win::KnownFolder;
    const std::wstring roaming = platform::win::knownFolderPath(KnownFolder::roamingAppData);
    const std::wstring local = platform::win::knownFolderPath(KnownFolder::localAppData);
    check(endsWith(roaming, L"\\AppData\\Roaming") && isFolder(roaming), "the roaming AppData folder is found");
    check(endsWith(local, L"\\AppData\\Local") && isFolder(local), "the local AppData folder is found");
}

// COM is initialised for the UI thread from the start to the end of the run: a second
// initialisation only counts up (S_FALSE) in between, and is a first one (S_OK) after.
void processSetup()
{
    runner::os::prepareProcess();
    // Every successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize. Without it
    // this probe's count would keep COM alive and the later call could not return S_OK. For the
    // same reason no earlier check may leave COM initialised on this thread.
    const HRESULT during = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(during))
        ::CoUninitialize();
    runner::os::finishProcess();
    const HRESULT after = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(after))
        ::CoUninitialize();
    check(during == S_FALSE && after == S_OK, "COM is initialised between prepareProcess and finishProcess");
    // DETACHED_PROCESS keeps the child from inheriting this program's console. With an inherited
    // one the child would stop at its first test and return 2.
    check(runSelf(L"own-console", DETACHED_PROCESS) == 0, "a process without a console opens its own and writes to it");
}

// Started without a console; reports through its exit code. The C streams are not looked at:
// what freopen makes of a stream that began without a descriptor differs between the C runtime
// the product is built with and the older one this check uses.
int ownConsole()
{
    if (::GetConsoleWindow() != nullptr)
        return 2;
    // The child must have no console up to this point and must have one right after. Codes 2 and 3
    // tell a wrong start from a console that did not open.
    runner::win::attachConsole();
    if (::GetConsoleWindow() == nullptr)
        return 3;
    const wchar_t text[] = L"written to the console\n";
    DWORD written = 0;
    const DWORD length = DWORD(std::size(text) - 1);
    // WriteConsoleW works only on a real console handle and fails on a file or pipe. Success
    // therefore shows that the standard output handle leads to the new console. The length leaves
    // out the terminating zero.
    const bool shown = ::WriteConsoleW(::GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, nullptr);
    return shown && written == length ? 0 : 4;
}

// Waits until the socket can be written (or its attempt failed) or read; false on time-out.
bool waitFor(SOCKET socket, bool forWriting)
{
    // Winsock reports a failed connection attempt in the exception set and not as writable, so
    // that set is always passed. True thus means only that something happened, and after a connect
    // the caller still has to ask connectState().
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);
    timeval limit{5, 0};
    // Winsock ignores the first argument. A time-out after five seconds gives 0 and an error gives
    // a negative number, so both come back as false.
    return ::select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed, &limit) > 0;
}

std::string receiveText(core::socketio::Handle handle)
{
    char buffer[64];
    const auto result = core::socketio::receiveSome(handle, buffer, sizeof buffer);
    // The bytes carry no terminator, so the size delimits them. "Would block", "closed" and errors
    // all become empty text; a caller that must tell them apart uses receiveSome() directly.
    return result.status == core::socketio::IoStatus::done ? std::string(buffer, result.size) : std::string();
}

// The projector link's socket calls against a plain Winsock listener on loopback.
void projectorSocket()
{
    using namespace core::socketio;
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int length = int(sizeof address);
    // The port in the zeroed address is 0, so bind picks a free one and getsockname writes it
    // back. The order is fixed, and && skips the later steps once one fails.
    const bool listening = ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
                           ::listen(listener, 4) == 0 &&
                           ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    check(listening, "a loopback listener is up");
    Endpoint endpoint;
    endpoint.address = {127, 0, 0, 1};
    // The socket address holds the port in network byte order, and ntohs turns it into the host
    // order used for the endpoint.
    endpoint.port = ::ntohs(address.sin_port);

    const Opened opened = startConnect(endpoint);
    check(opened.state != ConnectState::failed, "a connection attempt starts without blocking");
    const SOCKET client = static_cast<SOCKET>(opened.handle);
    // On loopback the attempt may be finished at once, and then nothing is waited for. Otherwise
    // the socket must first become ready, and connectState() decides how the attempt ended.
    const bool connected = opened.state == ConnectState::connected ||
                           (waitFor(client, true) && connectState(opened.handle) == ConnectState::connected);
    check(connected, "the attempt ends connected");
    // accept would block on an empty queue, but a connected client is already waiting in it.
    const SOCKET peer = ::accept(listener, nullptr, nullptr);
    char nothing[8];
    // This has to come before the peer sends its greeting, while the receive buffer is still
    // empty.
    check(receiveSome(opened.handle, nothing, sizeof nothing).status == IoStatus::wouldBlock,
          "reading with nothing there does not block");
    ::send(peer, "NTCONTROL 0\r", 12, 0);
    check(waitFor(client, false) && receiveText(opened.handle) == "NTCONTROL 0\r", "the greeting arrives");
    const IoResult sent = sendSome(opened.handle, "00QPW\r", 6);
    // Sixteen zeroed bytes leave a terminator behind the six received ones, so the buffer can be
    // read as a C string.
    char line[16] = {};
    const bool delivered = sent.status == IoStatus::done && sent.size == 6 && ::recv(peer, line, 6, 0) == 6;
    check(delivered && std::string(line) == "00QPW\r", "the command line reaches the peer");
    ::closesocket(peer);
    check(waitFor(client, false) && receiveSome(opened.handle, nothing, sizeof nothing).status == IoStatus::closed,
          "the peer's hang-up reads as closed");
    closeSocket(opened.handle);

    ::closesocket(listener);
    // The endpoint is the same one, but its listener is closed by now, so nobody accepts on that
    // port. The refusal may show at once or only after the wait, and both ways count.
    const Opened refused = startConnect(endpoint);
    const bool failed = refused.state == ConnectState::failed ||
                        (waitFor(static_cast<SOCKET>(refused.handle), true) &&
                         connectState(refused.handle) == ConnectState::failed);
    check(failed, "a refused attempt ends failed");
    closeSocket(refused.handle);
}

// When started as the installer: writes the switches it was given to the file that
// KESTRAVA_WINCHECK_MARKER names.
int actAsInstaller(int argc, wchar_t **argv)
{
    wchar_t marker[MAX_PATH * 2];
    // The variable reaches this process through the environment inherited from installerLaunch().
    // The call returns 0 when it is not set.
    if (!::GetEnvironmentVariableW(L"KESTRAVA_WINCHECK_MARKER", marker, DWORD(std::size(marker))))
        return 3;
    std::wstring text;
    for (int i = 1; i < argc; ++i)
        text += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
    // The text goes to a second file that is renamed once complete, so readMarker(), which polls
    // for the final name, never sees a half-written marker.
    const std::wstring temporary = std::wstring(marker) + L".tmp";
    HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 4;
    DWORD written = 0;
    ::WriteFile(file, text.data(), DWORD(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);
    // MoveFileW does not replace an existing file, so a marker from an earlier run must be gone by
    // now; installerLaunch() deletes it before the start.
    return ::MoveFileW(temporary.c_str(), marker) ? 0 : 5;
}

std::wstring readMarker(const std::wstring &path)
{
    // 200 tries with 50 ms between them wait about ten seconds for the installer process to
    // report.
    for (int i = 0; i < 200; ++i) {
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // One character less than the buffer is read, and the byte count is halved into wide
            // characters. The file holds the raw wide text without a byte order mark.
            wchar_t buffer[256] = {};
            DWORD got = 0;
            ::ReadFile(file, buffer, sizeof(buffer) - sizeof(wchar_t), &got, nullptr);
            ::CloseHandle(file);
            return std::wstring(buffer, got / sizeof(wchar_t));
        }
        ::Sleep(50);
    }
    // This text can never equal the expected switches, so a time-out fails the caller's check.
    return L"(no marker)";
}

// The verified installer is held so nobody can change it, then started elevated with the switches.
void installerLaunch()
{
    using namespace platform::win;
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so the folder name is appended directly.
    const std::wstring folder = std::wstring(temp) + L"kestrava-wincheck-updates\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring installer = folder + L"kestrava-Setup-9.9.9.exe";
    const std::wstring marker = folder + L"started.txt";
    ::DeleteFileW(marker.c_str());
    ::DeleteFileW(installer.c_str());
    // The test installer is a copy of this very program. Started with /VERYSILENT as its first
    // argument, wmain sends it to actAsInstaller().
    check(::CopyFileW(ownPath().c_str(), installer.c_str(), FALSE) != 0, "a test installer is in the updates folder");
    ::SetEnvironmentVariableW(L"KESTRAVA_WINCHECK_MARKER", marker.c_str());

    HeldFile held;
    unsigned long error = 0;
    check(held.open(installer, error), "the installer is held open");
    char head[2] = {};
    check(held.read(head, 2) == 2 && head[0] == 'M' && head[1] == 'Z', "it is read through the hold");
    check(!::DeleteFileW(installer.c_str()) && ::GetLastError() == ERROR_SHARING_VIOLATION,
          "while held it cannot be deleted");
    // This open itself shares reading and writing, so what refuses it is the sharing mode of the
    // hold and not its own request.
    HANDLE writer = ::CreateFileW(installer.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    check(writer == INVALID_HANDLE_VALUE, "while held it cannot be opened for writing");
    if (writer != INVALID_HANDLE_VALUE)
        ::CloseHandle(writer);
    // Renaming needs delete access to the file, which the hold does not share.
    check(!::MoveFileW(installer.c_str(), (folder + L"swapped.exe").c_str()), "while held it cannot be renamed");
    HeldFile second;
    check(!second.open(folder + L"missing.exe", error) && error == ERROR_FILE_NOT_FOUND, "a missing file is not held");

    // The launch happens while the file is still held, so the hold must leave others free to read
    // and execute it.
    check(launchElevated(installer) == 0, "the held installer starts elevated");
    check(readMarker(marker) == L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS",
          "it received the four switches");
    held.close();
    // The marker appears before the installer process has ended, and Windows denies deleting the
    // image of a running program.
    check(::DeleteFileW(installer.c_str()) != 0 || ::GetLastError() == ERROR_ACCESS_DENIED,
          "released, it can be deleted (or is still running)");

    const unsigned long missing = launchElevated(folder + L"missing.exe");
    check(missing == ERROR_FILE_NOT_FOUND, "a missing installer fails with error 2");
    const std::wstring text = launchErrorText(missing);
    // "(error 2)" is nine characters long, so a length over ten demands some wording besides the
    // number.
    check(text.find(L"(error 2)") != std::wstring::npos && text.size() > 10, "its text names the error");
    check(launchErrorText(ERROR_CANCELLED).empty(), "a refused elevation adds no text");
    ::DeleteFileW(marker.c_str());
    ::DeleteFileW(installer.c_str());
}

void typeKeys(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (const WORD key : keys) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        inputs.push_back(down);
    }
    // Keys go up in the reverse order of going down, as on a real keyboard: Ctrl, Alt, L down,
    // then L, Alt, Ctrl up. All events go out in one SendInput call, so other input cannot slip in
    // between.
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        INPUT up{};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *key;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(up);
    }
    ::SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Pumps the thread's messages through the hotkeys for up to `ms`, or until `done` holds.
void pump(const platform::win::ThreadHotkeys &hotkeys, DWORD ms, const std::function<bool()> &done)
{
    const DWORD start = ::GetTickCount();
    MSG message;
    // The unsigned subtraction stays right when the tick count wraps around to 0. done() is asked
    // once per round, after the queue has been emptied.
    while (::GetTickCount() - start < ms && !done()) {
        // The null window also fetches messages posted to the thread itself, which is where a
        // hotkey registered without a window arrives. Messages the hotkeys do not take are
        // dispatched as usual.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (!hotkeys.handleMessage(&message))
                ::DispatchMessageW(&message);
        ::Sleep(10);
    }
}

// The lock hotkey: registered without a window, heard from keyboard input with no window of
// ours in front, refused while held, free again once released.
void lockHotkey()
{
    using platform::win::ThreadHotkeys;
    constexpr unsigned controlAlt = ThreadHotkeys::control | ThreadHotkeys::alt;
    ThreadHotkeys hotkeys;
    int locked = 0;
    int other = 0;
    const int l = hotkeys.add('L', controlAlt, [&] { ++locked; });
    check(l != 0, "Ctrl+Alt+L registers");
    // The lower-case letter is accepted too; the end of this function types it as the key 'J'.
    const int j = hotkeys.add('j', controlAlt, [&] { ++other; });
    check(j != 0 && j != l, "Ctrl+Alt+J registers beside it with its own id");
    check(hotkeys.add('5', controlAlt, [] {}) == 0, "a key that is not a letter is refused");
    MSG foreign{};
    foreign.message = WM_HOTKEY;
    // Each message is wrong in one respect only: the first has the right type but an id not handed
    // out here, the second has the id of L but the wrong type.
    foreign.wParam = WPARAM(j + 100);
    MSG keyDown{};
    keyDown.message = WM_KEYDOWN;
    keyDown.wParam = WPARAM(l);
    check(!hotkeys.handleMessage(&foreign) && !hotkeys.handleMessage(&keyDown) && !hotkeys.handleMessage(nullptr)
              && locked == 0,
          "a hotkey message of another registration, another message or none is not ours");

    ThreadHotkeys second;
    // The error code must be read straight after the refused add, before another call can
    // overwrite it.
    check(second.add('L', controlAlt, [] {}) == 0 && ::GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED,
          "a second registration of Ctrl+Alt+L is refused while the first holds it");

    typeKeys({VK_CONTROL, VK_MENU, 'L'});
    pump(hotkeys, 3000, [&] { return locked > 0; });
    check(locked == 1 && other == 0, "typing Ctrl+Alt+L runs its handler, and only its");
    typeKeys({VK_CONTROL, 'L'});
    typeKeys({VK_MENU, 'L'});
    // A condition that is never true makes pump() use up its full 300 ms, giving an unwanted
    // hotkey time to arrive.
    pump(hotkeys, 300, [] { return false; });
    check(locked == 1, "Ctrl+L and Alt+L alone do nothing");

    check(hotkeys.remove(l), "Ctrl+Alt+L is released");
    check(!hotkeys.remove(l), "releasing it twice reports false");
    typeKeys({VK_CONTROL, VK_MENU, 'L'});
    pump(hotkeys, 300, [] { return false; });
    check(locked == 1, "after release Ctrl+Alt+L no longer fires");
    const int again = second.add('L', controlAlt, [] {});
    check(again != 0, "once released, another registration gets it");
    second.remove(again);

    typeKeys({VK_CONTROL, VK_MENU, 'J'});
    pump(hotkeys, 3000, [&] { return other > 0; });
    check(other == 1, "Ctrl+Alt+J still fires after L was released");
}

}  // namespace

// The child modes are sorted out before any check runs. Otherwise each child would go through the
// whole list and start children of its own.
int wmain(int argc, wchar_t **argv)
{
    if (argc > 1 && std::wstring(argv[1]) == L"probe-mutex")
        return probeMutex();
    if (argc > 1 && std::wstring(argv[1]) == L"echo-args")
        return echoArguments();
    if (argc > 1 && std::wstring(argv[1]) == L"own-console")
        return ownConsole();
    if (argc > 1 && std::wstring(argv[1]) == L"/VERYSILENT")
        return actAsInstaller(argc, argv);

    singleInstance();
    registry();
    version();
    arguments();
    processArguments();
    titleBar();
    knownFolders();
    processSetup();
    projectorSocket();
    installerLaunch();
    lockHotkey();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
