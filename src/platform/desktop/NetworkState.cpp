/*
 * Walks the getifaddrs list, stopping at the first IPv4 or IPv6 entry on an interface that is up,
 * running and not loopback.
 */
#include "platform/desktop/NetworkState.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace platform {

bool NetworkConnected(uint32_t& flags)
{
    flags = 0;
    ifaddrs* list = nullptr;
    // A failed query counts as no connection, with flags left 0.
    if (::getifaddrs(&list) != 0)
        return false;
    bool connected = false;
    for (const ifaddrs* a = list; a && !connected; a = a->ifa_next) {
        const bool addressed = a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
        const unsigned int state = a->ifa_flags;
        connected = addressed && (state & IFF_UP) && (state & IFF_RUNNING) && !(state & IFF_LOOPBACK);
    }
    ::freeifaddrs(list);
    if (connected)
        flags = kConnectionLan;
    return connected;
}

} // namespace platform
