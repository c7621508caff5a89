// What the window system tells the program's top-level windows about their state (shown,
// minimised, activated, moved) and the clicks this thread is given, with where each went, each
// with the time it came: a record the Wine-side drivers print when a check of the windows' state
// fails, to show in what order things happened.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QHash>
#include <QList>

#include <windows.h>

class WindowMessages : public QAbstractNativeEventFilter
{
public:
    WindowMessages()
    {
        current_ = this;
        qApp->installNativeEventFilter(this);
        // Every click the thread is given, where the system sends it, before any window sees it.
        mouseHook_ =
            SetWindowsHookExW(WH_MOUSE, &WindowMessages::onMouse, nullptr, GetCurrentThreadId());
    }
    ~WindowMessages() override
    {
        if (mouseHook_)
            UnhookWindowsHookEx(mouseHook_);
        qApp->removeNativeEventFilter(this);
        current_ = nullptr;
    }
    WindowMessages(const WindowMessages &) = delete;
    WindowMessages &operator=(const WindowMessages &) = delete;

    // Windows named in the record by what they are rather than by their handle.
    void name(HWND window, const QByteArray &name) { names_.insert(window, name); }
    // A step of the driver's own, between what the system said.
    void mark(const QByteArray &step) { note("-- " + step); }
    QList<QByteArray> lines() const { return lines_; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (names_.contains(msg->hwnd)) {
            const QByteArray what = describe(*msg);
            if (!what.isEmpty())
                note(nameOf(msg->hwnd) + ' ' + what);
        }
        return false;
    }

private:
    static LRESULT CALLBACK onMouse(int code, WPARAM message, LPARAM lParam)
    {
        if (code >= 0 && current_ && message != WM_MOUSEMOVE && message != WM_NCMOUSEMOVE) {
            const auto *mouse = reinterpret_cast<const MOUSEHOOKSTRUCT *>(lParam);
            current_->note("mouse 0x" + QByteArray::number(uint(message), 16) + " at " +
                           QByteArray::number(mouse->pt.x) + ',' + QByteArray::number(mouse->pt.y) +
                           " to " + current_->nameOf(mouse->hwnd) + " part " +
                           QByteArray::number(int(mouse->wHitTestCode)));
        }
        return CallNextHookEx(nullptr, code, message, lParam);
    }

    void note(const QByteArray &line)
    {
        if (lines_.size() < 2000)
            lines_ << QByteArray::number(qulonglong(GetTickCount())).rightJustified(10) + " ms  " +
                          line;
    }

    QByteArray nameOf(HWND window) const
    {
        const auto found = names_.constFind(window);
        if (found != names_.constEnd())
            return *found;
        return window ? "0x" + QByteArray::number(quintptr(window), 16) : "none";
    }

    QByteArray describe(const MSG &msg) const
    {
        switch (msg.message) {
        case WM_SIZE:
            return "WM_SIZE " + QByteArray(msg.wParam == SIZE_MINIMIZED  ? "minimised"
                                           : msg.wParam == SIZE_RESTORED ? "restored"
                                                                         : "other");
        case WM_ACTIVATE:
            return "WM_ACTIVATE " + QByteArray::number(LOWORD(msg.wParam)) + " other " +
                   nameOf(reinterpret_cast<HWND>(msg.lParam));
        case WM_WINDOWPOSCHANGED: {
            const auto *pos = reinterpret_cast<const WINDOWPOS *>(msg.lParam);
            return "WM_WINDOWPOSCHANGED " + QByteArray::number(pos->x) + ',' +
                   QByteArray::number(pos->y) + " flags 0x" + QByteArray::number(pos->flags, 16);
        }
        case WM_NCLBUTTONDOWN:
            return "WM_NCLBUTTONDOWN part " + QByteArray::number(int(msg.wParam));
        case WM_CAPTURECHANGED:
            return "WM_CAPTURECHANGED to " + nameOf(reinterpret_cast<HWND>(msg.lParam));
        default:
            return {};
        }
    }

    static inline WindowMessages *current_ = nullptr;
    HHOOK mouseHook_ = nullptr;
    QHash<HWND, QByteArray> names_;
    QList<QByteArray> lines_;
};
