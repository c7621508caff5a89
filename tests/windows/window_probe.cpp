// Looks at a window as a user would, for the checks of the installer's wizard: whether its
// caption fits its title bar, and a click on one of its buttons.
//
// Usage: window_probe caption TITLE-PART [SECONDS]
//          Waits for a shown top-level window whose title holds TITLE-PART and measures its
//          caption the way Windows draws it: the caption font of the system's metrics against
//          the bar's width less its frame, icon and buttons. Prints the title, the text's width
//          and the room; exit status 0 when it fits, 1 when it is cut.
//        window_probe click TITLE-PART BUTTON[|BUTTON...] [SECONDS]
//          Waits for an enabled such window with a button captioned BUTTON (its '&' ignored; any
//          of several) and clicks it. A window a modal box has disabled is passed over, so the
//          box's own buttons are the ones found. Exit status 0 once clicked.
//   Either waits 20 s unless told otherwise; the exit status is 2 when nothing came.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Search
{
    std::wstring titlePart;
    std::vector<std::wstring> buttons; // empty: the window itself is wanted
    HWND found = nullptr;
};

std::wstring textOf(HWND window, bool dropAmpersands)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    std::wstring plain;
    for (const wchar_t *c = text; *c; ++c) {
        if (*c != L'&' || !dropAmpersands)
            plain += *c;
    }
    return plain;
}

BOOL CALLBACK visitChild(HWND child, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    wchar_t kind[64] = {};
    GetClassNameW(child, kind, 64);
    if (_wcsicmp(kind, L"Button") != 0 || !IsWindowVisible(child) || !IsWindowEnabled(child))
        return TRUE;
    const std::wstring caption = textOf(child, true);
    for (const std::wstring &wanted : search->buttons) {
        if (caption == wanted) {
            search->found = child;
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CALLBACK visit(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    if (!IsWindowVisible(window) ||
        textOf(window, false).find(search->titlePart) == std::wstring::npos)
        return TRUE;
    if (search->buttons.empty()) {
        search->found = window;
        return FALSE;
    }
    if (IsWindowEnabled(window))
        EnumChildWindows(window, visitChild, data);
    return search->found ? FALSE : TRUE;
}

bool waitFor(Search &search, int seconds)
{
    for (int waited = 0; waited < seconds * 10; ++waited) {
        EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return true;
        Sleep(100);
    }
    std::fprintf(stderr, "window_probe: nothing such came\n");
    return false;
}

// What the bar leaves the text: the window less its side frames, the icon before the text and
// one button for each box the window's style asks for (close always comes with a system menu).
int roomForText(HWND window)
{
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const int frame = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXSIZEFRAME : SM_CXFIXEDFRAME) +
                      GetSystemMetrics(SM_CXPADDEDBORDER);
    int buttons = (style & WS_SYSMENU) ? 1 : 0;
    if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        buttons += 2;
    const int icon = (style & WS_SYSMENU) ? GetSystemMetrics(SM_CXSMICON) + 4 : 0;
    return int(bounds.right - bounds.left) - 2 * frame - icon -
           buttons * GetSystemMetrics(SM_CXSIZE) - 4;
}

int captionWidth(const std::wstring &text)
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

int measureCaption(HWND window)
{
    const std::wstring title = textOf(window, false);
    const int width = captionWidth(title);
    const int room = roomForText(window);
    char text[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, title.c_str(), -1, text, sizeof text - 1, nullptr, nullptr);
    std::printf("%s\t%d\t%d\n", text, width, room);
    return width <= room ? 0 : 1;
}

std::vector<std::wstring> alternatives(const std::wstring &list)
{
    std::vector<std::wstring> out;
    for (size_t from = 0;;) {
        const size_t bar = list.find(L'|', from);
        out.push_back(list.substr(from, bar == std::wstring::npos ? bar : bar - from));
        if (bar == std::wstring::npos)
            return out;
        from = bar + 1;
    }
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    const bool click = command == L"click";
    if ((!click && command != L"caption") || argc < (click ? 4 : 3)) {
        std::fprintf(stderr, "usage: window_probe caption TITLE-PART [SECONDS]\n"
                             "       window_probe click TITLE-PART BUTTON[|BUTTON...] [SECONDS]\n");
        return 2;
    }
    Search search{argv[2], click ? alternatives(argv[3]) : std::vector<std::wstring>{}};
    const int secondsAt = click ? 4 : 3;
    const int seconds = argc > secondsAt ? _wtoi(argv[secondsAt]) : 20;
    if (!waitFor(search, seconds))
        return 2;
    if (!click)
        return measureCaption(search.found);
    // Posted, not sent: the click may open a modal box, which would hold a sent message.
    PostMessageW(search.found, BM_CLICK, 0, 0);
    return 0;
}
