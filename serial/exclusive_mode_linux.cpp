/*
 * Reads the flag with one ioctl on the caller's descriptor, which stays open.
 */
#include "serial/exclusive_mode.h"

#include <sys/ioctl.h>

namespace ExclusiveMode {

bool isSet(int fd)
{
    int exclusive = 0;
    return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

} // namespace ExclusiveMode
