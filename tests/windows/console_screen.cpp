// Runs a program in a console of its own and writes down what that console shows, as a user
// would read it off the screen: the console's characters, row by row, in UTF-8.
//
// Usage: console_screen CODE-PAGE OUTPUT-FILE PROGRAM [ARGUMENTS...]
//   The console is set to CODE-PAGE (437, 850, 65001 ...) before the program starts in it; the
//   exit status is the program's (or 100 and up when the console could not be made or read).
//   scripts/check-windows runs velmora-boardctl.exe through it.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring quoted(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    for (wchar_t c : argument) {
        if (c == L'"')
            out += L'\\';
        out += c;
    }
    return out + L"\"";
}

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: console_screen CODE-PAGE OUTPUT-FILE PROGRAM [ARGUMENTS...]\n");
        return 100;
    }
    const UINT codePage = UINT(_wtoi(argv[1]));
    std::wstring commandLine;
    for (int i = 3; i < argc; ++i)
        commandLine += (i > 3 ? L" " : L"") + quoted(argv[i]);

    FreeConsole();
    if (!AllocConsole()) {
        std::fprintf(stderr, "console_screen: AllocConsole failed (%lu)\n", GetLastError());
        return 101;
    }
    SetConsoleOutputCP(codePage);
    SetConsoleCP(codePage);
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return 102;
    // Wide enough that no line of the program's wraps.
    SetConsoleScreenBufferSize(screen, COORD{160, 300});

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    // No handles passed: the program finds the console as its three streams.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "console_screen: cannot start the program (%lu)\n", GetLastError());
        return 103;
    }
    DWORD status = 104;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 105);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info))
        return 106;
    std::string shown;
    std::vector<wchar_t> row(size_t(info.dwSize.X));
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(screen, row.data(), DWORD(row.size()), COORD{0, y}, &read))
            return 107;
        std::wstring text(row.data(), read);
        text.erase(text.find_last_not_of(L' ') + 1);
        shown += utf8(text) + "\n";
    }
    FILE *out = _wfopen(argv[2], L"wb");
    if (!out)
        return 108;
    std::fwrite(shown.data(), 1, shown.size(), out);
    std::fclose(out);
    return int(status);
}
