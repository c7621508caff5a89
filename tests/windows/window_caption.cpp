// Whether a window's caption fits its title bar, measured the way Windows draws it: the
// caption font of the system's metrics against the bar's width less its frame, icon and buttons.
//
// Usage: window_caption TITLE-PART [SECONDS]
//   Waits (20 s unless given) for a shown top-level window whose title holds TITLE-PART,
//   prints its title, the text's width and the width the bar leaves it; the exit status is 0
//   when it fits, 1 when it is cut, 2 when no such window came. scripts/check-windows measures
//   the installer's wizard with it.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search
{
    std::wstring part;
    HWND found = nullptr;
};

BOOL CALLBACK visit(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    if (IsWindowVisible(window) && std::wstring(title).find(search->part) != std::wstring::npos) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

// What the bar leaves the text: the window less its side frames, the icon before the text and
// one button for each box the window's style asks for (close always comes with a system menu).
int roomForText(HWND window)
{
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const bool sizable = style & WS_THICKFRAME;
    const int frame = GetSystemMetrics(sizable ? SM_CXSIZEFRAME : SM_CXFIXEDFRAME) +
                      GetSystemMetrics(SM_CXPADDEDBORDER);
    int buttons = (style & WS_SYSMENU) ? 1 : 0;
    if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        buttons += 2;
    const int icon = (style & WS_SYSMENU) ? GetSystemMetrics(SM_CXSMICON) + 4 : 0;
    return int(bounds.right - bounds.left) - 2 * frame - icon -
           buttons * GetSystemMetrics(SM_CXSIZE) - 4;
}

int textWidth(const std::wstring &text)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HGDIOBJ before = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32W(screen, text.data(), int(text.size()), &size);
    SelectObject(screen, before);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return int(size.cx);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_caption TITLE-PART [SECONDS]\n");
        return 2;
    }
    Search search{argv[1]};
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 20;
    for (int waited = 0; !search.found && waited < seconds * 10; ++waited) {
        EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            Sleep(100);
    }
    if (!search.found) {
        std::fprintf(stderr, "window_caption: no window whose title holds that\n");
        return 2;
    }
    wchar_t title[512] = {};
    GetWindowTextW(search.found, title, 512);
    const int width = textWidth(title);
    const int room = roomForText(search.found);
    std::printf("%s\t%d\t%d\n", utf8(title).c_str(), width, room);
    return width <= room ? 0 : 1;
}
