// Clicks a button of a window, as a user would: for the checks of a wizard's pages.
//
// Usage: window_button TITLE-PART BUTTON[|BUTTON...] [SECONDS]
//   Waits (20 s unless given) for an enabled top-level window whose title holds TITLE-PART and
//   that has a button captioned BUTTON (its '&' ignored; any of several), and clicks it. A window
//   a modal box has disabled is passed over, so the box's own buttons are the ones found. The
//   exit status is 0 once clicked, 2 when no such button came.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Search
{
    std::wstring titlePart;
    std::vector<std::wstring> captions;
    HWND button = nullptr;
};

std::wstring textOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    std::wstring plain;
    for (const wchar_t *c = text; *c; ++c) {
        if (*c != L'&')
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
    const std::wstring caption = textOf(child);
    for (const std::wstring &wanted : search->captions) {
        if (caption == wanted) {
            search->button = child;
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CALLBACK visit(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    if (!IsWindowVisible(window) || !IsWindowEnabled(window) ||
        textOf(window).find(search->titlePart) == std::wstring::npos)
        return TRUE;
    EnumChildWindows(window, visitChild, data);
    return search->button ? FALSE : TRUE;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_button TITLE-PART BUTTON[|BUTTON...] [SECONDS]\n");
        return 2;
    }
    Search search{argv[1], {}};
    std::wstring captions = argv[2];
    for (size_t from = 0;;) {
        const size_t bar = captions.find(L'|', from);
        search.captions.push_back(captions.substr(from, bar - from));
        if (bar == std::wstring::npos)
            break;
        from = bar + 1;
    }
    const int seconds = argc > 3 ? _wtoi(argv[3]) : 20;
    for (int waited = 0; !search.button && waited < seconds * 10; ++waited) {
        EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
        if (!search.button)
            Sleep(100);
    }
    if (!search.button) {
        std::fprintf(stderr, "window_button: no such button came\n");
        return 2;
    }
    // Posted, not sent: the click may open a modal box, which would hold a sent message.
    PostMessageW(search.button, BM_CLICK, 0, 0);
    return 0;
}
