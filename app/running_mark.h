// A mark the running program holds, so that its installer and uninstaller can see it runs and
// refuse to write under it (packaging/windows/installer.nsi opens the same name). Nothing on
// systems whose package manager has no such need.
#pragma once

class RunningMark
{
public:
    RunningMark();
    ~RunningMark();
    RunningMark(const RunningMark &) = delete;
    RunningMark &operator=(const RunningMark &) = delete;

private:
    [[maybe_unused]] void *handle_ = nullptr; // the Windows mutex; a POSIX system holds none
};
