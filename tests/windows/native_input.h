// Input as the window system delivers a user's, for the Wine-side drivers: mouse clicks and keys
// through SendInput (into the system's input queue, so they reach whichever window is under the
// pointer or in front, title bars and the taskbar included, and pass through Qt's modality as a
// user's do), and where a window's own buttons and its taskbar button are.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>

#include <windows.h>

namespace NativeInput {

namespace Detail {

inline INPUT mouseInput(QPoint point, DWORD flags)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG(point.x() * 65535LL / std::max(width - 1, 1));
    input.mi.dy = LONG(point.y() * 65535LL / std::max(height - 1, 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

inline bool cursorAt(QPoint point)
{
    POINT cursor = {};
    return GetCursorPos(&cursor) && cursor.x == point.x() && cursor.y == point.y();
}

// Until the desktop's process has taken every pointer crossing queued for it so far. Wine's
// desktop (explorer) turns the X server's enter and leave events, which each move of the pointer
// makes, into moves of the pointer of its own, at the place the event was made; taken late, one
// from an earlier move takes the pointer back there. A message sent to its windows is answered
// once it has taken what it had.
inline void letTheDesktopCatchUp()
{
    for (HWND window : {GetDesktopWindow(), FindWindowW(L"Shell_TrayWnd", nullptr)}) {
        DWORD_PTR ignored = 0;
        if (window)
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
    }
}

} // namespace Detail

// A click of `button` at a point of the screen, in the system's (device) pixels. The pointer is
// brought there first, and kept there until nothing the desktop still had to take moves it away;
// the button's press and release each carry the point, so neither lands anywhere else.
inline void clickAt(QPoint point, DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP)
{
    INPUT move = Detail::mouseInput(point, 0);
    for (int tries = 0; tries < 20; ++tries) {
        SendInput(1, &move, sizeof(INPUT));
        // The position asked of the window system only after it has made the move.
        Detail::cursorAt(point);
        Detail::letTheDesktopCatchUp();
        if (Detail::cursorAt(point))
            break;
    }
    INPUT click[2] = {Detail::mouseInput(point, down), Detail::mouseInput(point, up)};
    SendInput(2, click, sizeof(INPUT));
}

inline void rightClickAt(QPoint point)
{
    clickAt(point, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
}

// The keys pressed in order and released in the reverse order (Alt+F4: VK_MENU, VK_F4).
inline void pressKeys(std::initializer_list<WORD> keys)
{
    QList<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.append(input);
    }
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.append(input);
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

// A point of the window's title bar where the system finds `part` (HTCLOSE, HTMINBUTTON,
// HTCAPTION), found by asking the window itself along the middle of its caption.
inline std::optional<QPoint> titleBarPoint(HWND window, LRESULT part)
{
    RECT frame = {};
    GetWindowRect(window, &frame);
    const int captionHeight = GetSystemMetrics(SM_CYCAPTION);
    for (int y = frame.top + 2; y < frame.top + captionHeight + 8; y += 2) {
        for (int x = frame.right - 2; x > frame.left; x -= 2) {
            if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == part)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// The taskbar's button for the window (Wine's taskbar under explorer /desktop=shell: a child
// button of Shell_TrayWnd whose id is the window's handle), where it is shown.
inline std::optional<QPoint> taskbarButtonOf(HWND window)
{
    const HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray)
        return std::nullopt;
    for (HWND button = GetWindow(tray, GW_CHILD); button; button = GetWindow(button, GW_HWNDNEXT)) {
        if (HWND(GetWindowLongPtrW(button, GWLP_ID)) != window || !IsWindowVisible(button))
            continue;
        RECT rect = {};
        GetWindowRect(button, &rect);
        return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    return std::nullopt;
}

} // namespace NativeInput
