/*
 * Runs WSAStartup on the first call and returns that stored result afterwards.
 */
#include "core/win/winsock.h"

#include <winsock2.h>

namespace core::win {

bool winsockReady()
{
    static const bool ready = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

} // namespace core::win
